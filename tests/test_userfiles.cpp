// Where the editor's library and dialogs go for a program directory the user may write and for
// one installed out of the user's reach. Tests run as root, who may write anywhere, so what is
// writable and what the environment holds come through the policy's host table; the files are
// real, in a temporary folder.
#include "platform/Tsafefileu.h"
#include "platform/TuserFilesU.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<unsigned char>;

const TBytes Starter(23040, 0x5A);

// A program directory with its starter library, a home folder, and the host table that says
// whether the program directory is writable and what the environment holds.
class UserFiles : public ::testing::Test {
 public:
  UserFiles() {
    fs::create_directories(ProgramDir());
    fs::create_directories(Home());
    WriteBytes(StarterFile(), Starter);
    Environment["HOME"] = Home();
  }

  std::string ProgramDir() const { return Dir.File("usr/lib/mapwright") + "/"; }
  std::string Home() const { return Dir.File("home") + "/"; }
  std::string StarterFile() const { return ProgramDir() + "library.vt0"; }
  std::string UserLibrary() const { return Home() + ".local/share/mapwright/library.vt0"; }

  TUserFilesHost Host() {
    TUserFilesHost host;
    host.Writable = [this](const std::string& folder) {
      EXPECT_EQ(folder, ProgramDir());
      return Writable;
    };
    host.Variable = [this](const char* name) -> const char* {
      const auto found = Environment.find(name);
      return found == Environment.end() ? nullptr : found->second.c_str();
    };
    host.AccountHome = [this] { return AccountHome; };
    return host;
  }
  TUserFiles Files() { return TUserFiles(ProgramDir(), Host()); }

  TTempDir Dir;
  bool Writable = false;
  std::map<std::string, std::string> Environment;
  std::string AccountHome;
};

