// Opening world files the desktop ways, driven on the real window: a name given at start-up,
// a drop, the recent files (order, limit, files that have gone, persistence), and the status
// bar's word on unsaved levels. The editor's own arguments are checked on the real program.
#include "EditorFixture.h"
#include "ProgramRun.h"
#include "app/TcommandLineU.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEditLevel Pattern(int seed) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 37 + seed * 4099));
  }
  return level;
}

bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

class OpenFiles : public EditorTest {
 protected:
  TTempDir Work;

  std::string Level(const std::string& name, int seed = 1) {
    const std::string path = Work.File(name);
    EXPECT_TRUE(Pattern(seed).Save(path));
    return path;
  }

  // The recent files as the menu shows them: text, tooltip, enabled.
  std::vector<std::string> RecentMenu() {
    emit Form().mnuFileRecent->aboutToShow();
    std::vector<std::string> items;
    for (const QAction* action : Form().mnuFileRecent->actions()) {
      items.push_back(action->isSeparator() ? "-"
                                            : (action->text() + " | " + action->toolTip() +
                                               (action->isEnabled() ? "" : " | disabled"))
                                                  .toStdString());
    }
    return items;
  }

  static void Click(QWidget* image, int col, int row) {
    Press(image, Qt::LeftButton, 16 * col + 8, 16 * row + 8);
    Release(image, Qt::LeftButton, 16 * col + 8, 16 * row + 8);
  }

  QAction* RecentItem(std::size_t index) { return Form().mnuFileRecent->actions()[index]; }

  std::string ModifiedLabel() {
    const auto* label = Form().findChild<QLabel*>("lblStatusModified");
    return label->isVisible() ? label->text().toStdString() : "(hidden)";
  }

  // A drag of `data` over the window and its drop: whether each was taken, after the events
  // the drop leaves queued have run.
  std::pair<bool, bool> DragAndDrop(QMimeData& data) {
    const QPoint at(300, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &drop);
    QApplication::processEvents();
    return {enter.isAccepted(), drop.isAccepted()};
  }
};

// As Open: the level and its name, or the error box and the editor still empty and untitled.
TEST_F(OpenFiles, ANamedFileOpensAsOpenWould) {
  fs::create_directory(Work.Path() / "folder");
  std::ofstream(Work.File("short.vt1"), std::ios::binary) << std::string(100, '\1');
  struct TCase {
    std::string Name;
    bool Opens;
  };
  for (const TCase& c : {TCase{"good.vt1", true}, TCase{"missing.vt1", false},
                         TCase{"short.vt1", false}, TCase{"folder", false}}) {
    if (c.Opens) {
      Level(c.Name);
    }
    StartEditor();
    Dialogs->ErrorsExpected = !c.Opens;
    const std::string path = Work.File(c.Name);
    Form().OpenFile(path);
    if (c.Opens) {
      EXPECT_TRUE(SameCells(*EditorLevel, Pattern(1)));
      EXPECT_EQ(EditorLevel->FileName, path);
      EXPECT_TRUE(Dialogs->Errors.empty());
    } else {
      ASSERT_EQ(Dialogs->Errors.size(), 1u) << c.Name;
      EXPECT_EQ(Dialogs->Errors[0].rfind("Cannot open \"" + path + "\": ", 0), 0u)
          << Dialogs->Errors[0];
      EXPECT_TRUE(SameCells(*EditorLevel, TRawLevel())) << c.Name;
      EXPECT_EQ(EditorLevel->FileName, TEditLevel().FileName) << c.Name;
      EXPECT_FALSE(EditorLevel->Modified) << c.Name;
    }
    EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette)) << c.Name;
    StopEditor();
    Dialogs.reset();  // before its successor, which would otherwise restore it on the way out
    Dialogs = std::make_unique<TScriptedDialogs>();
  }
}

