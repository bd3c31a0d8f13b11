// The Levels dock on real folders: its order and marks, a folder that another process changes,
// the clicks and keys that open a level, the thumbnails against a drawing of the level itself,
// and, in the real window, the question about unsaved changes before a level is replaced.
#include "EditorFixture.h"
#include "LevelsDockSupport.h"
#include "ProgramRun.h"
#include "mainwindow/TlevelsDockU.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

void Shell(const std::string& script, const std::filesystem::path& folder) {
  const TProgramResult run = RunProgram({"/bin/sh", "-c", script}, {}, folder);
  ASSERT_EQ(run.Exit, 0) << script << ": " << run.Err;
}

class LevelsDock : public TDockInAWindow {
 protected:
  void SetUp() override {
    AddDock();
    Window.show();
    Dock->SetPalette(Palette);
  }

  std::string Path(const std::string& name) const { return Folder.File(name); }

  void Show() {
    Dock->ShowFolder(Folder.Path().string());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->Listings() > 0 && Dock->Settled(); }, 10000));
  }

  // Lets the dock run until `done` holds and it has nothing left to look at or draw.
  bool Await(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] { return Dock->Settled() && done(); }, 10000);
  }

  int RowOf(const std::string& name) const {
    const std::vector<std::string> paths = Dock->Paths();
    const auto found = std::find(paths.begin(), paths.end(), Path(name));
    return found == paths.end() ? -1 : static_cast<int>(found - paths.begin());
  }

  std::string TextOf(const std::string& name) {
    const int row = RowOf(name);
    return row < 0 ? "(none)" : Dock->List()->item(row)->text().toStdString();
  }

  QImage ThumbnailOf(const std::string& name) {
    const int row = RowOf(name);
    return row < 0 ? QImage() : Dock->List()->item(row)->data(Qt::DecorationRole).value<QImage>();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& path : Dock->Paths()) {
      names.push_back(std::filesystem::path(path).filename().string());
    }
    return names;
  }

  QPoint CentreOf(int row) {
    return Dock->List()->visualItemRect(Dock->List()->item(row)).center();
  }
};

TEST_F(LevelsDock, ListsWorldFilesInNaturalOrderWithWhatIsSpecialAboutThem) {
  for (const char* name : {"worldal10.vt1", "worldal2.VT1", "worldal1.vt1", "library.vt0"}) {
    WriteLevel(Path(name), PatternLevel(1));
  }
  WriteBytes(Path("short.vt2"), std::vector<unsigned char>(100, 7));
  WriteBytes(Path("long.vt3"), std::vector<unsigned char>(WorldFileSize + 1, 7));
  WriteBytes(Path("notes.txt"), {1, 2, 3});
  std::filesystem::create_directory(Path("folder.vt1"));
  TLevelDocument open("Editor");
  ASSERT_TRUE(open.Load(Path("worldal2.VT1")));
  open.Level().SetCell(0, 0, 5);
  open.Level().Modified = true;
  TLevelDocument saved("Library");
  ASSERT_TRUE(saved.Load(Path("library.vt0")));
  Host.Open = {&open, &saved};
  Show();
  EXPECT_EQ(Names(), (std::vector<std::string>{"library.vt0", "long.vt3", "short.vt2",
                                               "worldal1.vt1", "worldal2.VT1", "worldal10.vt1"}));
  EXPECT_EQ(TextOf("library.vt0"), "library.vt0\nopen");
  EXPECT_EQ(TextOf("long.vt3"), "long.vt3\nnot a level: 23041 bytes");
  EXPECT_EQ(TextOf("short.vt2"), "short.vt2\nnot a level: 100 bytes");
  EXPECT_EQ(TextOf("worldal1.vt1"), "worldal1.vt1");
  EXPECT_EQ(TextOf("worldal2.VT1"), "worldal2.VT1\nopen, unsaved changes");
  // What is not a level has no picture to show.
  const QImage blank = ThumbnailOf("short.vt2");
  EXPECT_EQ(blank.size(), QSize(LevelWidth, LevelHeight));
  EXPECT_EQ(blank.pixel(3, 3), qRgba(0, 0, 0, 0));
  // Saved and closed, a level loses its marks within a second.
  open.Level().Modified = false;
  ASSERT_TRUE(Await([&] { return TextOf("worldal2.VT1") == "worldal2.VT1\nopen"; }));
  Host.Open = {};
  ASSERT_TRUE(Await([&] { return TextOf("worldal2.VT1") == "worldal2.VT1"; }));
}

