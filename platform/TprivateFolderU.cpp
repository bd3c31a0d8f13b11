#include "platform/TprivateFolderU.h"

#include "platform/TfileIdentityU.h"
#include "platform/Tsyscallsu.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// Whether a folder above the recovery folder keeps others from swapping what is below it: it
// belongs to us or to root, and nobody else may write into it unless it is sticky (as /tmp is,
// where nobody may rename what is not theirs).
bool SafeAncestor(const std::filesystem::path& folder, std::string& error) {
  struct stat info {};
  if (Syscalls().Stat(folder.c_str(), &info) != 0) {
    error = folder.string() + ": " + ErrnoText(errno);
    return false;
  }
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    error = folder.string() + ": belongs to another user";
    return false;
  }
  if ((info.st_mode & 022) != 0 && (info.st_mode & S_ISVTX) == 0) {
    error = folder.string() + ": another user may write into it";
    return false;
  }
  return true;
}

// Why the opened folder `fd` is not private, or empty when it is: a folder that is ours and
// that nobody else may write into, below folders that nobody else may change either.
std::string PrivacyProblem(const std::string& folder, int fd) {
  struct stat info {};
  if (Syscalls().Fstat(fd, &info) != 0) {
    return folder + ": " + ErrnoText(errno);
  }
  if (info.st_uid != ::geteuid()) {
    return folder + ": is not a private folder (it belongs to another user)";
  }
  if ((info.st_mode & 022) != 0) {
    return folder + ": is not a private folder (another user may write into it)";
  }
  const std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
  std::string error;
  for (std::filesystem::path above = path.parent_path(); !above.empty();
       above = above.parent_path()) {
    if (!SafeAncestor(above, error)) {
      return folder + ": is not a private folder (" + error + ")";
    }
    if (above == above.root_path()) {
      break;
    }
  }
  return "";
}

}  // namespace

int OpenPrivateFolder(const std::string& folder, std::string& error) {
  error.clear();
  const TSyscalls& sys = Syscalls();
  const int fd = sys.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) {
    // O_NOFOLLOW says ENOTDIR with O_DIRECTORY, ELOOP without.
    if (errno == ELOOP || (errno == ENOTDIR && NameIsLink(folder))) {
      error = folder + ": is a symbolic link, not a private folder";
    } else if (errno != ENOENT) {
      error = folder + ": " + ErrnoText(errno);
    }
    return -1;
  }
  error = PrivacyProblem(folder, fd);
  if (!error.empty()) {
    sys.Close(fd);
    return -1;
  }
  return fd;
}

bool EnsurePrivateFolder(const std::string& folder, std::string& error) {
  std::filesystem::path built;
  for (const std::filesystem::path& part : std::filesystem::path(folder)) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
      error = built.string() + ": " + ErrnoText(errno);
      return false;
    }
  }
  const int fd = OpenPrivateFolder(folder, error);
  if (fd < 0) {
    if (error.empty()) {
      error = folder + ": " + ErrnoText(ENOENT);
    }
    return false;
  }
  Syscalls().Close(fd);
  return true;
}

bool ListPrivateFolder(const std::string& folder, std::vector<std::string>& names,
                       std::string& error) {
  names.clear();
  const int fd = OpenPrivateFolder(folder, error);
  if (fd < 0) {
    return false;
  }
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    error = folder + ": " + ErrnoText(errno);
    Syscalls().Close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  ::closedir(listing);
  return true;
}
