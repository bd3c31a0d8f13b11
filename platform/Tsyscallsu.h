// The system calls that reading and writing files safely is made of, behind one table. The
// editor always runs with the real calls; a test puts its own table in place to make one call
// fail the way a full disk or a failing drive would, which no file permission can do to root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <utility>

struct TSyscalls {
  std::function<int(const char* path, int flags, mode_t mode)> Open;
  std::function<ssize_t(int fd, void* data, std::size_t size)> Read;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> Write;
  std::function<int(int fd)> Fsync;
  std::function<int(int fd, mode_t mode)> Fchmod;
  std::function<int(int fd, off_t length)> Ftruncate;
  std::function<int(int fd, int operation)> Flock;
  std::function<int(const char* from, const char* to)> Rename;
  std::function<int(const char* from, const char* to)> Link;
  std::function<int(const char* path)> Unlink;
  std::function<int(int fd)> Close;
  std::function<int(int fd, struct stat* info)> Fstat;
  std::function<int(const char* path, struct stat* info)> Stat;
  std::function<int(const char* path, struct stat* info)> Lstat;

  // A table of the calls themselves, to start a test's table from.
  static TSyscalls Real();
};

// The table in use: the real calls, unless a TSyscallsOverride is alive.
const TSyscalls& Syscalls();

// For tests: `calls` is the table in use while the object lives; overrides nest. Not for a
// process that does file work on other threads meanwhile.
class TSyscallsOverride {
 public:
  explicit TSyscallsOverride(TSyscalls calls);
  ~TSyscallsOverride();
  TSyscallsOverride(const TSyscallsOverride&) = delete;
  TSyscallsOverride& operator=(const TSyscallsOverride&) = delete;

 private:
  TSyscalls Calls;
  const TSyscalls* Previous;
};

// Closes a descriptor, through the table in use, when it goes out of scope, so that every early
// return is clean.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : Fd(fd) {}
  TDescriptor(TDescriptor&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
  ~TDescriptor() {
    if (Fd >= 0) {
      Syscalls().Close(Fd);
    }
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  TDescriptor& operator=(TDescriptor&&) = delete;

  int Get() const { return Fd; }
  bool Valid() const { return Fd >= 0; }
  void Close() { Syscalls().Close(std::exchange(Fd, -1)); }

 private:
  int Fd;
};
