/*
 * Finds a user folder by trying the environment first and the account's home folder last.
 * UserFolder() takes the variable that belongs to the requested folder if its value is absolute,
 * and otherwise appends a fixed subfolder to the home folder. Values come through the source
 * table, and an empty result means no home folder was found.
 */
#include "platform/TuserFoldersU.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::string Trimmed(std::string folder) {
  // Stopping at one character keeps the root: "/a//" becomes "/a", but "//" becomes "/".
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return folder;
}

struct TBaseDirectory {
  const char* Variable;
  const char* UnderHome;
};

TBaseDirectory BaseDirectory(TUserFolder which) {
  switch (which) {
    case TUserFolder::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case TUserFolder::Data:
      return {"XDG_DATA_HOME", ".local/share"};
    case TUserFolder::State:
      return {"XDG_STATE_HOME", ".local/state"};
    case TUserFolder::Home:
      break;
  }
  // UserFolder() answers Home before it gets here, so the null UnderHome is not appended to a
  // string.
  return {"HOME", nullptr};
}

std::string HomeFolder(const TUserFolderSource& source) {
  if (const char* home = source.Variable("HOME"); IsAbsolute(home)) {
    return Trimmed(home);
  }
  const std::string account = source.AccountHome();
  return IsAbsolute(account.c_str()) ? Trimmed(account) : std::string();
}

}  // namespace

TUserFolderSource TUserFolderSource::Real() {
  TUserFolderSource source;
  source.Variable = [](const char* name) -> const char* { return std::getenv(name); };
  source.AccountHome = []() -> std::string {
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
  };
  return source;
}

std::string UserFolder(TUserFolder which, const TUserFolderSource& source) {
  if (which == TUserFolder::Home) {
    return HomeFolder(source);
  }
  const TBaseDirectory base = BaseDirectory(which);
  if (const char* value = source.Variable(base.Variable); IsAbsolute(value)) {
    return Trimmed(value);
  }
  const std::string home = HomeFolder(source);
  // A home of "/" is dropped before joining, giving "/.config" rather than "//.config".
  return home.empty() ? home : (home == "/" ? "" : home) + "/" + base.UnderHome;
}
