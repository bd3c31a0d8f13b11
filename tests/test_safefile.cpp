// The safe writer, the create-only writer, the backup and the non-blocking reader on real files,
// and every failure branch of a save through the system-call seam: a full disk, a failing drive,
// a lock or a permission change refused. Whatever fails, the old file stays whole and no
// temporary file remains.
#include "platform/Tsafefileu.h"
#include "platform/Tsyscallsu.h"

#include "PlantedLinks.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<unsigned char>;

// The old and new contents differ in length as well as in bytes, so a file cut short, half
// replaced or left alone cannot pass for the other one.
const TBytes OldBytes(5000, 0x42);
const TBytes NewBytes = [] {
  TBytes bytes(23040);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Kept to one byte, the value goes 1, 8, 15 and so on, wrapping at i = 37, where 260 becomes
    // 4. The pattern repeats only after 256 bytes, so a piece lost or written twice shows unless
    // its length is a multiple of 256.
    bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  }
  return bytes;
}();

// The tests compare whole messages, so a failing system call must be reported as exactly the
// strerror text, with no path or call name around it.
std::string Reason(int error) {
  return std::strerror(error);
}

bool Write(const std::string& path, const TBytes& bytes, std::string& error) {
  return WriteFileSafely(path, bytes.data(), bytes.size(), error);
}

// A directory iterator gives names in no set order, hence the sort. It skips only "." and "..", so
// a temporary file whose name starts with a dot is listed too.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// stat follows links, so for a link this gives the mode of the file it leads to. The mask drops
// the file type and keeps the set-id and sticky bits. A path that cannot be looked at gives 0.
mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The mask can be read only by setting one, so it is 0 for a moment and then put back. It belongs
// to the whole process: a file created by another thread in between would get no mask at all.
mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A table of system calls in which one call fails as a test says, and which knows the folder
// descriptors it opened, so that a folder's sync can fail apart from a file's.
class TFaults {
 public:
  // The replaced calls hold a pointer to this object, so it must stay where it is and outlive
  // every override that uses its table. The tests declare it before the override for that reason.
  TFaults() : Calls(TSyscalls::Real()) {
    // The lambdas keep their own copy of the real table. Going through Calls instead, they would
    // end up calling themselves.
    const TSyscalls real = TSyscalls::Real();
    Calls.Open = [this, real](const char* path, int flags, mode_t mode) {
      const int fd = real.Open(path, flags, mode);
      // Only a descriptor that was really opened, and opened with O_DIRECTORY, is remembered as a
      // folder.
      if (fd >= 0 && (flags & O_DIRECTORY) != 0) {
        Folders->insert(fd);
      }
      return fd;
    };
    Calls.Close = [this, real](int fd) {
      // The number is forgotten before the close because the system hands out closed numbers
      // again. Left in the set, it would make the next file opened under that number look like a
      // folder.
      Folders->erase(fd);
      return real.Close(fd);
    };
  }
  // The fsync cases ask this to choose between failing and passing the call on, since fsync itself
  // sees nothing but a number.
  bool IsFolder(int fd) const { return Folders->count(fd) != 0; }

  TSyscalls Calls;

 private:
  std::shared_ptr<std::set<int>> Folders = std::make_shared<std::set<int>>();
};

// Makes a call fail with `error` without making it.
template <typename TFunction>
void Fail(TFunction& call, int error) {
  // The generic lambda takes whatever arguments the slot has, so one helper serves Flock, Write,
  // Rename and the rest; -1 converts to each return type. errno is set at the time of the call,
  // not when the fault is installed.
  call = [error](auto...) {
    errno = error;
    return -1;
  };
}

// ---- Writing. -----------------------------------------------------------------------------------

TEST(WriteFileSafely, CreatesAndReplacesWithExactlyTheBytesAndNoDebris) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  std::string error;
  ASSERT_TRUE(Write(path, OldBytes, error)) << error;
  EXPECT_EQ(ReadBytes(path), OldBytes);
  // A new file gets what a plain open would give it: with a umask of 022 that is 0644. A temporary
  // file's private mode must not survive into the saved file.
  EXPECT_EQ(PermissionsOf(path), 0666 & ~Umask());
  ASSERT_TRUE(Write(path, NewBytes, error)) << error;
  EXPECT_EQ(ReadBytes(path), NewBytes);
  // An empty vector may hand over a null pointer with size 0. The save must still succeed and
  // replace 23040 bytes with none.
  ASSERT_TRUE(Write(path, {}, error)) << error;
  EXPECT_TRUE(ReadBytes(path).empty());
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"level.vt1"});
}

