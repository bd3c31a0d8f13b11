/*
 * Starts the editor inside a test, then checks the main form's geometry, its pictures, its error
 * reports and the preview of the edit buffer. What the start reads, such as settings, the library
 * level or a damaged palette, is put on disk before StartEditor. StopEditor writes the settings,
 * and a TSettings made after it reads them back. The preview tests fill the buffer by a palette
 * press or by calling ShowBufferPreview, and two helpers then split the preview at an expected
 * rectangle: hatch outside it, colours of the source inside it.
 */
#include "EditorFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

namespace {

using StartUp = EditorTest;

// Height of the form below its menu bar, which is the measure the designed height of 550 and the
// F9 library heights are given in.
int ClientHeightOf(const TMainForm& form) {
  return form.height() - form.MainMenu1->height();
}

TEST_F(StartUp, FirstStartWithoutSettingsFileUsesTheStoredDefaults) {
  StartEditor();
  EXPECT_EQ(Form().frameGeometry(), QRect(0, 0, 600, 400));
  EXPECT_FALSE(Form().isMaximized());
  EXPECT_EQ(Form().pnlLeft->width(), 280);
  EXPECT_EQ(Form().sbxPalette->height(), 200);
  EXPECT_EQ(Form().sbxLibrary->height(), 200);
  // The right column starts past the left panel and its splitter; the editor's picture lies
  // 14 + 200 + 4 + 14 pixels down, the palette's 14.
  EXPECT_EQ(Form().pnlRight->mapTo(&Form(), QPoint(0, 0)).x(), 284);
  // The palette's own 14 pixels drop out of the difference: 14 + 200 + 4 + 14 = 232, less 14, is
  // 218.
  EXPECT_EQ(Form().imgEditor->mapTo(&Form(), QPoint(0, 0)).y() -
                Form().imgPalette->mapTo(&Form(), QPoint(0, 0)).y(),
            218);
  EXPECT_EQ(Form().pnlEditorTitle->text(), "Editor - Untitled");
  EXPECT_EQ(Form().pnlLibraryTitle->text(), "Library");
  EXPECT_EQ(Form().windowTitle(), "MAPWRIGHT");
}

TEST_F(StartUp, WithoutRememberingTheDesignedGeometryApplies) {
  // Left and Width are stored with values unlike the designed ones, so a start that took them
  // despite RememberWindowPositions=0 would show 5 and 900 instead of 246 and 750.
  WriteSettings("[General]\nRememberWindowPositions=0\n[MainWindow]\nLeft=5\nWidth=900\n");
  StartEditor();
  EXPECT_EQ(Form().pos(), QPoint(246, 160));
  EXPECT_EQ(Form().width(), 750);
  EXPECT_EQ(ClientHeightOf(Form()), 550);
  EXPECT_EQ(Form().pnlLeft->width(), 280);
  EXPECT_EQ(Form().sbxPalette->height(), 300);
  EXPECT_EQ(Form().sbxLibrary->height(), 133);
}

TEST_F(StartUp, RememberedGeometryAndSplitsApplyAndAreStoredAtExit) {
  // In the Splits section LeftRight is the width of the left panel, Left the height of the palette
  // inside it, and Right the height of the library in the right column.
  WriteSettings(
      "[MainWindow]\nLeft=30\nTop=40\nWidth=800\nHeight=600\n"
      "[Splits]\nLeft=150\nLeftRight=300\nRight=250\n");
  StartEditor();
  EXPECT_EQ(Form().frameGeometry(), QRect(30, 40, 800, 600));
  EXPECT_EQ(Form().pnlLeft->width(), 300);
  EXPECT_EQ(Form().sbxPalette->height(), 150);
  EXPECT_EQ(Form().sbxLibrary->height(), 250);

  // The new numbers all differ from the ones loaded above, so finding them in the file later
  // proves that they were taken from the form at exit.
  Form().SetOuterGeometry(70, 80, 700, 500);
  Form().SetLeftPanelWidth(260);
  Form().SetPaletteHeight(120);
  Form().SetLibraryHeight(90);
  // Lets pending resize and layout events reach the form before the shutdown reads its geometry.
  QApplication::processEvents();
  StopEditor();
  TSettings stored;
  EXPECT_EQ(stored.Left, 70);
  EXPECT_EQ(stored.Top, 80);
  EXPECT_EQ(stored.Width, 700);
  EXPECT_EQ(stored.Height, 500);
  EXPECT_EQ(stored.SplitLeftRight, 260);
  EXPECT_EQ(stored.SplitLeft, 120);
  EXPECT_EQ(stored.SplitRight, 90);
  EXPECT_FALSE(stored.Maximized);
}

TEST_F(StartUp, AStoredMaximisedWindowStartsMaximisedAndStaysSo) {
  WriteSettings("[MainWindow]\nMaximized=1\n");
  StartEditor();
  EXPECT_TRUE(Form().isMaximized());
  StopEditor();
  TSettings stored;
  EXPECT_TRUE(stored.Maximized);
}

// ---- Remembered geometry from any stored value
// ---------------------------------------------------

struct TStoredGeometryCase {
  const char* Name;
  const char* Settings;
  // Brought back whole into the primary screen's available area, rather than left where it is.
  bool BroughtBack;
};

// GoogleTest finds this by its name and signature and prints the case's name; without it the
// struct would be shown as raw bytes.
void PrintTo(const TStoredGeometryCase& c, std::ostream* os) {
  *os << c.Name;
}

class StoredGeometry : public EditorTest,
                       public testing::WithParamInterface<TStoredGeometryCase> {};

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// The window system's screens as the window goes by them.
bool MostlyOnAScreen(const QRect& frame) {
  // Each screen is measured alone, so parts of a window lying on two screens are not added up.
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect on = frame.intersected(screen->geometry());
    // True when at least half of the frame's area is on the screen. A 600x400 frame showing 300
    // columns gives 2 * 300 * 400 = 240000 against 240000 and passes; 299 columns give 239200 and
    // fail. The products are taken in 64 bits because a frame of extreme size would overflow int.
    if (2 * std::int64_t{on.width()} * on.height() >=
        std::int64_t{frame.width()} * frame.height()) {
      return true;
    }
  }
  return false;
}