TEST_F(LevelsDock, FollowsTheFolderAsAnotherProcessChangesIt) {
  WriteLevel(Path("worldal1.vt1"), PatternLevel(1));
  WriteLevel(Path("worldal2.vt1"), PatternLevel(2));
  TTempDir elsewhere;
  WriteLevel(elsewhere.File("three"), PatternLevel(3));
  WriteLevel(elsewhere.File("four"), PatternLevel(4));
  Show();
  ASSERT_EQ(Names(), (std::vector<std::string>{"worldal1.vt1", "worldal2.vt1"}));
  EXPECT_EQ(ThumbnailOf("worldal2.vt1"), ReferenceThumbnail(PatternLevel(2), Palette));
  Dock->List()->setCurrentRow(1);
  const std::string folder = "'" + Folder.Path().string() + "'";
  const std::string three = "'" + elsewhere.File("three") + "'";
  const std::string four = "'" + elsewhere.File("four") + "'";
  struct TStep {
    std::string Script;
    std::vector<std::string> Names;
    std::string Name;
    std::string Text;
    int Level;  // whose thumbnail `Name` then shows; 0: none
  };
  const std::vector<TStep> steps{
      {"cp " + three + " " + folder + "/worldal3.vt1",
       {"worldal1.vt1", "worldal2.vt1", "worldal3.vt1"},
       "worldal3.vt1",
       "worldal3.vt1",
       3},
      {"rm " + folder + "/worldal1.vt1",
       {"worldal2.vt1", "worldal3.vt1"},
       "worldal2.vt1",
       "worldal2.vt1",
       2},
      // In place: the folder itself sees no change.
      {"cat " + four + " > " + folder + "/worldal2.vt1",
       {"worldal2.vt1", "worldal3.vt1"},
       "worldal2.vt1",
       "worldal2.vt1",
       4},
      {"head -c 500 " + four + " > " + folder + "/worldal3.vt1",
       {"worldal2.vt1", "worldal3.vt1"},
       "worldal3.vt1",
       "worldal3.vt1\nnot a level: 500 bytes",
       0},
      {"mv " + folder + "/worldal3.vt1 " + folder + "/notes.txt",
       {"worldal2.vt1"},
       "worldal2.vt1",
       "worldal2.vt1",
       4},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Script);
    const int before = Dock->Listings();
    Shell(step.Script, elsewhere.Path());
    const QImage want =
        step.Level > 0 ? ReferenceThumbnail(PatternLevel(step.Level), Palette) : QImage();
    const bool shown = Await([&] {
      return Dock->Listings() > before && Names() == step.Names && TextOf(step.Name) == step.Text &&
             (step.Level == 0 || ThumbnailOf(step.Name) == want);
    });
    ASSERT_TRUE(shown) << TextOf(step.Name);
  }
  // The row that stayed kept its place as the current one.
  EXPECT_EQ(Dock->List()->currentRow(), RowOf("worldal2.vt1"));
}

