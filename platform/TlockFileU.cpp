/*
 * Opens a file and locks it, giving the caller a descriptor to keep; the single-attempt variant
 * then checks that the path still names that file.
 */
#include "platform/TlockFileU.h"

#include "platform/Tsafefileu.h"
#include "platform/Tsyscallsu.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

int OpenLockFile(const std::string& lockPath, bool create, int attempts,
                 std::chrono::milliseconds pause) {
  const TSyscalls& sys = Syscalls();
  // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the lock
  // alive.
  const int fd =
      sys.Open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
  if (fd < 0) {
    return -1;
  }
  if (!LockExclusively(fd, attempts, pause)) {
    // Closing may overwrite errno.
    const int why = errno;
    sys.Close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

int TryLockFile(const std::string& lockPath, bool create) {
  const TSyscalls& sys = Syscalls();
  const int fd = OpenLockFile(lockPath, create, 1, std::chrono::milliseconds(0));
  if (fd < 0) {
    return -1;
  }
  struct stat opened {
  }, named{};
  // If the name was removed or replaced before the lock was taken, another process could lock the
  // new file too.
  if (sys.Fstat(fd, &opened) != 0 || sys.Lstat(lockPath.c_str(), &named) != 0 ||
      opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
    sys.Close(fd);
    // Replaces Lstat's ENOENT, which would read as no lock file.
    errno = EAGAIN;
    return -1;
  }
  return fd;
}
