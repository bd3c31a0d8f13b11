// The user's own folders, the home folder and the XDG base directories, found by one rule:
//
//  - A variable counts only when it holds an absolute path. An empty or relative value is taken
//    as unset: the XDG base directories call relative values invalid, and a relative HOME would
//    put the user's files wherever the editor happened to be started.
//  - The home folder is $HOME, else the account's home folder (getpwuid), under the same rule.
//  - $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME, else the home folder's .config,
//    .local/share and .local/state.
//  - Without a home folder there is none of them: the empty string, and each caller says what it
//    does then (the settings are not kept, the library stays beside the program, no recovery
//    copies are written).
//
// Folders are named without a trailing separator. The standard library and POSIX only.
#pragma once

#include <functional>
#include <string>

// Where the rule takes its values from; tests hand in their own.
struct TUserFolderSource {
  // The environment variable's value, or nullptr when it is not set.
  std::function<const char*(const char* name)> Variable;
  // The home folder of the account running the program, or "" when there is none.
  std::function<std::string()> AccountHome;

  // getenv(3) and getpwuid(3).
  static TUserFolderSource Real();
};

enum class TUserFolder { Home, Config, Data, State };

std::string UserFolder(TUserFolder which,
                       const TUserFolderSource& source = TUserFolderSource::Real());
