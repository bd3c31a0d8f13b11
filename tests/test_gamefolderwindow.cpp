// The game folder in the real window: its palette and library drawn at start and on a change of
// folder, the library's prompt first, Open Recent with folders, and the reopen option across
// starts, each with real files and a real settings file.
#include "EditorFixture.h"
#include "PlantedLinks.h"
#include "level/TassetChoiceU.h"
#include "level/TlevelThumbnailU.h"
#include "mainwindow/TlevelsDockU.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// Another palette than the program's: every pixel differs from the fixture's.
QImage GamePalette(int width = 256, int height = 480) {
  QImage palette = MakeTestPalette(width, height);
  palette.invertPixels();
  return palette;
}

// A level with a few cells set, so that drawing it shows the palette it is drawn with.
TEditLevel SomeLevel(std::int16_t first) {
  TEditLevel level;
  for (int col = 0; col < 8; ++col) {
    level.SetCell(col, col, static_cast<std::int16_t>(first + col * 32));
  }
  return level;
}

class GameFolderWindow : public EditorTest {
 protected:
  TTempDir Game;
  QImage Art = GamePalette();

  void SetUp() override {
    EditorTest::SetUp();
    TMainForm::StartWith({});
    ASSERT_TRUE(SomeLevel(0x0040).Save(ProgramDir.File("library.vt0")));
  }
  void TearDown() override {
    EditorTest::TearDown();
    TMainForm::StartWith({});
  }

  // The game's own art, in the case a game copied from elsewhere may have it.
  void GiveGamePalette() {
    ASSERT_TRUE(Art.save(QString::fromStdString(Game.File("TILEPALETTE.BMP")), "BMP"));
  }
  void GiveGameLibrary() { ASSERT_TRUE(SomeLevel(0x0100).Save(Game.File("library.vt0"))); }

  std::string StatusPalette() {
    return Form().lblStatusPalette->isHidden() ? "(hidden)"
                                               : Form().lblStatusPalette->text().toStdString();
  }
  // The About box's note, as the user sees it when the box opens.
  std::string AboutNote() {
    std::string note = "(no box)";
    Dialogs->OnModalForm = [&](QDialog& box) {
      note = AboutForm->lblPaletteNote->isHidden()
                 ? "(hidden)"
                 : AboutForm->lblPaletteNote->text().toStdString();
      box.close();
    };
    Form().About1->trigger();
    Dialogs->OnModalForm = nullptr;
    return note;
  }
  static void Click(QWidget* image, int col, int row) {
    Press(image, Qt::LeftButton, 16 * col + 8, 16 * row + 8);
    Release(image, Qt::LeftButton, 16 * col + 8, 16 * row + 8);
  }
  QAction* RecentItem(int index) {
    Form().mnuFileRecent->aboutToShow();
    return Form().mnuFileRecent->actions().value(index);
  }
};

TEST_F(GameFolderWindow, AFolderGivenAtStartIsDrawnWithItsOwnArt) {
  GiveGamePalette();
  GiveGameLibrary();
  // Typed as `mapwright game/.` would give it: the folder keeps its one name.
  TMainForm::StartWith({"", "", Game.Path().string() + "/."});
  StartEditor();
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  EXPECT_TRUE(Form().dckLevels->isVisible());
  EXPECT_EQ(Form().imgPalette->Picture(), Art);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(SomeLevel(0x0100), Art));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(TEditLevel(), Art));
  EXPECT_EQ(LibraryLevel->FileName, Game.File("library.vt0"));
  const std::string note = "Palette: " + Game.File("TILEPALETTE.BMP");
  EXPECT_EQ(StatusPalette(), note);
  EXPECT_EQ(AboutNote(), note);
}