TEST(WriteFileSafely, KeepsPermissionsAndFollowsLinksSoTheyStayLinks) {
  TTempDir dir;
  fs::create_directory(dir.File("real"));
  const std::string real = dir.File("real/settings.ini");
  // The file has its content and its odd mode before the links are made, so the save below meets
  // an existing target at the end of a chain of two.
  WriteBytes(real, OldBytes);
  ::chmod(real.c_str(), 0604);
  // A link to a link, the last one relative.
  fs::create_symlink("real/settings.ini", dir.File("middle"));
  // This link is absolute, while the one it leads to is relative and counts from the folder that
  // link lies in, not from the working directory. Resolving it against the working directory would
  // miss the file.
  fs::create_symlink(dir.File("middle"), dir.File("link"));
  std::string error;
  ASSERT_TRUE(Write(dir.File("link"), NewBytes, error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir.File("link")));
  EXPECT_TRUE(fs::is_symlink(dir.File("middle")));
  EXPECT_EQ(ReadBytes(real), NewBytes);
  // 0604 is not a mode the common umasks give: 022 would leave 0644 and 077 would leave 0600.
  // Finding it again shows it was carried over from the old file.
  EXPECT_EQ(PermissionsOf(real), 0604u);
  EXPECT_EQ(Entries(dir.File("real")), std::vector<std::string>{"settings.ini"});
}