// One local file is taken, after the save prompt; anything else is refused and nothing changes.
TEST_F(OpenFiles, DropsOpenOneLocalFileOnly) {
  const std::string first = Level("first.vt1", 1);
  const std::string second = Level("second.vt1", 2);
  fs::create_directory(Work.Path() / "folder");
  StartEditor();
  struct TRefused {
    const char* What;
    QList<QUrl> Urls;
  };
  const QUrl firstUrl = QUrl::fromLocalFile(QString::fromStdString(first));
  for (const TRefused& c :
       {TRefused{"two files", {firstUrl, QUrl::fromLocalFile(QString::fromStdString(second))}},
        TRefused{"a web address", {QUrl("https://example.org/first.vt1")}},
        TRefused{"a folder", {QUrl::fromLocalFile(QString::fromStdString(Work.File("folder")))}},
        TRefused{"no address", {}}}) {
    QMimeData data;
    data.setUrls(c.Urls);
    data.setText(QString::fromStdString(first));
    EXPECT_EQ(DragAndDrop(data), std::make_pair(false, false)) << c.What;
  }
  EXPECT_TRUE(SameCells(*EditorLevel, TRawLevel()));
  EXPECT_TRUE(Dialogs->Asked.empty());

  QMimeData one;
  one.setUrls({firstUrl});
  EXPECT_EQ(DragAndDrop(one), std::make_pair(true, true));
  EXPECT_TRUE(SameCells(*EditorLevel, Pattern(1)));
  EXPECT_EQ(EditorLevel->FileName, first);

  EditorLevel->Modified = true;
  Dialogs->MessageAnswers = {mrCancel, mrNo};
  one.setUrls({QUrl::fromLocalFile(QString::fromStdString(second))});
  DragAndDrop(one);
  EXPECT_EQ(EditorLevel->FileName, first) << "the prompt was cancelled";
  DragAndDrop(one);
  EXPECT_EQ(EditorLevel->FileName, second);
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"message Editor: Save changes to Editor level?",
                                      "message Editor: Save changes to Editor level?"}));
}

// Newest first, each once, at most ten; a file that has gone shows disabled until another file
// is opened; the list outlives the window, and the eleven keys stay as they were.
TEST_F(OpenFiles, RecentFilesKeepOrderLimitAndStaleEntries) {
  const std::string original =
      "[General]\r\nDrawGrid=1\r\nGridColor=255\r\n; kept as written\r\nLeft=10\r\n";
  WriteSettings(original);
  StartEditor();
  EXPECT_EQ(RecentMenu(),
            (std::vector<std::string>{"-", "&Clear Recent Files | Clear Recent Files | disabled"}));
  std::vector<std::string> levels;
  for (int i = 0; i < 12; ++i) {
    levels.push_back(Level("level" + std::to_string(i) + ".vt1", i));
    Form().OpenFile(levels.back());
  }
  std::vector<std::string> menu = RecentMenu();
  ASSERT_EQ(menu.size(), 12u);
  EXPECT_EQ(menu[0], "&1 level11.vt1 | " + levels[11]);
  EXPECT_EQ(menu[8], "&9 level3.vt1 | " + levels[3]);
  EXPECT_EQ(menu[9], "1&0 level2.vt1 | " + levels[2]);

  // Saved under another name, then opened again from the list: each moves to the front.
  Dialogs->FileAnswers.push_back(ChooseFile(Work.File("saved as.vt1")));
  Form().mnuFileSaveAs->trigger();
  EXPECT_EQ(RecentMenu()[0], "&1 saved as.vt1 | " + Work.File("saved as.vt1"));
  RecentMenu();
  RecentItem(5)->trigger();  // level7
  EXPECT_EQ(EditorLevel->FileName, levels[7]);
  menu = RecentMenu();
  EXPECT_EQ(menu[0], "&1 level7.vt1 | " + levels[7]);
  EXPECT_EQ(menu[1], "&2 saved as.vt1 | " + Work.File("saved as.vt1"));

  fs::remove(levels[9]);
  menu = RecentMenu();
  EXPECT_EQ(menu[4], "&5 level9.vt1 | " + levels[9] + " | disabled");
  StopEditor();
  StartEditor();
  EXPECT_EQ(RecentMenu(), menu) << "kept across a restart";
  Form().OpenFile(levels[4]);
  menu = RecentMenu();
  EXPECT_EQ(std::count_if(menu.begin(), menu.end(),
                          [](const std::string& item) {
                            return item.find("level9.vt1") != std::string::npos;
                          }),
            0);
  EXPECT_EQ(menu[0], "&1 level4.vt1 | " + levels[4]);

  RecentItem(menu.size() - 1)->trigger();
  EXPECT_EQ(RecentMenu(),
            (std::vector<std::string>{"-", "&Clear Recent Files | Clear Recent Files | disabled"}));
  StopEditor();
  const std::string settings = ReadSettings();
  EXPECT_EQ(settings.rfind(original, 0), 0u) << settings;
  EXPECT_EQ(settings.find("File1="), settings.find("[RecentFiles]") + 15) << settings;
}

