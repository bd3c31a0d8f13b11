// Recovery copies on the real window, driven by real events: a copy follows the edits and goes
// when the level is saved, replaced after the save prompt, or the window closes; the copies an
// ended editor left are offered at start-up and restored, discarded or kept for later; a full
// disk is said once in the status bar while editing goes on.
#include "EditorFixture.h"
#include "FullDiskCalls.h"
#include "RecoveryTestSupport.h"
#include "level/TrecoveryU.h"
#include "mainwindow/RecoveryFormU.h"
#include "mainwindow/TrecoveryLinkU.h"

#include <QPushButton>

#include <unistd.h>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The entry expected in Dialogs->Asked when the start-up dialog comes up. Other kinds are told
// apart by their first word, as in "message Editor: ..." and "file Save Level".
const std::string RecoverForm = "form Recover Levels";

// The order of calls matters in the tests built on this: copies are left and the dialog's answer
// is installed before Start, because the dialog comes up during the start itself. After Start the
// answer would come too late.
class RecoveryWindow : public EditorTest {
 protected:
  // Holds the level files and the files a copy may name, apart from StateDir, so that checks on
  // the recovery folder's contents count nothing of the test's own.
  TTempDir Work;

  // Must be the path the editor itself uses, since LeaveCopies writes here and the starting editor
  // has to find it. It only builds the name; the folder may not exist yet.
  std::string Folder() const { return (StateDir.Path() / "mapwright" / "recovery").string(); }
  std::string LibraryPath() const { return ProgramDir.File("library.vt0"); }
  std::string SourcePath() const { return Work.File("source.vt1"); }

  // The seeds tell the sources apart later: 2 is the source file and 1 the library file, while the
  // tests put 5 and 6 into the copies. A level found in the editor thus shows where it came from.
  // The source file is not opened at start; the editor begins with an empty level.
  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(PatternLevel(2).Save(SourcePath()));
    ASSERT_TRUE(PatternLevel(1).Save(LibraryPath()));
  }

  // The editor with short times, so that a copy comes within a few event loop turns.
  void Start() {
    StartEditor();
    // Can only follow StartEditor, which makes the form. The look for copies of ended editors is
    // therefore over before these times apply.
    Form().Recovery().SetTimes(40ms, 10ms);
  }

  // Belongs to the running form, so it is usable between Start and StopEditor. After that the
  // tests read the folder's names instead.
  TRecoveryStore& Store() { return Form().Recovery().Store(); }

  // One stamp of the buffer's cell with a real click on the editor view.
  void StampEditor(int col, int row) {
    // Cells are 16 pixels wide and high, and the 4 puts the click inside the cell rather than on
    // its edge: column 3, row 4 is pressed at x = 52, y = 68.
    Press(Form().imgEditor, Qt::LeftButton, col * 16 + 4, row * 16 + 4);
    Release(Form().imgEditor, Qt::LeftButton, col * 16 + 4, row * 16 + 4);
  }
  void PickPalette(int col, int row) {
    // The same 16-pixel grid as the editor view: column 5, row 2 is pressed at x = 83, y = 35.
    // What is picked here is what the next StampEditor puts down.
    Press(Form().imgPalette, Qt::LeftButton, col * 16 + 3, row * 16 + 3);
    Release(Form().imgPalette, Qt::LeftButton, col * 16 + 3, row * 16 + 3);
  }
  bool WaitForCopy(TRecoverySlot slot = TRecoverySlot::Editor) {
    // qWaitFor runs the event loop while it waits, which the editor needs to get to its copy; a
    // plain sleep would hold it up. It returns as soon as the copy is there, or false after 5
    // seconds.
    return QTest::qWaitFor([&] { return Store().Has(slot); }, 5000);
  }

  // What a killed editor leaves: a copy of each level, of the files as they are now.
  void LeaveCopies(const TRawLevel& editor, const std::string& editorFile, const TRawLevel& library,
                   const std::string& libraryFile) {
    // The owner has to be a process that no longer runs, because a running editor's copies are not
    // offered to another one. A failed ASSERT below leaves this helper but not the test that
    // called it.
    TRecoveryStore dead(Folder(), EndedPid());
    std::string error;
    // The identity of the file is stored along with its name. A copy written without it comes back
    // untitled, as RecoveryVictim shows, so the tests of a plain restore depend on this argument.
    ASSERT_TRUE(
        dead.Write(TRecoverySlot::Editor, editor, editorFile, error, FileIdentityOf(editorFile)))
        << error;
    ASSERT_TRUE(dead.Write(TRecoverySlot::Library, library, libraryFile, error,
                           FileIdentityOf(libraryFile)))
        << error;
  }

  // The start-up dialog answered with a real click on one of its buttons.
  void Answer(QPushButton* TRecoveryForm::*button, std::vector<std::string>* rows = nullptr) {
    // The button is given as a pointer to member because the form does not exist yet when the
    // answer is installed. The hook stays in place for later starts until it is replaced or
    // cleared, and rows must live as long as it may be called.
    Dialogs->OnModalForm = [this, button, rows](QDialog& dialog) {
      auto* form = dynamic_cast<TRecoveryForm*>(&dialog);
      ASSERT_NE(form, nullptr);
      // The rows are read before the click, since the click ends the dialog. With no rows asked
      // for, the loop does not run at all.
      for (int i = 0; rows != nullptr && i < form->lstCopies->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = form->lstCopies->topLevelItem(i);
        // Joins the first two columns into one text to compare, such as "Editor |
        // /some/source.vt1". The third column is only required to hold some text.
        rows->push_back(item->text(0).toStdString() + " | " + item->text(1).toStdString());
        EXPECT_FALSE(item->text(2).isEmpty());
      }
      QTest::mouseClick(form->*button, Qt::LeftButton);
      EXPECT_FALSE(dialog.isVisible());
    };
  }
};

