// Several levels in tabs on the real window, driven by real events: each tab keeps its own
// level, history, modified state and view place; a file already open shows its tab; closing a
// tab and closing the window ask for every modified level in order, and Cancel keeps all of it;
// Save All, the tab keys, the recent files' middle-click and Ctrl+click, and the tabs that come
// back at the next start when the user chose that. The one-tab window stays as it was.
#include "EditorFixture.h"
#include "KillableChild.h"
#include "RecoveryTestSupport.h"
#include "level/TrecoveryU.h"
#include "mainwindow/RecoveryFormU.h"
#include "mainwindow/TrecoveryLinkU.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEditLevel FileLevel(const std::string& fileName) {
  TEditLevel level;
  EXPECT_TRUE(level.Load(fileName)) << fileName;
  return level;
}

const std::string SaveEditor = "message Editor: Save changes to Editor level?";
const std::string SaveLibrary = "message Library: Save changes to Library level?";

class Tabs : public EditorTest {
 protected:
  TTempDir Work;
  std::vector<std::string> Files;

  void SetUp() override {
    EditorTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      Files.push_back(Work.File("level" + std::to_string(i) + ".vt1"));
      ASSERT_TRUE(PatternLevel(i + 1).Save(Files.back()));
    }
  }

  QTabBar& Bar() { return *Form().tabEditor; }
  int Active() { return Bar().currentIndex(); }
  std::vector<TLevelDocument*> Documents() { return Form().EditorDocuments(); }

  // The three files, one a tab, the last one shown.
  void OpenThree() {
    Form().OpenFile(Files[0]);
    ASSERT_NE(Form().OpenInNewTab(Files[1]), nullptr);
    ASSERT_NE(Form().OpenInNewTab(Files[2]), nullptr);
    ASSERT_EQ(Documents().size(), 3u);
  }

  void ClickTab(int index) {
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, Bar().tabRect(index).center());
  }
  void PickPalette(int index) {
    const int x = (index % 16) * 16 + 3;
    const int y = (index / 16) * 16 + 3;
    Press(Form().imgPalette, Qt::LeftButton, x, y);
    Release(Form().imgPalette, Qt::LeftButton, x, y);
  }
  void StampEditor(int col, int row) {
    Press(Form().imgEditor, Qt::LeftButton, col * 16 + 4, row * 16 + 4);
    Release(Form().imgEditor, Qt::LeftButton, col * 16 + 4, row * 16 + 4);
  }
  void KeyToWindow(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &Form(), static_cast<Qt::Key>(key), modifiers);
  }
  // The editor view's picture is the active tab's level (in a part no outline goes over).
  void ExpectViewShows(const TEditLevel& level) {
    const QRect part(16 * 20, 16 * 30, 16 * 40, 16 * 30);
    EXPECT_TRUE(Form().imgEditor->Canvas().Image().copy(part) ==
                FreshDraw(level, Palette).copy(part));
  }
};

// ---- The one-tab window -----------------------------------------------------------------------

TEST_F(Tabs, WithOneLevelTheBarIsHiddenAndOpenReplacesTheLevelAfterThePrompt) {
  StartEditor();
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_EQ(Documents().size(), 1u);
  Form().OpenFile(Files[0]);
  Form().EditorDocument().Level().Modified = true;
  Dialogs->MessageAnswers = {mrNo};
  Dialogs->FileAnswers.push_back(ChooseFile(Files[1]));
  Form().mnuFileOpen->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveEditor, "file Open Level"}));
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_EQ(Form().EditorDocument().FileName(), Files[1]);
  // Closing the one tab leaves an empty untitled level, as File > New does.
  Form().mnuFileCloseTab->trigger();
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_TRUE(Form().EditorDocument().Untitled());
  EXPECT_TRUE(SameCells(Form().EditorDocument().Level(), TRawLevel()));
}

// ---- Three levels -----------------------------------------------------------------------------

