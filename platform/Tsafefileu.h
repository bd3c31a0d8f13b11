// Reading and writing the editor's files so that nothing can hang it or leave half a file: every
// file the editor writes (levels, the library, settings, the generated assets) is replaced in
// one rename of a synced temporary file, and every file it reads is opened without blocking and
// taken only when it is a regular file. The system calls go through platform/Tsyscallsu.h.
#pragma once

#include "platform/TfileIdentityU.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the name of every temporary file that WriteFileSafely leaves while it writes starts with.
inline constexpr const char* SafeTemporaryPrefix = ".mapwright-";

// Takes an exclusive flock on `fd` without blocking, trying `attempts` times `pause` apart while
// another process holds it. A file system without locks counts as locked: there is nothing to
// coordinate with. False, with errno (EWOULDBLOCK once the attempts are spent), otherwise.
bool LockExclusively(int fd, int attempts, std::chrono::milliseconds pause);

// Replaces the file with `size` bytes of `data`: written to a temporary file beside it, synced,
// and renamed over it, then the folder synced. A symbolic link is followed, so that it stays a
// link, but not a dangling one, nor one that another user made in a sticky folder everyone may
// write to (the kernel's rule for protected links); an existing file keeps its permission bits,
// a new one gets 0666 less the umask. Two
// processes saving one file never mix their bytes, and the temporary file that a killed save
// left is taken over by the next save of the same file. False, with the reason in `error`
// ("No such file or directory", "is a directory", "is not a regular file", ...), when the
// file could not be replaced: then it is as it was, and no temporary file remains. Only when
// the last step, the sync of the folder, fails is the new content already in place. `written`,
// when given, receives the identity of the file that now holds the content under the name, as
// soon as it is in place. With `onlyOver`, the file is replaced only when what is under the name
// is still that file (or nothing a save could write over, see ReplacedSince); otherwise the
// save fails with "has changed on disk". That is decided while the save holds its lock, so
// that of two editors saving one file at once, the second sees the first one's file.
bool WriteFileSafely(const std::string& fileName, const void* data, std::size_t size,
                     std::string& error, TFileIdentity* written = nullptr,
                     const TFileIdentity* onlyOver = nullptr);

// Whether WriteFileSafely(`output`) would replace the very file that `input` names (the same
// device and inode, links followed as the save follows them): a hard link or a symbolic link to
// the input counts. An output that the save would refuse, or that is not there yet, replaces
// nothing.
bool SaveWouldReplace(const std::string& output, const std::string& input);
// Why `output` must not be written when the file `input` is read for it, the input being `role`
// to the user ("the level"): "is the same file as the level a.vt1, which an output never
// replaces". Empty when it may be written.
std::string OutputOverInput(const std::string& output, const std::string& role,
                            const std::string& input);

enum class TCreateResult { Created, Existed, Failed };
// Creates the file with `size` bytes of `data` only when nothing of that name exists, as
// WriteFileSafely would write it (new-file permissions). Whatever is there already, a link, a
// folder, or a file that appeared meanwhile, is never replaced: Existed. Failed, with the
// reason in `error`, when it could not be created.
TCreateResult CreateFileSafely(const std::string& fileName, const void* data, std::size_t size,
                               std::string& error);

// The largest file that KeepBackupOnce copies; it holds the file in memory.
constexpr std::size_t MaxBackupBytes = std::size_t(64) << 20;

// Copies the file's current bytes, and its permission bits, to `backupName` when no file of
// that name exists yet; an existing backup is never replaced. True when a regular file is
// there afterwards; false, with the reason in `error`, when the file cannot be read ("File too
// large" beyond MaxBackupBytes) or the backup not made, or the name is taken by something else
// ("is a directory", ...).
bool KeepBackupOnce(const std::string& fileName, const std::string& backupName, std::string& error);

// The file (a link itself, not what it leads to) lies in a folder that is sticky and writable by
// everyone, as /tmp is, and belongs neither to us nor to the folder's owner: another user put it
// there. False too when it is not there.
bool PutThereByAnotherUser(const std::string& fileName);

// Reads at most `maxBytes` of the file into `bytes` (the limit also bounds the memory taken)
// and its whole size, as the folder lists it, into `fileSize`. It never blocks: anything but a
// regular file (a folder, a FIFO, a device) is refused with "is a directory" or "is not a regular
// file"; other failures give the system's reason ("No such file or directory", "Not a directory",
// ...). On failure `bytes` and `fileSize` are left as they were. `identity`, when given,
// receives the identity of the very file that was read.
bool ReadRegularFile(const std::string& fileName, std::size_t maxBytes,
                     std::vector<unsigned char>& bytes, std::uintmax_t& fileSize,
                     std::string& error, TFileIdentity* identity = nullptr);
// The text of one of the system's small files (a /proc or /sys entry), at most `maxBytes` of it;
// "" when it cannot be read. Read with the system's calls, not a file stream, whose first use
// makes the process's locale: a few tenths of a millisecond of the window's start.
std::string ReadSmallFile(const std::string& fileName, std::size_t maxBytes);