TEST_F(RecoveryWindow, WithoutCopiesNothingIsAskedAndNothingWritten) {
  Start();
  // Longer than both times set in Start, so a copy wrongly made of an unchanged level would have
  // had its turn before the folder is checked.
  QTest::qWait(100);
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{});
  // Checks the parent folder, not just the recovery folder: looking for copies must not create any
  // part of the path.
  EXPECT_FALSE(fs::exists(StateDir.Path() / "mapwright"));
  Form().close();
  StopEditor();
  EXPECT_FALSE(fs::exists(StateDir.Path() / "mapwright"));
}

TEST_F(RecoveryWindow, ACopyFollowsTheEditsAndGoesWhenTheLevelIsSaved) {
  Start();
  PickPalette(5, 2);
  StampEditor(3, 4);
  ASSERT_TRUE(WaitForCopy());
  // Another editor sees nothing of a running one's copies.
  TRecoveryStore other(Folder(), ::getpid());
  EXPECT_TRUE(other.Stale().empty());
  // The answer is queued first because the file dialog runs inside trigger(), which returns only
  // after the save is through.
  Dialogs->FileAnswers.push_back(ChooseFile(Work.File("saved.vt1")));
  Form().mnuFileSave->trigger();
  // Checked without waiting: the copy has to be gone by the time the save command returns, not at
  // some later tick.
  EXPECT_FALSE(Store().Has(TRecoverySlot::Editor));
  EXPECT_EQ(FolderNames(Folder()).size(), 1u) << "only the running editor's lock";
  // Undo makes the level differ from its file again: a new copy.
  Form().mnuEditUndo->trigger();
  ASSERT_TRUE(WaitForCopy());
}

enum class TDrop { New, Close, OpenCancelled };
struct TDropCase {
  const char* Name;
  TDrop Command;
  // True where the changes are still in the editor after the command, so that their copy is still
  // needed.
  bool CopyStays;
};

