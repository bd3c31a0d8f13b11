// The identity of what a name leads to: what kind of thing is there, and that every way of
// changing or replacing a file changes it while looking at the file does not; and that a read
// and a save tell the identity of the very file they read or wrote.
#include "platform/TfileIdentityU.h"
#include "platform/Tsafefileu.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<unsigned char>;

const TBytes Content(23040, 0x17);

// Moves the file's modification time one second on, as a rewrite a moment later would, so that
// a change in place is told apart even on a file system with a coarse clock.
void AgeBySecond(const std::string& path) {
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  struct timespec times[2] = {info.st_atim, info.st_mtim};
  times[1].tv_sec += 1;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileIdentity, TellsWhatGoesByTheName) {
  TTempDir dir;
  WriteBytes(dir.File("file"), Content);
  fs::create_directory(dir.File("folder"));
  fs::create_symlink("file", dir.File("link"));
  fs::create_symlink("missing", dir.File("broken"));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct stat file {};
  ASSERT_EQ(::stat(dir.File("file").c_str(), &file), 0);
  const struct {
    const char* Name;
    bool Named, Link, Exists, Regular;
    bool SameInodeAsFile;
  } cases[] = {
      {"nothing", false, false, false, false, false}, {"file", true, false, true, true, true},
      {"folder", true, false, true, false, false},    {"link", true, true, true, true, true},
      {"broken", true, true, false, false, false},    {"fifo", true, false, true, false, false},
  };
  for (const auto& c : cases) {
    const TFileIdentity identity = FileIdentityOf(dir.File(c.Name));
    EXPECT_EQ(identity.Named, c.Named) << c.Name;
    EXPECT_EQ(identity.Link, c.Link) << c.Name;
    EXPECT_EQ(identity.Exists, c.Exists) << c.Name;
    EXPECT_EQ(identity.Regular, c.Regular) << c.Name;
    EXPECT_EQ(identity.Inode == file.st_ino, c.SameInodeAsFile) << c.Name;
    EXPECT_EQ(NameIsLink(dir.File(c.Name)), c.Link) << c.Name;
  }
  const TFileIdentity plain = FileIdentityOf(dir.File("file"));
  EXPECT_EQ(plain.Size, Content.size());
  EXPECT_EQ(plain.ModifiedSeconds, file.st_mtim.tv_sec);
  EXPECT_EQ(plain.ModifiedNanoseconds, file.st_mtim.tv_nsec);
  EXPECT_EQ(FileIdentityOf(dir.File("nothing")), TFileIdentity());
}

TEST(FileIdentity, EveryChangeOrReplacementShowsAndLookingDoesNot) {
  const struct {
    const char* Name;
    std::function<void(TTempDir& dir, const std::string& path)> Do;
    bool Changes;
  } cases[] = {
      {"read", [](TTempDir&, const std::string& path) { ReadBytes(path); }, false},
      {"permissions changed",
       [](TTempDir&, const std::string& path) { ::chmod(path.c_str(), 0600); }, false},
      {"another file in the folder written",
       [](TTempDir& dir, const std::string&) { WriteBytes(dir.File("other"), Content); }, false},
      {"rewritten in place, same size",
       [](TTempDir&, const std::string& path) {
         WriteBytes(path, TBytes(Content.size(), 0x18));
         AgeBySecond(path);
       },
       true},
      {"grown",
       [](TTempDir&, const std::string& path) {
         TBytes longer = Content;
         longer.push_back(0);
         WriteBytes(path, longer);
       },
       true},
      {"replaced by a rename",
       [](TTempDir& dir, const std::string& path) {
         WriteBytes(dir.File("new"), Content);
         fs::rename(dir.File("new"), path);
       },
       true},
      {"a link to itself put in its place",
       [](TTempDir& dir, const std::string& path) {
         fs::rename(path, dir.File("moved"));
         fs::create_symlink("moved", path);
       },
       true},
      {"deleted", [](TTempDir&, const std::string& path) { fs::remove(path); }, true},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.File("level.vt1");
    WriteBytes(path, Content);
    const TFileIdentity before = FileIdentityOf(path);
    c.Do(dir, path);
    EXPECT_EQ(FileIdentityOf(path) != before, c.Changes) << c.Name;
  }
}