TEST_F(LevelsDock, ClicksAndKeysOpenTheLevel) {
  for (const char* name : {"alpha.vt1", "bonus.vt1", "worldal1.vt1"}) {
    WriteLevel(Path(name), PatternLevel(1));
  }
  Show();
  QWidget* viewport = Dock->List()->viewport();
  struct TCase {
    const char* What;
    std::function<void()> Do;
    std::string Asked;
  };
  const std::vector<TCase> cases{
      {"click", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOf(1)); },
       "open " + Path("bonus.vt1")},
      {"ctrl+click",
       [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, CentreOf(2)); },
       "beside " + Path("worldal1.vt1")},
      {"middle click", [&] { QTest::mouseClick(viewport, Qt::MiddleButton, {}, CentreOf(0)); },
       "beside " + Path("alpha.vt1")},
      {"type-ahead, Return",
       [&] {
         Dock->List()->setCurrentRow(0);
         QTest::keyClicks(Dock->List(), "wor");
         QTest::keyClick(Dock->List(), Qt::Key_Return);
       },
       "open " + Path("worldal1.vt1")},
      {"Enter", [&] { QTest::keyClick(Dock->List(), Qt::Key_Enter); },
       "open " + Path("worldal1.vt1")},
      {"ctrl+Return",
       [&] {
         Dock->List()->keyboardSearch(QString());  // as when the typing pauses
         QTest::keyClicks(Dock->List(), "b");
         QTest::keyClick(Dock->List(), Qt::Key_Return, Qt::ControlModifier);
       },
       "beside " + Path("bonus.vt1")},
  };
  Dock->List()->setFocus();
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.What);
    Host.Asked.clear();
    test.Do();
    EXPECT_EQ(Host.Asked, std::vector<std::string>{test.Asked});
  }
  // A right click opens nothing but the dock's menu.
  Host.Asked.clear();
  QTest::mouseClick(viewport, Qt::RightButton, {}, CentreOf(0));
  QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, CentreOf(0),
                              viewport->mapToGlobal(CentreOf(0)));
  QApplication::sendEvent(viewport, &menuAsked);
  EXPECT_TRUE(Dock->Menu()->isVisible());
  Dock->Menu()->close();
  EXPECT_TRUE(Host.Asked.empty());
  // A double click opens once: press, release, the second press as a double click, release.
  Host.Asked.clear();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOf(1));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, CentreOf(1));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, CentreOf(1));
  EXPECT_EQ(Host.Asked.size(), 1u);
}

TEST_F(LevelsDock, ThumbnailsAreTheLevelDrawnSmallWithThePaletteInUse) {
  WriteLevel(Path("a.vt1"), PatternLevel(1));
  WriteLevel(Path("b.vt1"), PatternLevel(2));
  Show();
  // At one device pixel to a logical one, one pixel a cell.
  ASSERT_EQ(Dock->devicePixelRatioF(), 1.0);
  EXPECT_EQ(Dock->Scale(), 1);
  EXPECT_EQ(ThumbnailOf("a.vt1").size(), QSize(LevelWidth, LevelHeight));
  EXPECT_EQ(ThumbnailOf("a.vt1").devicePixelRatio(), 1.0);
  EXPECT_EQ(ThumbnailOf("a.vt1"), ReferenceThumbnail(PatternLevel(1), Palette));
  EXPECT_EQ(ThumbnailOf("b.vt1"), ReferenceThumbnail(PatternLevel(2), Palette));
  // A palette of another size, and one whose tiles are laid out differently: every thumbnail is
  // drawn again with it.
  for (const QImage& palette :
       {MakeTestPalette(256, 240), MakeTestPalette().mirrored(true, false)}) {
    const int before = Dock->ThumbnailsDrawn();
    Dock->SetPalette(palette);
    ASSERT_TRUE(Await([&] { return Dock->ThumbnailsDrawn() >= before + 2; }));
    EXPECT_EQ(ThumbnailOf("a.vt1"), ReferenceThumbnail(PatternLevel(1), palette));
    EXPECT_EQ(ThumbnailOf("b.vt1"), ReferenceThumbnail(PatternLevel(2), palette));
  }
}

// Each device pixel of a cell is the average of its own part of the tile; a palette of another
// size leaves tiles off it black where they lie off it.
TEST(LevelThumbnail, EachCellIsItsTileAveragedPartByPart) {
  for (const QImage& palette : {MakeTestPalette(), MakeTestPalette(256, 240)}) {
    for (const int scale : {1, 2, 4, 16}) {
      SCOPED_TRACE(std::to_string(scale) + " pixels a cell, palette " +
                   std::to_string(palette.height()) + " high");
      const QImage drawn = LevelThumbnail(PatternLevel(3), TileColorsOf(palette, scale));
      EXPECT_EQ(drawn.size(), QSize(LevelWidth * scale, LevelHeight * scale));
      EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(LevelWidth, LevelHeight));
      EXPECT_EQ(drawn, ReferenceThumbnail(PatternLevel(3), palette, scale));
    }
  }
}

TEST(LevelThumbnail, TheScaleIsTheScreensDevicePixelsInWholePixels) {
  const std::vector<std::pair<double, int>> cases{{1.0, 1}, {1.0000001, 1}, {1.25, 2}, {1.5, 2},
                                                  {2.0, 2}, {3.0, 3},       {0.5, 1},  {40.0, 16}};
  for (const auto& [ratio, scale] : cases) {
    EXPECT_EQ(ThumbnailScale(ratio), scale) << ratio;
  }
}