// A link is followed as the kernel's rule for protected links would follow it: in a sticky folder
// that everyone may write to, only a link of ours or of the folder's owner. In a folder others
// may write to that is not sticky (a game's folder shared by a group, say), anyone there could
// have put the link in place of the file: only ours or root's is followed. The victim is a file
// of ours that a link planted by another user leads to; it must keep its bytes.
TEST(WriteFileSafely, FollowsNoLinkAnotherUserPlantedInASharedFolder) {
  // Making a link as another user and giving a folder away both need root, so without it the test
  // is skipped rather than failed.
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  const struct {
    const char* Name;
    bool OthersLink;      // planted by the other user, else made by us
    bool FolderIsTheirs;  // the shared folder belongs to the other user
    mode_t FolderMode;
    // True means the save succeeds and the victim gets the new bytes; false means the save is
    // refused and the victim keeps the old ones.
    bool Followed;
  } cases[] = {
      {"another user's link in a sticky folder for all", true, false, 01777, false},
      {"our own link there", false, false, 01777, true},
      {"the link of the sticky folder's owner", true, true, 01777, true},
      {"another user's link in a folder for all that is not sticky", true, false, 0777, false},
      {"another user's link in a folder its group may write to", true, false, 0775, false},
      {"the folder owner's link in a folder for all that is not sticky", true, true, 0777, false},
      {"another user's link in a folder only we write", true, false, 0755, true},
      {"another user's link in a sticky folder only its owner writes", true, false, 01755, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string shared = SharedFolder(dir, "shared");
    fs::create_directory(dir.File("home"));
    const std::string victim = dir.File("home/.bashrc");
    WriteBytes(victim, OldBytes);
    const std::string link = shared + "/level.vt1";
    if (c.OthersLink) {
      const std::string planted = PlantLinkAsOtherUser(victim, link, dir.Path());
      ASSERT_EQ(planted, "");
    } else {
      fs::create_symlink(victim, link);
    }
    // Owner and mode are set only once the link stands. With a mode such as 0755 on a folder of
    // ours, the other user could not have made a link in it.
    if (c.FolderIsTheirs) {
      ASSERT_EQ(::chown(shared.c_str(), OtherUser, OtherUser), 0);
    }
    ASSERT_EQ(::chmod(shared.c_str(), c.FolderMode), 0);
    std::string error;
    EXPECT_EQ(Write(link, NewBytes, error), c.Followed) << error;
    EXPECT_EQ(ReadBytes(victim), c.Followed ? NewBytes : OldBytes);
    // Whether followed or refused, the link itself must stay a link: a save that renamed its
    // temporary file over the link would pass the victim check for a refusal but fail here.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Entries(shared), std::vector<std::string>{"level.vt1"});
    EXPECT_EQ(Entries(dir.File("home")), std::vector<std::string>{".bashrc"});
    if (!c.Followed) {
      // The sticky bit picks the word: 01777 gives "everyone", while 0777 and 0775 give "others".
      EXPECT_EQ(error, std::string("is a link that another user made in a folder ") +
                           ((c.FolderMode & S_ISVTX) != 0 ? "everyone" : "others") +
                           " may write to: it is not followed");
    }
  }
}

// Links that lead on through other links: each one is judged where it lies, a dangling end is
// never created, and a loop ends.
TEST(WriteFileSafely, RefusesDanglingLinksAndPlantedLinksFurtherOnAndLoops) {
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  TTempDir dir;
  const std::string shared = SharedFolder(dir, "shared");
  fs::create_directory(dir.File("home"));
  const std::string victim = dir.File("home/.bashrc");
  WriteBytes(victim, OldBytes);
  const std::string planted = shared + "/planted";
  ASSERT_EQ(PlantLinkAsOtherUser(victim, planted, dir.Path()), "");
  // This link is ours and lies in our own folder, so it may be followed; the refusal has to come
  // at the second link. That is why the expected message says "leads to" and names the planted
  // one.
  fs::create_symlink(planted, dir.File("mine"));
  // The link text is relative, yet the expected message gives the full path, so the writer has to
  // resolve the text against the link's folder before reporting it.
  fs::create_symlink("home/.profile", dir.File("dangling"));
  fs::create_symlink(dir.File("dangling"), dir.File("to-dangling"));
  // The two links lead to each other and no file is ever reached. The answer must be ELOOP, as the
  // kernel gives, instead of an endless walk.
  fs::create_symlink("loop-b", dir.File("loop-a"));
  fs::create_symlink("loop-a", dir.File("loop-b"));
  const struct {
    const char* Name;
    std::string Reason;
  } cases[] = {
      {"mine",
       "leads to " + planted +
           ", which is a link that another user made in a folder everyone may write to: it is "
           "not followed"},
      {"dangling", "is a link to " + dir.File("home/.profile") +
                       ", which does not exist: no file is created through a dangling link"},
      {"to-dangling", "is a link to " + dir.File("home/.profile") +
                          ", which does not exist: no file is created through a dangling link"},
      {"loop-a", Reason(ELOOP)},
  };
  // Listed after the links are made and before the first save, so a temporary file left by one of
  // the cases shows as a difference.
  const std::vector<std::string> before = Entries(dir.Path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    EXPECT_FALSE(Write(dir.File(c.Name), NewBytes, error));
    EXPECT_EQ(error, c.Reason);
    EXPECT_TRUE(fs::is_symlink(dir.File(c.Name)));
  }
  EXPECT_EQ(ReadBytes(victim), OldBytes);
  EXPECT_EQ(Entries(dir.Path()), before);
  // A save through the dangling links would have created .profile here.
  EXPECT_EQ(Entries(dir.File("home")), std::vector<std::string>{".bashrc"});
  EXPECT_EQ(Entries(shared), std::vector<std::string>{"planted"});
}

// Whether an output is one of the inputs, under whatever name.
TEST(SaveWouldReplace, TheSameFileUnderAnyNameButNotAnother) {
  TTempDir dir;
  const std::string level = dir.File("level.vt1");
  WriteBytes(level, OldBytes);
  // The same bytes as the level, so an answer reached by comparing contents would be wrong for
  // this file.
  WriteBytes(dir.File("other.vt1"), OldBytes);
  // A hard link is a second name with no link to resolve, so comparing resolved paths is not
  // enough; the two names share only the file's identity.
  fs::create_hard_link(level, dir.File("second-name.vt1"));
  fs::create_symlink("level.vt1", dir.File("link.png"));
  fs::create_symlink("link.png", dir.File("link-to-link.png"));
  // The folder has to exist for the path "sub/../level.vt1" to lead anywhere.
  fs::create_directory(dir.File("sub"));
  const struct {
    std::string Output;
    bool Replaces;
  } cases[] = {
      {level, true},
      {dir.File("sub/../level.vt1"), true},
      {dir.File("second-name.vt1"), true},
      {dir.File("link.png"), true},
      {dir.File("link-to-link.png"), true},
      {dir.File("other.vt1"), false},
      {dir.File("new.png"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaveWouldReplace(c.Output, level), c.Replaces) << c.Output;
    // An empty message means the output may be written, so the text must be empty exactly where
    // SaveWouldReplace says false.
    EXPECT_EQ(OutputOverInput(c.Output, "the level", level).empty(), !c.Replaces) << c.Output;
  }
  EXPECT_EQ(OutputOverInput(level, "the level", level),
            "is the same file as the level " + level + ", which an output never replaces");
}

TEST(WriteFileSafely, RefusesWhatIsNoRegularFileAndNamesWhyOthersFail) {
  const struct {
    const char* Name;
    // Sets the scene in the fresh folder and returns the path to save to. It runs before the
    // folder is listed, so what it creates counts as already there.
    std::function<std::string(const TTempDir&)> Target;
    std::string Reason;
  } cases[] = {
      {"a directory",
       [](const TTempDir& d) {
         fs::create_directory(d.File("sub"));
         return d.File("sub");
       },
       "is a directory"},
      {"a FIFO",
       [](const TTempDir& d) {
         ::mkfifo(d.File("fifo").c_str(), 0600);
         return d.File("fifo");
       },
       "is not a regular file"},
      {"a link to a device",
       [](const TTempDir& d) {
         // The link is ours and may be followed; it is the device at its end that is refused, and
         // without the words "leads to".
         fs::create_symlink("/dev/null", d.File("null"));
         return d.File("null");
       },
       "is not a regular file"},
      {"a missing folder", [](const TTempDir& d) { return d.File("nowhere/level.vt1"); },
       Reason(ENOENT)},
      {"a file as the folder",
       [](const TTempDir& d) {
         // The target's folder part names a plain file, which gives ENOTDIR where a missing folder
         // gives ENOENT.
         WriteBytes(d.File("plain"), {1});
         return d.File("plain") + "/level.vt1";
       },
       Reason(ENOTDIR)},
      {"a name too long", [](const TTempDir& d) { return d.File(std::string(300, 'n')); },
       Reason(ENAMETOOLONG)},
      // The message names the temporary file, not the target, which is not to blame.
      {"a folder where the temporary file goes",
       [](const TTempDir& d) {
         // The temporary file lies beside its target and is named after it, so for t1.png a folder
         // of this name stands in its way. If the naming changes, this case has to change with it.
         fs::create_directory(d.File(".mapwright-t1.png.tmp"));
         return d.File("t1.png");
       },
       "cannot write the temporary file /TMP/.mapwright-t1.png.tmp, which is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string target = c.Target(dir);
    const std::vector<std::string> before = Entries(dir.Path());
    std::string error;
    EXPECT_FALSE(Write(target, NewBytes, error));
    std::string reason = c.Reason;
    // The table is built before any temporary folder exists, so /TMP stands for the folder's path
    // and its four characters are replaced here. Reasons without it are compared as they are.
    if (const std::size_t at = reason.find("/TMP"); at != std::string::npos) {
      reason.replace(at, 4, dir.Path().string());
    }
    EXPECT_EQ(error, reason);
    EXPECT_EQ(Entries(dir.Path()), before);
  }
}

// One failing call per case, on a file that exists and on one that does not yet.
struct TFaultCase {
  const char* Name;
  // Changes the table in place. Some cases keep a reference to the TFaults for later calls, so it
  // must live as long as the override does.
  std::function<void(TFaults&)> Break;
  // The errno whose text the save must report, which need not be one the fault sets: a write that
  // returns 0 sets none, and EIO is expected for it.
  int Error;
};

const TFaultCase SaveFaults[] = {
    {"the temporary file cannot be created",
     [](TFaults& f) {
       // The call is copied out before the slot is overwritten, or the new lambda would call
       // itself without end. The copy is the wrapper from the constructor, so folders are still
       // recorded.
       const auto real = f.Calls.Open;
       f.Calls.Open = [real](const char* path, int flags, mode_t mode) {
         // Only opens that may create a file fail, so the case hits the temporary file and leaves
         // other opens alone.
         if ((flags & O_CREAT) != 0) {
           errno = EACCES;
           return -1;
         }
         return real(path, flags, mode);
       };
     },
     EACCES},
    {"the lock is refused", [](TFaults& f) { Fail(f.Calls.Flock, EINVAL); }, EINVAL},
    {"the temporary file cannot be looked at", [](TFaults& f) { Fail(f.Calls.Fstat, EIO); }, EIO},
    {"the temporary file cannot be emptied", [](TFaults& f) { Fail(f.Calls.Ftruncate, EIO); }, EIO},
    {"the permissions cannot be set", [](TFaults& f) { Fail(f.Calls.Fchmod, EPERM); }, EPERM},
    {"the disk is full", [](TFaults& f) { Fail(f.Calls.Write, ENOSPC); }, ENOSPC},
    {"the drive fails while writing", [](TFaults& f) { Fail(f.Calls.Write, EIO); }, EIO},
    {"the disk is full half-way",
     [](TFaults& f) {
       // The count is shared through a pointer because copying the table copies the lambda, and
       // each copy must go on with the same count.
       auto written = std::make_shared<std::size_t>(0);
       const auto real = f.Calls.Write;
       f.Calls.Write = [real, written](int fd, const void* data, std::size_t size) -> ssize_t {
         if (*written >= 10000) {
           errno = ENOSPC;
           return -1;
         }
         // The first 10000 bytes are taken. Offered all 23040 at once, the first write returns
         // 10000, a short write and not an error; the next call finds the limit reached and fails
         // with ENOSPC.
         const ssize_t n = real(fd, data, std::min<std::size_t>(size, 10000 - *written));
         *written += n > 0 ? static_cast<std::size_t>(n) : 0;
         return n;
       };
     },
     ENOSPC},
    {"a write makes no progress",
     [](TFaults& f) { f.Calls.Write = [](int, const void*, std::size_t) { return ssize_t(0); }; },
     EIO},
    {"the drive fails to sync the file",
     [](TFaults& f) {
       const auto real = f.Calls.Fsync;
       f.Calls.Fsync = [real, &f](int fd) {
         // Folder syncs still work here, so the failure belongs to the file's own sync, which has
         // to come before the rename for the old file to survive.
         if (f.IsFolder(fd)) {
           return real(fd);
         }
         errno = EIO;
         return -1;
       };
     },
     EIO},
    {"the rename fails", [](TFaults& f) { Fail(f.Calls.Rename, EIO); }, EIO},
};

TEST(WriteFileSafely, EveryFailureBeforeTheRenameKeepsTheOldFileAndLeavesNoTemporary) {
  for (const bool existing : {true, false}) {
    for (const TFaultCase& c : SaveFaults) {
      SCOPED_TRACE(std::string(c.Name) + (existing ? ", over a file" : ", a new file"));
      TTempDir dir;
      const std::string path = dir.File("level.vt1");
      if (existing) {
        WriteBytes(path, OldBytes);
      }
      TFaults faults;
      c.Break(faults);
      std::string error;
      {
        // The override ends with this block, so the listing and the repeated save below run on the
        // real calls.
        const TSyscallsOverride seam(faults.Calls);
        EXPECT_FALSE(Write(path, NewBytes, error));
      }
      EXPECT_EQ(error, Reason(c.Error));
      // Over a file only the old name may remain; for a new file the folder must be empty again,
      // with neither a target nor a temporary file.
      EXPECT_EQ(Entries(dir.Path()),
                existing ? std::vector<std::string>{"level.vt1"} : std::vector<std::string>{});
      if (existing) {
        EXPECT_EQ(ReadBytes(path), OldBytes);
      }
      // With the real calls again, the same save succeeds.
      EXPECT_TRUE(Write(path, NewBytes, error)) << error;
      EXPECT_EQ(ReadBytes(path), NewBytes);
    }
  }
}

// After the rename the new content is in place: a failing folder sync is still reported, since
// the rename may not survive a crash, but the file is whole.
TEST(WriteFileSafely, TheFolderSyncIsReportedUnlessTheFileSystemCannotSyncFolders) {
  const struct {
    const char* Name;
    std::function<void(TFaults&)> Break;
    // What the save returns. It is not whether the new bytes are in place, since they are in each
    // of these cases.
    bool Saved;
    std::string Reason;
  } cases[] = {
      {"the folder sync fails",
       [](TFaults& f) {
         const auto real = f.Calls.Fsync;
         f.Calls.Fsync = [real, &f](int fd) {
           // The file's own sync goes through, so the save gets as far as the rename before
           // anything fails.
           if (!f.IsFolder(fd)) {
             return real(fd);
           }
           errno = EIO;
           return -1;
         };
       },
       false, Reason(EIO)},
      {"folders cannot be synced here",
       [](TFaults& f) {
         const auto real = f.Calls.Fsync;
         f.Calls.Fsync = [real, &f](int fd) {
           if (!f.IsFolder(fd)) {
             return real(fd);
           }
           // EINVAL is how fsync says that a descriptor cannot be synced at all. Trying again
           // would not help, so the save counts as done, unlike with EIO above.
           errno = EINVAL;
           return -1;
         };
       },
       true, ""},
      {"the folder cannot be opened",
       [](TFaults& f) {
         const auto real = f.Calls.Open;
         f.Calls.Open = [real](const char* path, int flags, mode_t mode) {
           if ((flags & O_DIRECTORY) != 0) {
             errno = EIO;
             return -1;
           }
           return real(path, flags, mode);
         };
       },
       false, Reason(EIO)},
      {"the folder may be written but not read",
       [](TFaults& f) {
         const auto real = f.Calls.Open;
         f.Calls.Open = [real](const char* path, int flags, mode_t mode) {
           if ((flags & O_DIRECTORY) != 0) {
             // A folder may allow writing and searching but not reading. Files can be replaced in
             // it, yet it cannot be opened for a sync, and a save there must not be called a
             // failure.
             errno = EACCES;
             return -1;
           }
           return real(path, flags, mode);
         };
       },
       true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir.File("level.vt1");
    WriteBytes(path, OldBytes);
    TFaults faults;
    c.Break(faults);
    std::string error;
    {
      const TSyscallsOverride seam(faults.Calls);
      EXPECT_EQ(Write(path, NewBytes, error), c.Saved);
    }
    EXPECT_EQ(error, c.Reason);
    // The new bytes are there even where the save returned false, so a caller may not take false
    // to mean that the old file was kept.
    EXPECT_EQ(ReadBytes(path), NewBytes);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"level.vt1"});
  }
}

TEST(WriteFileSafely, ShortAndInterruptedWritesStillWriteEverything) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TFaults faults;
  auto calls = std::make_shared<int>(0);
  const auto real = faults.Calls.Write;
  faults.Calls.Write = [real, calls](int fd, const void* data, std::size_t size) -> ssize_t {
    // Every third call is interrupted and the others take at most 777 bytes. The 23040 bytes need
    // 30 writes that succeed (29 of 777 and one of 507), so with the interruptions there are 44
    // calls if all that is left is offered each time.
    if (++*calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return real(fd, data, std::min<std::size_t>(size, 777));
  };
  std::string error;
  {
    const TSyscallsOverride seam(faults.Calls);
    ASSERT_TRUE(Write(path, NewBytes, error)) << error;
  }
  EXPECT_EQ(ReadBytes(path), NewBytes);
  // Thirty successful writes alone would give 30, so a higher count shows that interrupted ones
  // were made again.
  EXPECT_GT(*calls, 30);
}

TEST(WriteFileSafely, OverridesNestAndEndWithTheirScope) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TFaults outer;
  Fail(outer.Calls.Rename, EIO);
  std::string error;
  {
    const TSyscallsOverride failing(outer.Calls);
    {
      // The inner override hides the failing rename, so this save works. When its block ends the
      // failing table must be back, not the real calls, and the next save fails.
      const TSyscallsOverride working(TSyscalls::Real());
      EXPECT_TRUE(Write(path, OldBytes, error)) << error;
    }
    EXPECT_FALSE(Write(path, NewBytes, error));
  }
  EXPECT_TRUE(Write(path, NewBytes, error)) << error;
  EXPECT_EQ(ReadBytes(path), NewBytes);
}

// ---- Creating once, and the backup. ---------------------------------------------------------

TEST(CreateFileSafely, CreatesOnlyWhereNothingIsAndNeverReplaces) {
  TTempDir dir;
  fs::create_directory(dir.File("folder"));
  WriteBytes(dir.File("file"), OldBytes);
  // Nothing exists at the link's end, but the name itself is taken, so it counts as existing and
  // must not be created through.
  fs::create_symlink("nowhere", dir.File("dangling"));
  std::string error;
  for (const char* name : {"folder", "file", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CreateFileSafely(dir.File(name), NewBytes.data(), NewBytes.size(), error),
              TCreateResult::Existed);
  }
  EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  EXPECT_EQ(ReadBytes(dir.File("file")), OldBytes);
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  EXPECT_EQ(CreateFileSafely(dir.File("new"), NewBytes.data(), NewBytes.size(), error),
            TCreateResult::Created);
  EXPECT_EQ(ReadBytes(dir.File("new")), NewBytes);
  EXPECT_EQ(PermissionsOf(dir.File("new")), 0666 & ~Umask());
  // The file gets its final name as a hard link to the temporary file. A count of 2 would mean
  // that the temporary name is still there.
  EXPECT_EQ(fs::hard_link_count(dir.File("new")), 1u);
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"dangling", "file", "folder", "new"}));
}

