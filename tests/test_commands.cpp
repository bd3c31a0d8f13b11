// The File and Help menus driven on the real window: the save prompts and what each answer
// leaves in the levels and on disk, saving and opening checked on the bytes of the files, the
// file dialogs as they are handed over, and the settings dialog and About box opened from the
// menu.
#include "EditorFixture.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Expected entries of Dialogs->Asked, the log in which the order of prompts is checked: message
// boxes read "message <title>: <text>", file dialogs "file <title>", and a changed word in the
// program's prompts has to be changed here too.
const std::string EditorPrompt = "message Editor: Save changes to Editor level?";
const std::string LibraryPrompt = "message Library: Save changes to Library level?";
const std::string SaveQuestion = "file Save Level";
const std::string OpenQuestion = "file Open Level";
// Names no folder, which matters to the InitialDir checks: a dialog cancelled with this name still
// in it is expected to end with an empty InitialDir.
const std::string StartName = "worldal?.vt?";
// Descriptions and pattern lists alternate between the bars, patterns parted by semicolons. The
// first pair is the one the dialogs are expected to have selected.
const std::string WorldFilter = "World Files (*.vt?)|*.vt1;*.vt2;*.vt3;*.vt0|All Files (*.*)|*.*";
// Tests plant this pixel in a view's picture before a command: if it is still there afterwards the
// view was not redrawn, and if the picture equals a fresh drawing it was.
constexpr QRgb Marker = 0xFF010203;  // a colour no tile of the test palette has

// A level whose every cell differs from its neighbours, all 16 bits of the codes in use.
TEditLevel Pattern(int seed) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    // The sum wraps at 16 bits by way of the unsigned type, so codes from 0x8000 up come out
    // negative. Pattern(1) starts at 4099 (0x1003) and Pattern(2) at 8198 (0x2006), and each next
    // cell adds 37.
    level.Cells[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 37 + seed * 4099));
  }
  return level;
}

