#include "platform/Tsafefileu.h"

#include "platform/Tsyscallsu.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

std::string FileKindText(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "is a directory";
  }
  return "is not a regular file";
}

// True when a stat call (its result given) found a regular file; otherwise the reason in `error`.
bool IsRegularFile(int statResult, const struct stat& info, std::string& error) {
  if (statResult != 0) {
    error = ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = FileKindText(info.st_mode);
    return false;
  }
  return true;
}

// ---- Reading. -----------------------------------------------------------------------------------

// Reads until the end of the file or `limit` bytes, whichever comes first, retrying short reads;
// `sizeHint` is what the file is expected to hold. False with errno set when a read fails.
bool ReadUpTo(int fd, std::size_t limit, std::uintmax_t sizeHint,
              std::vector<unsigned char>& data) {
  std::size_t done = 0;
  data.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(limit, sizeHint)));
  for (;;) {
    if (done == data.size()) {
      if (done == limit) {
        break;
      }
      // The file grew, or told a smaller size than it has: read on in steps.
      data.resize(std::min(limit, done + std::max<std::size_t>(done, 4096)));
    }
    const ssize_t n = Syscalls().Read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return true;
}

// ReadRegularFile, with the whole of what fstat said.
bool ReadRegular(const std::string& fileName, std::size_t maxBytes,
                 std::vector<unsigned char>& bytes, struct stat& info, std::string& error) {
  // O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular file is refused
  // before a single byte is read, so neither a FIFO nor a device can hang or flood the reader.
  const TDescriptor file(
      Syscalls().Open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (!file.Valid()) {
    error = ErrnoText(errno);
    return false;
  }
  struct stat opened {};
  if (!IsRegularFile(Syscalls().Fstat(file.Get(), &opened), opened, error)) {
    return false;
  }
  std::vector<unsigned char> data;
  if (!ReadUpTo(file.Get(), maxBytes, static_cast<std::uintmax_t>(opened.st_size), data)) {
    error = ErrnoText(errno);
    return false;
  }
  bytes.swap(data);
  info = opened;
  return true;
}

// ---- Writing. -----------------------------------------------------------------------------------

bool WriteFully(int fd, const unsigned char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = Syscalls().Write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = EIO;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Whether an entry of `owner` lies in a folder that others may write into and may thus have been
// put there by another user: in a folder that is sticky and writable by everyone, an entry that
// is neither ours nor the folder owner's (the kernel's rule for protected links); in any other
// folder that the group or everyone may write, an entry that is neither ours nor root's, since
// there anyone who may write could have replaced the file with a link. -1 with errno when the
// folder cannot be looked at, else what kind of folder it was found in.
enum TStranger { NotStranger = 0, InStickyFolder = 1, InOpenFolder = 2 };
int StrangerInSharedFolder(const std::filesystem::path& entry, uid_t owner) {
  struct stat folder {};
  if (Syscalls().Stat(FolderOf(entry).c_str(), &folder) != 0) {
    return -1;
  }
  const bool sticky = (folder.st_mode & S_ISVTX) != 0;
  if (sticky && (folder.st_mode & S_IWOTH) != 0) {
    return owner != ::geteuid() && owner != folder.st_uid ? InStickyFolder : NotStranger;
  }
  const bool open = !sticky && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return open && owner != ::geteuid() && owner != 0 ? InOpenFolder : NotStranger;
}

// A link is followed only when nobody else can have planted it (StrangerInSharedFolder), so that
// nobody can lead a save to a file of ours. False, with the reason in `error`, otherwise.
bool MayFollow(const std::filesystem::path& link, const struct stat& linkInfo,
               const std::string& fileName, std::string& error) {
  const int stranger = StrangerInSharedFolder(link, linkInfo.st_uid);
  if (stranger < 0) {
    error = ErrnoText(errno);
    return false;
  }
  if (stranger == NotStranger) {
    return true;
  }
  error = (link == std::filesystem::path(fileName) ? std::string("is")
                                                   : "leads to " + link.string() + ", which is") +
          " a link that another user made in a folder " +
          (stranger == InStickyFolder ? "everyone" : "others") +
          " may write to: it is not followed";
  return false;
}

// The file a save really replaces: a symbolic link is followed so that it stays a link, but not
// one that another user planted in a shared folder, and not one that leads to nothing, since
// the save would create a file wherever it points. False, with the reason in `error`, then.
bool ResolveSaveTarget(const std::string& fileName, std::filesystem::path& target,
                       std::string& error) {
  target = fileName;
  for (int depth = 0; depth <= 40; ++depth) {
    struct stat info {};
    if (Syscalls().Lstat(target.c_str(), &info) != 0) {
      if (depth > 0 && errno == ENOENT) {
        error = "is a link to " + target.string() +
                ", which does not exist: no file is created through a dangling link";
        return false;
      }
      return true;  // nothing there yet, or the save itself says why not
    }
    if (!S_ISLNK(info.st_mode)) {
      return true;
    }
    if (depth == 40) {
      break;
    }
    if (!MayFollow(target, info, fileName, error)) {
      return false;
    }
    std::error_code failure;
    const std::filesystem::path link = std::filesystem::read_symlink(target, failure);
    if (failure) {
      error = failure.message();
      return false;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  error = ErrnoText(ELOOP);
  return false;
}

// The umask as the kernel reports it (Linux 4.7 on), read without changing it: setting it to
// learn it would, for a moment, let a file that another thread creates meanwhile (recovery
// copies are written on a thread of their own) be made without the user's mask.
std::optional<mode_t> ReportedUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      char* end = nullptr;
      const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
      if (end != line.c_str() + 6 && mask <= 0777) {
        return static_cast<mode_t>(mask);
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

mode_t NewFileMode() {
  if (const std::optional<mode_t> reported = ReportedUmask()) {
    return 0666 & ~*reported;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary file that a save of `target` writes first. The name is fixed per target, so that
// the next save of the same file takes over, and renames away, whatever a save that was killed
// half-way left there. A name too long for the folder is replaced by a hash of it.
std::string TemporaryFor(const std::filesystem::path& target) {
  const std::string name = target.filename().string();
  std::string temporary = SafeTemporaryPrefix + name + ".tmp";
  if (temporary.size() > NAME_MAX) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : name) {
      hash = (hash ^ c) * 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    temporary = SafeTemporaryPrefix + std::string(digits) + ".tmp";
  }
  return (FolderOf(target) / temporary).string();
}

// Waits a few seconds at most for another process saving the same file: a save holds the lock
// only while it writes, and a process stopped in the middle must not hang the editor.
bool LockForSave(int fd) {
  return LockExclusively(fd, 500, std::chrono::milliseconds(10));
}

// Closes `fd` and gives back -1 with errno as it was before the close.
int Abandon(int fd, int error) {
  Syscalls().Close(fd);
  errno = error;
  return -1;
}

// Takes away what lies under the temporary file's name and is no file a save could have left
// there (a link, which is never followed, a FIFO, a socket, a device). True when the name may be
// tried again; false, with what is in the way in `blocked`, for a folder or for something that
// cannot be removed (another user's, in a shared folder).
bool ClearTemporaryName(const std::string& temporary, std::string& blocked) {
  const TSyscalls& sys = Syscalls();
  struct stat named {};
  if (sys.Lstat(temporary.c_str(), &named) != 0) {
    return errno == ENOENT;  // gone meanwhile
  }
  if (S_ISREG(named.st_mode)) {
    return true;
  }
  if (!S_ISDIR(named.st_mode) && (sys.Unlink(temporary.c_str()) == 0 || errno == ENOENT)) {
    return true;
  }
  blocked = S_ISLNK(named.st_mode) ? "is a link" : FileKindText(named.st_mode);
  return false;
}

// Opens the temporary file empty and locked, so that two processes saving the same file never
// write into one temporary file together. The lock holds the file that the name led to; when
// that is no longer the file under the name (the lock's previous holder renamed it into its
// target, or removed it), the name is opened afresh. A file under the name that is not a plain
// file of ours alone is never written into, and what no save can have left there is removed
// rather than opened; what cannot be removed is said in `blocked`.
int OpenTemporary(const std::string& temporary, std::string& blocked) {
  const TSyscalls& sys = Syscalls();
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool created = true;
    int fd = sys.Open(temporary.c_str(), flags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
      if (!ClearTemporaryName(temporary, blocked)) {
        if (!blocked.empty()) {
          errno = EEXIST;
        }
        return -1;
      }
      created = false;
      fd = sys.Open(temporary.c_str(), flags, 0600);
    }
    if (fd < 0 && (errno == ENOENT || errno == ELOOP || errno == ENXIO) && !created) {
      continue;  // renamed away, or replaced by what is no file, between the calls
    }
    if (fd < 0) {
      return -1;
    }
    // A file this call made goes again when it cannot be used; not when another save holds its
    // lock, which then owns it.
    const auto giveUp = [&](int error) {
      if (created && error != EWOULDBLOCK) {
        sys.Unlink(temporary.c_str());
      }
      return Abandon(fd, error);
    };
    struct stat opened {};
    if (!LockForSave(fd) || sys.Fstat(fd, &opened) != 0) {
      return giveUp(errno);
    }
    if (!S_ISREG(opened.st_mode)) {
      sys.Close(fd);
      continue;  // replaced meanwhile by a FIFO or a device: taken away on the next turn
    }
    struct stat named {};
    const bool current = sys.Lstat(temporary.c_str(), &named) == 0 &&
                         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    if (current && opened.st_nlink == 1) {
      if (sys.Ftruncate(fd, 0) != 0) {
        const int error = errno;
        sys.Unlink(temporary.c_str());  // locked and ours alone: nobody else needs it
        return Abandon(fd, error);
      }
      return fd;
    }
    if (current) {
      sys.Unlink(temporary.c_str());  // linked elsewhere as well: start a file of our own
    }
    sys.Close(fd);
  }
  errno = EBUSY;
  return -1;
}

// The temporary file holding the data with the given permission bits, synced and still locked;
// invalid, with the reason in `error` and no temporary file left, when it could not be made.
TDescriptor WriteTemporary(const std::string& temporary, const void* data, std::size_t size,
                           mode_t mode, std::string& error) {
  std::string blocked;
  TDescriptor file(OpenTemporary(temporary, blocked));
  if (!file.Valid()) {
    // The target's name comes first in every message; this one is about another file.
    error = blocked.empty() ? ErrnoText(errno)
                            : "cannot write the temporary file " + temporary + ", which " + blocked;
    return file;
  }
  const TSyscalls& sys = Syscalls();
  if (sys.Fchmod(file.Get(), mode) != 0 ||
      !WriteFully(file.Get(), static_cast<const unsigned char*>(data), size) ||
      sys.Fsync(file.Get()) != 0) {
    error = ErrnoText(errno);
    // Removed before the close lets the lock go, so that no other save can take it over.
    sys.Unlink(temporary.c_str());
    return TDescriptor(-1);
  }
  return file;
}

// Makes a rename or link in the folder durable. File systems that cannot sync a folder say
// EINVAL; a folder that may be written but not read cannot be synced by us at all.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
  const TDescriptor handle(
      Syscalls().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY, 0));
  if (!handle.Valid()) {
    if (errno == EACCES) {
      return true;
    }
    error = ErrnoText(errno);
    return false;
  }
  if (Syscalls().Fsync(handle.Get()) != 0 && errno != EINVAL) {
    error = ErrnoText(errno);
    return false;
  }
  return true;
}

TCreateResult CreateWithMode(const std::string& fileName, const void* data, std::size_t size,
                             mode_t mode, std::string& error) {
  const std::filesystem::path target(fileName);
  struct stat info {};
  if (Syscalls().Lstat(target.c_str(), &info) == 0) {
    return TCreateResult::Existed;
  }
  const std::string temporary = TemporaryFor(target);
  TDescriptor file = WriteTemporary(temporary, data, size, mode, error);
  if (!file.Valid()) {
    return TCreateResult::Failed;
  }
  // A hard link, unlike a rename, never replaces what may have appeared meanwhile.
  const int linked = Syscalls().Link(temporary.c_str(), target.c_str());
  const int linkError = errno;
  Syscalls().Unlink(temporary.c_str());
  file.Close();
  if (linked != 0 && linkError == EEXIST) {
    return TCreateResult::Existed;
  }
  if (linked != 0) {
    error = ErrnoText(linkError);
    return TCreateResult::Failed;
  }
  return SyncFolder(FolderOf(target), error) ? TCreateResult::Created : TCreateResult::Failed;
}

// True when a regular file, or a link to one, stands under the name.
bool HoldsRegularFile(const std::string& fileName, std::string& error) {
  struct stat info {};
  return IsRegularFile(Syscalls().Stat(fileName.c_str(), &info), info, error);
}

}  // namespace

bool WriteFileSafely(const std::string& fileName, const void* data, std::size_t size,
                     std::string& error, TFileIdentity* written, const TFileIdentity* onlyOver) {
  std::filesystem::path target;
  if (!ResolveSaveTarget(fileName, target, error)) {
    return false;
  }
  struct stat info {};
  const bool exists = Syscalls().Stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    error = FileKindText(info.st_mode);
    return false;
  }
  // The new content goes to a temporary file beside the target and replaces it in one rename,
  // so that a failure at any point leaves the old file whole. The rename happens while the
  // temporary file is still locked.
  const std::string temporary = TemporaryFor(target);
  TDescriptor file =
      WriteTemporary(temporary, data, size, exists ? (info.st_mode & 07777) : NewFileMode(), error);
  if (!file.Valid()) {
    return false;
  }
  if (onlyOver != nullptr && ReplacedSince(fileName, *onlyOver)) {
    error = "has changed on disk";
    Syscalls().Unlink(temporary.c_str());
    return false;
  }
  // Taken before the rename, which changes neither the inode nor the modification time, so
  // that it is the identity of what this save put there even if someone replaces it at once.
  struct stat content {};
  if (written != nullptr && Syscalls().Fstat(file.Get(), &content) != 0) {
    error = ErrnoText(errno);
    Syscalls().Unlink(temporary.c_str());
    return false;
  }
  if (Syscalls().Rename(temporary.c_str(), target.c_str()) != 0) {
    error = ErrnoText(errno);
    Syscalls().Unlink(temporary.c_str());
    return false;
  }
  if (written != nullptr) {
    *written = FileIdentityFrom(content, NameIsLink(fileName));
  }
  // Once fsync has succeeded, the close has nothing to report.
  file.Close();
  return SyncFolder(FolderOf(target), error);
}

bool SaveWouldReplace(const std::string& output, const std::string& input) {
  std::filesystem::path target;
  std::string refused;
  struct stat out {};
  struct stat in {};
  return ResolveSaveTarget(output, target, refused) && Syscalls().Stat(target.c_str(), &out) == 0 &&
         Syscalls().Stat(input.c_str(), &in) == 0 && out.st_dev == in.st_dev &&
         out.st_ino == in.st_ino;
}

std::string OutputOverInput(const std::string& output, const std::string& role,
                            const std::string& input) {
  if (!SaveWouldReplace(output, input)) {
    return "";
  }
  return "is the same file as " + role + " " + input + ", which an output never replaces";
}

TCreateResult CreateFileSafely(const std::string& fileName, const void* data, std::size_t size,
                               std::string& error) {
  return CreateWithMode(fileName, data, size, NewFileMode(), error);
}

bool KeepBackupOnce(const std::string& fileName, const std::string& backupName,
                    std::string& error) {
  struct stat named {};
  if (Syscalls().Lstat(backupName.c_str(), &named) == 0) {
    return HoldsRegularFile(backupName, error);
  }
  std::vector<unsigned char> bytes;
  struct stat info {};
  if (!ReadRegular(fileName, MaxBackupBytes + 1, bytes, info, error)) {
    return false;
  }
  if (bytes.size() > MaxBackupBytes) {
    error = ErrnoText(EFBIG);
    return false;
  }
  // The backup is as private as the file it keeps.
  switch (CreateWithMode(backupName, bytes.data(), bytes.size(), info.st_mode & 0777, error)) {
    case TCreateResult::Created:
      return true;
    case TCreateResult::Existed:
      return HoldsRegularFile(backupName, error);
    case TCreateResult::Failed:
      break;
  }
  return false;
}

bool PutThereByAnotherUser(const std::string& fileName) {
  struct stat info {};
  return Syscalls().Lstat(fileName.c_str(), &info) == 0 &&
         StrangerInSharedFolder(fileName, info.st_uid) == InStickyFolder;
}

bool ReadRegularFile(const std::string& fileName, std::size_t maxBytes,
                     std::vector<unsigned char>& bytes, std::uintmax_t& fileSize,
                     std::string& error, TFileIdentity* identity) {
  struct stat info {};
  if (!ReadRegular(fileName, maxBytes, bytes, info, error)) {
    return false;
  }
  fileSize = static_cast<std::uintmax_t>(info.st_size);
  if (identity != nullptr) {
    *identity = FileIdentityFrom(info, NameIsLink(fileName));
  }
  return true;
}

std::string ReadSmallFile(const std::string& fileName, std::size_t maxBytes) {
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  std::string error;
  if (!ReadRegularFile(fileName, maxBytes, bytes, size, error)) {
    return "";
  }
  return std::string(bytes.begin(), bytes.end());
}

bool LockExclusively(int fd, int attempts, std::chrono::milliseconds pause) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(pause);
    }
    if (Syscalls().Flock(fd, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP) {
      return true;  // a file system without locks: nothing to coordinate with
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return false;
    }
  }
  errno = EWOULDBLOCK;
  return false;
}
