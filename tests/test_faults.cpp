// Saving when things go wrong: a full disk (a real one: a small tmpfs mounted for the test), a
// target folder that disappeared or became a file, a target that is a directory, and saving
// processes killed at random moments. Whatever happens, the old file stays whole, the editor
// says which file it could not write, and the level still counts as modified.
#include "EditorFixture.h"
#include "SaveLoopPattern.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Figures, printed per test and, when the tests share a process, in total. ---------------

struct TFigures {
  int Cases = 0;
  int FilesChecked = 0;
  int SavesRefused = 0;
  int ProcessesKilled = 0;
  int SavesCompleted = 0;
  int TemporaryFilesTakenOver = 0;
};

TFigures Totals;

void Report(const TFigures& f, const char* label = "[ figures  ]") {
  std::cout << label << " cases " << f.Cases << ", files checked " << f.FilesChecked
            << ", saves refused " << f.SavesRefused << ", processes killed " << f.ProcessesKilled
            << ", saves completed before a kill " << f.SavesCompleted
            << ", temporary files left by a kill and taken over " << f.TemporaryFilesTakenOver
            << std::endl;
  Totals.Cases += f.Cases;
  Totals.FilesChecked += f.FilesChecked;
  Totals.SavesRefused += f.SavesRefused;
  Totals.ProcessesKilled += f.ProcessesKilled;
  Totals.SavesCompleted += f.SavesCompleted;
  Totals.TemporaryFilesTakenOver += f.TemporaryFilesTakenOver;
}

class TFiguresEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    const TFigures all = Totals;
    Totals = {};
    Report(all, "[ totals   ]");
  }
};

[[maybe_unused]] ::testing::Environment* const FiguresEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFiguresEnvironment);

// ---- A small disk that can really be filled. --------------------------------------------------

class TMemoryDisk {
 public:
  TMemoryDisk(std::filesystem::path where, std::size_t bytes) : Where(std::move(where)) {
    std::filesystem::create_directories(Where);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("mapwright-test", Where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
      Mounted = true;
    } else {
      Why = std::strerror(errno);
    }
  }
  ~TMemoryDisk() {
    if (Mounted && ::umount2(Where.c_str(), 0) != 0) {
      ::umount2(Where.c_str(), MNT_DETACH);
    }
  }
  TMemoryDisk(const TMemoryDisk&) = delete;
  TMemoryDisk& operator=(const TMemoryDisk&) = delete;

  bool Mounted = false;
  std::string Why;

  const std::filesystem::path& Path() const { return Where; }
  std::string File(const std::string& name) const { return (Where / name).string(); }

  // Takes every free byte with a filler file.
  void Fill() {
    const int fd = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    ::close(fd);
    ASSERT_LT(FreeBytes(), 4096u);
  }
  void Free() { std::filesystem::remove(File("filler")); }
  std::uintmax_t FreeBytes() const {
    struct statvfs info {};
    return ::statvfs(Where.c_str(), &info) == 0 ? info.f_bavail * info.f_frsize : 0;
  }

 private:
  std::filesystem::path Where;
};

#define SKIP_UNLESS_MOUNTED(disk)                                                     \
  if (!(disk).Mounted) {                                                              \
    GTEST_SKIP() << "needs root with the right to mount: cannot mount a tmpfs at "    \
                 << (disk).Path() << " (" << (disk).Why << ") for a real full disk; " \
                 << "run the tests as root outside a restricted container";           \
  }

constexpr std::size_t SmallDisk = 64 * 1024;

// Files that a save writes first and renames into place, the settings' among them.
int TemporaryFiles(const std::filesystem::path& folder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    count += name.starts_with(".mapwright-") || name.starts_with(".MAPWRIGHT.INI.");
  }
  return count;
}

