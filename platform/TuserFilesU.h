// Where the editor keeps what is the user's own. An editor installed for the whole system cannot
// write its program directory, so the library it loads and saves is the user's copy in the data
// home, made from the starter library beside the program the first time it is needed; the file
// dialogs then start in the home folder. A program directory the user can write (a build tree, an
// unpacked archive) keeps everything beside the program. The palette always comes from the
// program directory. The standard library and POSIX only.
#pragma once

#include "platform/TuserFoldersU.h"

#include <cstddef>
#include <functional>
#include <string>

// What the choice depends on, behind one table: tests run as root, who may write anywhere, so
// they hand in a table that says what is writable and what the environment holds.
struct TUserFilesHost {
  // True when the user may create and replace files in the folder.
  std::function<bool(const std::string& folder)> Writable;
  // The environment variable's value, or nullptr when it is not set.
  std::function<const char*(const char* name)> Variable;
  // The home folder of the account running the program, or "" when there is none.
  std::function<std::string()> AccountHome;

  // The real checks: access(2), getenv(3), getpwuid(3).
  static TUserFilesHost Real();
};

class TUserFiles {
 public:
  static constexpr const char* LibraryName = "library.vt0";
  // The starter library is copied whole; anything larger is not a library.
  static constexpr std::size_t MaxStarterBytes = std::size_t(1) << 20;

  // `programDirectory` with or without its trailing separator.
  explicit TUserFiles(const std::string& programDirectory,
                      TUserFilesHost host = TUserFilesHost::Real());

  bool ProgramDirectoryWritable() const;
  // The home folder (platform/TuserFoldersU.h), with a trailing separator; "" when there is none.
  std::string HomeFolder() const;
  // The data home's mapwright/ folder; "" without a home folder.
  std::string DataFolder() const;

  // The library to load and save. In a writable program directory it is the one there, as it
  // always was. Otherwise it is the user's copy in DataFolder(): its folder is made (0700) and the
  // starter library copied into it when the user has none yet; an existing file or anything else
  // of that name is never replaced. When that preparation fails, the name is still returned, so
  // that loading it and saving to it report the reason, and LastError() tells it as well.
  std::string LibraryFileName();
  // Where the open and save dialogs start before the user has picked a folder: the program
  // directory when it is writable, else the home folder ("" without one: the current folder).
  std::string DialogStartFolder() const;

  // Why the last LibraryFileName() could not prepare the user's copy; "" when it could.
  const std::string& LastError() const { return Error; }

 private:
  std::string UserFolderOf(TUserFolder which) const;
  bool MakeFolders(const std::string& folder);
  void CopyStarter(const std::string& target);

  std::string ProgramDirectory;
  TUserFilesHost Host;
  std::string Error;
};

// The same for the running editor: `programDirectory` is ProgramDirectory()
// (platform/Applicationu.h), which this layer cannot reach without widgets.
std::string LibraryFileName(const std::string& programDirectory);
std::string DialogStartFolder(const std::string& programDirectory);