TEST(CreateFileSafely, AFileThatAppearsMeanwhileIsKeptAndFailuresLeaveNothing) {
  const struct {
    const char* Name;
    // Takes the target's path as well, because the first case has to create that very file at a
    // chosen moment.
    std::function<void(TFaults&, const std::string& target)> Break;
    TCreateResult Result;
    std::string Reason;
  } cases[] = {
      {"another process creates the file first",
       [](TFaults& f, const std::string& target) {
         const auto real = f.Calls.Link;
         f.Calls.Link = [real, target](const char* from, const char* to) {
           // The file appears after any earlier look at the target and just before the link call.
           // link fails with EEXIST where rename would replace, and that keeps the other process's
           // bytes.
           WriteBytes(target, OldBytes);
           return real(from, to);
         };
       },
       TCreateResult::Existed, ""},
      {"the link fails", [](TFaults& f, const std::string&) { Fail(f.Calls.Link, EIO); },
       TCreateResult::Failed, Reason(EIO)},
      {"the disk is full", [](TFaults& f, const std::string&) { Fail(f.Calls.Write, ENOSPC); },
       TCreateResult::Failed, Reason(ENOSPC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string target = dir.File("library.vt0");
    TFaults faults;
    c.Break(faults, target);
    std::string error;
    {
      const TSyscallsOverride seam(faults.Calls);
      EXPECT_EQ(CreateFileSafely(target, NewBytes.data(), NewBytes.size(), error), c.Result);
    }
    EXPECT_EQ(error, c.Reason);
    // Only the case where another process was first ends with a file, and it must hold that
    // process's bytes. After a failure the folder is empty.
    const bool kept = c.Result == TCreateResult::Existed;
    EXPECT_EQ(Entries(dir.Path()),
              kept ? std::vector<std::string>{"library.vt0"} : std::vector<std::string>{});
    if (kept) {
      EXPECT_EQ(ReadBytes(target), OldBytes);
    }
  }
}

TEST(KeepBackupOnce, CopiesOnceWithThePermissionsAndNeverReplaces) {
  TTempDir dir;
  const std::string library = dir.File("library.vt0");
  const std::string backup = dir.File("library.vt0.bak");
  WriteBytes(library, OldBytes);
  ::chmod(library.c_str(), 0600);
  std::string error;
  ASSERT_TRUE(KeepBackupOnce(library, backup, error)) << error;
  EXPECT_EQ(ReadBytes(backup), OldBytes);
  EXPECT_EQ(PermissionsOf(backup), 0600u);
  // The library changes between the two calls. The second call still reports success, but the
  // backup must keep the first content.
  WriteBytes(library, NewBytes);
  EXPECT_TRUE(KeepBackupOnce(library, backup, error)) << error;
  EXPECT_EQ(ReadBytes(backup), OldBytes);
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"library.vt0", "library.vt0.bak"}));
}