std::vector<unsigned char> LevelBytes(std::uint32_t number) {
  TEditLevel level;
  FillSaveLoopLevel(level, number);
  std::vector<unsigned char> bytes(WorldFileSize);
  for (int i = 0; i < LevelCells; ++i) {
    const auto code = static_cast<std::uint16_t>(level.Cells[i]);
    bytes[2 * i] = static_cast<unsigned char>(code & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(code >> 8);
  }
  return bytes;
}

std::vector<unsigned char> CellBytes(const TRawLevel& level) {
  std::vector<unsigned char> bytes(WorldFileSize);
  for (int i = 0; i < LevelCells; ++i) {
    const auto code = static_cast<std::uint16_t>(level.Cells[i]);
    bytes[2 * i] = static_cast<unsigned char>(code & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(code >> 8);
  }
  return bytes;
}

bool Mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- The editor, with the helpers the fault cases share. -----------------------------------

class SaveFaults : public EditorTest {
 protected:
  TTempDir Scratch;
  TFigures Figures;

  void TearDown() override {
    EditorTest::TearDown();
    Report(Figures);
  }

  // Opens a file with File > Open, dropping unsaved changes of an earlier case.
  void OpenInEditor(const std::string& path) {
    if (EditorLevel->Modified) {
      Dialogs->MessageAnswers.push_back(mrNo);
    }
    Dialogs->FileAnswers.push_back(ChooseFile(path));
    Form().mnuFileOpenClick(nullptr);
    ASSERT_EQ(EditorLevel->FileName, path);
  }
  // Palette tile 53 into the buffer, then a left click at the top left of a level view.
  void StampInto(QWidget* view) {
    Press(Form().imgPalette, Qt::LeftButton, 16 * 5 + 3, 16 * 3 + 3);
    Release(Form().imgPalette, Qt::LeftButton, 16 * 5 + 3, 16 * 3 + 3);
    Press(view, Qt::LeftButton, 4, 4);
    Release(view, Qt::LeftButton, 4, 4);
  }
  // The one error the editor showed, which must name the file and give the reason.
  void ExpectOneError(const std::string& path, const std::string& reason) {
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    const std::string& error = Dialogs->Errors[0];
    EXPECT_TRUE(Mentions(error, path)) << error;
    EXPECT_TRUE(Mentions(error, reason)) << error;
    Dialogs->Errors.clear();
    ++Figures.SavesRefused;
  }
  void ExpectFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    EXPECT_EQ(ReadBytes(path), bytes) << path;
    ++Figures.FilesChecked;
  }
};

// ---- A full disk. ---------------------------------------------------------------------------

TEST_F(SaveFaults, EditorLevelOnAFullDiskKeepsTheOldFileAndStaysModified) {
  TMemoryDisk disk(Scratch.Path() / "disk", SmallDisk);
  SKIP_UNLESS_MOUNTED(disk);
  const std::string path = disk.File("level.vt1");
  const std::string other = disk.File("other.vt1");
  WriteBytes(path, LevelBytes(7));
  StartEditor();
  OpenInEditor(path);
  StampInto(Form().imgEditor);
  ASSERT_TRUE(EditorLevel->Modified);
  disk.Fill();
  Dialogs->ErrorsExpected = true;

  Form().mnuFileSaveClick(nullptr);
  ExpectOneError(path, "No space left on device");
  ExpectFile(path, LevelBytes(7));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, path);

  // Save As to a new file on the same disk leaves no file, not even an empty one.
  Dialogs->FileAnswers.push_back(ChooseFile(other));
  Form().mnuFileSaveAsClick(nullptr);
  ExpectOneError(other, "No space left on device");
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, path);
  EXPECT_EQ(TemporaryFiles(disk.Path()), 0);
  Figures.Cases += 2;

  // With room again, the same command succeeds.
  disk.Free();
  Form().mnuFileSaveClick(nullptr);
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_FALSE(EditorLevel->Modified);
  ExpectFile(path, CellBytes(*EditorLevel));
  EXPECT_EQ(TemporaryFiles(disk.Path()), 0);
}