// The command line's files come before the folder's.
TEST_F(GameFolderWindow, TheCommandLinesPaletteAndLibraryComeFirst) {
  GiveGamePalette();
  GiveGameLibrary();
  TTempDir mine;
  const QImage own = MakeTestPalette();
  ASSERT_TRUE(own.save(QString::fromStdString(mine.File("own.bmp")), "BMP"));
  ASSERT_TRUE(SomeLevel(0x0200).Save(mine.File("scrap.vt0")));
  TMainForm::StartWith({mine.File("own.bmp"), mine.File("scrap.vt0"), Game.Path().string()});
  StartEditor();
  EXPECT_EQ(Form().imgPalette->Picture(), own);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(SomeLevel(0x0200), own));
  EXPECT_EQ(StatusPalette(), "Palette: " + mine.File("own.bmp"));
}

// A palette of the user's own, of another size: said with its size in both places.
TEST_F(GameFolderWindow, AUsersPaletteOfAnotherSizeIsNamedWithItsSize) {
  const std::string folder = DataDir.File("mapwright");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const QImage wide = GamePalette(320, 480);
  ASSERT_TRUE(wide.save(QString::fromStdString(folder + "/tilepalette.bmp"), "BMP"));
  StartEditor();
  EXPECT_EQ(Form().Assets().PaletteOrigin, TAssetOrigin::UserData);
  const std::string note =
      "Palette: " + folder + "/tilepalette.bmp; the palette is 320 x 480 rather than 256 x 480";
  EXPECT_EQ(StatusPalette(), note);
  EXPECT_EQ(AboutNote(), note);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(SomeLevel(0x0040), wide));
}

// Without a folder, an option or a user palette, nothing is said and nothing is remembered.
TEST_F(GameFolderWindow, WithoutAFolderNothingIsSaidOrKept) {
  StartEditor();
  EXPECT_EQ(Form().GameFolder(), "");
  EXPECT_EQ(StatusPalette(), "(hidden)");
  EXPECT_EQ(AboutNote(), "(hidden)");
  EXPECT_FALSE(Form().mnuFolderReopenAtStart->isChecked());
  StopEditor();
  const std::string settings = ReadSettings();
  EXPECT_EQ(settings.find("GameFolder"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("RecentFiles"), std::string::npos) << settings;
}

// A new palette redraws the palette view, the preview and both levels from the same cells, and
// keeps the zoom, the buffer, the editor's steps and the library as they were.
TEST_F(GameFolderWindow, AChangeOfPaletteRedrawsAndKeepsEverythingElse) {
  GiveGamePalette();
  StartEditor();
  EditBuffer->SetCell(0, 0, 0x0460);
  Click(Form().imgEditor, 2, 2);
  Form().ZoomOf(TZoomView::Editor).ZoomTo(200);
  Leave(Form().imgEditor);
  Press(Form().imgPalette, Qt::LeftButton, 50, 40);  // tile 35, code 0x0460, into the buffer
  const TEditLevel editor = *EditorLevel;
  ASSERT_TRUE(Form().mnuEditUndo->isEnabled());

  Form().OpenGameFolder(Game.Path().string() + "/");
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_EQ(Form().imgPalette->Picture(), Art);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(editor, Art));
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(SomeLevel(0x0040), Art));
  // The preview: the picked tile in the new art, at the middle of the preview.
  EXPECT_EQ(Form().imgBuffer->Picture().pixel(127, 127), PaletteTile(Art, 35).pixel(8, 8));
  EXPECT_EQ(Form().ZoomOf(TZoomView::Editor).Zoom(), 200);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), 0x0460);
  EXPECT_EQ(EditorLevel->GetCell(2, 2), 0x0460);
  EXPECT_TRUE(Form().mnuEditUndo->isEnabled());
  EXPECT_EQ(LibraryLevel->FileName, ProgramDir.File("library.vt0"));
}