TEST_F(Tabs, ThreeLevelsAreEditedAndUndoneEachOnItsOwn) {
  StartEditor();
  OpenThree();
  EXPECT_TRUE(Bar().isVisible());
  ASSERT_EQ(Bar().count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Bar().tabText(i).toStdString(), "level" + std::to_string(i) + ".vt1");
    EXPECT_EQ(Bar().tabToolTip(i).toStdString(), Files[i]);
  }
  EXPECT_EQ(Active(), 2);

  // One stamp a tab, each with a tile of its own, the tab picked with a click on the bar.
  for (int i = 0; i < 3; ++i) {
    ClickTab(i);
    ASSERT_EQ(Active(), i);
    EXPECT_EQ(&Form().EditorDocument(), Documents()[i]);
    EXPECT_EQ(EditorLevel, &Documents()[i]->Level());
    PickPalette(10 + i);
    StampEditor(5 + i, 7);
  }
  for (int i = 0; i < 3; ++i) {
    TEditLevel expected = FileLevel(Files[i]);
    expected.SetCell(5 + i, 7, TRawLevel::IndexToCode(10 + i));
    EXPECT_TRUE(SameCells(Documents()[i]->Level(), expected)) << i;
    EXPECT_TRUE(Documents()[i]->Modified()) << i;
    EXPECT_EQ(Bar().tabText(i).toStdString(), "level" + std::to_string(i) + ".vt1 *");
  }
  ExpectViewShows(Documents()[2]->Level());

  // Undo in the middle tab takes back its stamp alone.
  ClickTab(1);
  ExpectViewShows(Documents()[1]->Level());
  KeyToWindow(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(SameCells(Documents()[1]->Level(), FileLevel(Files[1])));
  EXPECT_FALSE(Documents()[1]->Modified());
  EXPECT_EQ(Bar().tabText(1), "level1.vt1");
  ExpectViewShows(Documents()[1]->Level());
  for (int i : {0, 2}) {
    EXPECT_TRUE(Documents()[i]->Modified()) << i;
    EXPECT_FALSE(SameCells(Documents()[i]->Level(), FileLevel(Files[i]))) << i;
  }
  // And Redo brings it back there, while the others keep their histories.
  KeyToWindow(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(Documents()[1]->Modified());
  for (int i : {0, 2}) {
    ClickTab(i);
    EXPECT_EQ(Documents()[i]->UndoName(), "Stamp") << i;
    KeyToWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameCells(Documents()[i]->Level(), FileLevel(Files[i]))) << i;
    EXPECT_FALSE(Documents()[i]->Modified()) << i;
  }
  EXPECT_TRUE(Documents()[1]->Modified());
}

TEST_F(Tabs, TheKeysGoRoundTheTabs) {
  StartEditor();
  OpenThree();
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int Then;
  };
  // From the third tab, with the keyboard in the editor view, which takes arrows and PgUp/PgDn
  // for its cursor.
  Form().activateWindow();
  Form().imgEditor->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), Form().imgEditor);
  for (const TCase& c :
       {TCase{Qt::Key_Tab, Qt::ControlModifier, 0}, TCase{Qt::Key_Tab, Qt::ControlModifier, 1},
        TCase{Qt::Key_PageDown, Qt::ControlModifier, 2},
        TCase{Qt::Key_PageDown, Qt::ControlModifier, 0},
        TCase{Qt::Key_PageUp, Qt::ControlModifier, 2},
        TCase{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        TCase{Qt::Key_PageUp, Qt::ControlModifier, 0}}) {
    KeyToWindow(c.Key, c.Modifiers);
    EXPECT_EQ(Active(), c.Then) << QKeySequence(c.Key | c.Modifiers).toString().toStdString();
    EXPECT_EQ(&Form().EditorDocument(), Documents()[Active()]);
  }
}

// A file already open shows its tab: from Open in New Tab, from Open, from the recent files,
// under another name of the same file.
TEST_F(Tabs, AFileAlreadyOpenShowsItsTab) {
  StartEditor();
  OpenThree();
  Documents()[0]->Level().Modified = true;
  EXPECT_EQ(Form().OpenInNewTab(Files[0]), Documents()[0]);
  EXPECT_EQ(Active(), 0);
  fs::create_directory(Work.Path() / "sub");
  const std::string other = (Work.Path() / "sub" / ".." / "level1.vt1").string();
  Dialogs->FileAnswers.push_back(ChooseFile(other));
  ClickTab(2);
  Form().mnuFileOpen->trigger();
  EXPECT_EQ(Active(), 1);
  Form().OpenFile(Files[0]);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"file Open Level"});
  EXPECT_EQ(Documents().size(), 3u);
  EXPECT_TRUE(Documents()[0]->Modified()) << "shown, not loaded again";
  // A file that cannot be opened leaves no tab behind.
  Dialogs->ErrorsExpected = true;
  EXPECT_EQ(Form().OpenInNewTab(Work.File("missing.vt1")), nullptr);
  EXPECT_EQ(Documents().size(), 3u);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Dialogs->Errors.size(), 1u);
}