// The permanent label names the levels with unsaved changes, and goes when none has.
TEST_F(OpenFiles, TheStatusBarNamesTheUnsavedLevels) {
  const std::string path = Level("level.vt1");
  StartEditor();
  EXPECT_EQ(ModifiedLabel(), "(hidden)");
  Form().OpenFile(path);
  EditBuffer->SetCell(0, 0, 0x3005);  // a stamp that changes its cells, which Undo takes back
  Click(Form().imgEditor, 2, 2);
  EXPECT_EQ(ModifiedLabel(), "Unsaved changes: Editor");
  Click(Form().imgLibrary, 2, 2);
  EXPECT_EQ(ModifiedLabel(), "Unsaved changes: Editor, Library");
  Form().mnuFileSave->trigger();
  EXPECT_EQ(ModifiedLabel(), "Unsaved changes: Library");
  Form().mnuEditUndo->trigger();
  EXPECT_EQ(ModifiedLabel(), "(hidden)");
}

// The editor's own arguments: at most one file, "--" before a name that looks like an option.
TEST(EditorArguments, OneFileOrTheUsage) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Accepted;
    std::string File;
  };
  for (const TCase& c :
       {TCase{{}, true, ""}, TCase{{"a.vt1"}, true, "a.vt1"},
        TCase{{"--", "-a.vt1"}, true, "-a.vt1"}, TCase{{"-"}, true, "-"}, TCase{{"-x"}, false, ""},
        TCase{{"a.vt1", "b.vt1"}, false, ""}, TCase{{"a.vt1", "--bogus"}, false, ""}}) {
    std::ostringstream err;
    std::string file = "stale";
    EXPECT_EQ(TCommandLine::EditorFile(c.Arguments, file, err), c.Accepted) << c.Arguments.size();
    if (c.Accepted) {
      EXPECT_EQ(file, c.File);
      EXPECT_TRUE(err.str().empty());
    } else {
      EXPECT_NE(err.str().find("usage: mapwright [--palette BMP] [--library VT0] [FILE | FOLDER]"),
                std::string::npos)
          << err.str();
    }
  }
  EXPECT_FALSE(TCommandLine::IsCommand({"--", "a.vt1"}));
}

// The window's own options, in either form, before or after the file or folder; they make no
// command of the arguments.
TEST(EditorArguments, ThePaletteAndLibraryOptions) {
  struct TCase {
    std::vector<std::string> Arguments;
    bool Accepted;
    TCommandLine::TEditorArguments Expected;
  };
  for (const TCase& c : {
           TCase{{"--palette", "p.bmp"}, true, {"", "p.bmp", ""}},
           TCase{{"--library=l.vt0", "game"}, true, {"game", "", "l.vt0"}},
           TCase{
               {"game", "--palette=p.bmp", "--library", "l.vt0"}, true, {"game", "p.bmp", "l.vt0"}},
           TCase{{"--", "--palette"}, true, {"--palette", "", ""}},
           TCase{{"--palette"}, false, {}},
           TCase{{"--palettes", "p.bmp"}, false, {}},
       }) {
    std::ostringstream err;
    TCommandLine::TEditorArguments result;
    EXPECT_EQ(TCommandLine::EditorArguments(c.Arguments, result, err), c.Accepted)
        << c.Arguments[0];
    EXPECT_EQ(TCommandLine::IsCommand(c.Arguments), c.Arguments[0] == "--palettes")
        << c.Arguments[0];
    if (c.Accepted) {
      EXPECT_EQ(result.File, c.Expected.File);
      EXPECT_EQ(result.Palette, c.Expected.Palette);
      EXPECT_EQ(result.Library, c.Expected.Library);
    } else {
      EXPECT_NE(err.str().find("usage: mapwright"), std::string::npos) << err.str();
    }
  }
}

// The real program: a bad argument ends it with the usage and exit code 2 before any window.
TEST(EditorArguments, TheProgramRefusesBadArgumentsWithExitCode2) {
  TTempDir scratch;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-x"}, std::vector<std::string>{"a.vt1", "b.vt1"}}) {
    std::vector<std::string> command{MAPWRIGHT_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const TProgramResult run = RunProgram(
        command, {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_CONFIG_HOME", scratch.Path().string()}},
        scratch.Path());
    EXPECT_EQ(run.Exit, 2) << arguments[0];
    EXPECT_NE(run.Err.find("usage: mapwright [--palette BMP] [--library VT0] [FILE | FOLDER]"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(run.Out.empty());
  }
}

}  // namespace