// A folder with its own library: the library's changes are asked about first, and Cancel keeps
// the folder, the palette and the library there were.
TEST_F(GameFolderWindow, AFoldersLibraryAsksAboutTheLibrarysChangesFirst) {
  GiveGamePalette();
  GiveGameLibrary();
  StartEditor();
  EditBuffer->SetCell(0, 0, 0x0460);
  Click(Form().imgLibrary, 2, 2);
  Leave(Form().imgLibrary);
  ASSERT_TRUE(LibraryLevel->Modified);
  const QImage before = Form().imgLibrary->Picture();

  Dialogs->MessageAnswers = {mrCancel};
  Form().OpenGameFolder(Game.Path().string());
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"message Library: Save changes to Library level?"}));
  EXPECT_EQ(Form().GameFolder(), "");
  EXPECT_TRUE(LibraryLevel->Modified);
  EXPECT_EQ(Form().imgLibrary->Picture(), before);
  EXPECT_EQ(Form().imgPalette->Picture(), Palette);

  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrYes};
  Form().OpenGameFolder(Game.Path().string());
  EXPECT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  EXPECT_EQ(LibraryLevel->FileName, Game.File("library.vt0"));
  EXPECT_FALSE(LibraryLevel->Modified);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(SomeLevel(0x0100), Art));
  // Yes saved the old library to its own file.
  TEditLevel saved;
  ASSERT_TRUE(saved.Load(ProgramDir.File("library.vt0")));
  EXPECT_EQ(saved.GetCell(2, 2), 0x0460);
  // The new library is saved to its own file, in the folder.
  Click(Form().imgLibrary, 2, 2);
  Dialogs->MessageAnswers = {mrYes};
  Form().close();
  ASSERT_TRUE(saved.Load(Game.File("library.vt0")));
  EXPECT_EQ(saved.GetCell(2, 2), 0x0460);
}

// A folder's damaged library is told at once, as at start-up, and kept as ".bak" before the
// first save over it; the library is then an empty level of that file's name.
TEST_F(GameFolderWindow, AFoldersDamagedLibraryIsToldAndKeptAsABackup) {
  const std::vector<unsigned char> damaged(100, 7);
  {
    std::ofstream out(Game.File("library.vt0"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
  }
  StartEditor();
  Dialogs->ErrorsExpected = true;
  Form().OpenGameFolder(Game.Path().string());
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"error Vantor 1 Edit 3.0: Cannot open \"" +
                                      Game.File("library.vt0") + "\": holds 100 of 23040 bytes."}));
  EXPECT_FALSE(LibraryLevel->Modified);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(TEditLevel(), Palette));
  EditBuffer->SetCell(0, 0, 0x0460);
  Click(Form().imgLibrary, 2, 2);
  Dialogs->MessageAnswers = {mrYes};
  EXPECT_TRUE(Form().close());
  EXPECT_EQ(ReadBytes(Game.File("library.vt0.bak")), damaged);
  TEditLevel saved;
  ASSERT_TRUE(saved.Load(Game.File("library.vt0")));
  EXPECT_EQ(saved.GetCell(2, 2), 0x0460);
  EXPECT_EQ(saved.GetCell(0, 0), 0);
}

TEST_F(GameFolderWindow, AFolderThatIsNoneIsReportedAndChangesNothing) {
  StartEditor();
  Dialogs->ErrorsExpected = true;
  Form().OpenGameFolder(ProgramDir.File("library.vt0"));
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find("it is not a folder"), std::string::npos) << Dialogs->Errors[0];
  EXPECT_EQ(Form().GameFolder(), "");
}

// File > Open Folder, then Open Recent in the next start: the folder reads as one and opens.
TEST_F(GameFolderWindow, OpenRecentListsTheFolderAndOpensIt) {
  GiveGamePalette();
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(Game.Path().string()));
  Form().mnuFileOpenFolder->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{"file Open Game Folder"}));
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  StopEditor();
  EXPECT_NE(ReadSettings().find("File1=" + Game.Path().string() + "/"), std::string::npos)
      << ReadSettings();

  StartEditor();
  EXPECT_EQ(Form().GameFolder(), "");
  EXPECT_EQ(Form().imgPalette->Picture(), Palette);
  QAction* item = RecentItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&1 " + Game.Path().filename().string() + "/");
  EXPECT_EQ(item->toolTip().toStdString(), Game.Path().string() + "/");
  item->trigger();
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  EXPECT_EQ(Form().imgPalette->Picture(), Art);
}