TEST_F(Tabs, ClosingATabAsksOnlyForChangesAndCancelKeepsIt) {
  StartEditor();
  OpenThree();
  // Unchanged: no question.
  ClickTab(1);
  KeyToWindow(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(Dialogs->Asked.empty());
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_EQ(Form().EditorDocument().FileName(), Files[2]) << "the next tab is shown";
  EXPECT_EQ(Active(), 1);

  // Changed, closed with its close button while another tab is shown: asked with that tab
  // shown; Cancel keeps it, No drops its changes.
  ClickTab(1);
  PickPalette(3);
  StampEditor(1, 1);
  ClickTab(0);
  QWidget* close = Bar().tabButton(1, QTabBar::RightSide);
  ASSERT_NE(close, nullptr);
  Dialogs->MessageAnswers = {mrCancel};
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{SaveEditor});
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_EQ(Active(), 1);
  EXPECT_TRUE(Documents()[1]->Modified());
  Dialogs->MessageAnswers = {mrNo};
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Form().EditorDocument().FileName(), Files[0]);
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_TRUE(SameCells(FileLevel(Files[2]), PatternLevel(3))) << "nothing was saved";

  // Yes saves before the tab goes.
  ASSERT_NE(Form().OpenInNewTab(Files[2]), nullptr);
  PickPalette(4);
  StampEditor(2, 2);
  const TEditLevel edited = Form().EditorDocument().Level();
  Dialogs->MessageAnswers = {mrYes};
  Form().mnuFileCloseTab->trigger();
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_TRUE(SameCells(FileLevel(Files[2]), edited));

  // The close button of a tab in the background without changes: it goes, the tab shown stays.
  ASSERT_NE(Form().OpenInNewTab(Files[1]), nullptr);
  ClickTab(0);
  QTest::mouseClick(Bar().tabButton(1, QTabBar::RightSide), Qt::LeftButton);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Form().EditorDocument().FileName(), Files[0]);
}

// A tab dragged to the front: the documents follow the order shown, which the exit prompts
// and Save All go by; a middle-click on a tab closes it.
TEST_F(Tabs, TabsDraggedElsewhereKeepTheirDocumentsAndAMiddleClickClosesOne) {
  StartEditor();
  OpenThree();
  const QPoint from = Bar().tabRect(2).center();
  const QPoint to = Bar().tabRect(0).topLeft() + QPoint(2, from.y() - Bar().tabRect(0).top());
  Press(&Bar(), Qt::LeftButton, from.x(), from.y());
  for (int x = from.x(); x >= to.x(); x -= 5) {
    Move(&Bar(), x, from.y(), Qt::LeftButton);
  }
  Release(&Bar(), Qt::LeftButton, to.x(), to.y());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().tabText(0) == "level2.vt1"; }, 2000));
  std::vector<std::string> order;
  for (const TLevelDocument* document : Documents()) {
    order.push_back(document->FileName());
  }
  EXPECT_EQ(order, (std::vector<std::string>{Files[2], Files[0], Files[1]}));
  EXPECT_EQ(Documents()[Active()], &Form().EditorDocument());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Bar().tabToolTip(i).toStdString(), order[i]);
  }

  const QPoint middle = Bar().tabRect(1).center();
  QTest::mouseClick(&Bar(), Qt::MiddleButton, {}, middle);
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_EQ(Documents()[0]->FileName(), Files[2]);
  EXPECT_EQ(Documents()[1]->FileName(), Files[1]);
  EXPECT_TRUE(Dialogs->Asked.empty());
}