TEST_P(StoredGeometry, ComesUpOnTheScreenAndIsStoredAsShown) {
  WriteSettings(GetParam().Settings);
  StartEditor();
  // Taken while the window is still up, as it is compared with the stored values after the
  // shutdown and with the frame of the second start.
  const QRect frame = Form().frameGeometry();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(MostlyOnAScreen(frame)) << Describe(frame);
  if (GetParam().BroughtBack) {
    EXPECT_TRUE(available.contains(frame)) << Describe(frame) << " in " << Describe(available);
  }
  // Widths and heights such as -5 or 0 must have been raised to what the form's contents need.
  EXPECT_GE(Form().width(), Form().minimumSizeHint().width());
  EXPECT_GE(Form().height(), Form().minimumSizeHint().height());
  // The splitters fit whatever they were given to the window.
  EXPECT_LE(Form().pnlLeft->width(), Form().spltLeftRight->width());
  EXPECT_LE(Form().sbxPalette->height(), Form().spltLeft->height());
  EXPECT_LE(Form().sbxLibrary->height(), Form().spltRight->height());
  StopEditor();
  TSettings stored;
  EXPECT_EQ(QRect(stored.Left, stored.Top, stored.Width, stored.Height), frame);
  // Started again from what it stored, the window comes up just as it was.
  StartEditor();
  EXPECT_EQ(Form().frameGeometry(), frame) << Describe(Form().frameGeometry());
}

// The cases reach both ends of the int range, where a plain sum such as left + width would
// overflow, as well as zero and negative sizes.
INSTANTIATE_TEST_SUITE_P(
    StartUp, StoredGeometry,
    testing::Values(TStoredGeometryCase{"FarLeftNarrowAndTall",
                                        "[MainWindow]\nLeft=-2147483648\nWidth=-5\nHeight=100000\n"
                                        "[Splits]\nLeft=99999\n",
                                        true},
                    TStoredGeometryCase{"IntMinEverywhere",
                                        "[MainWindow]\nLeft=-2147483648\nTop=-2147483648\n"
                                        "Width=-2147483648\nHeight=-2147483648\n"
                                        "[Splits]\nLeftRight=-2147483648\nLeft=-2147483648\n"
                                        "Right=-2147483648\n",
                                        true},
                    TStoredGeometryCase{"IntMaxEverywhere",
                                        "[MainWindow]\nLeft=2147483647\nTop=2147483647\n"
                                        "Width=2147483647\nHeight=2147483647\n"
                                        "[Splits]\nLeftRight=2147483647\nLeft=2147483647\n"
                                        "Right=2147483647\n",
                                        true},
                    TStoredGeometryCase{"ZeroEverywhere",
                                        "[MainWindow]\nLeft=0\nTop=0\nWidth=0\nHeight=0\n"
                                        "[Splits]\nLeftRight=0\nLeft=0\nRight=0\n",
                                        true},
                    TStoredGeometryCase{"MinusOneEverywhere",
                                        "[MainWindow]\nLeft=-1\nTop=-1\nWidth=-1\nHeight=-1\n"
                                        "[Splits]\nLeftRight=-1\nLeft=-1\nRight=-1\n",
                                        false}),
    [](const testing::TestParamInfo<TStoredGeometryCase>& info) {
      // GoogleTest builds the test's name from this, so the case names must be unique and hold
      // just letters, digits and underscores.
      return std::string(info.param.Name);
    });

