// What tells one file under a name from another, or from itself after a change: the file that a
// name leads to (its device, inode, size and modification time) and whether the name itself is
// a symbolic link. Two looks at a name that give equal identities saw the same, unchanged file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

struct TFileIdentity {
  // Something goes by the name: a file, a folder, a link, even a broken one.
  bool Named = false;
  bool Link = false;
  // The name leads to something that is there (following a link).
  bool Exists = false;
  // ... and is a regular file.
  bool Regular = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uintmax_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const TFileIdentity&) const = default;
};

// The identity of what `fileName` names now; nothing there gives an identity with Named false.
TFileIdentity FileIdentityOf(const std::string& fileName);
// The identity of the file `info` was taken of (by stat or fstat), under a name that is a link
// when `link`.
TFileIdentity FileIdentityFrom(const struct stat& info, bool link);
// Whether something that a save would write over or through (a regular file, or a link, which
// a save follows), other than the file of `identity`, is under the name now. Nothing there, or
// something no save can replace (a folder, a FIFO), is no such thing.
bool ReplacedSince(const std::string& fileName, const TFileIdentity& identity);
// The same for an identity `now` taken of the name.
bool ReplacedSince(const TFileIdentity& now, const TFileIdentity& identity);
// Whether `fileName` is a symbolic link, by lstat.
bool NameIsLink(const std::string& fileName);