// The editor prompt for each modified tab in tab order, then the library's; Cancel at the
// second keeps every level open as it was.
TEST_F(Tabs, ExitAsksForEveryModifiedLevelAndCancelClosesNothing) {
  StartEditor();
  OpenThree();
  for (int i : {0, 2}) {
    ClickTab(i);
    PickPalette(20 + i);
    StampEditor(3, 3 + i);
  }
  PickPalette(30);
  Press(Form().imgLibrary, Qt::LeftButton, 4, 4);
  Release(Form().imgLibrary, Qt::LeftButton, 4, 4);
  ClickTab(1);
  const auto* label = Form().findChild<QLabel*>("lblStatusModified");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Unsaved changes: level0.vt1, level2.vt1, Library");

  Dialogs->MessageAnswers = {mrNo, mrCancel};
  Form().mnuFileExit->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveEditor, SaveEditor}));
  EXPECT_TRUE(Form().isVisible());
  ASSERT_EQ(Documents().size(), 3u);
  EXPECT_EQ(Active(), 2) << "the level asked about last is shown";
  EXPECT_TRUE(Documents()[0]->Modified());
  EXPECT_TRUE(Documents()[2]->Modified());
  EXPECT_TRUE(Form().LibraryDocument().Modified());

  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrNo, mrNo, mrCancel};
  Form().mnuFileExit->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveEditor, SaveEditor, SaveLibrary}));
  EXPECT_TRUE(Form().isVisible());

  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrNo, mrNo, mrNo};
  Form().mnuFileExit->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveEditor, SaveEditor, SaveLibrary}));
  EXPECT_FALSE(Form().isVisible());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SameCells(FileLevel(Files[i]), PatternLevel(i + 1))) << i;
  }
}

TEST_F(Tabs, SaveAllSavesEveryTabThenTheLibraryAndStopsAtACancelledDialog) {
  StartEditor();
  OpenThree();
  Form().mnuFileNew->trigger();  // the third tab untitled
  std::vector<TEditLevel> edited;
  for (int i = 0; i < 3; ++i) {
    ClickTab(i);
    PickPalette(40 + i);
    StampEditor(6, 6 + i);
    edited.push_back(Form().EditorDocument().Level());
  }
  PickPalette(50);
  Press(Form().imgLibrary, Qt::LeftButton, 20, 4);
  Release(Form().imgLibrary, Qt::LeftButton, 20, 4);
  ClickTab(0);
  ASSERT_TRUE(Form().mnuFileSaveAll->isEnabled());

  Dialogs->FileAnswers.push_back(CancelFile());
  Form().mnuFileSaveAll->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"file Save Level"});
  for (int i : {0, 1}) {
    EXPECT_FALSE(Documents()[i]->Modified()) << i;
    EXPECT_TRUE(SameCells(FileLevel(Files[i]), edited[i])) << i;
  }
  EXPECT_TRUE(Documents()[2]->Modified());
  EXPECT_EQ(Active(), 2) << "the level not saved is shown";
  EXPECT_TRUE(Form().LibraryDocument().Modified());

  const std::string saved = Work.File("new.vt1");
  Dialogs->FileAnswers.push_back(ChooseFile(saved));
  ClickTab(1);
  Form().mnuFileSaveAll->trigger();
  EXPECT_TRUE(SameCells(FileLevel(saved), edited[2]));
  EXPECT_FALSE(Form().LibraryDocument().Modified());
  EXPECT_TRUE(fs::exists(ProgramDir.File("library.vt0")));
  for (TLevelDocument* document : Documents()) {
    EXPECT_FALSE(document->Modified()) << document->FileName();
  }
  EXPECT_EQ(Active(), 1) << "back to the tab shown before";
  EXPECT_FALSE(Form().mnuFileSaveAll->isEnabled());
}

// A file longer than a level, open in one tab while another file is opened in a second: the
// first tab's save still asks before it shortens the file.
TEST_F(Tabs, AnOversizedFileInOneTabIsStillAskedAboutAfterAnotherTabOpens) {
  std::vector<unsigned char> bytes = ReadBytes(Files[0]);
  bytes.resize(100000, 0xAB);
  WriteBytes(Files[0], bytes);
  StartEditor();
  Dialogs->MessageAnswers = {mrOk};
  Form().OpenFile(Files[0]);
  ASSERT_NE(Form().OpenInNewTab(Files[1]), nullptr);
  ClickTab(0);
  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrNo};
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"message Editor: \"" + Files[0] +
                                                     "\" holds 100000 bytes. Saving it keeps only "
                                                     "the level's 23040 bytes and shortens the "
                                                     "file. Save it?"});
  EXPECT_EQ(fs::file_size(Files[0]), bytes.size());
}