// What a world file holding these cells contains: codes in row order, low byte first.
std::vector<unsigned char> BytesOf(const TRawLevel& level) {
  // Built by hand rather than through the level's own Save, so that a mistake in Save cannot hide
  // in the expected bytes too.
  std::vector<unsigned char> bytes;
  for (std::int16_t code : level.Cells) {
    // Unsigned before the shift, so that a negative code gives its plain high byte: -2 becomes
    // 0xFFFE and is written as FE FF.
    const auto c = static_cast<std::uint16_t>(code);
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  return bytes;
}

// Compares the cells alone; the file name and the Modified flag are left for the tests to check
// separately.
bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

// Why the level layer fails to save to (or load from) a path, as it tells the user.
std::string SaveFailure(const std::string& path) {
  // The reason comes from a real attempt with a blank level, so the tests need not spell out the
  // system's wording. Call it only while the obstacle is in place: on a writable path it would
  // write that blank level there.
  TEditLevel probe;
  EXPECT_FALSE(probe.Save(path)) << path;
  // An empty reason would be found in any error text and make the check in Summary worthless.
  EXPECT_FALSE(probe.LastError.empty()) << path;
  return probe.LastError;
}

// The counterpart for reading. The probe is a level of its own, so the editor level under test is
// not touched by it.
std::string LoadFailure(const std::string& path) {
  TEditLevel probe;
  EXPECT_FALSE(probe.Load(path)) << path;
  EXPECT_FALSE(probe.LastError.empty()) << path;
  return probe.LastError;
}

// The fixture for the menu tests. SetUp only prepares files and does not start the editor, so that
// a test can first put a library or a palette of its own in the program directory.
class Commands : public EditorTest {
 protected:
  // Holds the files a user would choose, apart from the program directory, so that a dialog's
  // folder tells which of the two it went by.
  TTempDir Work;
  // The two seeds give different cells, so a library written in place of the source level, or the
  // other way round, fails the byte comparisons.
  TEditLevel Library = Pattern(1);
  TEditLevel Source = Pattern(2);

  std::string LibraryPath() const { return ProgramDir.File("library.vt0"); }
  std::string SavedPath() const { return Work.File("saved.vt1"); }
  std::string SourcePath() const { return Work.File("source.vt1"); }
  // A file inside a regular file: no one, root included, can create it.
  std::string BlockedPath() const { return Work.File("plain/saved.vt1"); }

  void SetUp() override {
    EditorTest::SetUp();
    // BlockedPath goes through this one-byte file as if it were a folder; without it the blocked
    // saves would fail for another reason.
    WriteBytes(Work.File("plain"), {'x'});
    WriteBytes(SourcePath(), BytesOf(Source));
  }

  // The library has to be on disk before StartEditor, because it is loaded during start-up. A
  // failed assertion here ends only this helper and not the calling test.
  void StartWithLibrary() {
    WriteBytes(LibraryPath(), BytesOf(Library));
    StartEditor();
    ASSERT_EQ(LibraryLevel->FileName, LibraryPath());
  }

  // An unsaved change in the editor level, as a stamp leaves it.
  static void ChangeEditor(int col, int row, std::int16_t code) {
    // Changes the level directly, without a mouse stroke and without redrawing the view; a test
    // that compares pictures has to redraw first.
    EditorLevel->SetCell(col, row, code);
    EditorLevel->Modified = true;
  }
  static void ChangeLibrary(int col, int row, std::int16_t code) {
    LibraryLevel->SetCell(col, row, code);
    LibraryLevel->Modified = true;
  }

  QString Title() { return Form().pnlEditorTitle->text(); }

  // Error boxes become "error <path>" once they are seen to carry the application's title, the
  // file's name and the reason the level layer gave; anything else stays as asked.
  std::vector<std::string> Summary(const std::map<std::string, std::string>& reasons) const {
    // Turns the log into entries that can be compared as a whole, order included. An error box
    // that names none of the given paths keeps its full text and so fails the comparison.
    std::vector<std::string> summary;
    for (const std::string& asked : Dialogs->Asked) {
      std::string entry = asked;
      for (const auto& [path, reason] : reasons) {
        // rfind with position 0 can match only at the start, so this asks whether the entry begins
        // with "error ".
        if (asked.rfind("error ", 0) == 0 && asked.find(path) != std::string::npos) {
          EXPECT_EQ(asked.rfind("error Vantor 1 Edit 3.0: ", 0), 0u) << asked;
          EXPECT_NE(asked.find(reason), std::string::npos) << asked << " lacks " << reason;
          entry = "error " + path;
        }
      }
      summary.push_back(entry);
    }
    return summary;
  }
};

// ---- The prompts --------------------------------------------------------------------------------

enum TCommand { cmdNew, cmdOpen, cmdClose, cmdExit };
// How a file dialog is answered: saved to a writable file, to one that cannot be created,
// cancelled, or (the open dialog) the source level chosen.
enum TFileAnswer { faSave, faBlocked, faCancel, faSource };
// What the editor level holds afterwards.
enum TEditorOutcome {
  eoKept,     // its unsaved changes, still untitled and modified
  eoSaved,    // its changes, saved to SavedPath
  eoCleared,  // nothing: renewed
  eoLoaded,   // the source level, unmodified
};

// One row of the prompt table: the command, the answers fed to it, and what must be true
// afterwards. The last two fields have defaults, so a row for an ordinary case that leaves the
// window open can stop at LibrarySaved.
struct TPromptCase {
  const char* Name;
  TCommand Command;
  // Answers to the message boxes in the order they come up; Files does the same for the file
  // dialogs. The two queues are separate, so their relative order is seen only in Asked.
  std::vector<int> Messages;
  std::vector<TFileAnswer> Files;
  // "$blocked" and "$library" stand for those paths in error entries.
  std::vector<std::string> Asked;
  TEditorOutcome Editor;
  // Whether SavedPath exists at the end. This is not the same as eoSaved: after a New or an Open
  // the saved changes are on disk while the editor already holds another level.
  bool EditorFileWritten;
  bool LibrarySaved;
  // Puts a folder where the library file was, once the library has been loaded.
  bool LibraryCannotBeSaved = false;
  bool Closed = false;
};

// GoogleTest finds this by its parameter type and prints the case's name in failures instead of
// the bytes of the struct.
void PrintTo(const TPromptCase& c, std::ostream* os) {
  *os << c.Name;
}

class Prompts : public Commands, public testing::WithParamInterface<TPromptCase> {
 protected:
  // Makes the reply when the test runs, since the paths depend on the fixture's temporary
  // directories. A cancel leaves the switch and shares the final return.
  std::function<bool(TFileDialog&)> Answer(TFileAnswer answer) const {
    switch (answer) {
      case faSave:
        return ChooseFile(SavedPath());
      case faBlocked:
        return ChooseFile(BlockedPath());
      case faSource:
        return ChooseFile(SourcePath());
      case faCancel:
        break;
    }
    return CancelFile();
  }

  // The table of cases is built before any fixture exists, so it cannot hold real paths; the
  // placeholders are replaced here. Other entries pass through unchanged.
  std::string Expand(const std::string& entry) const {
    if (entry == "error $blocked") {
      return "error " + BlockedPath();
    }
    if (entry == "error $library") {
      return "error " + LibraryPath();
    }
    return entry;
  }
};

// Both levels start out changed, the command runs with its answers queued, and then the log, the
// window, both levels and both files are checked. Every outcome is checked in full, so a case also
// shows what the command must leave alone.
TEST_P(Prompts, AskInOrderAndLeaveLevelsAndFilesAsAnswered) {
  const TPromptCase& c = GetParam();
  StartWithLibrary();
  ChangeEditor(5, 2, 0x1234);
  ChangeLibrary(7, 1, 0x3005);
  // Copies taken before the command, because a New or an Open replaces the editor's cells, and the
  // saved file must still be compared with what they were.
  TEditLevel changedEditor = *EditorLevel;
  TEditLevel changedLibrary = *LibraryLevel;
  // Done only after the start, which needed a readable library. A folder at that path makes the
  // write fail whatever rights the user has.
  if (c.LibraryCannotBeSaved) {
    fs::remove(LibraryPath());
    fs::create_directory(LibraryPath());
  }
  // The reasons are fetched before the command and after the folder is in place. Where the library
  // can be saved it is not probed, as the probe would overwrite it; the "?" only fills the slot.
  const std::map<std::string, std::string> reasons = {
      {BlockedPath(), SaveFailure(BlockedPath())},
      {LibraryPath(), c.LibraryCannotBeSaved ? SaveFailure(LibraryPath()) : "?"}};
  // Set for every case, including those without an error, because an unexpected error box shows up
  // as an extra entry in the comparison below.
  Dialogs->ErrorsExpected = true;
  // All answers must be queued before the trigger: the dialogs run inside it, and the call returns
  // only when the whole exchange is over.
  Dialogs->MessageAnswers.assign(c.Messages.begin(), c.Messages.end());
  for (TFileAnswer answer : c.Files) {
    Dialogs->FileAnswers.push_back(Answer(answer));
  }

  bool closeAccepted = false;
  switch (c.Command) {
    case cmdNew:
      Form().mnuFileNew->trigger();
      break;
    case cmdOpen:
      Form().mnuFileOpen->trigger();
      break;
    case cmdClose:
      // close() itself tells whether the window agreed to close. Exit is an action without a
      // result, so there the window's visibility stands in for it.
      closeAccepted = Form().close();
      break;
    case cmdExit:
      Form().mnuFileExit->trigger();
      closeAccepted = !Form().isVisible();
      break;
  }

  // The expected log in full and in order, so a prompt too many, too few or too early fails as
  // much as a wrong text.
  std::vector<std::string> expected;
  for (const std::string& entry : c.Asked) {
    expected.push_back(Expand(entry));
  }
  EXPECT_EQ(Summary(reasons), expected);
  EXPECT_EQ(Form().isVisible(), !c.Closed);
  EXPECT_EQ(closeAccepted, c.Closed);

  switch (c.Editor) {
    // Holds for a refused command and also for a close answered with No: the window goes, but the
    // level is neither saved nor marked as unmodified.
    case eoKept:
      EXPECT_TRUE(SameCells(*EditorLevel, changedEditor));
      EXPECT_EQ(EditorLevel->FileName, "Untitled");
      EXPECT_TRUE(EditorLevel->Modified);
      break;
    case eoSaved:
      EXPECT_TRUE(SameCells(*EditorLevel, changedEditor));
      EXPECT_EQ(EditorLevel->FileName, SavedPath());
      EXPECT_FALSE(EditorLevel->Modified);
      break;
    case eoCleared:
      EXPECT_TRUE(SameCells(*EditorLevel, TEditLevel()));
      EXPECT_EQ(EditorLevel->FileName, "Untitled");
      EXPECT_FALSE(EditorLevel->Modified);
      // The view has its own picture, so renewed cells alone are not enough: the picture must
      // match one drawn anew from a blank level.
      EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(TEditLevel(), Palette));
      break;
    case eoLoaded:
      EXPECT_TRUE(SameCells(*EditorLevel, Source));
      EXPECT_EQ(EditorLevel->FileName, SourcePath());
      EXPECT_FALSE(EditorLevel->Modified);
      EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(Source, Palette));
      break;
  }
  // The title must follow the file name in each outcome, including those where a failed or
  // cancelled save leaves it "Untitled".
  EXPECT_EQ(Title().toStdString(), "Editor - " + EditorLevel->FileName);

  // Compared with the copy made before the command, as the editor may hold a blank or another
  // level by now.
  if (c.EditorFileWritten) {
    EXPECT_EQ(ReadBytes(SavedPath()), BytesOf(changedEditor));
  } else {
    EXPECT_FALSE(fs::exists(SavedPath()));
  }

  // No command here changes the library's cells. Saving it only clears its Modified flag, and a No
  // or a failed save leaves the flag set.
  EXPECT_TRUE(SameCells(*LibraryLevel, changedLibrary));
  EXPECT_EQ(LibraryLevel->Modified, !c.LibrarySaved);
  if (c.LibraryCannotBeSaved) {
    EXPECT_TRUE(fs::is_directory(LibraryPath()));
  } else {
    // Without a save the file must still hold the pattern it was started with, so a library
    // written without leave is caught here.
    EXPECT_EQ(ReadBytes(LibraryPath()), BytesOf(c.LibrarySaved ? changedLibrary : Library));
  }
}