class RecoveryDrop : public RecoveryWindow, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(RecoveryDrop, ChangesAnsweredNoTakeTheirCopyAlongOnceTheyAreGone) {
  Start();
  StampEditor(1, 1);
  ASSERT_TRUE(WaitForCopy());
  // The "No" for the editor level's save prompt. Answering it is not yet the end of the changes,
  // which is what the three commands differ in.
  Dialogs->MessageAnswers = {mrNo};
  switch (GetParam().Command) {
    case TDrop::New:
      Form().mnuFileNewClick(nullptr);
      break;
    case TDrop::Close:
      Dialogs->MessageAnswers.push_back(mrNo);  // the library's prompt, if asked
      Form().close();
      break;
    // The prompt is answered with "No", but the cancelled file dialog then leaves the old level in
    // place with its changes. Deleting the copy at the prompt would leave those changes without
    // one.
    case TDrop::OpenCancelled:
      Dialogs->FileAnswers.push_back(CancelFile());
      Form().mnuFileOpenClick(nullptr);
      break;
  }
  // The second "No" of the close case may not have been used, and a leftover answer must not reach
  // a later prompt.
  Dialogs->MessageAnswers.clear();
  // Asked before StopEditor, while the form and its store still exist; a closed window is not yet
  // a destroyed one.
  EXPECT_EQ(Store().Has(TRecoverySlot::Editor), GetParam().CopyStays);
  const bool closed = GetParam().Command == TDrop::Close;
  StopEditor();
  // A clean close leaves nothing; a window merely destroyed leaves its copy for the next start.
  EXPECT_EQ(FolderNames(Folder()).empty(), !GetParam().CopyStays) << closed;
}

const TDropCase DropCases[] = {
    {"NewAfterNo", TDrop::New, false},
    {"CloseAfterNo", TDrop::Close, false},
    {"OpenCancelledAfterNoKeepsTheChangesAndTheCopy", TDrop::OpenCancelled, true},
};
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryDrop, ::testing::ValuesIn(DropCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RecoveryWindow, RestoreLoadsBothLevelsAsModifiedLevelsOfTheirFiles) {
  LeaveCopies(PatternLevel(5), SourcePath(), PatternLevel(6), LibraryPath());
  std::vector<std::string> rows;
  Answer(&TRecoveryForm::btnRestore, &rows);
  Start();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{RecoverForm});
  // The order of the rows in the dialog is not part of what is tested; sorted, "Editor" comes
  // before "Library".
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Editor | " + SourcePath(), "Library | " + LibraryPath()}));
  EXPECT_TRUE(SameCells(*EditorLevel, PatternLevel(5)));
  EXPECT_EQ(EditorLevel->FileName, SourcePath());
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(Form().pnlEditorTitle->text().toStdString(), "Editor - " + SourcePath());
  EXPECT_TRUE(SameCells(*LibraryLevel, PatternLevel(6)));
  EXPECT_EQ(LibraryLevel->FileName, LibraryPath());
  EXPECT_TRUE(LibraryLevel->Modified);
  // The restored cells are one step; undone, the level is its file again.
  EXPECT_EQ(Form().mnuEditUndo->text().toStdString().find("&Undo Recover"), 0u)
      << Form().mnuEditUndo->text().toStdString();
  // Kept as this editor's copies at once: a kill right now loses nothing.
  EXPECT_TRUE(Store().Has(TRecoverySlot::Editor));
  EXPECT_TRUE(Store().Has(TRecoverySlot::Library));
  // Undo leads back to seed 2, the contents of the source file, and not to the empty level the
  // editor starts with. So the restore has the file's own cells beneath the recovered ones, and
  // the level counts as unmodified again.
  Form().mnuEditUndo->trigger();
  EXPECT_TRUE(SameCells(*EditorLevel, PatternLevel(2)));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_FALSE(Store().Has(TRecoverySlot::Editor));
  // The two levels have separate copies: undoing the editor level's recovery must leave the
  // library's changes and their copy alone.
  EXPECT_TRUE(Store().Has(TRecoverySlot::Library));
}

TEST_F(RecoveryWindow, DiscardDeletesTheCopiesForGood) {
  LeaveCopies(PatternLevel(5), SourcePath(), PatternLevel(6), LibraryPath());
  Answer(&TRecoveryForm::btnDiscard);
  Start();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{RecoverForm});
  EXPECT_TRUE(SameCells(*EditorLevel, TEditLevel()));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_TRUE(SameCells(*LibraryLevel, PatternLevel(1)));
  // Not even a lock is left. The running editor has kept no copy of its own here yet, unlike after
  // a save that follows a copy, where one name remains.
  EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{});
  StopEditor();
  Dialogs->OnModalForm = nullptr;
  Start();
  // Asked goes on growing over several starts in one test, so a single entry here means that the
  // second start asked nothing.
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{RecoverForm}) << "offered again";
}