TEST_F(SaveFaults, LibraryOnAFullDiskKeepsTheOldFileAndTheEditorOpen) {
  // The program folder itself lies on the small disk, palette and all.
  QImage palette = MakeTestPalette();
  const std::string bitmap = Scratch.File("palette.bmp");
  ASSERT_TRUE(palette.save(QString::fromStdString(bitmap), "BMP"));
  const std::size_t paletteBytes = std::filesystem::file_size(bitmap);
  TMemoryDisk disk(Scratch.Path() / "program", paletteBytes + SmallDisk);
  SKIP_UNLESS_MOUNTED(disk);
  std::filesystem::copy_file(bitmap, disk.File("tilepalette.bmp"));
  const std::string library = disk.File("library.vt0");
  WriteBytes(library, LevelBytes(11));
  SetProgramDirectory(disk.Path().string());
  StartEditor();
  StampInto(Form().imgLibrary);
  ASSERT_TRUE(LibraryLevel->Modified);
  disk.Fill();
  Dialogs->ErrorsExpected = true;
  Dialogs->MessageAnswers = {mrYes};

  EXPECT_FALSE(Form().close());
  EXPECT_EQ(Dialogs->Asked.front(), "message Library: Save changes to Library level?");
  ExpectOneError(library, "No space left on device");
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(LibraryLevel->Modified);
  ExpectFile(library, LevelBytes(11));
  EXPECT_EQ(TemporaryFiles(disk.Path()), 0);
  ++Figures.Cases;

  disk.Free();
  Dialogs->MessageAnswers = {mrYes};
  EXPECT_TRUE(Form().close());
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_FALSE(LibraryLevel->Modified);
  ExpectFile(library, CellBytes(*LibraryLevel));
  StopEditor();
}

TEST_F(SaveFaults, SettingsOnAFullDiskKeepTheOldFileAndShutdownGoesOn) {
  TMemoryDisk disk(Scratch.Path() / "config", SmallDisk);
  SKIP_UNLESS_MOUNTED(disk);
  setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);
  const std::string settings = disk.File("MAPWRIGHT.INI");
  const std::string old = "; kept by hand\n[Grid]\nDrawGrid=1\nGridColor=255\n[Other]\nkey=value\n";
  WriteBytes(settings, std::vector<unsigned char>(old.begin(), old.end()));
  StartEditor();
  ASSERT_TRUE(Settings->DrawGrid);
  disk.Fill();
  Dialogs->ErrorsExpected = true;

  StopEditor();
  ExpectOneError("MAPWRIGHT.INI", "Unable to write to");
  EXPECT_EQ(Settings, nullptr);
  ExpectFile(settings, std::vector<unsigned char>(old.begin(), old.end()));
  EXPECT_EQ(TemporaryFiles(disk.Path()), 0);
  ++Figures.Cases;
  disk.Free();
}

// ---- Targets that went away or changed their kind. -------------------------------------------

TEST_F(SaveFaults, EditorLevelWhoseTargetWentAwayIsReportedAndStaysModified) {
  const struct {
    const char* Name;
    // Breaks the saved file "folder/level.vt1" after it was opened; returns the path saved to.
    std::function<std::string(const std::filesystem::path& folder)> Break;
    const char* Reason;
  } cases[] = {
      {"folder removed",
       [](const std::filesystem::path& folder) {
         std::filesystem::remove_all(folder);
         return (folder / "level.vt1").string();
       },
       "No such file or directory"},
      {"folder replaced by a file",
       [](const std::filesystem::path& folder) {
         std::filesystem::remove_all(folder);
         WriteBytes(folder.string(), {'k', 'e', 'e', 'p'});
         return (folder / "level.vt1").string();
       },
       "Not a directory"},
      {"file replaced by a directory",
       [](const std::filesystem::path& folder) {
         std::filesystem::remove(folder / "level.vt1");
         std::filesystem::create_directory(folder / "level.vt1");
         return (folder / "level.vt1").string();
       },
       "is a directory"},
  };
  StartEditor();
  Dialogs->ErrorsExpected = true;
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path folder = Scratch.Path() / ("case" + std::to_string(round++));
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "level.vt1").string();
    WriteBytes(path, LevelBytes(3));
    OpenInEditor(path);
    StampInto(Form().imgEditor);
    ASSERT_TRUE(EditorLevel->Modified);
    const std::vector<unsigned char> cells = CellBytes(*EditorLevel);

    EXPECT_EQ(c.Break(folder), path);
    Form().mnuFileSaveClick(nullptr);
    ExpectOneError(path, c.Reason);
    EXPECT_TRUE(EditorLevel->Modified);
    EXPECT_EQ(EditorLevel->FileName, path);
    EXPECT_EQ(CellBytes(*EditorLevel), cells);
    EXPECT_EQ(TemporaryFiles(Scratch.Path()), 0);
    if (std::filesystem::is_regular_file(folder)) {
      ExpectFile(folder.string(), {'k', 'e', 'e', 'p'});
    }
    if (std::filesystem::is_directory(path)) {
      EXPECT_TRUE(std::filesystem::is_empty(path));
    }
    ++Figures.Cases;
  }
}