// After the expected prompts come the editor's outcome, EditorFileWritten, LibrarySaved and, where
// given, LibraryCannotBeSaved and Closed. In CloseYesThenLibraryCancel the Yes leads to the save
// dialog, faSave writes the editor's file, and the Cancel then stops the close: the file is there,
// the library is unsaved and the window stays.
INSTANTIATE_TEST_SUITE_P(
    Commands, Prompts,
    testing::Values(
        // Closing asks about the editor first; only a go-ahead there brings the library's turn.
        TPromptCase{"CloseCancel", cmdClose, {mrCancel}, {}, {EditorPrompt}, eoKept, false, false},
        TPromptCase{"CloseYesDialogCancelled",
                    cmdClose,
                    {mrYes},
                    {faCancel},
                    {EditorPrompt, SaveQuestion},
                    eoKept,
                    false,
                    false},
        TPromptCase{"CloseYesSaveFails",
                    cmdClose,
                    {mrYes},
                    {faBlocked},
                    {EditorPrompt, SaveQuestion, "error $blocked"},
                    eoKept,
                    false,
                    false},
        TPromptCase{"CloseYesThenLibraryCancel",
                    cmdClose,
                    {mrYes, mrCancel},
                    {faSave},
                    {EditorPrompt, SaveQuestion, LibraryPrompt},
                    eoSaved,
                    true,
                    false},
        TPromptCase{"CloseYesThenLibraryYes",
                    cmdClose,
                    {mrYes, mrYes},
                    {faSave},
                    {EditorPrompt, SaveQuestion, LibraryPrompt},
                    eoSaved,
                    true,
                    true,
                    false,
                    true},
        TPromptCase{"CloseNoThenLibraryNo",
                    cmdClose,
                    {mrNo, mrNo},
                    {},
                    {EditorPrompt, LibraryPrompt},
                    eoKept,
                    false,
                    false,
                    false,
                    true},
        TPromptCase{"CloseNoThenLibraryCancel",
                    cmdClose,
                    {mrNo, mrCancel},
                    {},
                    {EditorPrompt, LibraryPrompt},
                    eoKept,
                    false,
                    false},
        // A library that cannot be written keeps the program running with its changes.
        TPromptCase{"CloseNoThenLibraryYesSaveFails",
                    cmdClose,
                    {mrNo, mrYes},
                    {},
                    {EditorPrompt, LibraryPrompt, "error $library"},
                    eoKept,
                    false,
                    false,
                    true},
        TPromptCase{"ExitNoThenLibraryYes",
                    cmdExit,
                    {mrNo, mrYes},
                    {},
                    {EditorPrompt, LibraryPrompt},
                    eoKept,
                    false,
                    true,
                    false,
                    true},
        // New and Open ask about the editor level alone.
        TPromptCase{"NewCancel", cmdNew, {mrCancel}, {}, {EditorPrompt}, eoKept, false, false},
        TPromptCase{"NewNo", cmdNew, {mrNo}, {}, {EditorPrompt}, eoCleared, false, false},
        TPromptCase{"NewYesDialogCancelled",
                    cmdNew,
                    {mrYes},
                    {faCancel},
                    {EditorPrompt, SaveQuestion},
                    eoKept,
                    false,
                    false},
        TPromptCase{"NewYesSaved",
                    cmdNew,
                    {mrYes},
                    {faSave},
                    {EditorPrompt, SaveQuestion},
                    eoCleared,
                    true,
                    false},
        TPromptCase{"NewYesSaveFails",
                    cmdNew,
                    {mrYes},
                    {faBlocked},
                    {EditorPrompt, SaveQuestion, "error $blocked"},
                    eoKept,
                    false,
                    false},
        TPromptCase{"OpenCancel", cmdOpen, {mrCancel}, {}, {EditorPrompt}, eoKept, false, false},
        TPromptCase{"OpenNoThenSource",
                    cmdOpen,
                    {mrNo},
                    {faSource},
                    {EditorPrompt, OpenQuestion},
                    eoLoaded,
                    false,
                    false},
        TPromptCase{"OpenNoThenOpenCancelled",
                    cmdOpen,
                    {mrNo},
                    {faCancel},
                    {EditorPrompt, OpenQuestion},
                    eoKept,
                    false,
                    false},
        TPromptCase{"OpenYesDialogCancelled",
                    cmdOpen,
                    {mrYes},
                    {faCancel},
                    {EditorPrompt, SaveQuestion},
                    eoKept,
                    false,
                    false},
        TPromptCase{"OpenYesSavedThenSource",
                    cmdOpen,
                    {mrYes},
                    {faSave, faSource},
                    {EditorPrompt, SaveQuestion, OpenQuestion},
                    eoLoaded,
                    true,
                    false},
        TPromptCase{"OpenYesSaveFails",
                    cmdOpen,
                    {mrYes},
                    {faBlocked},
                    {EditorPrompt, SaveQuestion, "error $blocked"},
                    eoKept,
                    false,
                    false}),
    [](const testing::TestParamInfo<TPromptCase>& info) { return std::string(info.param.Name); });

// Only the Open dialog gets an answer. New, Open and close run one after another, and the single
// entry in the log shows that none of them asked about saving.
TEST_F(Commands, UnmodifiedLevelsAreNotAskedAbout) {
  StartWithLibrary();
  Dialogs->FileAnswers.push_back(CancelFile());
  Form().mnuFileNew->trigger();
  Form().mnuFileOpen->trigger();
  EXPECT_TRUE(Form().close());
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{OpenQuestion});
}

// The first Save gives the level its name through the dialog, so the later Yes has a file to write
// to. The log therefore holds one file question, from that first Save, and then the prompt of the
// close.
TEST_F(Commands, YesSavesATitledLevelWithoutADialogBeforeClosing) {
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  ChangeEditor(6, 6, 0x3001);
  Dialogs->MessageAnswers = {mrYes};
  EXPECT_TRUE(Form().close());
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveQuestion, EditorPrompt}));
  EXPECT_EQ(ReadBytes(SavedPath()), BytesOf(*EditorLevel));
  EXPECT_FALSE(EditorLevel->Modified);
}

TEST_F(Commands, ALibraryNeverLoadedIsSavedToTheProgramDirectory) {
  // The working directory is moved to an empty folder for the run: a library saved under a bare
  // relative name would land there instead of in the program directory.
  TTempDir current;
  const fs::path previous = fs::current_path();
  fs::current_path(current.Path());
  StartEditor();
  ASSERT_EQ(LibraryLevel->FileName, "Untitled");
  ChangeLibrary(3, 4, 0x2FE0);
  Dialogs->MessageAnswers = {mrYes};
  const bool closed = Form().close();
  // The working directory belongs to the whole process, so it is put back before the results are
  // checked.
  fs::current_path(previous);
  EXPECT_TRUE(closed);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{LibraryPrompt});
  // Nothing was loaded, so the file must hold a blank level with this one cell set.
  TEditLevel expected;
  expected.SetCell(3, 4, 0x2FE0);
  EXPECT_EQ(ReadBytes(LibraryPath()), BytesOf(expected));
  // Shows that nothing was written relative to the working directory.
  EXPECT_TRUE(fs::is_empty(current.Path()));
}