// Off the right edge, where the window system places a window exactly as asked.
TEST_F(StartUp, AWindowHalfOffTheScreenStaysWhereItWas) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // QRect::right() is the last column inside, hence the + 1. On a screen of columns 0 to 999 the
  // window starts at 700 and shows 300 of its 600 columns, exactly half, which still counts as
  // being on the screen.
  const QRect asked(screen.right() + 1 - 300, screen.top() + 50, 600, 400);
  WriteSettings("[MainWindow]\nLeft=" + std::to_string(asked.left()) +
                "\nTop=" + std::to_string(asked.top()) + "\nWidth=600\nHeight=400\n");
  StartEditor();
  EXPECT_EQ(Form().frameGeometry(), asked) << Describe(Form().frameGeometry());
}

TEST_F(StartUp, AWindowMostlyOffTheScreenComesBackWhole) {
  // Left=-301 leaves 299 of 600 columns right of zero, one short of half, and Top=-5000 with a
  // height of 400 ends far above row zero. The size is kept and only the position changes.
  WriteSettings("[MainWindow]\nLeft=-301\nTop=-5000\nWidth=600\nHeight=400\n");
  StartEditor();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(Form().frameGeometry(), QRect(available.topLeft(), QSize(600, 400)));
}

TEST_F(StartUp, F9CyclesTheLibraryHeight) {
  StartEditor();
  // The step is a global that outlives a form, so the cycle is started from a known place.
  LibraryHeightStep = 0;
  const int h = ClientHeightOf(Form());
  // The status bar takes its share of the client height, so the tallest library leaves the
  // editor just its title strip.
  const int tallest = std::min(h - 40, Form().spltRight->height() - 4 - 14);
  // The heights go up and down again, so four presses make a full cycle and the fifth is back at
  // 10. For the tallest, h = 550 with a right splitter 520 high gives min(510, 520 - 4 - 14) =
  // 502.
  const int expected[] = {10, h / 2, tallest, h / 2, 10, h / 2};
  for (int height : expected) {
    // Wherever the focus is, the window sees the key first.
    Key(Form().imgEditor, Qt::Key_F9);
    EXPECT_EQ(Form().sbxLibrary->height(), height);
  }
  Key(&Form(), Qt::Key_F8);
  EXPECT_EQ(Form().sbxLibrary->height(), h / 2);
  EXPECT_EQ(LibraryHeightStep, 2);
}

TEST_F(StartUp, BothLevelsAreDrawnAndTheLibraryIsLoaded) {
  TEditLevel library;
  // Runs through the tile indexes 0 to 473, which have codes of their own; the palette test below
  // gets code 0 for 474 and 479.
  for (int i = 0; i < LevelCells; ++i) {
    library.Cells[i] = TRawLevel::IndexToCode(i % 474);
  }
  ASSERT_TRUE(library.Save(ProgramDir.File("library.vt0")));
  StartEditor();
  EXPECT_EQ(LibraryLevel->FileName, ProgramDir.File("library.vt0"));
  EXPECT_FALSE(LibraryLevel->Modified);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(library, Palette));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(TEditLevel(), Palette));
  EXPECT_EQ(Form().imgPalette->Picture(), Palette);
}

TEST_F(StartUp, WithoutALibraryFileTheLibraryShowsTileZero) {
  StartEditor();
  EXPECT_EQ(LibraryLevel->FileName, "Untitled");
  EXPECT_FALSE(LibraryLevel->Modified);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(TEditLevel(), Palette));
}