TEST(KeepBackupOnce, FailsWithTheReasonAndLeavesNothingBehind) {
  const struct {
    const char* Name;
    std::function<void(const TTempDir&, TFaults&)> Prepare;
    std::string Reason;
  } cases[] = {
      {"the file is missing", [](const TTempDir&, TFaults&) {}, Reason(ENOENT)},
      {"the file is larger than a backup may be",
       [](const TTempDir& d, TFaults&) {
         WriteBytes(d.File("library.vt0"), {});
         // Resizing sets the length without writing the data, so the case stays quick. One byte
         // over the limit must be refused, not cut to fit.
         fs::resize_file(d.File("library.vt0"), MaxBackupBytes + 1);
       },
       Reason(EFBIG)},
      {"the file is a directory",
       [](const TTempDir& d, TFaults&) { fs::create_directory(d.File("library.vt0")); },
       "is a directory"},
      {"the backup's name is a directory",
       [](const TTempDir& d, TFaults&) {
         WriteBytes(d.File("library.vt0"), OldBytes);
         // Something under the backup's name is not enough: a folder there is no backup, so the
         // call fails, although CreateFileSafely answers Existed for a folder.
         fs::create_directory(d.File("library.vt0.bak"));
       },
       "is a directory"},
      {"the backup's name is a dangling link",
       [](const TTempDir& d, TFaults&) {
         WriteBytes(d.File("library.vt0"), OldBytes);
         // Likewise a link that leads nowhere holds no copy, so it is reported as a missing file
         // and not as a backup already kept.
         fs::create_symlink("nowhere", d.File("library.vt0.bak"));
       },
       Reason(ENOENT)},
      {"the file cannot be read",
       [](const TTempDir& d, TFaults& f) {
         WriteBytes(d.File("library.vt0"), OldBytes);
         Fail(f.Calls.Read, EIO);
       },
       Reason(EIO)},
      {"the backup cannot be synced",
       [](const TTempDir& d, TFaults& f) {
         WriteBytes(d.File("library.vt0"), OldBytes);
         // Syncs of files and folders both fail here. An unsynced backup must not stay behind,
         // since the next call would find it and take it for a good one.
         Fail(f.Calls.Fsync, EIO);
       },
       Reason(EIO)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TFaults faults;
    // Runs before the listing, so the files a case sets up belong to what must still be there
    // afterwards, with nothing added.
    c.Prepare(dir, faults);
    const std::vector<std::string> before = Entries(dir.Path());
    std::string error;
    {
      const TSyscallsOverride seam(faults.Calls);
      EXPECT_FALSE(KeepBackupOnce(dir.File("library.vt0"), dir.File("library.vt0.bak"), error));
    }
    EXPECT_EQ(error, c.Reason);
    EXPECT_EQ(Entries(dir.Path()), before);
  }
}

// ---- Reading. -----------------------------------------------------------------------------------

TEST(ReadRegularFile, ReadsUpToTheLimitAndTellsTheWholeSize) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  WriteBytes(path, NewBytes);
  // The limits lie just below, at and just above the file's 23040 bytes. Reaching the limit is no
  // error: the read stops there, and the caller sees from the size that there was more.
  const struct {
    std::size_t Limit;
    std::size_t Read;
  } cases[] = {{0, 0},         {100, 100},     {23039, 23039},
               {23040, 23040}, {23041, 23040}, {SIZE_MAX, 23040}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Limit);
    // The two bytes already there must be replaced, not added to; with a limit of 0 the result is
    // empty.
    TBytes bytes{9, 9};
    std::uintmax_t size = 0;
    std::string error;
    ASSERT_TRUE(ReadRegularFile(path, c.Limit, bytes, size, error)) << error;
    EXPECT_EQ(bytes, TBytes(NewBytes.begin(), NewBytes.begin() + c.Read));
    EXPECT_EQ(size, NewBytes.size());
  }
}