TEST_F(RecoveryWindow, LaterKeepsTheCopiesForTheNextStart) {
  // "Untitled" stands for a level that has no file. It must come back under that same name, still
  // modified.
  LeaveCopies(PatternLevel(5), "Untitled", PatternLevel(6), LibraryPath());
  Answer(&TRecoveryForm::btnLater);
  Start();
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_FALSE(LibraryLevel->Modified);
  StopEditor();
  // Replaces the "Later" answer, which would otherwise be given again at the second start.
  Answer(&TRecoveryForm::btnRestore);
  Start();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{RecoverForm, RecoverForm}));
  EXPECT_TRUE(SameCells(*EditorLevel, PatternLevel(5)));
  EXPECT_EQ(EditorLevel->FileName, "Untitled");
  EXPECT_TRUE(EditorLevel->Modified);
}

TEST_F(RecoveryWindow, AFullDiskIsSaidOnceInTheStatusBarAndEditingGoesOn) {
  Start();
  {
    // The refusing calls last for this block. At its end writes succeed again, which the wait for
    // a copy after the block relies on.
    TFullDiskCalls disk;
    disk.Full = true;
    StampEditor(2, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk.Refused > 0; }, 5000));
    const std::string said = Form().StatusBar1->currentMessage().toStdString();
    // rfind with position 0 matches only at the start of the text, so this asks whether the
    // message begins with these words. The system's own text for the error has to follow somewhere
    // after them.
    EXPECT_EQ(said.rfind("Cannot keep a recovery copy: ", 0), 0u) << said;
    EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    // Emptied so that a second report would show. Without this, the first message still standing
    // could not be told from a new one.
    Form().StatusBar1->clearMessage();
    // A mark to compare with: a higher count later proves that the editor has tried to write again
    // since the message was cleared.
    const int refused = disk.Refused;
    PickPalette(7, 3);
    StampEditor(4, 4);
    // Palette cells are numbered row by row, so column 7 of row 3 has index 3 * PaletteColumns +
    // 7. Finding its code in the level shows that the failed copy did not hold up the edit.
    EXPECT_EQ(EditorLevel->GetCell(4, 4), TRawLevel::IndexToCode(3 * PaletteColumns + 7));
    // Tried again after a while, and not said again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk.Refused > refused; }, 5000));
    const std::string now = Form().StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(now.find("recovery"), std::string::npos) << now;
    EXPECT_FALSE(Store().Has(TRecoverySlot::Editor));
  }
  // Room again: the copy comes.
  ASSERT_TRUE(WaitForCopy());
  // The failure may be told in the status bar but not in an error dialog, which would interrupt
  // the editing.
  EXPECT_EQ(Dialogs->Errors, std::vector<std::string>{});
}

// ---- Copies another user may have planted. ----------------------------------------------------

struct TPlantCase {
  const char* Name;
  void (*Apply)(const std::filesystem::path& folder);
  // A part of the status bar message, which gives the reason for this case after the folder's
  // path.
  const char* Said;
};

// Gives GiveAway the signature that the table's Apply needs. It returns void, which ASSERT_TRUE
// requires of the function it stands in.
void GiveFolderAway(const std::filesystem::path& folder) {
  ASSERT_TRUE(GiveAway(folder));
}

const TPlantCase PlantCases[] = {
    {"WritableByAll", OpenToAll, "another user may write into it"},
    {"OwnedByAnotherUser", GiveFolderAway, "belongs to another user"},
    {"ALinkToAnOpenFolder", SwapForLinkToOpenFolder, "is a symbolic link"},
};

class RecoveryPlanted : public RecoveryWindow, public ::testing::WithParamInterface<TPlantCase> {};

