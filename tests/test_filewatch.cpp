// The editor level's file while other processes work on it, on the real window: rewritten,
// replaced or saved by a second editor, deleted or moved while the editor runs, with and
// without unsaved changes; a save over a file that changed since it was opened, or that a link
// took the place of; the editor's own saves, which never count as a change; and File > Revert.
#include "EditorFixture.h"
#include "ProgramRun.h"
#include "SaveLoopPattern.h"
#include "platform/Tsyscallsu.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t Opened = 1;  // the save-loop level the file holds when it is opened
const std::string OverwriteQuestion =
    "message Editor: The file has changed on disk since it was opened. Overwrite it?";

std::vector<unsigned char> BytesOf(const TRawLevel& level) {
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  return {bytes.begin(), bytes.end()};
}

class FileWatch : public EditorTest {
 protected:
  TTempDir Work;
  TTempDir Scratch;  // the helper's output goes here, away from the watched folder
  std::vector<std::string> Statuses;

  std::string Path() const { return Work.File("level.vt1"); }

  void SetUp() override {
    EditorTest::SetUp();
    WriteLevel(Path(), Opened);
    StartEditor();
    QObject::connect(Form().StatusBar1, &QStatusBar::messageChanged, Form().StatusBar1,
                     [this](const QString& text) {
                       if (!text.isEmpty()) {
                         Statuses.push_back(text.toStdString());
                       }
                     });
    Open(Path());
  }

  static void WriteLevel(const std::string& path, std::uint32_t number) {
    TEditLevel level;
    FillSaveLoopLevel(level, number);
    WriteBytes(path, BytesOf(level));
  }

  void Open(const std::string& path) {
    Dialogs->FileAnswers.push_back(ChooseFile(path));
    Form().mnuFileOpen->trigger();
    ASSERT_EQ(EditorLevel->FileName, path);
    ASSERT_FALSE(EditorLevel->Modified);
    Dialogs->Asked.clear();
    Statuses.clear();
  }