// None of these may block or read a single byte: a FIFO without a writer, a directory, and
// links to endless devices.
TEST(ReadRegularFile, RefusesAtOnceWhatIsNoRegularFile) {
  TTempDir dir;
  ::mkfifo(dir.File("fifo").c_str(), 0600);
  fs::create_directory(dir.File("folder"));
  // This device never ends and the limit below is SIZE_MAX, so a reader that began on it would not
  // come back. The FIFO would likewise hang a plain blocking open.
  fs::create_symlink("/dev/zero", dir.File("zero"));
  WriteBytes(dir.File("plain"), {1});
  const struct {
    std::string Name;
    std::string Reason;
  } cases[] = {
      {"fifo", "is not a regular file"},    {"folder", "is a directory"},
      {"zero", "is not a regular file"},    {"missing", Reason(ENOENT)},
      {"plain/level.vt1", Reason(ENOTDIR)}, {std::string(300, 'n'), Reason(ENAMETOOLONG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Values no case would give, so the checks below show that a refusal leaves both the caller's
    // bytes and size untouched.
    TBytes bytes{7};
    std::uintmax_t size = 99;
    std::string error;
    EXPECT_FALSE(ReadRegularFile(dir.File(c.Name), SIZE_MAX, bytes, size, error));
    EXPECT_EQ(error, c.Reason);
    EXPECT_EQ(bytes, TBytes{7});
    EXPECT_EQ(size, 99u);
  }
}

TEST(ReadRegularFile, ShortInterruptedAndFailingReads) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  WriteBytes(path, NewBytes);
  TFaults faults;
  auto calls = std::make_shared<int>(0);
  const auto real = faults.Calls.Read;
  faults.Calls.Read = [real, calls](int fd, void* data, std::size_t size) -> ssize_t {
    // Every second call is interrupted and the others give at most 1000 bytes, so the content
    // takes 24 reads that succeed, the last of 40 bytes. A short read must not be taken for the
    // end of the file.
    if (++*calls % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return real(fd, data, std::min<std::size_t>(size, 1000));
  };
  TBytes bytes;
  std::uintmax_t size = 0;
  std::string error;
  {
    const TSyscallsOverride seam(faults.Calls);
    ASSERT_TRUE(ReadRegularFile(path, SIZE_MAX, bytes, size, error)) << error;
  }
  EXPECT_EQ(bytes, NewBytes);
  // Replaces the interrupting read after its override has ended; a new override then brings the
  // changed table into use.
  Fail(faults.Calls.Read, EIO);
  {
    const TSyscallsOverride seam(faults.Calls);
    // The earlier success filled this with the whole file, so it is reset to one byte to show that
    // a failing read leaves it alone.
    bytes = {1};
    EXPECT_FALSE(ReadRegularFile(path, SIZE_MAX, bytes, size, error));
  }
  EXPECT_EQ(error, Reason(EIO));
  EXPECT_EQ(bytes, TBytes{1});
}

// A file that says it is empty may still have content (files under /proc do): it is read to
// its end all the same.
TEST(ReadRegularFile, ReadsPastASizeThatSaysLess) {
  TBytes bytes;
  std::uintmax_t size = 1;
  std::string error;
  ASSERT_TRUE(ReadRegularFile("/proc/self/status", SIZE_MAX, bytes, size, error)) << error;
  // The size is what the file says of itself and the bytes are what was read, so here the size is
  // 0 while there is text. A caller must take the length from the bytes.
  EXPECT_EQ(size, 0u);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Pid:"), std::string::npos) << text;
}

}  // namespace