TEST_F(LevelsDock, AnOpenLevelsThumbnailFollowsItsEdits) {
  WriteLevel(Path("a.vt1"), PatternLevel(1));
  TLevelDocument open("Editor");
  ASSERT_TRUE(open.Load(Path("a.vt1")));
  Host.Open = {&open};
  Show();
  TEditLevel edited = PatternLevel(1);
  for (int col = 10; col < 60; ++col) {
    edited.SetCell(col, 20, TRawLevel::IndexToCode(3));
    open.Level().SetCell(col, 20, TRawLevel::IndexToCode(3));
  }
  const QImage want = ReferenceThumbnail(edited, Palette);
  ASSERT_NE(ThumbnailOf("a.vt1"), want);
  ASSERT_TRUE(Await([&] { return ThumbnailOf("a.vt1") == want; }));
  // Closed without saving: the file's own picture again.
  Host.Open = {};
  ASSERT_TRUE(
      Await([&] { return ThumbnailOf("a.vt1") == ReferenceThumbnail(PatternLevel(1), Palette); }));
}

TEST_F(LevelsDock, AFolderThatCannotBeReadSaysSo) {
  Dock->ShowFolder(Folder.File("missing"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->Listings() > 0; }, 10000));
  EXPECT_EQ(Dock->List()->count(), 0);
  const QString said = QString::fromStdString(Folder.File("missing") + ": ");
  const auto labels = Dock->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [&](const QLabel* label) { return label->text().startsWith(said); }));
  // Made since: the menu's Reload List shows it.
  std::filesystem::create_directory(Folder.File("missing"));
  WriteLevel(Folder.File("missing/a.vt1"), PatternLevel(1));
  const QList<QAction*> items = Dock->Menu()->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.front()->text(), "&Reload List");
  items.front()->trigger();
  ASSERT_TRUE(Await([this] { return Dock->List()->count() == 1; }));
}

TEST_F(LevelsDock, ALongPathDoesNotWidenTheDock) {
  const int before = Dock->minimumSizeHint().width();
  Dock->ShowFolder(Folder.File(std::string(200, 'x') + "/" + std::string(200, 'y')));
  ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->Listings() > 0; }, 10000));
  EXPECT_EQ(Dock->minimumSizeHint().width(), before);
}

using LevelsDockHidden = TDockInAWindow;

// A dock that starts hidden builds nothing until it is shown or given a folder, and then once.
TEST_F(LevelsDockHidden, BuildsItsListWhenFirstShownOrGivenAFolder) {
  WriteLevel(Folder.File("worldal10.vt1"), PatternLevel(10));
  WriteLevel(Folder.File("worldal2.vt1"), PatternLevel(2));
  for (const bool showFirst : {true, false}) {
    SCOPED_TRACE(showFirst ? "shown first" : "given a folder first");
    AddDock();
    Dock->hide();
    Window.show();
    Dock->SetPalette(Palette);
    Dock->DocumentsChanged();
    Dock->ShowFolder("");
    QApplication::processEvents();
    EXPECT_FALSE(Dock->Built());
    EXPECT_EQ(Dock->widget(), nullptr);
    EXPECT_TRUE(Dock->findChildren<QListWidget*>().isEmpty());
    EXPECT_EQ(Dock->Menu()->actions().size(), 1);
    if (showFirst) {
      Dock->show();
      EXPECT_TRUE(Dock->Built());
      Dock->ShowFolder(Folder.Path().string());
    } else {
      Dock->ShowFolder(Folder.Path().string());
      EXPECT_TRUE(Dock->Built());
      EXPECT_FALSE(Dock->isVisible());
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->Listings() > 0 && Dock->Settled(); }, 10000));
    Dock->show();
    QApplication::processEvents();
    const QList<QListWidget*> lists = Dock->findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.front(), Dock->List());
    EXPECT_TRUE(Dock->widget()->isVisible());
    ASSERT_EQ(Dock->List()->count(), 2);
    EXPECT_EQ(Dock->List()->item(0)->text().toStdString(), "worldal2.vt1");
    EXPECT_EQ(Dock->List()->item(1)->data(Qt::DecorationRole).value<QImage>(),
              ReferenceThumbnail(PatternLevel(10), Palette));
    // The tool button and the list's context menu are the dock's menu.
    const auto* button = Dock->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->menu(), Dock->Menu());
    Dock->hide();
    Dock->show();
    EXPECT_EQ(Dock->findChildren<QListWidget*>().size(), 1);
    Window.removeDockWidget(Dock);
    delete Dock;
    Dock = nullptr;
  }
}

