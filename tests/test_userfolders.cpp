// The one rule for the home folder and the XDG base directories, as a table: each variable set
// absolute, relative, empty or not at all, with and without an account home.
#include "platform/TuserFoldersU.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One row of the table: what the environment and the account offer, then the folder expected for
// each kind. Rows are filled by position, so the order of these fields fixes the order of the
// strings in every row.
struct TCase {
  const char* Name;
  // An absent key stands for an unset variable and a key with an empty value for one set to
  // nothing; the table needs both.
  std::map<std::string, std::string> Environment;
  std::string AccountHome;
  // Empty where no folder can be named, as when neither HOME nor the account gives an absolute
  // path and the base directory's variable does not either.
  std::string Home, Config, Data, State;
};

TEST(UserFolders, OneRuleForTheHomeAndEveryBaseDirectory) {
  const TCase cases[] = {
      {"nothing set: the account's home",
       {},
       "/home/acct",
       "/home/acct",
       "/home/acct/.config",
       "/home/acct/.local/share",
       "/home/acct/.local/state"},
      {"HOME wins over the account",
       {{"HOME", "/home/u"}},
       "/home/acct",
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       "/home/u/.local/state"},
      {"a relative HOME is as if unset",
       {{"HOME", "u"}},
       "/home/acct",
       "/home/acct",
       "/home/acct/.config",
       "/home/acct/.local/share",
       "/home/acct/.local/state"},
      {"an empty HOME is as if unset",
       {{"HOME", ""}},
       "/home/acct",
       "/home/acct",
       "/home/acct/.config",
       "/home/acct/.local/share",
       "/home/acct/.local/state"},
      {"no home at all: no folders", {{"HOME", "u"}}, "", "", "", "", ""},
      {"a relative account home is none", {}, "acct", "", "", "", ""},
      {"absolute base directories win",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_STATE_HOME", "/s"}},
       "",
       "/home/u",
       "/c",
       "/d",
       "/s"},
      {"absolute base directories need no home",
       {{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}},
       "",
       "",
       "/c",
       "/d",
       "/s"},
      {"relative and empty base directories are as if unset",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", "c"},
        {"XDG_DATA_HOME", ""},
        {"XDG_STATE_HOME", "./s"}},
       "",
       "/home/u",
       "/home/u/.config",
       "/home/u/.local/share",
       "/home/u/.local/state"},
      {"trailing separators go",
       {{"HOME", "/home/u//"}, {"XDG_CONFIG_HOME", "/c/"}},
       "",
       "/home/u",
       "/c",
       "/home/u/.local/share",
       "/home/u/.local/state"},
      {"the root as home", {{"HOME", "/"}}, "", "/", "/.config", "/.local/share", "/.local/state"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUserFolderSource source;
    // Answers as getenv does: null for an unset variable, otherwise a pointer to its text. The
    // pointer leads into the row's own map, which outlives the calls below.
    source.Variable = [&c](const char* name) -> const char* {
      const auto found = c.Environment.find(name);
      return found == c.Environment.end() ? nullptr : found->second.c_str();
    };
    source.AccountHome = [&c] { return c.AccountHome; };
    EXPECT_EQ(UserFolder(TUserFolder::Home, source), c.Home);
    // With HOME=/home/u and XDG_CONFIG_HOME=c the relative value is passed over, which leaves
    // /home/u/.config.
    EXPECT_EQ(UserFolder(TUserFolder::Config, source), c.Config);
    EXPECT_EQ(UserFolder(TUserFolder::Data, source), c.Data);
    EXPECT_EQ(UserFolder(TUserFolder::State, source), c.State);
  }
}

// The real source reads the process's environment.
TEST(UserFolders, TheRealSourceReadsTheEnvironment) {
  // Made before the variable is set, so the checks below also show that the lookup happens at each
  // call and not once when the source is built.
  const TUserFolderSource real = TUserFolderSource::Real();
  ::setenv("MAPWRIGHT_TEST_VARIABLE", "/x", 1);
  ASSERT_NE(real.Variable("MAPWRIGHT_TEST_VARIABLE"), nullptr);
  EXPECT_STREQ(real.Variable("MAPWRIGHT_TEST_VARIABLE"), "/x");
  ::unsetenv("MAPWRIGHT_TEST_VARIABLE");
  // Null rather than an empty text, so that unset and empty stay distinct.
  EXPECT_EQ(real.Variable("MAPWRIGHT_TEST_VARIABLE"), nullptr);
  const std::string account = real.AccountHome();
  ASSERT_FALSE(account.empty()) << "the test's account has a home";
  EXPECT_EQ(account[0], '/');
}

}  // namespace