TEST_F(StartUp, AMissingPaletteIsReportedAndTheEditorStillComesUp) {
  std::filesystem::remove(ProgramDir.File("tilepalette.bmp"));
  // Set before the start, since the report comes up while StartEditor runs.
  Dialogs->ErrorsExpected = true;
  StartEditor();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find(ProgramDir.File("tilepalette.bmp")), std::string::npos)
      << Dialogs->Errors[0];
  // rfind with position 0 can match at the very beginning only, so this tests for a prefix.
  EXPECT_EQ(Dialogs->Asked[0].rfind("error Vantor 1 Edit 3.0: ", 0), 0u) << Dialogs->Asked[0];
  EXPECT_EQ(Dialogs->Errors[0].back(), '.');
  ASSERT_NE(EditorLevel, nullptr);
  ASSERT_NE(LibraryLevel, nullptr);
  ASSERT_NE(EditBuffer, nullptr);
  // The size of the whole palette picture, 16 by 30 tiles of 16 pixels. The levels must still be
  // drawn, from black tiles.
  QImage black(256, 480, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_EQ(Form().imgPalette->Picture(), black);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(TEditLevel(), black));
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(TEditLevel(), black));
}

TEST_F(StartUp, AFileThatIsNotABitmapIsReportedToo) {
  WriteBytes(ProgramDir.File("tilepalette.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  Dialogs->ErrorsExpected = true;
  StartEditor();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find("tilepalette.bmp"), std::string::npos);
}

TEST_F(StartUp, ASettingsFileThatCannotBeWrittenIsReportedAndShutdownGoesOn) {
  StartEditor();
  // The configuration folder turns out to be a regular file by the time the editor ends.
  std::filesystem::remove_all(ConfigDir.Path());
  WriteBytes(ConfigDir.Path().string(), {'x'});
  Dialogs->ErrorsExpected = true;
  StopEditor();
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{"Unable to write to MAPWRIGHT.INI."});
  // The globals being null shows that the shutdown ran on past the failed write.
  EXPECT_EQ(Settings, nullptr);
  EXPECT_EQ(EditorLevel, nullptr);
  // The regular file has to go first, because create_directory cannot make a folder where a file
  // stands.
  std::filesystem::remove(ConfigDir.Path());
  std::filesystem::create_directory(ConfigDir.Path());
}

// ---- Palette picking and the preview ------------------------------------------------------------

QImage Preview() {
  return MainForm->imgBuffer->Picture();
}

constexpr QRgb Black = 0xFF000000;
constexpr QRgb Navy = 0xFF000080;

// Every pixel outside `dest` is background: black or the navy hatch, with a black border.
void ExpectBackgroundAround(const QImage& preview, const QRect& dest) {
  int navy = 0;
  for (int y = 0; y < preview.height(); ++y) {
    for (int x = 0; x < preview.width(); ++x) {
      // Skipped before the border test, because a copy of the full 256 pixels covers the border
      // too.
      if (dest.contains(x, y)) {
        continue;
      }
      const QRgb pixel = preview.pixel(x, y);
      const bool border = x == 0 || y == 0 || x == preview.width() - 1 || y == preview.height() - 1;
      if (border) {
        // A failed ASSERT leaves this helper at the first wrong pixel, but the calling test goes
        // on.
        ASSERT_EQ(pixel, Black) << x << "," << y;
      } else {
        ASSERT_TRUE(pixel == Black || pixel == Navy) << x << "," << y;
        navy += pixel == Navy;
      }
    }
  }
  // A large copy leaves little background to count in, so the hatch is asked for below 40000
  // pixels: 17x17 is checked, 241x241 = 58081 is not.
  if (dest.width() * dest.height() < 200 * 200) {
    EXPECT_GT(navy, 100) << "the hatch is missing";
  }
}

// Every pixel inside `dest` comes from `source`, none from the background.
void ExpectCopiedInto(const QImage& preview, const QRect& dest, const QImage& source) {
  // Membership in a set of colours is enough here, as it holds however the scaling picks its
  // pixels.
  std::set<QRgb> colours;
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      colours.insert(source.pixel(x, y));
    }
  }
  for (int y = dest.top(); y <= dest.bottom(); ++y) {
    for (int x = dest.left(); x <= dest.right(); ++x) {
      ASSERT_TRUE(colours.count(preview.pixel(x, y))) << x << "," << y;
    }
  }
  // An enlarged copy repeats pixels and keeps both corners; a shrunk one samples and may skip
  // the edges.
  if (dest.width() >= source.width() && dest.height() >= source.height()) {
    EXPECT_EQ(preview.pixel(dest.topLeft()), source.pixel(0, 0));
    EXPECT_EQ(preview.pixel(dest.bottomRight()),
              source.pixel(source.width() - 1, source.height() - 1));
  }
}