  // One real click of the stamp tool with palette index 37: cell (2, 2) of the editor level.
  void Stamp() {
    Press(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
    Release(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
    Press(Form().imgEditor, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
    Release(Form().imgEditor, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
    ASSERT_TRUE(EditorLevel->Modified);
    Statuses.clear();
  }
  static bool HoldsStamp() { return EditorLevel->GetCell(2, 2) == TRawLevel::IndexToCode(37); }

  // Runs other_writer_helper: "editor", "rewrite" or "replace" the file with level `number`.
  void Other(const std::string& mode, std::uint32_t number, const std::string& path = "") {
    const TProgramResult run = RunProgram(
        {OTHER_WRITER_HELPER, mode, path.empty() ? Path() : path, std::to_string(number)}, {},
        Scratch.Path());
    ASSERT_EQ(run.Exit, 0) << run.Err;
  }

  // Lets the window run until the watch has looked at the file again.
  void AwaitCheck() {
    const int before = Form().EditorFileWatch().Checks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().EditorFileWatch().Checks() > before; }, 10000));
  }

  static std::optional<std::uint32_t> LevelNumber() {
    return SaveLoopNumber(BytesOf(*EditorLevel));
  }
  std::optional<std::uint32_t> FileNumber(const std::string& path = "") const {
    return SaveLoopNumber(ReadBytes(path.empty() ? Path() : path));
  }
  std::string Quoted() const { return std::string("\"") + Path() + "\""; }
  // The status bar's sign of unsaved changes agrees with the level.
  void ExpectUnsavedLabel(bool modified) {
    EXPECT_EQ(!Form().lblStatusModified->isHidden(), modified);
    if (modified) {
      EXPECT_EQ(Form().lblStatusModified->text().toStdString(), "Unsaved changes: Editor");
    }
  }
  std::string ReloadQuestion() const {
    return "message Editor: " + Quoted() + " has changed on disk. Reload and lose your changes?";
  }
};

// ---- Changes from outside ------------------------------------------------------------------

enum TChange { chEditor, chRewrite, chReplace, chDelete, chMove, chFolder };
enum TLevelAfter { laReloaded, laKept };

struct TChangeCase {
  const char* Name;
  TChange Change;
  bool Edited;
  std::vector<int> Answers;  // to "Reload and lose your changes?"
  TLevelAfter Level;
  bool Modified;
  const char* Status;  // what the status bar says after the file's name
};

void PrintTo(const TChangeCase& c, std::ostream* os) {
  *os << c.Name;
}

class ExternalChange : public FileWatch, public testing::WithParamInterface<TChangeCase> {
 protected:
  void Make(TChange change) {
    switch (change) {
      case chEditor:
        return Other("editor", 2);
      case chRewrite:
        return Other("rewrite", 2);
      case chReplace:
        return Other("replace", 2);
      case chDelete:
        fs::remove(Path());
        return;
      case chMove:
        fs::rename(Path(), Work.File("moved.vt1"));
        return;
      case chFolder:
        fs::remove(Path());
        fs::create_directory(Path());
        return;
    }
  }
};

TEST_P(ExternalChange, ReloadsAsksOrCountsAsModified) {
  const TChangeCase& c = GetParam();
  if (c.Edited) {
    Stamp();
  }
  Dialogs->MessageAnswers.assign(c.Answers.begin(), c.Answers.end());
  Make(c.Change);
  AwaitCheck();

  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>(c.Answers.size(), ReloadQuestion()));
  ASSERT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(Statuses.back(), Quoted() + c.Status);
  if (c.Level == laReloaded) {
    EXPECT_EQ(LevelNumber(), 2u);
  } else {
    EXPECT_EQ(HoldsStamp(), c.Edited);
    EXPECT_EQ(EditorLevel->GetCell(3, 3), SaveLoopCode(Opened, 3 * LevelWidth + 3));
  }
  EXPECT_EQ(EditorLevel->Modified, c.Modified);
  ExpectUnsavedLabel(c.Modified);
  EXPECT_EQ(EditorLevel->FileName, Path());
  // The editor wrote nothing.
  if (c.Change <= chReplace) {
    EXPECT_EQ(FileNumber(), 2u);
  }
}

const char* const Reloaded = " changed on disk and was reloaded";
const char* const Gone = " was deleted or moved: the level counts as modified";
const char* const Kept = " has changed on disk: the level keeps your changes";

INSTANTIATE_TEST_SUITE_P(
    Watch, ExternalChange,
    testing::Values(
        TChangeCase{"second editor saves", chEditor, false, {}, laReloaded, false, Reloaded},
        TChangeCase{"rewritten in place", chRewrite, false, {}, laReloaded, false, Reloaded},
        TChangeCase{"replaced atomically", chReplace, false, {}, laReloaded, false, Reloaded},
        TChangeCase{
            "edited, rewritten, reload", chRewrite, true, {mrYes}, laReloaded, false, Reloaded},
        TChangeCase{"edited, replaced, keep", chReplace, true, {mrNo}, laKept, true, Kept},
        TChangeCase{"edited, second editor, keep", chEditor, true, {mrNo}, laKept, true, Kept},
        TChangeCase{"deleted", chDelete, false, {}, laKept, true, Gone},
        TChangeCase{"edited, deleted", chDelete, true, {}, laKept, true, Gone},
        TChangeCase{"moved away", chMove, false, {}, laKept, true, Gone},
        TChangeCase{"replaced by a folder", chFolder, false, {}, laKept, true, Gone}),
    [](const testing::TestParamInfo<TChangeCase>& info) {
      std::string name;
      for (const char* p = info.param.Name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
          name += *p;
        }
      }
      return name;
    });