// ---- In the real window -----------------------------------------------------------------------

class LevelsWindow : public EditorTest {
 protected:
  TTempDir Game;

  void SetUp() override {
    EditorTest::SetUp();
    WriteLevel(Game.File("worldal1.vt1"), PatternLevel(1));
    WriteLevel(Game.File("worldal2.vt1"), PatternLevel(2));
    StartEditor();
  }

  TLevelsDock& Dock() { return *Form().dckLevels; }

  // Whether every line of every row fits beside its thumbnail.
  bool AllRowsWhole() {
    QListWidget* list = Dock().List();
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
      for (const QString& line : list->item(i)->text().split('\n')) {
        if (list->iconSize().width() + metrics.horizontalAdvance(line) >
            list->viewport()->width()) {
          return false;
        }
      }
    }
    return true;
  }

  void ShowGame() {
    Form().ShowLevelsOf(Game.Path().string());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Dock().Listings() > 0 && Dock().Settled(); }, 10000));
  }

  void ClickRow(int row) {
    QListWidget* list = Dock().List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }

  // One real click of the stamp tool with palette index 37: cell (2, 2) of the editor level.
  void Stamp() {
    Press(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
    Release(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
    Press(Form().imgEditor, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
    Release(Form().imgEditor, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
    ASSERT_TRUE(EditorLevel->Modified);
  }
};

TEST_F(LevelsWindow, IsHiddenUntilAFolderIsShownThenTheViewMenuTogglesIt) {
  EXPECT_FALSE(Dock().isVisible());
  EXPECT_FALSE(Form().mnuViewLevels->isEnabled());
  ShowGame();
  EXPECT_TRUE(Dock().isVisible());
  EXPECT_TRUE(Form().mnuViewLevels->isEnabled());
  EXPECT_TRUE(Form().mnuViewLevels->isChecked());
  EXPECT_EQ(Dock().List()->count(), 2);
  // Drawn with the window's palette.
  EXPECT_EQ(Dock().List()->item(1)->data(Qt::DecorationRole).value<QImage>(),
            ReferenceThumbnail(PatternLevel(2), Palette));
  Form().mnuViewLevels->trigger();
  EXPECT_FALSE(Dock().isVisible());
  Form().mnuViewLevels->trigger();
  EXPECT_TRUE(Dock().isVisible());
}

// Without a game folder the window starts with the dock's list unbuilt, the window's own item
// already in the dock's menu; the folder builds it, and the View item and a second folder use it.
TEST_F(LevelsWindow, StartsWithoutTheListAndBuildsItOnceForTheFolder) {
  EXPECT_FALSE(Dock().Built());
  EXPECT_EQ(Dock().widget(), nullptr);
  EXPECT_TRUE(Dock().Menu()->actions().contains(Form().mnuFolderReopenAtStart));
  ShowGame();
  ASSERT_TRUE(Dock().Built());
  QListWidget* list = Dock().List();
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->data(Qt::DecorationRole).value<QImage>(),
            ReferenceThumbnail(PatternLevel(1), Palette));
  Form().mnuViewLevels->trigger();
  Form().mnuViewLevels->trigger();
  EXPECT_TRUE(Dock().isVisible());
  TTempDir other;
  WriteLevel(other.File("worldal7.vt1"), PatternLevel(7));
  Form().ShowLevelsOf(other.Path().string());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Dock().Settled() && Dock().Paths().size() == 1 && list->count() == 1; }, 10000));
  EXPECT_EQ(Dock().findChildren<QListWidget*>(), QList<QListWidget*>{list});
  EXPECT_EQ(list->item(0)->text().toStdString(), "worldal7.vt1");
}