TEST_F(SaveFaults, SaveAsOntoADirectoryIsRefused) {
  const std::string directory = Scratch.File("levels.vt1");
  std::filesystem::create_directory(directory);
  StartEditor();
  StampInto(Form().imgEditor);
  Dialogs->ErrorsExpected = true;
  Dialogs->FileAnswers.push_back(ChooseFile(directory));
  Form().mnuFileSaveAsClick(nullptr);
  ExpectOneError(directory, "is a directory");
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, "Untitled");
  EXPECT_TRUE(std::filesystem::is_empty(directory));
  ++Figures.Cases;
}

TEST_F(SaveFaults, LibraryThatBecameADirectoryIsReportedAndTheEditorStaysOpen) {
  const std::string library = ProgramDir.File("library.vt0");
  WriteBytes(library, LevelBytes(5));
  StartEditor();
  StampInto(Form().imgLibrary);
  std::filesystem::remove(library);
  std::filesystem::create_directory(library);
  Dialogs->ErrorsExpected = true;
  Dialogs->MessageAnswers = {mrYes};
  EXPECT_FALSE(Form().close());
  ExpectOneError(library, "is a directory");
  EXPECT_TRUE(LibraryLevel->Modified);
  EXPECT_TRUE(std::filesystem::is_empty(library));
  ++Figures.Cases;
  // Leaving without saving is still possible.
  Dialogs->MessageAnswers = {mrNo};
  EXPECT_TRUE(Form().close());
  StopEditor();
}

TEST_F(SaveFaults, SettingsFileThatIsADirectoryIsReportedAndShutdownGoesOn) {
  std::filesystem::create_directory(SettingsPath());
  StartEditor();
  Dialogs->ErrorsExpected = true;
  StopEditor();
  ExpectOneError("MAPWRIGHT.INI", "Unable to write to");
  EXPECT_TRUE(std::filesystem::is_empty(SettingsPath()));
  EXPECT_EQ(TemporaryFiles(ConfigDir.Path()), 0);
  ++Figures.Cases;
}

// The settings live in a configuration folder, which the store creates when it is missing; a
// folder removed while the editor runs is therefore made anew rather than reported.
TEST_F(SaveFaults, SettingsFolderRemovedWhileRunningIsCreatedAgain) {
  StartEditor();
  std::filesystem::remove_all(ConfigDir.Path());
  StopEditor();
  EXPECT_TRUE(Dialogs->Errors.empty());
  const std::string text = ReadSettings();
  EXPECT_TRUE(Mentions(text, "RememberWindowPositions=1")) << text;
  EXPECT_TRUE(Mentions(text, "[Splits]")) << text;
  ++Figures.FilesChecked;
  ++Figures.Cases;
}

// ---- What a save finds where its temporary file goes. -----------------------------------------