// The watch is set again on whatever file is under the name after each replacement, and takes
// a file that comes back after a deletion.
TEST_F(FileWatch, KeepsWatchingThroughReplacementsAndDeletion) {
  Other("replace", 2);
  AwaitCheck();
  EXPECT_EQ(LevelNumber(), 2u);
  Other("editor", 3);
  AwaitCheck();
  EXPECT_EQ(LevelNumber(), 3u);
  Other("rewrite", 4);
  AwaitCheck();
  EXPECT_EQ(LevelNumber(), 4u);
  fs::rename(Path(), Work.File("away.vt1"));
  AwaitCheck();
  EXPECT_TRUE(EditorLevel->Modified);
  ExpectUnsavedLabel(true);
  // Moved back as it was: the level has its file again.
  fs::rename(Work.File("away.vt1"), Path());
  AwaitCheck();
  EXPECT_FALSE(EditorLevel->Modified);
  ExpectUnsavedLabel(false);
  EXPECT_EQ(LevelNumber(), 4u);
  // Deleted, then a different file appears: the level counted as modified, so it asks.
  fs::remove(Path());
  AwaitCheck();
  Dialogs->MessageAnswers = {mrYes};
  WriteLevel(Path(), 5);
  AwaitCheck();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{ReloadQuestion()});
  EXPECT_EQ(LevelNumber(), 5u);
  EXPECT_FALSE(EditorLevel->Modified);
}

// A stroke in progress when the change is seen ends first: it is one of the changes the
// question speaks of, and the release afterwards stamps nothing into the reloaded level.
TEST_F(FileWatch, AChangeSeenDuringAStrokeEndsItFirst) {
  Press(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
  Release(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
  Press(Form().imgEditor, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
  ASSERT_TRUE(EditorLevel->Modified);
  Dialogs->MessageAnswers = {mrYes};
  Other("rewrite", 2);
  AwaitCheck();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{ReloadQuestion()});
  Move(Form().imgEditor, 4 * 16 + 4, 2 * 16 + 4, Qt::LeftButton);
  Release(Form().imgEditor, Qt::LeftButton, 4 * 16 + 4, 2 * 16 + 4);
  EXPECT_EQ(LevelNumber(), 2u);
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_FALSE(Form().EditorDocument().CanUndo());
}

// A change seen while a modal dialog is up is looked at only once the dialog has gone, so that
// nothing changes under the command that asks.
TEST_F(FileWatch, AChangeWhileAModalDialogIsOpenWaitsUntilItCloses) {
  QDialog dialog(&Form());
  dialog.setModal(true);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  const TFileWatch& watch = Form().EditorFileWatch();
  const int checks = watch.Checks();
  const int deferred = watch.Deferrals();
  Other("replace", 2);
  // Put off twice: seen, and still waiting a while later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Deferrals() >= deferred + 2; }, 10000));
  EXPECT_EQ(watch.Checks(), checks);
  EXPECT_EQ(LevelNumber(), Opened);
  EXPECT_TRUE(Statuses.empty()) << Statuses.front();
  dialog.hide();
  AwaitCheck();
  EXPECT_EQ(LevelNumber(), 2u);
  EXPECT_EQ(Statuses, std::vector<std::string>{Quoted() + Reloaded});
}

// Written in place the way most programs save: the same file truncated and written, its time
// left to the kernel.
void RewriteInPlace(const std::string& path, std::uint32_t number) {
  TEditLevel level;
  FillSaveLoopLevel(level, number);
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(::close(fd), 0);
}

// Kept over a replacement, the level's file is the new one from then on: a later rewrite of it
// in place, which the folder does not show, is seen through the file's own watch.
TEST_F(FileWatch, AfterKeepingChangesOverAReplacementAnInPlaceRewriteIsStillSeen) {
  Stamp();
  Dialogs->MessageAnswers = {mrNo};
  Other("replace", 2);
  AwaitCheck();
  ASSERT_EQ(Dialogs->Asked, std::vector<std::string>{ReloadQuestion()});
  ASSERT_TRUE(HoldsStamp());
  struct stat info {};
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  const ino_t replaced = info.st_ino;
  Dialogs->MessageAnswers = {mrYes};
  RewriteInPlace(Path(), 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs->Asked.size() == 2; }, 10000))
      << "the rewrite was not seen";
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{ReloadQuestion(), ReloadQuestion()}));
  EXPECT_EQ(LevelNumber(), 3u);
  EXPECT_FALSE(EditorLevel->Modified);
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, replaced) << "not rewritten in place";
}