TEST_F(StartUp, TheFirstPreviewShowsTileZero) {
  StartEditor();
  // One tile is shown 17 pixels wide and centred, rounding down: (256 - 17) / 2 = 119.
  ExpectBackgroundAround(Preview(), QRect(119, 119, 17, 17));
  ExpectCopiedInto(Preview(), QRect(119, 119, 17, 17), PaletteTile(Palette, 0));
}

TEST_F(StartUp, APalettePressFillsTheBufferWithOneTile) {
  StartEditor();
  // Column 50 / 16 = 3 and row 40 / 16 = 2 make index 2 * 16 + 3 = 35, whose code is 35 * 32 =
  // 0x0460.
  Press(Form().imgPalette, Qt::LeftButton, 50, 40);
  EXPECT_EQ(EditBuffer->Width, 1);
  EXPECT_EQ(EditBuffer->Height, 1);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), 0x0460);
  ExpectBackgroundAround(Preview(), QRect(119, 119, 17, 17));
  ExpectCopiedInto(Preview(), QRect(119, 119, 17, 17), PaletteTile(Palette, 35));
}

TEST_F(StartUp, EveryButtonPicksAndObjectsAndUncodedTilesGiveTheirCodes) {
  StartEditor();
  // Indexes below 384 have the code index * 32, so 383 gives 0x2FE0. From 384 on it is 0x3000 plus
  // the distance, so 473 gives 0x3000 + 89 = 0x3059.
  const struct {
    Qt::MouseButton Button;
    int Index;
    int Code;
  } cases[] = {{Qt::RightButton, 384, 0x3000},
               {Qt::MiddleButton, 473, 0x3059},
               {Qt::LeftButton, 474, 0},
               {Qt::LeftButton, 479, 0},
               {Qt::LeftButton, 383, 0x2FE0}};
  for (const auto& c : cases) {
    // A code that no case expects, so that an expected 0 must have been written by the press.
    EditBuffer->SetCell(0, 0, 0x1111);
    Press(Form().imgPalette, c.Button, (c.Index % 16) * 16 + 8, (c.Index / 16) * 16 + 3);
    EXPECT_EQ(EditBuffer->GetCell(0, 0), c.Code) << c.Index;
    ExpectCopiedInto(Preview(), QRect(119, 119, 17, 17), PaletteTile(Palette, c.Index));
  }
}

// Up to 15 tiles a side, a selection is shown at 16 pixels a tile plus one: 3 by 2 tiles give
// 49x33 at (103, 111). From 16 tiles on, the longer side is fitted to 256 and the other follows in
// proportion: 128 by 90 tiles give 256x180, with (256 - 180) / 2 = 38 rows above.
TEST_F(StartUp, PreviewSizesFollowTheFittingRule) {
  StartEditor();
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = TRawLevel::IndexToCode(i % 384);
  }
  *EditorLevel = level;
  // The level was assigned behind the form's back, so its picture has to be redrawn before parts
  // of it are used as sources.
  Form().RedrawEditorView();
  const QImage& editor = Form().imgEditor->Picture();
  const struct {
    int X1, Y1, X2, Y2;
    QRect Dest;
  } cases[] = {
      {0, 0, 0, 0, QRect(119, 119, 17, 17)},    {5, 7, 7, 8, QRect(103, 111, 49, 33)},
      {0, 0, 14, 14, QRect(7, 7, 241, 241)},    {0, 0, 15, 15, QRect(0, 0, 256, 256)},
      {10, 10, 25, 10, QRect(0, 120, 256, 16)}, {3, 0, 3, 89, QRect(126, 0, 3, 256)},
      {0, 0, 127, 89, QRect(0, 38, 256, 180)},
  };
  for (const auto& c : cases) {
    Form().ShowBufferPreview(Form().imgEditor->Canvas(), c.X1, c.Y1, c.X2, c.Y2);
    // X2 and Y2 are the last tiles inside the selection, hence the + 1 in both sizes.
    const QImage source =
        editor.copy(c.X1 * 16, c.Y1 * 16, (c.X2 - c.X1 + 1) * 16, (c.Y2 - c.Y1 + 1) * 16);
    // Packs the corners into one number to tell the cases apart in a failure: 5, 7, 7, 8 becomes
    // 5778.
    SCOPED_TRACE(c.X1 * 1000 + c.Y1 * 100 + c.X2 * 10 + c.Y2);
    ExpectBackgroundAround(Preview(), c.Dest);
    ExpectCopiedInto(Preview(), c.Dest, source);
  }
}

}  // namespace