TEST(FileIdentity, AReadAndASaveTellTheFileTheyUsed) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  std::string error;
  TFileIdentity written;
  ASSERT_TRUE(WriteFileSafely(path, Content.data(), Content.size(), error, &written)) << error;
  EXPECT_EQ(written, FileIdentityOf(path));
  EXPECT_FALSE(written.Link);

  TBytes bytes;
  std::uintmax_t size = 0;
  TFileIdentity read;
  ASSERT_TRUE(ReadRegularFile(path, Content.size(), bytes, size, error, &read)) << error;
  EXPECT_EQ(read, written);

  // Through a link the identity is the target's, and says the name is a link.
  fs::create_symlink("level.vt1", dir.File("link"));
  ASSERT_TRUE(WriteFileSafely(dir.File("link"), Content.data(), Content.size(), error, &written))
      << error;
  EXPECT_TRUE(written.Link);
  EXPECT_EQ(written, FileIdentityOf(dir.File("link")));
  EXPECT_NE(written, FileIdentityOf(path));  // the same file, under a name that is no link
  ASSERT_TRUE(ReadRegularFile(dir.File("link"), Content.size(), bytes, size, error, &read));
  EXPECT_EQ(read, written);

  // A failure tells nothing.
  const TFileIdentity kept = written;
  fs::create_directory(dir.File("folder"));
  EXPECT_FALSE(
      WriteFileSafely(dir.File("folder"), Content.data(), Content.size(), error, &written));
  EXPECT_FALSE(ReadRegularFile(dir.File("folder"), Content.size(), bytes, size, error, &read));
  EXPECT_EQ(written, kept);
  EXPECT_EQ(read, kept);
}

// Only what a save would write over or through counts as a replacement: nothing there, or a
// folder, is no file that someone else changed.
TEST(FileIdentity, ReplacedSinceMeansSomethingASaveWouldOverwrite) {
  const struct {
    const char* Name;
    std::function<void(const std::string& path, const std::string& elsewhere)> Do;
    bool Replaced;
  } cases[] = {
      {"untouched", [](const std::string&, const std::string&) {}, false},
      {"deleted", [](const std::string& path, const std::string&) { fs::remove(path); }, false},
      {"replaced by a folder",
       [](const std::string& path, const std::string&) {
         fs::remove(path);
         fs::create_directory(path);
       },
       false},
      {"a link to another file put in its place",
       [](const std::string& path, const std::string& elsewhere) {
         fs::remove(path);
         fs::create_symlink(elsewhere, path);
       },
       true},
      {"a broken link put in its place",
       [](const std::string& path, const std::string& elsewhere) {
         fs::remove(path);
         fs::create_symlink(elsewhere + ".missing", path);
       },
       true},
      {"replaced by another file",
       [](const std::string& path, const std::string& elsewhere) { fs::rename(elsewhere, path); },
       true},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.File("level.vt1");
    const std::string elsewhere = dir.File("other.vt1");
    WriteBytes(path, Content);
    WriteBytes(elsewhere, Content);
    const TFileIdentity before = FileIdentityOf(path);
    c.Do(path, elsewhere);
    EXPECT_EQ(ReplacedSince(path, before), c.Replaced) << c.Name;
    EXPECT_EQ(ReplacedSince(FileIdentityOf(path), before), c.Replaced) << c.Name;
  }
}

// A save only over a known file writes over that file, or where nothing is, and refuses
// anything else with the old file whole and no temporary file left.
TEST(FileIdentity, ASaveOnlyOverAKnownFile) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  WriteBytes(path, Content);
  const TFileIdentity known = FileIdentityOf(path);
  const TBytes other(Content.size(), 0x33);
  std::string error;
  TFileIdentity written;
  ASSERT_TRUE(WriteFileSafely(path, other.data(), other.size(), error, &written, &known)) << error;
  EXPECT_EQ(ReadBytes(path), other);
  EXPECT_FALSE(WriteFileSafely(path, Content.data(), Content.size(), error, nullptr, &known));
  EXPECT_EQ(error, "has changed on disk");
  EXPECT_EQ(ReadBytes(path), other);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
  fs::remove(path);
  ASSERT_TRUE(WriteFileSafely(path, Content.data(), Content.size(), error, nullptr, &known))
      << error;
  EXPECT_EQ(ReadBytes(path), Content);
}

}  // namespace