// The last folder comes back at the next start only while the option is checked.
TEST_F(GameFolderWindow, TheLastFolderIsReopenedOnlyWhenAskedFor) {
  GiveGamePalette();
  StartEditor();
  Form().OpenGameFolder(Game.Path().string());
  StopEditor();
  StartEditor();
  EXPECT_EQ(Form().GameFolder(), "");
  Form().mnuFolderReopenAtStart->trigger();
  EXPECT_TRUE(Form().mnuFolderReopenAtStart->isChecked());
  StopEditor();
  StartEditor();
  EXPECT_EQ(Form().GameFolder(), Game.Path().string());
  EXPECT_EQ(Form().imgPalette->Picture(), Art);
  EXPECT_TRUE(Form().mnuFolderReopenAtStart->isChecked());
  Form().mnuFolderReopenAtStart->trigger();
  StopEditor();
  StartEditor();
  EXPECT_EQ(Form().GameFolder(), "");
  EXPECT_EQ(Form().imgPalette->Picture(), Palette);
  EXPECT_NE(ReadSettings().find("[GameFolder]"), std::string::npos);
}

// A game folder others may write to: the library another user put there as a link is read (the
// user chose the folder), but the save does not go through it to the file it leads to.
TEST_F(GameFolderWindow, TheLibrarysSaveGoesThroughNoLinkAnotherUserPlanted) {
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  TTempDir dir;
  const std::string shared = SharedFolder(dir, "game");
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  std::filesystem::create_directory(dir.File("home"));
  const std::string victim = dir.File("home/precious.vt1");
  ASSERT_TRUE(SomeLevel(0x0100).Save(victim));
  ASSERT_EQ(PlantLinkAsOtherUser(victim, shared + "/library.vt0", dir.Path()), "");
  StartEditor();
  Form().OpenGameFolder(shared);
  ASSERT_EQ(LibraryLevel->FileName, shared + "/library.vt0");
  EditBuffer->SetCell(0, 0, 0x0460);
  Click(Form().imgLibrary, 2, 2);
  Dialogs->MessageAnswers = {mrYes};
  Dialogs->ErrorsExpected = true;
  Form().close();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find("a link that another user made in a folder others may write"),
            std::string::npos)
      << Dialogs->Errors[0];
  TEditLevel kept;
  ASSERT_TRUE(kept.Load(victim));
  EXPECT_EQ(kept.GetCell(2, 2), SomeLevel(0x0100).GetCell(2, 2));
  EXPECT_TRUE(std::filesystem::is_symlink(shared + "/library.vt0"));
  EXPECT_TRUE(LibraryLevel->Modified);
}

}  // namespace

// Opening a folder lists its levels in the Levels dock, drawn with the folder's own art, and its
// menu holds the folder's reopen choice.
TEST_F(GameFolderWindow, OpeningAFolderListsItsLevelsDrawnWithItsArt) {
  GiveGamePalette();
  ASSERT_TRUE(SomeLevel(0x0200).Save(Game.File("worldal10.vt1")));
  ASSERT_TRUE(SomeLevel(0x0020).Save(Game.File("worldal2.vt1")));
  StartEditor();
  TLevelsDock& dock = *Form().dckLevels;
  EXPECT_FALSE(dock.isVisible());

  Form().OpenGameFolder(Game.Path().string());

  ASSERT_TRUE(QTest::qWaitFor([&] { return dock.Listings() > 0 && dock.Settled(); }, 10000));
  EXPECT_TRUE(dock.isVisible());
  // The library of the program folder is no level of the game: only the two are listed.
  ASSERT_EQ(dock.List()->count(), 2);
  EXPECT_TRUE(dock.List()->item(0)->text().startsWith("worldal2.vt1"));
  EXPECT_EQ(dock.List()->item(1)->data(Qt::DecorationRole).value<QImage>(),
            LevelThumbnail(SomeLevel(0x0200), TileColorsOf(Art)));
  EXPECT_TRUE(dock.Menu()->actions().contains(Form().mnuFolderReopenAtStart));
}