// The temporary file beside a target is named after it, so that the next save of the same file
// takes over whatever an interrupted one left there; nothing else that lies under that name may
// come to harm.
TEST(TemporaryFile, WhateverLiesUnderItsNameIsTakenOverSafely) {
  const struct {
    const char* Name;
    std::size_t TargetLength;  // of the target's file name
    // Puts something under the temporary file's name; returns a file that must not change.
    std::function<std::string(const TTempDir& dir, const std::string& temporary)> Prepare;
  } cases[] = {
      {"nothing", 9, [](const TTempDir&, const std::string&) { return std::string(); }},
      {"a longer, stale temporary file", 9,
       [](const TTempDir&, const std::string& temporary) {
         WriteBytes(temporary, std::vector<unsigned char>(30000, 0x77));
         return std::string();
       }},
      {"a link to another file", 9,
       [](const TTempDir& dir, const std::string& temporary) {
         WriteBytes(dir.File("precious"), {1, 2, 3});
         std::filesystem::create_symlink(dir.File("precious"), temporary);
         return dir.File("precious");
       }},
      {"a second name of another file", 9,
       [](const TTempDir& dir, const std::string& temporary) {
         WriteBytes(dir.File("precious"), {4, 5, 6});
         std::filesystem::create_hard_link(dir.File("precious"), temporary);
         return dir.File("precious");
       }},
      // Opened without O_NONBLOCK, a FIFO would hang the save until someone read it.
      {"a FIFO", 9,
       [](const TTempDir&, const std::string& temporary) {
         EXPECT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
         return std::string();
       }},
      // Too long for ".mapwright-<name>.tmp" to be a file name: a shorter one is used.
      {"nothing, with a long target name", 250,
       [](const TTempDir&, const std::string&) { return std::string(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string name = std::string(c.TargetLength - 4, 'L') + ".vt1";
    const std::string target = dir.File(name);
    const std::string kept = c.Prepare(dir, dir.File(".mapwright-" + name + ".tmp"));
    const std::vector<unsigned char> keptBytes =
        kept.empty() ? std::vector<unsigned char>() : ReadBytes(kept);
    TEditLevel level;
    FillSaveLoopLevel(level, 42);
    ASSERT_TRUE(level.Save(target)) << level.LastError;
    EXPECT_EQ(ReadBytes(target), LevelBytes(42));
    EXPECT_EQ(TemporaryFiles(dir.Path()), 0);
    if (!kept.empty()) {
      EXPECT_EQ(ReadBytes(kept), keptBytes);
    }
    // The target is a file of its own, not one that shares its content with another name.
    EXPECT_EQ(std::filesystem::hard_link_count(target), 1u);
  }
}

// ---- Processes killed while saving. ------------------------------------------------------------

// A running save_loop_helper and the save numbers it has reported.
class TSaveLoop {
 public:
  TSaveLoop(const std::string& file, std::uint32_t first) : First(first) {
    // Everything the child needs is made before fork: it must not allocate.
    const std::string firstText = std::to_string(first);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    Pid = ::fork();
    if (Pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::execl(SAVE_LOOP_HELPER, SAVE_LOOP_HELPER, file.c_str(), firstText.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    Output = fds[0];
  }
  ~TSaveLoop() {
    Kill();
    if (Output >= 0) {
      ::close(Output);
    }
  }
  TSaveLoop(const TSaveLoop&) = delete;
  TSaveLoop& operator=(const TSaveLoop&) = delete;

  // Waits until `count` saves have been reported (false after ten seconds without progress).
  bool WaitForSaves(int count) {
    while (Completed < count) {
      pollfd poll{Output, POLLIN, 0};
      if (::poll(&poll, 1, 10000) <= 0 || !ReadSome()) {
        return false;
      }
    }
    return true;
  }
  void Kill() {
    if (Pid <= 0) {
      return;
    }
    ::kill(Pid, SIGKILL);
    int status = 0;
    ::waitpid(Pid, &status, 0);
    Pid = -1;
    while (ReadSome()) {
    }
  }
  int Completed = 0;
  std::uint32_t First;
  // The number of the last completed save; First - 1 before any.
  std::uint32_t Last() const { return First + static_cast<std::uint32_t>(Completed) - 1; }

 private:
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(Output, buffer, sizeof buffer);
    if (n <= 0) {
      return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
      Completed += buffer[i] == '\n';
    }
    return true;
  }

  pid_t Pid = -1;
  int Output = -1;
};

class KilledSaves : public ::testing::Test {
 protected:
  TTempDir Folder;
  TFigures Figures;
  std::mt19937 Random{20240611};
  const std::string Target = Folder.File("level.vt1");
  std::uint32_t Current = 0;  // the save number the target holds

  void TearDown() override { Report(Figures); }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

  // The target is one whole save that had finished or was under way, and a later save takes
  // over whatever temporary file the kill left.
  void CheckAfterKill(const std::vector<const TSaveLoop*>& loops) {
    const std::optional<std::uint32_t> held = SaveLoopNumber(ReadBytes(Target));
    ++Figures.FilesChecked;
    ASSERT_TRUE(held.has_value()) << "the target is not one whole level";
    // Before any save completed the old level is still possible; afterwards, with one process,
    // only its last completed save or the one after; with two, any of theirs.
    bool anyCompleted = false;
    bool known = false;
    for (const TSaveLoop* loop : loops) {
      anyCompleted = anyCompleted || loop->Completed > 0;
      const std::uint32_t oldest =
          loops.size() == 1 && loop->Completed > 0 ? loop->Last() : loop->First;
      known = known || (*held >= oldest && *held <= loop->Last() + 1);
    }
    known = known || (!anyCompleted && *held == Current);
    EXPECT_TRUE(known) << "the target holds save " << *held << ", which is neither the old "
                       << "level nor one under way";
    Figures.TemporaryFilesTakenOver += TemporaryFiles(Folder.Path());
    TEditLevel level;
    Current = *held + 7919;
    FillSaveLoopLevel(level, Current);
    ASSERT_TRUE(level.Save(Target)) << level.LastError;
    EXPECT_EQ(TemporaryFiles(Folder.Path()), 0);
    EXPECT_EQ(SaveLoopNumber(ReadBytes(Target)), Current);
    ++Figures.FilesChecked;
    ++Figures.Cases;
  }
};

TEST_F(KilledSaves, TheTargetIsAlwaysTheOldOrTheNewLevel) {
  TEditLevel level;
  FillSaveLoopLevel(level, Current);
  ASSERT_TRUE(level.Save(Target));
  for (int round = 0; round < 150; ++round) {
    TSaveLoop loop(Target, 1000000u * (round + 1));
    ASSERT_TRUE(loop.WaitForSaves(Between(0, 12)));
    ::usleep(static_cast<useconds_t>(Between(0, 4000)));
    loop.Kill();
    ++Figures.ProcessesKilled;
    Figures.SavesCompleted += loop.Completed;
    CheckAfterKill({&loop});
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST_F(KilledSaves, TwoProcessesSavingTheSameFileNeverMix) {
  TEditLevel level;
  FillSaveLoopLevel(level, Current);
  ASSERT_TRUE(level.Save(Target));
  for (int round = 0; round < 50; ++round) {
    TSaveLoop first(Target, 1000000u * (round + 1));
    TSaveLoop second(Target, 1000000u * (round + 1) + 500000u);
    ASSERT_TRUE(first.WaitForSaves(Between(0, 10)));
    ASSERT_TRUE(second.WaitForSaves(Between(0, 10)));
    ::usleep(static_cast<useconds_t>(Between(0, 4000)));
    first.Kill();
    ::usleep(static_cast<useconds_t>(Between(0, 500)));
    second.Kill();
    Figures.ProcessesKilled += 2;
    Figures.SavesCompleted += first.Completed + second.Completed;
    CheckAfterKill({&first, &second});
    if (HasFatalFailure()) {
      return;
    }
  }
}

}  // namespace