TEST_P(RecoveryPlanted, AFolderOthersMayChangeIsNotOfferedAndTheStatusBarSaysWhy) {
  // Stands before the case is looked at, so without root the whole group is skipped, including the
  // cases that give nothing away.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give the folder to another user";
  }
  const std::string victim = Work.File("important.conf");
  WriteBytes(victim, {'k', 'e', 'e', 'p'});
  // Both copies name the same file, so a restore followed by a save of either level would show in
  // its bytes at the end.
  LeaveCopies(PatternLevel(5), victim, PatternLevel(6), victim);
  // Has to come after LeaveCopies: the folder must exist and hold copies before it is changed, or
  // there would be nothing to refuse.
  GetParam().Apply(Folder());
  Start();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{}) << "the copies were offered";
  const std::string said = Form().StatusBar1->currentMessage().toStdString();
  EXPECT_EQ(said.rfind("Recovery copies not read: " + Folder() + ": ", 0), 0u) << said;
  EXPECT_NE(said.find(GetParam().Said), std::string::npos) << said;
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_TRUE(SameCells(*LibraryLevel, PatternLevel(1)));
  // No answers are queued for the close, since neither level was changed and no save prompt is
  // due.
  Form().close();
  StopEditor();
  EXPECT_EQ(ReadBytes(victim), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryPlanted, ::testing::ValuesIn(PlantCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A library copy that names another file is not the library's: listed as damaged, never
// restored, and the exit prompt has nothing to write there.
TEST_F(RecoveryWindow, ALibraryCopyNamingAnotherFileIsNeverRestoredAsTheLibrary) {
  const std::string victim = Work.File("important.conf");
  // The victim file does not exist here and is never written by the test, so its mere presence at
  // the end would be a failure. The editor's copy is in order and is still restored beside the
  // damaged one.
  LeaveCopies(PatternLevel(5), SourcePath(), PatternLevel(6), victim);
  std::vector<std::string> rows;
  Answer(&TRecoveryForm::btnRestore, &rows);
  Start();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Editor | " + SourcePath(),
                      "Library | (damaged: it names \"" + victim + "\", not the library's file)"}));
  EXPECT_TRUE(SameCells(*EditorLevel, PatternLevel(5)));
  EXPECT_TRUE(SameCells(*LibraryLevel, PatternLevel(1)));
  EXPECT_EQ(LibraryLevel->FileName, LibraryPath());
  EXPECT_FALSE(LibraryLevel->Modified);
  // One answer is enough: only the editor level is modified. A prompt for the library would appear
  // in Asked and fail the comparison below.
  Dialogs->MessageAnswers = {mrNo};
  Form().close();
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{
                                RecoverForm, "message Editor: Save changes to Editor level?"}));
  StopEditor();
  EXPECT_FALSE(fs::exists(victim));
}

// A copy whose file is not the one it was made of (here: a sidecar that names a file it never
// saw) comes back untitled: Ctrl+S asks for a name, proposing that one, and writes nothing
// unless told where.
struct TVictimCase {
  const char* Name;
  std::vector<unsigned char> Bytes;
};

// Encodes the level in memory, without a file, because the table of cases is filled before any
// test and its temporary folder exist.
std::vector<unsigned char> LevelBytes(const TRawLevel& level) {
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  return {bytes.begin(), bytes.end()};
}

class RecoveryVictim : public RecoveryWindow, public ::testing::WithParamInterface<TVictimCase> {};

