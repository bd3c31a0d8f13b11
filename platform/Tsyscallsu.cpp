/*
 * Sends file system calls through a table of functions that can be swapped at run time. Syscalls()
 * loads an atomic pointer and returns the table it names, or the real one when it is null. An
 * override points it at its own table and puts the earlier pointer back when destroyed, so nested
 * overrides must end in the reverse order of their creation.
 */
#include "platform/Tsyscallsu.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace {

const TSyscalls& RealCalls() {
  // Built on first use and then shared, so the reference stays valid between calls.
  static const TSyscalls calls = TSyscalls::Real();
  return calls;
}

// The one piece of state the seam needs; null stands for the real calls.
std::atomic<const TSyscalls*> Current{nullptr};

}  // namespace

TSyscalls TSyscalls::Real() {
  TSyscalls calls;
  calls.Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  calls.Read = [](int fd, void* data, std::size_t size) { return ::read(fd, data, size); };
  calls.Write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
  calls.Fsync = [](int fd) { return ::fsync(fd); };
  calls.Fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
  calls.Ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  calls.Flock = [](int fd, int operation) { return ::flock(fd, operation); };
  calls.Rename = [](const char* from, const char* to) { return ::rename(from, to); };
  calls.Link = [](const char* from, const char* to) { return ::link(from, to); };
  calls.Unlink = [](const char* path) { return ::unlink(path); };
  calls.Close = [](int fd) { return ::close(fd); };
  calls.Fstat = [](int fd, struct stat* info) { return ::fstat(fd, info); };
  calls.Stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
  calls.Lstat = [](const char* path, struct stat* info) { return ::lstat(path, info); };
  return calls;
}

const TSyscalls& Syscalls() {
  const TSyscalls* current = Current.load();
  return current != nullptr ? *current : RealCalls();
}

TSyscallsOverride::TSyscallsOverride(TSyscalls calls)
    : Calls(std::move(calls)), Previous(Current.load()) {
  // The pointer leads into this object, so a reference from Syscalls() must not outlive the
  // override.
  Current.store(&Calls);
}

TSyscallsOverride::~TSyscallsOverride() {
  Current.store(Previous);
}