// ---- Each tab's view place and file watch ------------------------------------------------------

TEST_F(Tabs, EachTabKeepsItsZoomAndScrolling) {
  StartEditor();
  OpenThree();
  ClickTab(0);
  Form().ZoomOf(TZoomView::Editor).ZoomTo(200);
  QScrollBar& across = *Form().sbxEditor->horizontalScrollBar();
  QScrollBar& down = *Form().sbxEditor->verticalScrollBar();
  across.setValue(300);
  down.setValue(250);
  ClickTab(1);
  Form().ZoomOf(TZoomView::Editor).ZoomTo(50);
  across.setValue(0);
  down.setValue(40);
  const int downAt50 = down.value();
  ClickTab(0);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Editor).Zoom(), 200);
  EXPECT_EQ(across.value(), 300);
  EXPECT_EQ(down.value(), 250);
  ClickTab(1);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Editor).Zoom(), 50);
  EXPECT_EQ(across.value(), 0);
  EXPECT_EQ(down.value(), downAt50);
}

// Another program rewrites the file of a tab in the background: that tab takes it up.
TEST_F(Tabs, TheWatchOfATabInTheBackgroundReloadsItsLevel) {
  StartEditor();
  OpenThree();
  ClickTab(2);
  TLevelDocument& first = *Documents()[0];
  ASSERT_TRUE(PatternLevel(9).Save(Files[0]));
  ASSERT_TRUE(QTest::qWaitFor([&] { return SameCells(first.Level(), PatternLevel(9)); }, 10000));
  EXPECT_FALSE(first.Modified());
  EXPECT_EQ(&Form().EditorDocument(), &first) << "the tab reloaded is shown";
  ExpectViewShows(first.Level());
  EXPECT_TRUE(SameCells(Documents()[2]->Level(), PatternLevel(3)));

  // With unsaved changes the question comes with the tab shown; No keeps the changes.
  PickPalette(7);
  StampEditor(1, 1);
  ClickTab(1);
  const TEditLevel edited = first.Level();
  Dialogs->MessageAnswers = {mrNo};
  ASSERT_TRUE(PatternLevel(8).Save(Files[0]));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs->Asked.empty(); }, 10000));
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"message Editor: \"" + Files[0] +
                                                     "\" has changed on disk. Reload and lose "
                                                     "your changes?"});
  EXPECT_EQ(Active(), 0);
  EXPECT_TRUE(SameCells(first.Level(), edited));
  EXPECT_TRUE(first.Modified());
}

// ---- The recent files and the tabs at the next start ------------------------------------------

TEST_F(Tabs, AMiddleClickOrCtrlClickOnARecentFileOpensItInANewTab) {
  StartEditor();
  Form().OpenFile(Files[2]);
  Form().OpenFile(Files[1]);
  Form().OpenFile(Files[0]);
  Form().EditorDocument().Level().Modified = true;
  struct TCase {
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
    std::string File;
  };
  for (const TCase& c : {TCase{Qt::MiddleButton, {}, Files[1]},
                         TCase{Qt::LeftButton, Qt::ControlModifier, Files[2]}}) {
    QMenu& recent = *Form().mnuFileRecent;
    recent.popup(Form().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recent));
    const auto items = recent.actions();
    const auto item = std::find_if(items.begin(), items.end(), [&](const QAction* a) {
      return a->data().toString().toStdString() == c.File;
    });
    ASSERT_NE(item, items.end());
    const QPoint at = recent.actionGeometry(*item).center();
    QTest::mouseMove(&recent, at);
    QTest::mouseClick(&recent, c.Button, c.Modifiers, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().EditorDocument().FileName() == c.File; }));
    EXPECT_FALSE(recent.isVisible());
  }
  ASSERT_EQ(Documents().size(), 3u);
  EXPECT_EQ(Documents()[0]->FileName(), Files[0]);
  EXPECT_TRUE(Documents()[0]->Modified());
  EXPECT_TRUE(Dialogs->Asked.empty());
}