// The two kinds of program directory, and the environments that decide the data home.
TEST_F(UserFiles, WhereTheLibraryIsKeptAndWhereTheDialogsStart) {
  struct TCase {
    const char* Name;
    bool Writable;
    const char* DataHome;  // nullptr: unset
    std::string Library;   // read from and saved to
    std::string Dialogs;
  };
  const std::string data = Dir.File("data");
  const TCase cases[] = {
      {"writable program directory", true, nullptr, StarterFile(), ProgramDir()},
      {"writable, a data home set", true, data.c_str(), StarterFile(), ProgramDir()},
      {"read-only program directory", false, nullptr, UserLibrary(), Home()},
      {"read-only, a data home set", false, data.c_str(), data + "/mapwright/library.vt0", Home()},
      {"read-only, a relative data home is ignored", false, "data", UserLibrary(), Home()},
      {"read-only, an empty data home is ignored", false, "", UserLibrary(), Home()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Writable = c.Writable;
    Environment.erase("XDG_DATA_HOME");
    if (c.DataHome != nullptr) {
      Environment["XDG_DATA_HOME"] = c.DataHome;
    }
    TUserFiles files = Files();
    EXPECT_EQ(files.ProgramDirectoryWritable(), c.Writable);
    EXPECT_EQ(files.LibraryFileName(), c.Library);
    EXPECT_EQ(files.LastError(), "");
    EXPECT_EQ(ReadBytes(c.Library), Starter);
    EXPECT_EQ(files.DialogStartFolder(), c.Dialogs);
  }
}

TEST_F(UserFiles, AWritableProgramDirectoryMakesNothingInTheDataHome) {
  Writable = true;
  EXPECT_EQ(Files().LibraryFileName(), StarterFile());
  EXPECT_FALSE(fs::exists(Home() + ".local"));
}

TEST_F(UserFiles, TheFirstStartCopiesTheStarterIntoAPrivateFolder) {
  const std::string name = Files().LibraryFileName();
  ASSERT_EQ(name, UserLibrary());
  EXPECT_EQ(ReadBytes(name), Starter);
  struct stat info {};
  ASSERT_EQ(::stat((Home() + ".local/share/mapwright").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The user's library is theirs from the first start on: neither a later start nor a new starter
// library replaces it, and a save lands in it, not beside the program.
TEST_F(UserFiles, TheUsersLibraryIsNeverReplaced) {
  const std::string name = Files().LibraryFileName();
  const TBytes mine(23040, 0x21);
  std::string error;
  ASSERT_TRUE(WriteFileSafely(name, mine.data(), mine.size(), error)) << error;
  WriteBytes(StarterFile(), TBytes(23040, 0x77));
  TUserFiles files = Files();
  EXPECT_EQ(files.LibraryFileName(), name);
  EXPECT_EQ(files.LastError(), "");
  EXPECT_EQ(ReadBytes(name), mine);
  EXPECT_EQ(ReadBytes(StarterFile()), TBytes(23040, 0x77));
}

// Whatever stands under the library's name in the data home is the user's business.
TEST_F(UserFiles, AnythingUnderTheLibrarysNameIsLeftAlone) {
  fs::create_directories(Home() + ".local/share/mapwright");
  struct TCase {
    const char* Name;
    void (*Make)(const std::string& path);
  };
  const TCase cases[] = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      {"a link that leads nowhere",
       [](const std::string& path) { fs::create_symlink("elsewhere.vt0", path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(UserLibrary());
    c.Make(UserLibrary());
    TUserFiles files = Files();
    EXPECT_EQ(files.LibraryFileName(), UserLibrary());
    EXPECT_EQ(files.LastError(), "");
    EXPECT_FALSE(fs::is_regular_file(UserLibrary()));
    EXPECT_FALSE(fs::exists(Home() + ".local/share/mapwright/elsewhere.vt0"));
  }
}

// A user library that cannot be prepared still has its name, so that the editor's load and save
// report the reason; nothing half-made is left.
TEST_F(UserFiles, APreparationThatFailsNamesTheReason) {
  struct TCase {
    const char* Name;
    void (*Spoil)(UserFiles& test);
    std::string Library;
    std::string Reason;
  };
  const std::string plain = Dir.File("plain");
  const std::string tooLong = Dir.File(std::string(300, 'x'));
  const TCase cases[] = {
      {"data home is a regular file",
       [](UserFiles& t) {
         WriteBytes(t.Dir.File("plain"), {1});
         t.Environment["XDG_DATA_HOME"] = t.Dir.File("plain");
       },
       plain + "/mapwright/library.vt0", "Not a directory"},
      {"data folder name is too long",
       [](UserFiles& t) { t.Environment["XDG_DATA_HOME"] = t.Dir.File(std::string(300, 'x')); },
       tooLong + "/mapwright/library.vt0", "File name too long"},
      {"no starter library", [](UserFiles& t) { fs::remove(t.StarterFile()); }, UserLibrary(),
       "No such file or directory"},
      {"starter library is a folder", [](UserFiles& t) { fs::create_directory(t.StarterFile()); },
       UserLibrary(), "is a directory"},
      {"starter library is a FIFO, which must not block",
       [](UserFiles& t) { ASSERT_EQ(::mkfifo(t.StarterFile().c_str(), 0600), 0); }, UserLibrary(),
       "is not a regular file"},
      {"starter library is too large",
       [](UserFiles& t) { WriteBytes(t.StarterFile(), TBytes(TUserFiles::MaxStarterBytes + 1)); },
       UserLibrary(), "too large"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Environment.erase("XDG_DATA_HOME");
    fs::remove_all(Home() + ".local");
    fs::remove_all(StarterFile());  // each case makes its own
    c.Spoil(*this);
    TUserFiles files = Files();
    const std::string name = files.LibraryFileName();
    EXPECT_EQ(name, c.Library);
    EXPECT_NE(files.LastError().find(c.Reason), std::string::npos) << files.LastError();
    std::error_code ignored;
    EXPECT_FALSE(fs::is_regular_file(name, ignored));
  }
}

TEST_F(UserFiles, WithoutAHomeTheLibraryStaysBesideTheProgram) {
  Environment.erase("HOME");
  TUserFiles files = Files();
  EXPECT_EQ(files.HomeFolder(), "");
  EXPECT_EQ(files.DataFolder(), "");
  EXPECT_EQ(files.LibraryFileName(), StarterFile());
  EXPECT_NE(files.LastError(), "");
  EXPECT_EQ(files.DialogStartFolder(), "");
}

TEST_F(UserFiles, TheAccountsHomeStandsInForAnUnsetHome) {
  Environment.erase("HOME");
  AccountHome = Dir.File("account");
  TUserFiles files = Files();
  EXPECT_EQ(files.HomeFolder(), AccountHome + "/");
  EXPECT_EQ(files.LibraryFileName(), AccountHome + "/.local/share/mapwright/library.vt0");
  EXPECT_EQ(files.DialogStartFolder(), AccountHome + "/");
}

// The real check asks the system; even root cannot write a folder under a regular file.
TEST(UserFilesHost, TheRealCheckAsksTheSystem) {
  TTempDir dir;
  WriteBytes(dir.File("plain"), {1});
  const TUserFilesHost host = TUserFilesHost::Real();
  EXPECT_TRUE(host.Writable(dir.Path().string()));
  EXPECT_FALSE(host.Writable(dir.File("plain") + "/folder"));
  EXPECT_FALSE(host.Writable(dir.File("missing")));
  EXPECT_EQ(TUserFiles(dir.Path().string()).LibraryFileName(), dir.File("library.vt0"));
  EXPECT_EQ(DialogStartFolder(dir.Path().string()), dir.Path().string() + "/");
}

}  // namespace