// A library file that is there but cannot be loaded is reported once the window is up, in the
// words of a failed Open; a missing one is not.
TEST_F(Commands, ADamagedLibraryIsReportedOnceTheWindowIsUp) {
  // Each round makes the obstacle, starts the editor, checks and cleans up. A full library is 128
  // x 90 cells of two bytes, 23040 bytes, so 23039 is the longest file that is still too short.
  const struct {
    const char* Name;
    std::function<void()> Make;
    const char* Reason;  // empty: nothing said
  } cases[] = {
      {"missing", [] {}, ""},
      {"short", [&] { WriteBytes(LibraryPath(), std::vector<unsigned char>(100, 7)); },
       "holds 100 of 23040 bytes"},
      {"one byte short", [&] { WriteBytes(LibraryPath(), std::vector<unsigned char>(23039, 7)); },
       "holds 23039 of 23040 bytes"},
      {"a folder", [&] { fs::create_directory(LibraryPath()); }, "is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    // The log lives on from one start to the next, so it is emptied to hold this round's report
    // alone.
    Dialogs->Asked.clear();
    Dialogs->ErrorsExpected = true;
    StartEditor();
    // A failed load must not leave the library's path as the level's name, nor a change that would
    // be asked about at closing.
    EXPECT_EQ(LibraryLevel->FileName, "Untitled");
    EXPECT_FALSE(LibraryLevel->Modified);
    // A reason whose first character is the terminator means that no report is expected; otherwise
    // the whole text of the box is compared, path and final full stop included.
    const std::vector<std::string> expected =
        *c.Reason ? std::vector<std::string>{"error Vantor 1 Edit 3.0: Cannot open \"" +
                                             LibraryPath() + "\": " + c.Reason + "."}
                  : std::vector<std::string>{};
    EXPECT_EQ(Dialogs->Asked, expected);
    // Lets events still queued run, so that a second, delayed report would be noticed.
    QApplication::processEvents();
    EXPECT_EQ(Dialogs->Asked.size(), expected.size()) << "said once";
    StopEditor();
    // Copes with all the cases: a file, a folder, or nothing at all.
    fs::remove_all(LibraryPath());
  }
}

// The damaged library's 2597 cells survive the save that replaces it, in library.vt0.bak; an
// older backup is never replaced.
TEST_F(Commands, TheFirstSaveOverADamagedLibraryKeepsItAsABackup) {
  // One byte short of a whole level is enough for the load to fail.
  std::vector<unsigned char> damaged = BytesOf(Library);
  damaged.pop_back();
  const std::string backup = LibraryPath() + ".bak";
  // The second round writes the damaged file again, since the save of the first has replaced it
  // with a sound library.
  for (const bool olderBackup : {false, true}) {
    SCOPED_TRACE(olderBackup ? "with an older backup" : "without a backup");
    WriteBytes(LibraryPath(), damaged);
    if (olderBackup) {
      WriteBytes(backup, {'o', 'l', 'd'});
    }
    Dialogs->ErrorsExpected = true;
    StartEditor();
    // The change gives the close a reason to ask; without it the damaged file would not be written
    // over at all.
    ChangeLibrary(6, 4, 0x0040);
    Dialogs->MessageAnswers = {mrYes};
    EXPECT_TRUE(Form().close());
    StopEditor();
    // The failed load left a blank library, so the new file holds this single cell and nothing of
    // the damaged file.
    TEditLevel expected;
    expected.SetCell(6, 4, 0x0040);
    EXPECT_EQ(ReadBytes(LibraryPath()), BytesOf(expected));
    const std::vector<unsigned char> old{'o', 'l', 'd'};
    // In the first round the backup must equal the damaged file byte for byte; in the second the
    // three bytes put there beforehand must still be there.
    EXPECT_EQ(ReadBytes(backup), olderBackup ? old : damaged);
    fs::remove(backup);
  }
}

// A backup that cannot be made stops the save: the damaged file stays as it was.
TEST_F(Commands, NoBackupNoSaveOverADamagedLibrary) {
  // 1000 bytes are too few for a level, so the load at the start fails and the file counts as
  // damaged.
  const std::vector<unsigned char> damaged(1000, 9);
  WriteBytes(LibraryPath(), damaged);
  fs::create_directory(LibraryPath() + ".bak");
  fs::create_directory(LibraryPath() + ".bak/x");  // a folder that is not empty: never replaced
  Dialogs->ErrorsExpected = true;
  StartEditor();
  QApplication::processEvents();
  ChangeLibrary(6, 4, 0x0040);
  Dialogs->MessageAnswers = {mrYes};
  // The Yes asked for a save that did not happen, so the close is refused and the changes stay in
  // the open window.
  EXPECT_FALSE(Form().close());
  // The first error is the report of the damaged library at start-up, the second the backup that
  // failed. The assertion also guards the index used next.
  ASSERT_EQ(Dialogs->Errors.size(), 2u);
  EXPECT_NE(Dialogs->Errors[1].find(".bak\": is a directory"), std::string::npos)
      << Dialogs->Errors[1];
  EXPECT_EQ(ReadBytes(LibraryPath()), damaged);
  EXPECT_TRUE(LibraryLevel->Modified);
}

// ---- Saving and opening
// ---------------------------------------------------------------------------

TEST_F(Commands, SaveOfAnUntitledLevelAsksForANameOnceThenWritesWithoutAsking) {
  StartEditor();
  ChangeEditor(5, 2, 0x1234);
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{SaveQuestion});
  std::vector<unsigned char> bytes = ReadBytes(SavedPath());
  // Stops the test here if the size is wrong, since the checks below index into the bytes.
  ASSERT_EQ(bytes.size(), 23040u);
  // Cell (5, 2) is number 2 * 128 + 5 = 261 in row order, so its code starts at byte 522. 0x1234
  // is stored low byte first, as 34 12.
  EXPECT_EQ(bytes[522], 0x34);
  EXPECT_EQ(bytes[523], 0x12);
  EXPECT_EQ(bytes, BytesOf(*EditorLevel));
  EXPECT_EQ(EditorLevel->FileName, SavedPath());
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(Title().toStdString(), "Editor - " + SavedPath());

  // The last cell of the level, with a negative code: (89 * 128 + 127) * 2 = 23038, and -2 is
  // stored as FE FF in the last two bytes of the file.
  ChangeEditor(127, 89, -2);
  Form().mnuFileSave->trigger();
  // Still the one question of the first Save: the level has a name now.
  EXPECT_EQ(Dialogs->Asked.size(), 1u);
  bytes = ReadBytes(SavedPath());
  EXPECT_EQ(bytes[23038], 0xFE);
  EXPECT_EQ(bytes[23039], 0xFF);
  EXPECT_FALSE(EditorLevel->Modified);
}

TEST_F(Commands, SaveAsWritesTheNewFileAndLeavesTheOldOne) {
  StartEditor();
  ChangeEditor(0, 0, 0x0460);
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  // Kept to show later that Save As did not touch the first file.
  const std::vector<unsigned char> first = ReadBytes(SavedPath());

  ChangeEditor(1, 0, 0x3059);
  const std::string other = Work.File("other.vt2");
  Dialogs->FileAnswers.push_back(ChooseFile(other));
  Form().mnuFileSaveAs->trigger();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{SaveQuestion, SaveQuestion}));
  EXPECT_EQ(ReadBytes(other), BytesOf(*EditorLevel));
  EXPECT_EQ(ReadBytes(SavedPath()), first);
  // Makes sure the two files really differ; if they were equal, the comparison of the old file
  // would prove nothing.
  EXPECT_NE(first, BytesOf(*EditorLevel));
  EXPECT_EQ(EditorLevel->FileName, other);
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(Title().toStdString(), "Editor - " + other);

  // Save As always asks, even for a level with a name and no changes.
  Dialogs->FileAnswers.push_back(CancelFile());
  Form().mnuFileSaveAs->trigger();
  EXPECT_EQ(Dialogs->Asked.size(), 3u);
  EXPECT_EQ(EditorLevel->FileName, other);
}

