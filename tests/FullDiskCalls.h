// A full disk through the system-call seam: while `Full` is set, every write of file data fails
// with ENOSPC, for root too, and is counted. In place for as long as the object lives.
#pragma once

#include "platform/Tsyscallsu.h"

#include <cerrno>
#include <cstddef>

class TFullDiskCalls {
 public:
  bool Full = false;
  int Refused = 0;

  TFullDiskCalls() : Override(MakeCalls()) {}

 private:
  TSyscalls MakeCalls() {
    TSyscalls calls = TSyscalls::Real();
    calls.Write = [this, real = TSyscalls::Real()](int fd, const void* data, std::size_t size) {
      if (Full) {
        ++Refused;
        errno = ENOSPC;
        return ssize_t{-1};
      }
      return real.Write(fd, data, size);
    };
    return calls;
  }

  TSyscallsOverride Override;
};
