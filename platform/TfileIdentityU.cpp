/*
 * Turns lstat and stat results into identities that compare field by field; the name itself is
 * examined first, its target only when it is a link.
 */
#include "platform/TfileIdentityU.h"

#include "platform/Tsyscallsu.h"

TFileIdentity FileIdentityFrom(const struct stat& info, bool link) {
  TFileIdentity identity;
  identity.Named = true;
  identity.Link = link;
  identity.Exists = true;
  identity.Regular = S_ISREG(info.st_mode);
  identity.Device = static_cast<std::uint64_t>(info.st_dev);
  identity.Inode = static_cast<std::uint64_t>(info.st_ino);
  identity.Size = static_cast<std::uintmax_t>(info.st_size);
  identity.ModifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.ModifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return identity;
}

bool NameIsLink(const std::string& fileName) {
  struct stat named {};
  return Syscalls().Lstat(fileName.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
}

bool ReplacedSince(const TFileIdentity& now, const TFileIdentity& identity) {
  // A folder sets neither flag, so it gives false even when its inode differs; a broken link still
  // counts through Link.
  return (now.Regular || now.Link) && now != identity;
}

bool ReplacedSince(const std::string& fileName, const TFileIdentity& identity) {
  return ReplacedSince(FileIdentityOf(fileName), identity);
}

TFileIdentity FileIdentityOf(const std::string& fileName) {
  struct stat named {};
  if (Syscalls().Lstat(fileName.c_str(), &named) != 0) {
    return {};
  }
  const bool link = S_ISLNK(named.st_mode);
  struct stat info {};
  if (link && Syscalls().Stat(fileName.c_str(), &info) != 0) {
    // Exists and the numbers keep their defaults, so two broken links compare equal wherever they
    // point.
    TFileIdentity broken;
    broken.Named = true;
    broken.Link = true;
    return broken;
  }
  // For a name that is no link, lstat has already described the file itself.
  return FileIdentityFrom(link ? info : named, link);
}
