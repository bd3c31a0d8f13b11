/*
 * Decides whether the library lives beside the program or in the user's data folder, and prepares
 * the user's copy in the second case. LibraryFileName() clears Error, asks the host whether the
 * program directory is writable and, if not, makes the data folder before copying the starter
 * library in. A step that fails leaves its reason in Error, and the path is returned all the same.
 * Non-empty folder strings end in a separator, so names are simply appended.
 */
#include "platform/TuserFilesU.h"

#include "platform/Tsafefileu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string WithSeparator(std::string folder) {
  // An empty name stays empty; a separator added to it would name the root folder.
  if (!folder.empty() && folder.back() != '/') {
    folder += '/';
  }
  return folder;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TUserFilesHost TUserFilesHost::Real() {
  TUserFilesHost host;
  host.Writable = [](const std::string& folder) {
    // Creating an entry in a folder takes search permission as well as write permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
  };
  TUserFolderSource folders = TUserFolderSource::Real();
  host.Variable = std::move(folders.Variable);
  host.AccountHome = std::move(folders.AccountHome);
  return host;
}

TUserFiles::TUserFiles(const std::string& programDirectory, TUserFilesHost host)
    : ProgramDirectory(WithSeparator(programDirectory)), Host(std::move(host)) {}

bool TUserFiles::ProgramDirectoryWritable() const {
  return Host.Writable(ProgramDirectory);
}

std::string TUserFiles::UserFolderOf(TUserFolder which) const {
  const std::string folder = UserFolder(which, {Host.Variable, Host.AccountHome});
  return folder.empty() ? folder : WithSeparator(folder);
}

std::string TUserFiles::HomeFolder() const {
  return UserFolderOf(TUserFolder::Home);
}

std::string TUserFiles::DataFolder() const {
  const std::string data = UserFolderOf(TUserFolder::Data);
  return data.empty() ? data : data + "mapwright/";
}

std::string TUserFiles::LibraryFileName() {
  Error.clear();
  if (ProgramDirectoryWritable()) {
    return ProgramDirectory + LibraryName;
  }
  const std::string folder = DataFolder();
  if (folder.empty()) {
    // Nowhere of the user's own to keep it: the starter library is loaded, and a save reports
    // why it cannot be written there.
    Error = "there is no home folder for the library";
    return ProgramDirectory + LibraryName;
  }
  const std::string target = folder + LibraryName;
  if (MakeFolders(folder)) {
    CopyStarter(target);
  }
  return target;
}

std::string TUserFiles::DialogStartFolder() const {
  return ProgramDirectoryWritable() ? ProgramDirectory : HomeFolder();
}

// Each missing folder on the way is made private to the user, as the XDG base directories ask.
bool TUserFiles::MakeFolders(const std::string& folder) {
  // Starting at 1 skips the root, and the trailing separator brings in the last folder: "/a/b/"
  // tries "/a", then "/a/b".
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // mkdir reports EEXIST for a plain file too, so an existing name passes only if it is a folder
    // or a link to one.
    if (::mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && IsFolder(part))) {
      const int reason = errno == EEXIST ? ENOTDIR : errno;
      Error = "cannot make the folder " + part + ": " + std::strerror(reason);
      return false;
    }
  }
  return true;
}

void TUserFiles::CopyStarter(const std::string& target) {
  struct stat info {};
  // lstat does not follow links, so even a dangling link counts as present and is left alone.
  if (::lstat(target.c_str(), &info) == 0) {
    return;  // the user's own, whatever it is
  }
  const std::string starter = ProgramDirectory + LibraryName;
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  std::string why;
  if (!ReadRegularFile(starter, MaxStarterBytes + 1, bytes, size, why)) {
    Error = "cannot read the starter library " + starter + ": " + why;
    return;
  }
  // A size of 1048576 bytes still passes, 1048577 does not.
  if (size > MaxStarterBytes) {
    Error = "the starter library " + starter + " is too large";
    return;
  }
  if (CreateFileSafely(target, bytes.data(), bytes.size(), why) == TCreateResult::Failed) {
    Error = "cannot create " + target + ": " + why;
  }
}

std::string LibraryFileName(const std::string& programDirectory) {
  // The object is temporary and its LastError() goes with it; a caller that wants the reason needs
  // a TUserFiles of its own.
  return TUserFiles(programDirectory).LibraryFileName();
}

std::string DialogStartFolder(const std::string& programDirectory) {
  return TUserFiles(programDirectory).DialogStartFolder();
}