TEST_F(LevelsWindow, AClickWithUnsavedChangesAsksFirstAndCancelKeepsTheLevel) {
  ShowGame();
  Stamp();
  const std::int16_t stamped = EditorLevel->GetCell(2, 2);
  Dialogs->MessageAnswers = {mrCancel};
  ClickRow(1);
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"message Editor: Save changes to Editor level?"}));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->GetCell(2, 2), stamped);
  EXPECT_NE(EditorLevel->FileName, Game.File("worldal2.vt1"));
  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrNo};
  ClickRow(1);
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"message Editor: Save changes to Editor level?"}));
  EXPECT_EQ(EditorLevel->FileName, Game.File("worldal2.vt1"));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(Dock().List()->item(1)->text().toStdString(), "worldal2.vt1\nopen");
  // Edited in the window: marked within a second.
  Stamp();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Dock().List()->item(1)->text() == "worldal2.vt1\nopen, unsaved changes"; },
      10000));
}

// The marks follow each opening, edit, save, revert and closing at once, however it was asked
// for: with the once-a-second look at the open levels held, each is checked as soon as the
// window has handled what it did.
TEST_F(LevelsWindow, TheMarksFollowAtOnce) {
  ShowGame();
  Dock().FollowTimer().stop();
  const std::string one = Game.File("worldal1.vt1");
  const std::string two = Game.File("worldal2.vt1");
  struct TStep {
    const char* What;
    std::function<void()> Do;
    std::string First;
    std::string Second;
  };
  const std::vector<TStep> steps{
      {"File > Open",
       [&] {
         Dialogs->FileAnswers.push_back(ChooseFile(one));
         Form().mnuFileOpen->trigger();
       },
       "worldal1.vt1\nopen", "worldal2.vt1"},
      {"the first edit", [&] { Stamp(); }, "worldal1.vt1\nopen, unsaved changes", "worldal2.vt1"},
      {"File > Revert",
       [&] {
         Dialogs->MessageAnswers = {mrYes};
         Form().mnuFileRevert->trigger();
       },
       "worldal1.vt1\nopen", "worldal2.vt1"},
      {"edited again", [&] { Stamp(); }, "worldal1.vt1\nopen, unsaved changes", "worldal2.vt1"},
      {"File > Save", [&] { Form().mnuFileSave->trigger(); }, "worldal1.vt1\nopen", "worldal2.vt1"},
      {"a tab of its own", [&] { Form().OpenInNewTab(two); }, "worldal1.vt1\nopen",
       "worldal2.vt1\nopen"},
      {"edited in that tab", [&] { Stamp(); }, "worldal1.vt1\nopen",
       "worldal2.vt1\nopen, unsaved changes"},
      {"the other tab shown", [&] { Form().mnuFileNextTab->trigger(); }, "worldal1.vt1\nopen",
       "worldal2.vt1\nopen, unsaved changes"},
      {"that tab closed without saving",
       [&] {
         Dialogs->MessageAnswers = {mrNo};
         Form().CloseDocument(*Form().EditorDocuments()[1]);
       },
       "worldal1.vt1\nopen", "worldal2.vt1"},
      {"File > New", [&] { Form().mnuFileNew->trigger(); }, "worldal1.vt1", "worldal2.vt1"},
  };
  QListWidget* list = Dock().List();
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    QApplication::processEvents();
    ASSERT_FALSE(Dock().FollowTimer().isActive());
    EXPECT_EQ(list->item(0)->text().toStdString(), step.First);
    EXPECT_EQ(list->item(1)->text().toStdString(), step.Second);
  }
  EXPECT_TRUE(Dialogs->MessageAnswers.empty());
  EXPECT_TRUE(Dialogs->FileAnswers.empty());
}

TEST_F(LevelsWindow, ReturnOpensTheCurrentLevelWithoutAQuestionWhenNothingIsUnsaved) {
  ShowGame();
  Dock().List()->setFocus();
  Dock().List()->setCurrentRow(0);
  Key(Dock().List(), Qt::Key_Down);
  Key(Dock().List(), Qt::Key_Return);
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_EQ(EditorLevel->FileName, Game.File("worldal2.vt1"));
}