TEST_P(RecoveryVictim, ALevelWhoseFileIsNotTheOneItWasMadeOfIsSavedOnlyThroughSaveAs) {
  const std::string victim = Work.File("important.conf");
  const std::vector<unsigned char> kept = GetParam().Bytes;
  WriteBytes(victim, kept);
  {
    TRecoveryStore dead(Folder(), EndedPid());
    std::string error;
    // Written without a file identity, unlike in LeaveCopies. The name alone then cannot show that
    // the file is the one the level came from, even though a file of that name exists.
    ASSERT_TRUE(dead.Write(TRecoverySlot::Editor, PatternLevel(5), victim, error)) << error;
  }
  Answer(&TRecoveryForm::btnRestore);
  Start();
  EXPECT_TRUE(SameCells(*EditorLevel, PatternLevel(5)));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, "Untitled");
  const std::string said = Form().StatusBar1->currentMessage().toStdString();
  EXPECT_EQ(said, "\"" + victim +
                      "\" is not the file the recovered Editor level was made of: the level is "
                      "untitled");
  std::string proposed;
  // Returning false cancels the dialog, after the name it proposes has been noted. The captured
  // variable is a local of this test, which is still alive while the key click runs the dialog.
  Dialogs->FileAnswers.push_back([&proposed](TFileDialog& dialog) {
    proposed = dialog.FileName;
    return false;
  });
  // Qt passes a shortcut only to the active window, so Ctrl+S would be lost if the key came before
  // the window is active.
  Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  QTest::keyClick(Form().imgEditor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{RecoverForm, "file Save Level"}));
  EXPECT_EQ(proposed, victim);
  EXPECT_EQ(ReadBytes(victim), kept);
  EXPECT_TRUE(EditorLevel->Modified);
  // Saved where the user says, it is that file's level from then on.
  const std::string chosen = Work.File("chosen.vt1");
  Dialogs->FileAnswers.push_back(ChooseFile(chosen));
  // The cancelled dialog left the level untitled, so the same key asks for a name again; this time
  // the queued answer gives one.
  QTest::keyClick(Form().imgEditor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(EditorLevel->FileName, chosen);
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(ReadBytes(victim), kept);
  // After a save under a chosen name the old proposal must be gone, or a later dialog could still
  // suggest the victim's name.
  EXPECT_EQ(Form().EditorDocument().SuggestedFileName(), "");
}

// The second case holds a proper level file with other cells (seed 9 against 5): being readable as
// a level does not make it the file the copy was made of.
const TVictimCase VictimCases[] = {
    {"AFileThatIsNoLevel", {'k', 'e', 'e', 'p'}},
    {"ALevelFile", LevelBytes(PatternLevel(9))},
};
INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryVictim, ::testing::ValuesIn(VictimCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Names in the dialog. -----------------------------------------------------------------------

struct TNameCase {
  const char* Name;
  std::string Given;
  std::string Shown;
};

const TNameCase NameCases[] = {
    {"Plain", "/levels/a.vt1", "/levels/a.vt1"},
    {"PlainNonAscii",
     "/levels/\xC3\x9C"
     "ber/\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 \xE2\x82\xAC.vt1",
     "/levels/\xC3\x9C"
     "ber/\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 \xE2\x82\xAC.vt1"},
    {"C0Controls",
     std::string("a\x01"
                 "b\tc\nd\x1F"
                 "e\x1B"),
     "a\\u0001b\\u0009c\\u000Ad\\u001Fe\\u001B"},
    {"Delete",
     "a\x7F"
     "b",
     "a\\u007Fb"},
    {"C1Controls",
     "a\xC2\x80"
     "b\xC2\x85"
     "c\xC2\x9F",
     "a\\u0080b\\u0085c\\u009F"},
    {"Marks",
     "a\xE2\x80\x8E"
     "b\xE2\x80\x8F",
     "a\\u200Eb\\u200F"},
    {"EmbeddingsAndOverrides", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE",
     "\\u202A\\u202B\\u202C\\u202D\\u202E"},
    {"Isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
     "\\u2066\\u2067\\u2068\\u2069"},
    {"ReversedExtension",
     "/levels/evil\xE2\x80\xAE"
     "1tv.exe",
     "/levels/evil\\u202E1tv.exe"},
};

class RecoveryNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(RecoveryNames, ControlAndDirectionCharactersAreShownEscaped) {
  EXPECT_EQ(DisplayedName(GetParam().Given), GetParam().Shown);
  TRecoveryCopy copy;
  copy.FileName = GetParam().Given;
  // Index 1 is the file name's column, the same one the dialog shows as text(1). The name is
  // followed from the function through the row to the dialog, so that none of the three can skip
  // the escaping or do it twice.
  EXPECT_EQ(RecoveryRowTexts(copy)[1], GetParam().Shown);
  // The dialog shows what the row says.
  TRecoveryForm form({copy});
  EXPECT_EQ(form.lstCopies->topLevelItem(0)->text(1).toStdString(), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryNames, ::testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