// ---- The editor's own saves ----------------------------------------------------------------

TEST_F(FileWatch, OwnSavesNeverCountAsAChange) {
  Stamp();
  Form().mnuFileSave->trigger();
  ASSERT_FALSE(EditorLevel->Modified);
  AwaitCheck();
  Stamp();
  Form().mnuFileSave->trigger();
  AwaitCheck();
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_TRUE(Statuses.empty()) << Statuses.front();
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(ReadBytes(Path()), BytesOf(*EditorLevel));

  // Saved under another name, the old file is no longer the level's.
  const std::string other = Work.File("other.vt1");
  Dialogs->FileAnswers.push_back(ChooseFile(other));
  Form().mnuFileSaveAs->trigger();
  AwaitCheck();
  Other("replace", 2);
  AwaitCheck();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"file Save Level"});
  EXPECT_TRUE(HoldsStamp());
  EXPECT_TRUE(Statuses.empty()) << Statuses.front();
  Other("replace", 3, other);
  AwaitCheck();
  EXPECT_EQ(LevelNumber(), 3u);
  EXPECT_EQ(Statuses,
            std::vector<std::string>{"\"" + other + "\" changed on disk and was reloaded"});
}

// ---- Saving over a file that changed -------------------------------------------------------

enum TSaveBy { sbSave, sbClose };

struct TOverwriteCase {
  const char* Name;
  TSaveBy By;
  bool WatchFirst;  // the watch sees the change (and is told to keep) before the save
  int Answer;       // to the overwrite question
};

class Overwrite : public FileWatch, public testing::WithParamInterface<TOverwriteCase> {};