// A middle click opens the level in a tab of its own without a question, and a level open in a
// tab behind is still marked open.
TEST_F(LevelsWindow, AMiddleClickOpensTheLevelInATabOfItsOwn) {
  ShowGame();
  ClickRow(0);
  ASSERT_EQ(EditorLevel->FileName, Game.File("worldal1.vt1"));
  Stamp();
  QListWidget* list = Dock().List();
  QTest::mouseClick(list->viewport(), Qt::MiddleButton, {},
                    list->visualItemRect(list->item(1)).center());
  EXPECT_TRUE(Dialogs->Asked.empty());
  ASSERT_EQ(Form().EditorDocuments().size(), 2u);
  EXPECT_EQ(EditorLevel->FileName, Game.File("worldal2.vt1"));
  EXPECT_TRUE(Form().EditorDocuments()[0]->Modified());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->item(0)->text() == "worldal1.vt1\nopen, unsaved changes"; }, 10000));
  EXPECT_EQ(list->item(1)->text().toStdString(), "worldal2.vt1\nopen");
}

// Every row's name and marks are shown whole, so that worldal1 and worldal10 are told apart: the
// dock widens for them, and again for a longer line; a dock the user narrowed stays so when the
// list is read again with nothing longer in it.
TEST_F(LevelsWindow, TheDockWidensToShowEveryNameAndMarkWhole) {
  WriteLevel(Game.File("worldal10.vt1"), PatternLevel(3));
  WriteBytes(Game.File("broken.vt1"), std::vector<unsigned char>(1000, 7));
  Form().resize(1400, 900);
  ShowGame();
  QListWidget* list = Dock().List();
  const auto allWhole = [this] { return AllRowsWhole(); };
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text().toStdString(), "broken.vt1\nnot a level: 1000 bytes");
  EXPECT_TRUE(QTest::qWaitFor(allWhole, 2000)) << list->viewport()->width();
  const int fitted = Dock().width();
  Form().resizeDocks({&Dock()}, {120}, Qt::Horizontal);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().width() < fitted; }, 2000));
  const int narrowed = Dock().width();
  Dock().Menu()->actions().front()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Dock().Listings() > 1 && Dock().Settled(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(Dock().width(), narrowed);
  // Another program adds a level whose name is longer than any line before.
  WriteLevel(Game.File("worldal11-the-castle-at-the-end.vt1"), PatternLevel(4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 5; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(allWhole, 2000)) << list->viewport()->width();
  EXPECT_GT(Dock().width(), fitted);
}

// A window too small to give the dock its width at first gives it when it grows.
TEST_F(LevelsWindow, TheDockTakesItsWidthWhenTheWindowGrows) {
  WriteBytes(Game.File("broken.vt1"), std::vector<unsigned char>(1000, 7));
  Form().resize(600, 400);
  ShowGame();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Dock().List()->count() == 3; }, 10000));
  QApplication::processEvents();
  ASSERT_FALSE(AllRowsWhole()) << "the window is large enough from the start";
  Form().resize(1400, 900);
  EXPECT_TRUE(QTest::qWaitFor([this] { return AllRowsWhole(); }, 2000))
      << Dock().List()->viewport()->width();
}

// Typing a name finds it, as in any list, even with letters that are the tools' keys ("r" is
// Rectangle Fill, "s" Select); the tools' keys work again once the list has no focus.
TEST_F(LevelsWindow, TypeAheadTakesTheLettersOfTheToolsKeys) {
  WriteLevel(Game.File("rs-castle.vt1"), PatternLevel(3));
  WriteLevel(Game.File("worldal10.vt1"), PatternLevel(4));
  ShowGame();
  QListWidget* list = Dock().List();
  ASSERT_EQ(list->count(), 4);
  ClickRow(0);
  ASSERT_EQ(EditorLevel->FileName, Game.File("rs-castle.vt1"));
  const auto checkedTool = [this] {
    for (QAction* item : Form().mnuToolsItems) {
      if (item->isChecked()) {
        return item->text().toStdString();
      }
    }
    return std::string();
  };
  const std::string tool = checkedTool();
  ASSERT_EQ(tool, "&Stamp");
  for (const auto& [typed, row] :
       std::vector<std::pair<const char*, int>>{{"worldal10", 3}, {"rs", 0}, {"worldal2", 2}}) {
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, typed);
    EXPECT_EQ(list->currentRow(), row) << typed;
    EXPECT_EQ(checkedTool(), tool) << typed;
  }
  Key(list, Qt::Key_Return);
  EXPECT_EQ(EditorLevel->FileName, Game.File("worldal2.vt1"));
  Form().imgEditor->setFocus();
  QTest::keyClick(Form().imgEditor, Qt::Key_R);
  EXPECT_EQ(checkedTool(), "&Rectangle Fill");
}

}  // namespace