TEST_F(Commands, CtrlSWritesAnUnmodifiedTitledLevelAgainWithoutAsking) {
  StartEditor();
  ChangeEditor(9, 9, 0x0123);
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  ASSERT_FALSE(EditorLevel->Modified);
  // With the file gone, only a real write can bring it back, so a Save that skipped an unmodified
  // level would fail here.
  fs::remove(SavedPath());
  Dialogs->Asked.clear();

  // Shortcuts are delivered only in an active window, so the test waits for that before sending
  // the key.
  Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  // Sent to the editor view rather than to the window, as when the user has just been drawing.
  QTest::keyClick(Form().imgEditor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_EQ(ReadBytes(SavedPath()), BytesOf(*EditorLevel));
}

TEST_F(Commands, CtrlNAndCtrlOReachTheirCommands) {
  StartEditor();
  Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  // The prompt is the sign that a key reached its command. The cancelled New leaves the change in
  // place, which is why Ctrl+O asks about it again.
  ChangeEditor(2, 2, 0x0040);
  Dialogs->MessageAnswers = {mrCancel};
  QTest::keyClick(&Form(), Qt::Key_N, Qt::ControlModifier);
  Dialogs->FileAnswers.push_back(CancelFile());
  // Set only after Ctrl+N has used up its Cancel, so that the No goes to Ctrl+O.
  Dialogs->MessageAnswers = {mrNo};
  QTest::keyClick(&Form(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{EditorPrompt, EditorPrompt, OpenQuestion}));
}

TEST_F(Commands, AFailedSaveOfAnUntitledLevelKeepsItUntitled) {
  StartEditor();
  ChangeEditor(5, 2, 0x1234);
  Dialogs->ErrorsExpected = true;
  Dialogs->FileAnswers.push_back(ChooseFile(BlockedPath()));
  Form().mnuFileSave->trigger();
  // The chosen name must not be taken over until the write has succeeded; otherwise the next Save
  // would go to the blocked path without asking.
  EXPECT_EQ(EditorLevel->FileName, "Untitled");
  EXPECT_EQ(Title(), "Editor - Untitled");
  EXPECT_TRUE(EditorLevel->Modified);

  // The next Save asks for a name again.
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  // Both saves are checked in one log: question, error, question. The blocked path is still
  // blocked, so the reason can be fetched this late.
  EXPECT_EQ(Summary({{BlockedPath(), SaveFailure(BlockedPath())}}),
            (std::vector<std::string>{SaveQuestion, "error " + BlockedPath(), SaveQuestion}));
  EXPECT_EQ(ReadBytes(SavedPath()), BytesOf(*EditorLevel));
  EXPECT_EQ(EditorLevel->FileName, SavedPath());
}

TEST_F(Commands, AFailedSaveAsKeepsTheNameAndTheTitle) {
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  // Saves the blank level. Its bytes are what the file must still hold at the end, as the later
  // change goes only to the blocked path.
  Form().mnuFileSave->trigger();
  ChangeEditor(1, 1, 0x0020);
  Dialogs->ErrorsExpected = true;
  Dialogs->FileAnswers.push_back(ChooseFile(BlockedPath()));
  Form().mnuFileSaveAs->trigger();
  EXPECT_EQ(Summary({{BlockedPath(), SaveFailure(BlockedPath())}}),
            (std::vector<std::string>{SaveQuestion, SaveQuestion, "error " + BlockedPath()}));
  EXPECT_EQ(EditorLevel->FileName, SavedPath());
  EXPECT_EQ(Title().toStdString(), "Editor - " + SavedPath());
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(ReadBytes(SavedPath()), BytesOf(TEditLevel()));
}

TEST_F(Commands, AFailedSaveToTheLevelsOwnFileIsReportedAndKeepsTheChanges) {
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(SavedPath()));
  Form().mnuFileSave->trigger();
  ChangeEditor(1, 1, 0x0020);
  // The level keeps its name while its file turns into a folder, so the next Save goes straight to
  // a path that cannot be written.
  fs::remove(SavedPath());
  fs::create_directory(SavedPath());
  Dialogs->ErrorsExpected = true;
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Summary({{SavedPath(), SaveFailure(SavedPath())}}),
            (std::vector<std::string>{SaveQuestion, "error " + SavedPath()}));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, SavedPath());
}

TEST_F(Commands, OpenLoadsTheFileAsAnUnmodifiedLevel) {
  StartEditor();
  // Spoils one pixel, so that the picture can equal a fresh drawing only if Open repainted it.
  Form().imgEditor->Picture().setPixel(0, 0, Marker);
  Dialogs->FileAnswers.push_back(ChooseFile(SourcePath()));
  Form().mnuFileOpen->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{OpenQuestion});
  EXPECT_TRUE(SameCells(*EditorLevel, Source));
  EXPECT_EQ(EditorLevel->FileName, SourcePath());
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(Title().toStdString(), "Editor - " + SourcePath());
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(Source, Palette));

  // Saved again without a change, the file comes back byte for byte.
  fs::remove(SourcePath());
  Form().mnuFileSave->trigger();
  EXPECT_EQ(ReadBytes(SourcePath()), BytesOf(Source));
}

// A file longer than a level loads its first 23040 bytes and keeps only those when saved: the
// user hears of it once at Open and is asked before the first save shortens the file.
TEST_F(Commands, AnOversizedFileIsNamedAtOpenAndShortenedOnlyWhenAsked) {
  std::vector<unsigned char> bytes = BytesOf(Source);
  // The first 23040 bytes stay as Source and the rest is filled with 0xAB up to 10 * 1024 * 1024 =
  // 10485760 bytes, the number the notice must name.
  bytes.resize(10 * 1024 * 1024, 0xAB);
  const std::string path = Work.File("big.vt1");
  WriteBytes(path, bytes);
  // The common part of three texts: the message at Open, the status bar line and the question
  // before the save.
  const std::string notice =
      "\"" + path + "\" holds 10485760 bytes. Saving it keeps only the level's 23040 bytes";
  const std::string question = "message Editor: " + notice + " and shortens the file. Save it?";
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(path));
  Dialogs->MessageAnswers = {mrOk};
  Form().mnuFileOpen->trigger();
  EXPECT_TRUE(SameCells(*EditorLevel, Source));
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{OpenQuestion, "message Editor: " + notice + "."}));
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), notice + ".");

  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrNo};
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{question});
  // After the No the file must have its full length, so the size alone shows that nothing was cut.
  EXPECT_EQ(fs::file_size(path), bytes.size());
  // A No stops a New or a close that asked for the save.
  ChangeEditor(1, 1, 0x0020);
  // Yes to saving the changes, then No to shortening the file. The New is given up and the changed
  // cell is still in the level.
  Dialogs->MessageAnswers = {mrYes, mrNo};
  Form().mnuFileNew->trigger();
  EXPECT_EQ(EditorLevel->GetCell(1, 1), 0x0020);
  EXPECT_EQ(fs::file_size(path), bytes.size());

  Dialogs->Asked.clear();
  Dialogs->MessageAnswers = {mrYes};
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{question});
  EXPECT_EQ(ReadBytes(path), BytesOf(*EditorLevel));
  EXPECT_FALSE(EditorLevel->Modified);
  // The file is now exactly as long as a level, so there is nothing left to ask about.
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked.size(), 1u) << "asked once";
}

TEST_F(Commands, AFailedOpenIsReportedAndKeepsTheName) {
  const std::string shortFile = Work.File("short.vt1");
  WriteBytes(shortFile, std::vector<unsigned char>(100, 0x11));
  const std::string folder = Work.File("folder.vt1");
  fs::create_directory(folder);
  const std::string missing = Work.File("missing.vt1");
  StartEditor();
  Dialogs->FileAnswers.push_back(ChooseFile(SourcePath()));
  Form().mnuFileOpen->trigger();
  // Keeps the level modified through all three rounds, as a failed Open does not clear the flag;
  // that is why each round begins with the editor prompt.
  ChangeEditor(4, 4, 0x0100);
  Dialogs->ErrorsExpected = true;
  // What a short file leaves in the cells is the level's business; the view shows it either way.
  for (const std::string& path : {folder, missing, shortFile}) {
    SCOPED_TRACE(path);
    // Taken anew each round. The folder and the missing file must leave the cells alone; the short
    // file comes last, so whatever it does to them cannot disturb the other rounds.
    const TEditLevel before = *EditorLevel;
    Dialogs->Asked.clear();
    // The view has to be redrawn even though the Open failed, or this pixel would remain in the
    // picture.
    Form().imgEditor->Picture().setPixel(0, 0, Marker);
    Dialogs->MessageAnswers = {mrNo};
    Dialogs->FileAnswers.push_back(ChooseFile(path));
    Form().mnuFileOpen->trigger();
    EXPECT_EQ(Summary({{path, LoadFailure(path)}}),
              (std::vector<std::string>{EditorPrompt, OpenQuestion, "error " + path}));
    EXPECT_EQ(EditorLevel->FileName, SourcePath());
    EXPECT_EQ(Title().toStdString(), "Editor - " + SourcePath());
    EXPECT_TRUE(EditorLevel->Modified);
    EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
    if (path != shortFile) {
      EXPECT_TRUE(SameCells(*EditorLevel, before));
    }
  }
}

// ---- The file dialogs
// -----------------------------------------------------------------------------

// What a file dialog looked like when it was run.
struct TDialogSeen {
  // Holds copies of the settings, because the editor uses the same dialog object again and changes
  // it between runs.
  std::string Title, DefaultExt, FileName, Filter, InitialDir;
  unsigned Options = 0;
};