// Two editors at work on one file: the one that saves second is asked, and writes nothing
// unless told to.
TEST_P(Overwrite, TheSecondEditorToSaveIsAskedFirst) {
  const TOverwriteCase& c = GetParam();
  Stamp();
  Other("editor", 2);
  std::vector<std::string> asked;
  if (c.WatchFirst) {
    Dialogs->MessageAnswers = {mrNo};
    AwaitCheck();
    asked.push_back(ReloadQuestion());
  }
  if (c.By == sbClose) {
    Dialogs->MessageAnswers.push_back(mrYes);
    asked.push_back("message Editor: Save changes to Editor level?");
  }
  Dialogs->MessageAnswers.push_back(c.Answer);
  asked.push_back(OverwriteQuestion);
  if (c.By == sbSave) {
    Form().mnuFileSave->trigger();
  } else {
    Form().close();
  }
  EXPECT_EQ(Dialogs->Asked, asked);
  if (c.Answer == mrYes) {
    EXPECT_EQ(ReadBytes(Path()), BytesOf(*EditorLevel));
    EXPECT_FALSE(EditorLevel->Modified);
    EXPECT_EQ(Form().isVisible(), c.By == sbSave);
  } else {
    EXPECT_EQ(FileNumber(), 2u);
    EXPECT_TRUE(EditorLevel->Modified);
    EXPECT_TRUE(HoldsStamp());
    EXPECT_TRUE(Form().isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Watch, Overwrite,
                         testing::Values(TOverwriteCase{"SaveNo", sbSave, false, mrNo},
                                         TOverwriteCase{"SaveYes", sbSave, false, mrYes},
                                         TOverwriteCase{"CloseNo", sbClose, false, mrNo},
                                         TOverwriteCase{"CloseYes", sbClose, false, mrYes},
                                         TOverwriteCase{"KeptThenSaveNo", sbSave, true, mrNo},
                                         TOverwriteCase{"KeptThenSaveYes", sbSave, true, mrYes}),
                         [](const testing::TestParamInfo<TOverwriteCase>& info) {
                           return info.param.Name;
                         });

// Another program that replaces the file while the save is writing is not overwritten either:
// the save fails and says why.
TEST_F(FileWatch, AReplacementWhileSavingIsReportedAndKept) {
  Stamp();
  TSyscalls calls = TSyscalls::Real();
  bool landed = false;
  calls.Fsync = [&](int fd) {
    if (!landed) {
      landed = true;
      WriteLevel(Work.File("fresh"), 2);
      EXPECT_EQ(::rename(Work.File("fresh").c_str(), Path().c_str()), 0);
    }
    return ::fsync(fd);
  };
  Dialogs->ErrorsExpected = true;
  {
    const TSyscallsOverride seam(calls);
    Form().mnuFileSave->trigger();
  }
  EXPECT_TRUE(landed);
  EXPECT_EQ(Dialogs->Errors,
            std::vector<std::string>{"Cannot save " + Quoted() + ": has changed on disk."});
  EXPECT_EQ(FileNumber(), 2u);
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_TRUE(HoldsStamp());
}

// A link put where the file was since it was opened is asked about; one that was there at Open
// is followed as always.
TEST_F(FileWatch, ALinkSwappedInIsAskedAboutAndOneOpenedIsFollowed) {
  const std::string target = Work.File("target.vt1");
  WriteLevel(target, 7);
  fs::remove(Path());
  fs::create_symlink(target, Path());
  Stamp();
  Dialogs->MessageAnswers = {mrNo};
  Form().mnuFileSave->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{OverwriteQuestion});
  EXPECT_EQ(FileNumber(target), 7u);
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_TRUE(EditorLevel->Modified);

  Dialogs->MessageAnswers = {mrYes};
  Form().mnuFileSave->trigger();
  EXPECT_EQ(ReadBytes(target), BytesOf(*EditorLevel));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_FALSE(EditorLevel->Modified);

  // Opened through the link: saved through it without a question.
  Open(Path());
  Stamp();
  Form().mnuFileSave->trigger();
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_EQ(ReadBytes(target), BytesOf(*EditorLevel));
  EXPECT_TRUE(fs::is_symlink(Path()));
}

// ---- Revert --------------------------------------------------------------------------------

TEST_F(FileWatch, RevertReloadsAfterAskingWhenThatLosesChanges) {
  const std::string question = "message Editor: Revert to " + Quoted() + " and lose your changes?";
  EXPECT_TRUE(Form().mnuFileRevert->isEnabled());
  Stamp();
  Dialogs->MessageAnswers = {mrNo};
  Form().mnuFileRevert->trigger();
  EXPECT_TRUE(HoldsStamp());
  EXPECT_TRUE(EditorLevel->Modified);
  Dialogs->MessageAnswers = {mrYes};
  Form().mnuFileRevert->trigger();
  EXPECT_EQ(LevelNumber(), Opened);
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{question, question}));

  // Unmodified: no question; what is on disk now is taken.
  Dialogs->Asked.clear();
  WriteLevel(Path(), 2);
  Form().mnuFileRevert->trigger();
  EXPECT_TRUE(Dialogs->Asked.empty());
  EXPECT_EQ(LevelNumber(), 2u);

  // A file that is gone is reported, and the level stays.
  fs::remove(Path());
  Dialogs->ErrorsExpected = true;
  Form().mnuFileRevert->trigger();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(Dialogs->Errors[0], "Cannot revert to " + Quoted() + ": No such file or directory.");
  EXPECT_EQ(LevelNumber(), 2u);

  // An untitled level has nothing to go back to.
  Form().mnuFileNew->trigger();
  EXPECT_FALSE(Form().mnuFileRevert->isEnabled());
}

}  // namespace