TEST_F(Tabs, TheTabsComeBackAtTheNextStartOnlyWhenChosen) {
  for (const bool chosen : {false, true}) {
    StartEditor();
    OpenThree();
    ClickTab(1);
    emit Form().mnuFileRecent->aboutToShow();
    ASSERT_NE(Form().mnuFileRecentReopenTabs, nullptr);
    EXPECT_FALSE(Form().mnuFileRecentReopenTabs->isChecked());
    if (chosen) {
      Form().mnuFileRecentReopenTabs->trigger();
    }
    Form().close();
    StopEditor();
    EXPECT_EQ(ReadSettings().find("File1=" + Files[0]) != std::string::npos &&
                  ReadSettings().find("[Tabs]") != std::string::npos,
              chosen);
    StartEditor();
    // Without the choice, a few turns of the loop for the start-up's queued work to show none.
    EXPECT_EQ(QTest::qWaitFor([&] { return Documents().size() == 3; }, chosen ? 5000 : 200),
              chosen);
    if (!chosen) {
      EXPECT_EQ(Documents().size(), 1u);
      EXPECT_TRUE(Form().EditorDocument().Untitled());
      StopEditor();
      continue;
    }
    ASSERT_EQ(Documents().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Documents()[i]->FileName(), Files[i]);
      EXPECT_FALSE(Documents()[i]->Modified());
    }
    EXPECT_EQ(Active(), 1);
    emit Form().mnuFileRecent->aboutToShow();
    EXPECT_TRUE(Form().mnuFileRecentReopenTabs->isChecked());
    // Unchecked again, the files are forgotten at once.
    Form().mnuFileRecentReopenTabs->trigger();
    const std::string settings = ReadSettings();
    EXPECT_NE(settings.find("Reopen=0"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("File1=" + Files[0]), std::string::npos) << settings;
  }
}

// ---- Recovery of every tab --------------------------------------------------------------------

std::vector<std::string> ReadyLine(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) {
    words.push_back(word);
  }
  return words;
}

TEST_F(Tabs, AKilledEditorWithThreeModifiedTabsGetsAllThreeBack) {
  const std::string log = Work.File("driver.log");
  TKillableChild driver(
      {TABS_DRIVER, ProgramDir.Path().string(), log, Files[0], Files[1], Files[2]});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadyLine(log).size() == 4; }, 60000))
      << "the driver never had its three copies";
  ASSERT_TRUE(driver.Kill());
  const std::vector<std::string> ready = ReadyLine(log);
  const std::vector<std::string> sums(ready.begin() + 1, ready.end());

  std::vector<std::string> rows;
  Dialogs->OnModalForm = [&rows](QDialog& dialog) {
    auto* form = dynamic_cast<TRecoveryForm*>(&dialog);
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->lstCopies->topLevelItemCount(); ++i) {
      rows.push_back(form->lstCopies->topLevelItem(i)->text(0).toStdString());
    }
    QTest::mouseClick(form->btnRestore, Qt::LeftButton);
  };
  StartEditor();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Documents().size() == 3; }, 5000));
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_TRUE(Bar().isVisible());
  std::vector<std::string> restored;
  std::set<std::string> files;
  for (TLevelDocument* document : Documents()) {
    restored.push_back(RecoveryChecksum(document->Level()));
    files.insert(document->FileName());
    EXPECT_TRUE(document->Modified()) << document->FileName();
  }
  EXPECT_EQ(std::multiset<std::string>(restored.begin(), restored.end()),
            std::multiset<std::string>(sums.begin(), sums.end()));
  EXPECT_EQ(files, std::set<std::string>(Files.begin(), Files.end()));
  // Each restored level keeps its own copy from here on, and Undo takes its restore back.
  for (int i = 0; i < 3; ++i) {
    ClickTab(i);
    EXPECT_EQ(Form().EditorDocument().UndoName(), "Recover");
  }
  Dialogs->OnModalForm = nullptr;
}

}  // namespace