// Wraps an answer so that the dialog's state is noted before the answer can change it. The vector
// is held by reference and must outlive the queued answers; the wrapped answer is copied.
std::function<bool(TFileDialog&)> Record(std::vector<TDialogSeen>& seen,
                                         std::function<bool(TFileDialog&)> answer) {
  return [&seen, answer](TFileDialog& d) {
    seen.push_back({d.Title, d.DefaultExt, d.FileName, d.Filter, d.InitialDir, d.Options});
    return answer(d);
  };
}

TEST_F(Commands, TheDialogsStartInTheProgramDirectoryWithTheirSettings) {
  StartEditor();
  std::vector<TDialogSeen> seen;
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  Form().mnuFileOpen->trigger();
  Form().mnuFileSaveAs->trigger();
  ASSERT_EQ(seen.size(), 2u);
  // The expected folder ends in a slash, as do the other InitialDir values checked in these tests.
  const std::string programDir = ProgramDir.Path().string() + "/";
  EXPECT_EQ(seen[0].Title, "Open Level");
  EXPECT_EQ(seen[1].Title, "Save Level");
  for (const TDialogSeen& s : seen) {
    EXPECT_EQ(s.DefaultExt, "vt1");
    EXPECT_EQ(s.FileName, StartName);
    EXPECT_EQ(s.Filter, WorldFilter);
    EXPECT_EQ(s.InitialDir, programDir);
  }
  // The two sets differ in one flag each: Open requires that the file exists, while Save As asks
  // before overwriting.
  EXPECT_EQ(seen[0].Options, ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing);
  EXPECT_EQ(seen[1].Options, ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing);
}

TEST_F(Commands, OpenResetsItsNameAndFollowsTheFolderOfTheLastChoice) {
  StartEditor();
  std::vector<TDialogSeen> seen;
  const std::string sub = Work.File("sub");
  fs::create_directory(sub);
  const std::string inSub = sub + "/level.vt3";
  WriteBytes(inSub, BytesOf(Pattern(3)));
  Dialogs->FileAnswers.push_back(Record(seen, ChooseFile(SourcePath())));
  Dialogs->FileAnswers.push_back(Record(seen, ChooseFile(inSub)));
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  // The four runs start in turn in the program directory, in Work, in sub and, after the cancel,
  // nowhere in particular. The opened levels are unmodified, so no prompt comes between.
  for (int i = 0; i < 4; ++i) {
    Form().mnuFileOpen->trigger();
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const TDialogSeen& s : seen) {
    // The name is put back before every run, unlike the save dialog, which keeps the name chosen
    // last.
    EXPECT_EQ(s.FileName, StartName);
  }
  EXPECT_EQ(seen[1].InitialDir, Work.Path().string() + "/");
  EXPECT_EQ(seen[2].InitialDir, sub + "/");
  // A cancel leaves the start name, which names no folder.
  EXPECT_EQ(seen[3].InitialDir, "");
  EXPECT_EQ(Form().OpenDialog1.InitialDir, "");
  EXPECT_EQ(EditorLevel->FileName, inSub);
  // Opening never moves the save dialog.
  EXPECT_EQ(Form().SaveDialog1.InitialDir, ProgramDir.Path().string() + "/");
}

TEST_F(Commands, SaveAsFollowsTheFolderOfItsNameAndSaveLeavesItAlone) {
  StartEditor();
  std::vector<TDialogSeen> seen;
  const std::string programDir = ProgramDir.Path().string() + "/";
  // Save As cancelled at first: the start name names no folder.
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  Form().mnuFileSaveAs->trigger();
  // Only Save As sets the folder from the dialog's name, and it does so after a cancel as well.
  EXPECT_EQ(Form().SaveDialog1.InitialDir, "");

  // Save of an untitled level asks through the same dialog without moving it.
  Dialogs->FileAnswers.push_back(Record(seen, ChooseFile(SavedPath())));
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Form().SaveDialog1.InitialDir, "");

  const std::string other = Work.File("sub/other.vt1");
  fs::create_directory(Work.File("sub"));
  Dialogs->FileAnswers.push_back(Record(seen, ChooseFile(other)));
  Form().mnuFileSaveAs->trigger();
  EXPECT_EQ(Form().SaveDialog1.InitialDir, Work.File("sub") + "/");

  // Cancelled later, the dialog still holds the name last chosen in it.
  Dialogs->FileAnswers.push_back(Record(seen, CancelFile()));
  Form().mnuFileSaveAs->trigger();
  ASSERT_EQ(seen.size(), 4u);
  // The second run still shows the start name, as the first was cancelled; from then on each run
  // shows the name chosen in the one before.
  EXPECT_EQ(seen[1].FileName, StartName);
  EXPECT_EQ(seen[2].FileName, SavedPath());
  EXPECT_EQ(seen[3].FileName, other);
  EXPECT_EQ(seen[3].InitialDir, Work.File("sub") + "/");
  EXPECT_EQ(Form().SaveDialog1.InitialDir, Work.File("sub") + "/");
  // The save dialog's moves must not carry over to the open dialog.
  EXPECT_EQ(Form().OpenDialog1.InitialDir, programDir);
}

// The real dialog, as Qt shows it: inspected once it is up, then dismissed.
struct TQtDialogSeen {
  QString Title;
  QStringList Filters;
  QString SelectedFilter;
  QString Suffix;
  QString Directory;
  bool ConfirmsOverwrite = false;
  QFileDialog::AcceptMode Mode = QFileDialog::AcceptOpen;
};

TQtDialogSeen RunQtDialog(TFileDialog& dialog, QWidget* parent) {
  TQtDialogSeen seen;
  // The scripted responder is taken out so that Execute brings up the real Qt dialog, and put back
  // at the end for the rest of the test.
  TDialogResponder* script = SetDialogResponder(nullptr);
  // Queued before Execute, which does not return until the dialog is closed: the timer fires in
  // the dialog's own event loop. The reference to seen stays valid because Execute ends before
  // this function does.
  QTimer::singleShot(0, [&seen] {
    auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (qt == nullptr) {
      ADD_FAILURE() << "no file dialog came up";
      return;
    }
    seen = {qt->windowTitle(),
            qt->nameFilters(),
            qt->selectedNameFilter(),
            qt->defaultSuffix(),
            qt->directory().absolutePath(),
            !qt->testOption(QFileDialog::DontConfirmOverwrite),
            qt->acceptMode()};
    // Ends the dialog's event loop; a rejected dialog makes Execute return false. Without it the
    // test would wait for a user.
    qt->reject();
  });
  EXPECT_FALSE(dialog.Execute(parent));
  SetDialogResponder(script);
  return seen;
}

TEST_F(Commands, QtsDialogsShowWorldFilesFirstAndAskBeforeOverwriting) {
  StartEditor();
  const TQtDialogSeen open = RunQtDialog(Form().OpenDialog1, &Form());
  const TQtDialogSeen save = RunQtDialog(Form().SaveDialog1, &Form());
  // Each pair of the filter string becomes one Qt filter: the description, then its patterns in
  // parentheses, parted by spaces instead of semicolons, with *.* turned into *.
  const QStringList filters = {"World Files (*.vt?) (*.vt1 *.vt2 *.vt3 *.vt0)",
                               "All Files (*.*) (*)"};
  EXPECT_EQ(open.Title, "Open Level");
  EXPECT_EQ(save.Title, "Save Level");
  EXPECT_EQ(open.Mode, QFileDialog::AcceptOpen);
  EXPECT_EQ(save.Mode, QFileDialog::AcceptSave);
  EXPECT_FALSE(open.ConfirmsOverwrite);
  EXPECT_TRUE(save.ConfirmsOverwrite);
  for (const TQtDialogSeen& seen : {open, save}) {
    EXPECT_EQ(seen.Filters, filters);
    // With the patterns hidden, Qt names the selected filter by its description.
    EXPECT_TRUE(seen.SelectedFilter.startsWith("World Files (*.vt?)"))
        << seen.SelectedFilter.toStdString();
    EXPECT_EQ(seen.Suffix, "vt1");
    // Qt gives the absolute path without a slash at the end, so it is compared with the bare
    // program directory.
    EXPECT_EQ(seen.Directory.toStdString(), ProgramDir.Path().string());
  }
}

// ---- The menu bar
// ---------------------------------------------------------------------------------

struct TItem {
  QString Text;
  QKeySequence Shortcut;
};

// Reduces a menu to what the user sees, in order. Separators become "-" and texts keep their &
// marks, so a changed access key is noticed too.
std::vector<TItem> ItemsOf(const QMenu& menu) {
  std::vector<TItem> items;
  for (const QAction* action : menu.actions()) {
    items.push_back({action->isSeparator() ? QString("-") : action->text(), action->shortcut()});
  }
  return items;
}

void ExpectItems(const QMenu& menu, const std::vector<TItem>& expected) {
  const std::vector<TItem> items = ItemsOf(menu);
  // The sizes must agree before the loop indexes both lists. A failure ends only this helper, and
  // the test goes on with its next menu.
  ASSERT_EQ(items.size(), expected.size()) << menu.title().toStdString();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Text, expected[i].Text) << i;
    EXPECT_EQ(items[i].Shortcut, expected[i].Shortcut) << expected[i].Text.toStdString();
  }
}

TEST_F(Commands, TheMenuBarHoldsFileEditAndHelp) {
  StartEditor();
  QStringList titles;
  for (const QAction* action : Form().MainMenu1->actions()) {
    titles << action->text();
  }
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Help"}));

  ExpectItems(*Form().mnuFile, {{"&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
                                {"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                                {"Open Fo&lder...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
                                {"Reopen This Folder at S&tart", {}},
                                {"Open &Recent", {}},
                                {"&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
                                {"Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                                {"Re&vert", {}},
                                {"-", {}},
                                {"Compare &With...", {}},
                                {"Compare With Save&d Version", {}},
                                {"Next Di&fference", QKeySequence(Qt::Key_F8)},
                                {"&Previous Difference", QKeySequence(Qt::SHIFT | Qt::Key_F8)},
                                {"Stop &Comparing", {}},
                                {"-", {}},
                                {"&Export", {}},
                                {"&Import", {}},
                                {"-", {}},
                                {"Settings...", {}},
                                {"-", {}},
                                {"E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)}});
  // Ties the listed texts to the action objects that the other tests trigger; the texts alone
  // would not show that they are the same.
  EXPECT_EQ(Form().mnuFile->actions()[0], Form().mnuFileNew);
  EXPECT_EQ(Form().mnuFile->actions().back(), Form().mnuFileExit);
  // Counted from zero: New is 0, Save 5, Save As 6 and Revert 7. An item put in above it moves
  // this index.
  EXPECT_EQ(Form().mnuFile->actions()[7], Form().mnuFileRevert);
  EXPECT_TRUE(Form().mnuFolderReopenAtStart->isCheckable());

  // The View menu, between Edit and Tools: what is shown, then zooming, then the grid and the
  // library's height.
  ExpectItems(*Form().mnuView, {{"&Tool Bar", {}},
                                {"Show Stamp &Preview", {}},
                                {"Show Code &Bits", {}},
                                {"Cell &Inspector", {}},
                                {"-", {}},
                                {"&Zoom In", QKeySequence(QKeySequence::ZoomIn)},
                                {"Zoom &Out", QKeySequence(QKeySequence::ZoomOut)},
                                {"&Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0)},
                                {"&Fit", {}},
                                {"O&verview", {}},
                                {"-", {}},
                                {"Show &Grid", QKeySequence(Qt::CTRL | Qt::Key_G)},
                                {"Cycle Library &Height", QKeySequence(Qt::Key_F9)}});

  ExpectItems(*Form().mnuHelp, {{"&User Manual", QKeySequence(Qt::Key_F1)},
                                {"&Keyboard Shortcuts...", {}},
                                {"-", {}},
                                {"&About...", {}}});
  EXPECT_EQ(Form().mnuHelp->actions().back(), Form().About1);
}

// ---- Settings and About
// ---------------------------------------------------------------------------

class SettingsCommand : public Commands {
 protected:
  // Both views get something to show. ChangeEditor alters only the level, so the editor view is
  // redrawn here to have picture and cells agree before a test begins.
  void SetUp() override {
    Commands::SetUp();
    StartWithLibrary();
    ChangeEditor(3, 3, 0x3010);
    Form().RedrawEditorView();
  }

  // Runs the Settings command with `edit` applied to the dialog before `button` is clicked.
  void RunSettings(const std::function<void(TSettingsForm&)>& edit, bool ok) {
    // Called while the dialog is up, in place of the user. The captured references are valid
    // because trigger returns only after the dialog has closed.
    Dialogs->OnModalForm = [&, ok](QDialog& dialog) {
      auto& form = static_cast<TSettingsForm&>(dialog);
      edit(form);
      (ok ? form.btnOK : form.btnCancel)->click();
    };
    Form().mnuFileSettings->trigger();
    // Taken out again, as it refers to this call's parameters and must not be run by a later
    // dialog.
    Dialogs->OnModalForm = nullptr;
  }

  void MarkViews() {
    Form().imgLibrary->Picture().setPixel(5, 5, Marker);
    Form().imgEditor->Picture().setPixel(5, 5, Marker);
  }

  // True as long as the view has not been repainted since MarkViews.
  bool Marked(TImage* image) { return image->Picture().pixel(5, 5) == Marker; }
};

TEST_F(SettingsCommand, RememberingPositionsAloneRedrawsNothing) {
  MarkViews();
  RunSettings([](TSettingsForm& form) { form.chkRememberWindowPositions->setChecked(false); },
              true);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"form Settings"});
  EXPECT_FALSE(Settings->RememberWindowPositions);
  // The redraw hangs on Changed, which a setting that does not affect the drawing must leave
  // unset.
  EXPECT_FALSE(Settings->Changed);
  EXPECT_TRUE(Marked(Form().imgLibrary));
  EXPECT_TRUE(Marked(Form().imgEditor));
}

TEST_F(SettingsCommand, AGridChangeRedrawsBothViewsAndCancelLaterRedrawsAgain) {
  // A deep copy, so that later painting into the view's picture cannot alter it.
  const QImage plainEditor = Form().imgEditor->Picture().copy();
  MarkViews();
  RunSettings([](TSettingsForm& form) { form.chkDrawGrid->setChecked(true); }, true);
  EXPECT_TRUE(Settings->DrawGrid);
  EXPECT_TRUE(Settings->Changed);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  // Guards the comparisons above: a grid missing from both the view and the fresh drawing would
  // let them pass.
  EXPECT_NE(Form().imgEditor->Picture(), plainEditor) << "drawn without the grid";

  // Cancel leaves Changed set, so the views are drawn once more.
  MarkViews();
  RunSettings([](TSettingsForm& form) { form.chkDrawGrid->setChecked(false); }, false);
  // The unticked box was cancelled, so the grid stays on and the fresh drawing below still
  // includes it.
  EXPECT_TRUE(Settings->DrawGrid);
  EXPECT_TRUE(Settings->Changed);
  EXPECT_FALSE(Marked(Form().imgLibrary));
  EXPECT_FALSE(Marked(Form().imgEditor));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));

  // A colour change is a grid change too.
  RunSettings([](TSettingsForm& form) { form.SetGridColorPanelColor(0x0000FF); }, true);
  EXPECT_EQ(Settings->GridColor, 0x0000FF);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
}

// Whole-view repaints leave a shown outline shown: taking it off again gives a clean picture.
enum TRepaint { rpNew, rpOpen, rpSettings };

class OutlineSafeRepaint : public Commands, public testing::WithParamInterface<TRepaint> {};

TEST_P(OutlineSafeRepaint, KeepsTheOutlineOverAFreshPicture) {
  StartEditor();
  Enter(Form().imgEditor, 40, 40);
  Move(Form().imgEditor, 40, 40);
  // Without an outline on show at the start, the rest of the test would prove nothing.
  ASSERT_TRUE(Form().EditorRect.RectShown);
  switch (GetParam()) {
    case rpNew:
      Form().mnuFileNew->trigger();
      break;
    case rpOpen:
      Dialogs->FileAnswers.push_back(ChooseFile(SourcePath()));
      Form().mnuFileOpen->trigger();
      break;
    case rpSettings:
      Dialogs->OnModalForm = [](QDialog& dialog) {
        auto& form = static_cast<TSettingsForm&>(dialog);
        form.chkDrawGrid->setChecked(true);
        form.btnOK->click();
      };
      Form().mnuFileSettings->trigger();
      break;
  }
  EXPECT_TRUE(Form().EditorRect.RectShown);
  // The outline must be in the picture as well as in the flag, so the picture has to differ from a
  // plain drawing.
  EXPECT_NE(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  // Takes the outline off. Had the repaint wiped it while the flag stayed set, this step would
  // spoil the picture instead of cleaning it.
  Form().ToggleEditorRect();
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
}

std::string RepaintName(const testing::TestParamInfo<TRepaint>& info) {
  // Indexed by the enum's value, so the names must stay in the order of TRepaint.
  static const char* const names[] = {"New", "Open", "Settings"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Commands, OutlineSafeRepaint, testing::Values(rpNew, rpOpen, rpSettings),
                         RepaintName);

// Where the main window is asked to go.
struct TCentringCase {
  const char* Name;
  QRect Main;
};

void PrintTo(const TCentringCase& c, std::ostream* os) {
  *os << c.Name;
}

class Centring : public Commands, public testing::WithParamInterface<TCentringCase> {};

TEST_P(Centring, SettingsAndAboutSitOverTheMainWindowUnclamped) {
  StartEditor();
  const QRect asked = GetParam().Main;
  Form().SetOuterGeometry(asked.left(), asked.top(), asked.width(), asked.height());
  // Lets the window system's answer to the move arrive before the frame is read.
  QApplication::processEvents();
  // Where the window system really put the main window is what the dialogs go by.
  const QRect main = Form().frameGeometry();
  ASSERT_EQ(main.size(), asked.size());
  // Makes sure that a place at negative coordinates was really granted; had the window been pushed
  // back on screen, the off-screen case would test nothing.
  ASSERT_EQ(main.left() < 0, asked.left() < 0);
  std::vector<QRect> placed;
  // Notes where the dialog stands while it is open, then closes it so that the menu command can
  // return.
  Dialogs->OnModalForm = [&](QDialog& dialog) {
    placed.push_back(dialog.frameGeometry());
    dialog.close();
  };
  // The first opening and a later one alike.
  for (int i = 0; i < 2; ++i) {
    Form().mnuFileSettings->trigger();
    QApplication::processEvents();
    Form().About1->trigger();
    QApplication::processEvents();
  }
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{"form Settings", "form About MAPWRIGHT",
                                                      "form Settings", "form About MAPWRIGHT"}));
  ASSERT_EQ(placed.size(), 4u);
  // For example, a main window at left -700 and 600 wide puts a dialog 300 wide at -700 + 150 =
  // -550. For one 701 wide the half is -101 / 2 = -50, and not -51.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    // Outer sizes, integer halves truncated toward zero, nothing kept on the screen.
    const QPoint expected(main.left() + (main.width() - placed[i].width()) / 2,
                          main.top() + (main.height() - placed[i].height()) / 2);
    EXPECT_EQ(placed[i].topLeft(), expected)
        << Dialogs->Asked[i] << " at " << placed[i].left() << "," << placed[i].top() << " size "
        << placed[i].width() << "x" << placed[i].height() << ", expected " << expected.x() << ","
        << expected.y();
  }
  EXPECT_FALSE(SettingsForm->isVisible());
  EXPECT_FALSE(AboutForm->isVisible());
}

// The odd sizes bring the rounding into play, and the negative position would expose a dialog that
// is moved back onto the screen.
INSTANTIATE_TEST_SUITE_P(
    Commands, Centring,
    testing::Values(TCentringCase{"AtTheOrigin", QRect(0, 0, 600, 400)},
                    TCentringCase{"OddSizes", QRect(37, 51, 801, 603)},
                    TCentringCase{"PartlyOffTheScreen", QRect(-700, -500, 600, 400)}),
    [](const testing::TestParamInfo<TCentringCase>& info) { return std::string(info.param.Name); });

TEST_F(Commands, AboutClosesThroughItsOkButton) {
  StartEditor();
  bool shown = false;
  Dialogs->OnModalForm = [&](QDialog& dialog) {
    // Read while the dialog is up, since after the click it is hidden and the test could not tell
    // that it had ever been shown.
    shown = dialog.isVisible();
    static_cast<TAboutForm&>(dialog).btnOK->click();
  };
  Form().About1->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"form About MAPWRIGHT"});
  EXPECT_FALSE(AboutForm->isVisible());
}

// A palette of the wrong size still loads, and both the status bar and the About box say what is
// wrong with it; a right one says nothing.
TEST_F(Commands, APaletteOfTheWrongSizeIsNamedInTheStatusBarAndTheAboutBox) {
  const struct {
    int Width, Height;
    const char* Note;
  } cases[] = {{256, 480, ""}, {300, 200, "the palette is 300 x 200 rather than 256 x 480"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    // Written before each start, because the palette is read as the editor starts up.
    ASSERT_TRUE(MakeTestPalette(c.Width, c.Height)
                    .save(QString::fromStdString(ProgramDir.File("tilepalette.bmp")), "BMP"));
    StartEditor();
    EXPECT_EQ(Form().lblStatusPalette->text().toStdString(), c.Note);
    // The label is hidden when there is nothing to say, not just left empty.
    EXPECT_EQ(Form().lblStatusPalette->isVisible(), *c.Note != 0);
    std::string shownNote;
    bool noteVisible = false;
    Dialogs->OnModalForm = [&](QDialog& dialog) {
      auto& about = static_cast<TAboutForm&>(dialog);
      // Text and visibility are copied while the box is open; once it is closed, its label no
      // longer counts as visible.
      shownNote = about.lblPaletteNote->text().toStdString();
      noteVisible = about.lblPaletteNote->isVisible();
      about.btnOK->click();
    };
    Form().About1->trigger();
    EXPECT_EQ(shownNote, c.Note);
    EXPECT_EQ(noteVisible, *c.Note != 0);
    StopEditor();
  }
}

// A FIFO in the palette's place never blocks start-up: it is refused like a missing palette, with
// the error box, and the window opens with a black palette.
TEST_F(Commands, AFifoAsThePaletteIsRefusedAndStartUpGoesOn) {
  const std::string palette = ProgramDir.File("tilepalette.bmp");
  fs::remove(palette);
  // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
  // here does, so a plain open would hang the start.
  ASSERT_EQ(::mkfifo(palette.c_str(), 0600), 0);
  Dialogs->ErrorsExpected = true;
  StartEditor();
  // Exactly one box, and it must name both the path and the reason.
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_NE(Dialogs->Errors[0].find(palette), std::string::npos) << Dialogs->Errors[0];
  EXPECT_NE(Dialogs->Errors[0].find("not a regular file"), std::string::npos) << Dialogs->Errors[0];
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(Form().imgPalette->Picture().pixel(5, 5), qRgb(0, 0, 0));
}

}  // namespace
