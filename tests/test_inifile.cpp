// The INI profile layer: the pure text functions on their own, then the file functions and
// TIniFile on real files in a temporary configuration folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "platform/Tinifileu.h"
#include "platform/Tsyscallsu.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is on disk, so tests can tell CRLF from LF. A file that can't
// be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // A fatal assertion leaves only this helper, not the test that called it: the test is marked as
  // failed but runs on. It also forces the helper to return void.
  ASSERT_TRUE(out.good()) << path;
}

// The order of a directory walk is unspecified, so callers compare the result with a single name
// or look only at its size. Add a sort before comparing two or more names.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class TEnvOverride {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
  // literals. The old value is copied before the change, because setenv may invalidate what getenv
  // returned. A null value removes the variable for the time being.
  TEnvOverride(const char* name, const char* value) : FName(name) {
    const char* old = ::getenv(name);
    if (old != nullptr) {
      FOld = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~TEnvOverride() {
    // An empty optional means the variable did not exist, which is not the same as existing with
    // an empty value, so it is removed again instead of being set to "".
    if (FOld) {
      ::setenv(FName, FOld->c_str(), 1);
    } else {
      ::unsetenv(FName);
    }
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

// Every test gets its own folder; the configuration folder inside it does not exist yet.
class ProfileFiles : public ::testing::Test {
 protected:
  // The order of these four members matters: each is initialised from the one above it, and they
  // are destroyed in reverse, so the environment is restored before the temporary folder goes.
  TTempDir Temp;
  const fs::path& Root = Temp.Path();
  const fs::path Config = Root / "config";
  const TEnvOverride ConfigEnv{"XDG_CONFIG_HOME", Config.c_str()};
};

// ---- Integers. ---------------------------------------------------------------------------------

TEST(ParseProfileInteger, ReadsTheAcceptedFormsAndRejectsTheRest) {
  struct TCase {
    // A std::string and not a char pointer, because the last case holds a zero byte that must
    // count as part of the text.
    std::string Text;
    std::optional<std::int32_t> Value;
  };
  // Decimal text must fit a signed 32-bit number, while hexadecimal text may fill all 32 bits and
  // is then taken as signed: 2147483648 is rejected, but $80000000, the same number, gives
  // INT32_MIN, and $FFFFFFFF gives -1. The limit is on the value and not on the digit count, so
  // $0000000FF is 255 while $100000000 is rejected. Leading spaces are skipped; a leading tab, a
  // trailing space, or a sign next to a hexadecimal prefix spoils the number.
  const TCase cases[] = {
      {"0", 0},
      {"8421504", 8421504},
      {"007", 7},
      {"+12", 12},
      {"-8", -8},
      {"-0", 0},
      {"  42", 42},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0xFF", 255},
      {"0XFF", 255},
      {"$ff", 255},
      {"xFF", 255},
      {"XfF", 255},
      {"  0x10", 16},
      {"$0000000FF", 255},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFF", -1},
      {"$100000000", std::nullopt},
      {"FF", std::nullopt},
      {"-$C", std::nullopt},
      {"-0x0C", std::nullopt},
      {"+$1", std::nullopt},
      {"$-1", std::nullopt},
      {"1 2", std::nullopt},
      {"12 ", std::nullopt},
      {"\t12", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"0x0x5", std::nullopt},
      {"$fg", std::nullopt},
      {"true", std::nullopt},
      {"no", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ParseProfileInteger(c.Text), c.Value) << '"' << c.Text << '"';
  }
}

// ---- Finding a value in a text. ----------------------------------------------------------------

TEST(FindProfileValue, MatchesNamesLooselyAndTakesTheFirstKeyOfTheFirstSection) {
  struct TCase {
    std::string Text;
    std::string Section;
    std::string Key;
    // No value means that the key was not found; an empty string means that it was found with
    // nothing after the equals sign.
    std::optional<std::string> Value;
  };
  // Once the first section of the wanted name ends, the search is over: GridColor in a second
  // [Grid] is not found. A header without its closing bracket does not end a section, so the key
  // after "[Other" still belongs to Grid. The first equals sign splits the line, hence "GridColor
  // = a = b" gives "a = b", and a semicolon inside a value is plain text.
  const TCase cases[] = {
      {"[Grid]\nGridColor=255\n", "Grid", "GridColor", "255"},
      {"[grid]\ngridCOLOR=255\n", "GRID", "GridColor", "255"},
      {"  [ Grid ]  \n \t GridColor \t=\t 255 \t\n", "Grid", "GridColor", "255"},
      {"[Grid]\r\nGridColor=255\r\n", "Grid", "GridColor", "255"},
      {"[Grid]\r\nGridColor=255", "Grid", "GridColor", "255"},
      {"[Grid] ; the grid\nGridColor=255\n", "Grid", "GridColor", "255"},
      {"[Grid]\nGridColor=1\nGridColor=2\n", "Grid", "GridColor", "1"},
      {"[Grid]\nDrawGrid=1\n[Grid]\nGridColor=2\n", "Grid", "GridColor", std::nullopt},
      {"GridColor=1\n[Grid]\n", "Grid", "GridColor", std::nullopt},
      {"[Grid]\n;GridColor=1\n#GridColor=2\nGridColor=3\n", "Grid", "GridColor", "3"},
      {"[Grid]\nGridColor=\n", "Grid", "GridColor", ""},
      {"[Grid]\nGridColor = a = b\n", "Grid", "GridColor", "a = b"},
      {"[Grid]\nGridColor=1 ; not a comment\n", "Grid", "GridColor", "1 ; not a comment"},
      {"[Grid]\n[Other\nGridColor=4\n", "Grid", "GridColor", "4"},
      {"[Grid]\n=5\nGridColor\nGridColor=6\n", "Grid", "GridColor", "6"},
      {"[MainWindow]\nLeft=1\n[Splits]\nLeft=2\n", "Splits", "Left", "2"},
      {"[MainWindow]\nLeft=1\n[Splits]\nRight=2\n", "Splits", "Left", std::nullopt},
      {"[Grid]\n", "Grid", "GridColor", std::nullopt},
      {"", "Grid", "GridColor", std::nullopt},
      {"[Grid]\nGrid Color=7\n", "Grid", "GridColor", std::nullopt},
  };
  for (const TCase& c : cases) {
    const std::optional<std::string_view> found = FindProfileValue(c.Text, c.Section, c.Key);
    // The found view is turned into a string so that both sides are optionals of the same type.
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.Value)
        << '"' << c.Text << "\" [" << c.Section << "] " << c.Key;
  }
}

// ---- Setting a value in a text. ----------------------------------------------------------------

TEST(SetProfileValue, ChangesOnlyTheValueOrAddsOneLine) {
  struct TCase {
    std::string Text;
    std::string Section;
    std::string Key;
    std::string Value;
    std::string Expected;
  };
  // A replaced value keeps the blanks around it and the key's own spelling. A new key goes after
  // the last key line of its section, before any blank lines and comments that follow, or right
  // below the header if there are no keys. It goes into the first section of that name even if a
  // later one already has the key, since the reader looks only in the first. A missing section is
  // added at the end.
  const TCase cases[] = {
      {"", "Grid", "GridColor", "255", "[Grid]\nGridColor=255\n"},
      {"[Grid]\nGridColor=1\n", "Grid", "GridColor", "255", "[Grid]\nGridColor=255\n"},
      {"[grid]\r\n  gridcolor =\t0xFF  \r\n", "Grid", "GridColor", "255",
       "[grid]\r\n  gridcolor =\t255  \r\n"},
      {"[Grid]\nGridColor=\n", "Grid", "GridColor", "7", "[Grid]\nGridColor=7\n"},
      {"[Grid]\nGridColor=   \n", "Grid", "GridColor", "7", "[Grid]\nGridColor=7   \n"},
      {"[Grid]\nGridColor=1\nGridColor=2\n", "Grid", "GridColor", "3",
       "[Grid]\nGridColor=3\nGridColor=2\n"},
      {"[Grid]\nDrawGrid=1\n\n; note\n[Other]\n", "Grid", "GridColor", "3",
       "[Grid]\nDrawGrid=1\nGridColor=3\n\n; note\n[Other]\n"},
      {"[Grid]\n; note\n[Other]\n", "Grid", "GridColor", "3",
       "[Grid]\nGridColor=3\n; note\n[Other]\n"},
      {"[Grid]\nA=1\n; x=y\n# u=v\n", "Grid", "GridColor", "3",
       "[Grid]\nA=1\nGridColor=3\n; x=y\n# u=v\n"},
      {"[Grid]\r\nDrawGrid=1\r\n", "Grid", "GridColor", "3",
       "[Grid]\r\nDrawGrid=1\r\nGridColor=3\r\n"},
      {"[Grid]\nDrawGrid=1", "Grid", "GridColor", "3", "[Grid]\nDrawGrid=1\nGridColor=3"},
      {"[Grid]", "Grid", "GridColor", "3", "[Grid]\nGridColor=3"},
      {"[Other]\nA=1\n", "Grid", "GridColor", "3", "[Other]\nA=1\n[Grid]\nGridColor=3\n"},
      {"[Other]\r\nA=1\r\n", "Grid", "GridColor", "3",
       "[Other]\r\nA=1\r\n[Grid]\r\nGridColor=3\r\n"},
      {"; only a comment", "Grid", "GridColor", "3", "; only a comment\n[Grid]\nGridColor=3"},
      {"[Grid]\nA=1\n[Other]\n[Grid]\nGridColor=1\n", "Grid", "GridColor", "3",
       "[Grid]\nA=1\nGridColor=3\n[Other]\n[Grid]\nGridColor=1\n"},
      {"[MainWindow]\nLeft=1\n[Splits]\n", "Splits", "Left", "2",
       "[MainWindow]\nLeft=1\n[Splits]\nLeft=2\n"},
  };
  for (const TCase& c : cases) {
    // Added lines follow the text's own line ends. A last line without a break gets one before the
    // new line, and the result again ends without a break: "[Grid]" becomes "[Grid]\nGridColor=3".
    EXPECT_EQ(SetProfileValue(c.Text, c.Section, c.Key, c.Value), c.Expected)
        << '"' << c.Text << "\" [" << c.Section << "] " << c.Key << '=' << c.Value;
  }
}

// Junk of every kind is skipped by the reader, survives a write, and the written key reads back.
TEST(SetProfileValue, SurvivesArbitraryBytes) {
  const std::string longLine(100000, 'q');
  // The case with zero bytes gives its length of 9 explicitly; built from the literal alone, the
  // string would stop at the first zero and be empty.
  const std::string cases[] = {
      "[",
      "=",
      "]",
      "[]",
      "[=]",
      "\r",
      "\r\n\r\n",
      "\n\n\n",
      std::string("\0\0[\0]\0=\0\n", 9),
      "\xff\xfe[\xc3\x28]\n\xe2\x82=\xa0\n",
      longLine,
      "[" + longLine + "\n" + longLine + "=" + longLine + "\n",
      "[Other]\n" + longLine + "=\n=" + longLine,
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(FindProfileValue(text, "Grid", "GridColor"), std::nullopt);
    const std::string written = SetProfileValue(text, "Grid", "GridColor", "255");
    // None of the texts has a [Grid] section, so the write may only append, and the old bytes must
    // come back unchanged as the beginning of the result.
    EXPECT_EQ(written.substr(0, text.size()), text);
    // This also shows that a text such as "[" gets a line break before the new header. Without it,
    // [Grid] would run on from the junk and not start a line.
    EXPECT_EQ(FindProfileValue(written, "Grid", "GridColor"), "255");
  }
}

TEST(FindProfileValue, ReturnsALongValueWhole) {
  const std::string value(100000, '7');
  // The text is a temporary, but it lives until the whole comparison is done, so a view into it is
  // still valid here. The cut to ProfileBufferSize belongs to the file functions, not to this
  // search.
  EXPECT_EQ(FindProfileValue("[Grid]\nGridColor=" + value + "\n", "Grid", "GridColor"), value);
}

// ---- Where the file lives. ---------------------------------------------------------------------

TEST(ProfileFilePath, PutsABareNameIntoTheConfigurationFolder) {
  struct TCase {
    // Null stands for an unset variable, which a std::string could not express.
    const char* ConfigHome;
    std::string Expected;
  };
  // Only an absolute XDG_CONFIG_HOME counts. A relative, empty or unset one falls back to .config
  // under HOME, so a relative setting never makes the result depend on the current folder.
  const TCase cases[] = {
      {"/etc/somewhere", "/etc/somewhere/MAPWRIGHT.INI"},
      {"relative/config", "/home/tester/.config/MAPWRIGHT.INI"},
      {"", "/home/tester/.config/MAPWRIGHT.INI"},
      {nullptr, "/home/tester/.config/MAPWRIGHT.INI"},
  };
  // HOME is fixed as well, because three of the four cases fall back to it.
  const TEnvOverride home("HOME", "/home/tester");
  for (const TCase& c : cases) {
    // Made anew in each round, so the previous value is put back before the next case sets its
    // own.
    const TEnvOverride config("XDG_CONFIG_HOME", c.ConfigHome);
    EXPECT_EQ(ProfileFilePath("MAPWRIGHT.INI"), fs::path(c.Expected))
        << (c.ConfigHome ? c.ConfigHome : "(unset)");
  }
}

TEST(ProfileFilePath, UsesANameWithAFolderAsItStands) {
  const TEnvOverride config("XDG_CONFIG_HOME", "/etc/somewhere");
  // Paths are compared by their parts, without being resolved, so dropping the leading "./" would
  // fail here. The absolute configuration folder set above would show up if it were joined on.
  EXPECT_EQ(ProfileFilePath("./MAPWRIGHT.INI"), fs::path("./MAPWRIGHT.INI"));
  EXPECT_EQ(ProfileFilePath("/tmp/x/MAPWRIGHT.INI"), fs::path("/tmp/x/MAPWRIGHT.INI"));
}

// ---- Reading and writing files. ----------------------------------------------------------------

TEST_F(ProfileFiles, FirstWriteCreatesAPrivateFolderAndAnLfFile) {
  ASSERT_TRUE(WritePrivateProfileString("Grid", "GridColor", "255", "test.ini"));
  // The second write finds the folder and the file in place and has to extend the text, not start
  // it again.
  ASSERT_TRUE(WritePrivateProfileString("Grid", "DrawGrid", "1", "test.ini"));
  EXPECT_EQ(ReadText(Config / "test.ini"), "[Grid]\nGridColor=255\nDrawGrid=1\n");
  // Access is for the owner alone, mode 0700.
  EXPECT_EQ(fs::status(Config).permissions() & fs::perms::all, fs::perms::owner_all);
  // A single entry shows that no helper file stays behind next to the result.
  EXPECT_EQ(FolderEntries(Config), std::vector<std::string>{"test.ini"});
}

TEST_F(ProfileFiles, ReadingGivesTheDefaultForAnythingMissing) {
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "test.ini"), "dflt");
  // A read must not create the configuration folder; only a write does that.
  EXPECT_FALSE(fs::exists(Config));
  // This also creates the configuration folder itself, which other.ini needs below.
  fs::create_directories(Config / "test.ini");  // a folder where the file should be
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "test.ini"), "dflt");
  WriteText(Config / "other.ini", "[Grid]\nDrawGrid=1\n");
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "other.ini"), "dflt");
  EXPECT_EQ(GetPrivateProfileString("Grid", "DrawGrid", "dflt", "other.ini"), "1");
}

TEST_F(ProfileFiles, ReadingCutsAValueToTheBuffer) {
  fs::create_directories(Config);
  const std::string value(ProfileBufferSize + 500, 'v');
  WriteText(Config / "test.ini", "[Grid]\nGridColor=" + value + "\n");
  // One character less than the buffer size, as with the Windows call of this name, where the size
  // includes the closing zero.
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "", "test.ini"),
            value.substr(0, ProfileBufferSize - 1));
}

TEST_F(ProfileFiles, WritingKeepsThePermissionBits) {
  fs::create_directories(Config);
  WriteText(Config / "test.ini", "[Grid]\nGridColor=1\n");
  // Mode 0640 is neither 0600 nor 0644, the modes new files usually get, so a replacement that did
  // not take over the old bits would be noticed.
  fs::permissions(Config / "test.ini",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WritePrivateProfileString("Grid", "GridColor", "2", "test.ini"));
  EXPECT_EQ(fs::status(Config / "test.ini").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadText(Config / "test.ini"), "[Grid]\nGridColor=2\n");
}

TEST_F(ProfileFiles, WritingThroughALinkReplacesTheLinkedFile) {
  fs::create_directories(Config);
  WriteText(Root / "real.ini", "[Grid]\nGridColor=1\n");
  fs::create_symlink(Root / "real.ini", Config / "test.ini");
  ASSERT_TRUE(WritePrivateProfileString("Grid", "GridColor", "2", "test.ini"));
  // Putting the new file under the link's own name would turn the link into a plain file and leave
  // real.ini with the old value. The link has to be followed first.
  EXPECT_TRUE(fs::is_symlink(Config / "test.ini"));
  EXPECT_EQ(ReadText(Root / "real.ini"), "[Grid]\nGridColor=2\n");
  EXPECT_EQ(FolderEntries(Config), std::vector<std::string>{"test.ini"});
}

TEST_F(ProfileFiles, WritesThatCannotSucceedReportFailureAndLeaveNoDebris) {
  struct TCase {
    std::string Name;
    std::string Section;
    std::string Key;
    std::string Value;
  };
  // A folder stands where a file is wanted, and below a plain file stands where a folder is
  // wanted; the first two cases use these. All names are absolute, so the configuration folder
  // plays no part.
  fs::create_directories(Root / "in" / "dir.ini");
  WriteText(Root / "plain", "x");
  // The first three cases fail on the path, the rest on text that would not read back as written.
  // The key "Grid=Color" would come back as key Grid with the value "Color=1", a line break in the
  // value would start a new section, and a blank at the end would be trimmed by the reader.
  const TCase cases[] = {
      {(Root / "in" / "dir.ini").string(), "Grid", "GridColor", "1"},
      {(Root / "plain" / "test.ini").string(), "Grid", "GridColor", "1"},
      {(Root / "in" / std::string(NAME_MAX + 1, 'n')).string(), "Grid", "GridColor", "1"},
      {(Root / "in" / "test.ini").string(), "Grid", "Grid=Color", "1"},
      {(Root / "in" / "test.ini").string(), "Grid", "", "1"},
      {(Root / "in" / "test.ini").string(), "Grid", "[GridColor", "1"},
      {(Root / "in" / "test.ini").string(), "Grid", " GridColor", "1"},
      {(Root / "in" / "test.ini").string(), "Gr]d", "GridColor", "1"},
      {(Root / "in" / "test.ini").string(), "", "GridColor", "1"},
      {(Root / "in" / "test.ini").string(), "Grid", "GridColor", "1\n[Other]"},
      {(Root / "in" / "test.ini").string(), "Grid", "GridColor", "1 "},
  };
  for (const TCase& c : cases) {
    // The message shows only the first 80 characters of the path, because one case has a name
    // longer than NAME_MAX.
    EXPECT_FALSE(WritePrivateProfileString(c.Section, c.Key, c.Value, c.Name))
        << c.Name.substr(0, 80) << " [" << c.Section << "] " << c.Key << '=' << c.Value;
  }
  // The refused keys, sections and values must not even create test.ini, so dir.ini stays the only
  // entry.
  EXPECT_EQ(FolderEntries(Root / "in"), std::vector<std::string>{"dir.ini"});
  EXPECT_TRUE(fs::is_empty(Root / "in" / "dir.ini"));
  EXPECT_EQ(ReadText(Root / "plain"), "x");
}

TEST_F(ProfileFiles, AConfigurationFolderThatIsAFileFailsTheWrite) {
  WriteText(Config, "not a folder");
  // The name has no folder part, so it leads below the configuration path, and no folder can be
  // made where a plain file stands.
  EXPECT_FALSE(WritePrivateProfileString("Grid", "GridColor", "1", "test.ini"));
  EXPECT_EQ(ReadText(Config), "not a folder");
}

TEST_F(ProfileFiles, AWriteThatFailsHalfwayKeepsTheOldFile) {
  fs::create_directories(Config);
  const std::string old = "; hand-made\n[Grid]\nGridColor=1\n";
  WriteText(Config / "test.ini", old);
  {
    // The old text has 31 bytes, so the limit is 35. The new value is 8 characters longer than the
    // old one and needs 39, so the write starts well and then runs out of room.
    const TFileSizeLimit limit(old.size() + 4);
    EXPECT_FALSE(WritePrivateProfileString("Grid", "GridColor", "123456789", "test.ini"));
  }
  // Writing straight over the old file would have damaged it by now; it has to stay whole until
  // the new text is complete.
  EXPECT_EQ(ReadText(Config / "test.ini"), old);
  EXPECT_EQ(FolderEntries(Config), std::vector<std::string>{"test.ini"});
}

// A FIFO or a device under the file's name could hang or flood a reader: they read as a file
// that cannot be read, and are never written over.
TEST_F(ProfileFiles, SpecialFilesReadAsUnreadableAndAreNeverReplaced) {
  fs::create_directories(Config);
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so careless
  // code would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((Config / "fifo.ini").c_str(), 0600), 0);
  // This device never reports an end of file. Going through a link also shows that the kind of the
  // target is what counts, not that of the link.
  fs::create_symlink("/dev/zero", Config / "zero.ini");
  for (const char* name : {"fifo.ini", "zero.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", name), "dflt");
    EXPECT_FALSE(WritePrivateProfileString("Grid", "GridColor", "1", name));
  }
  // status follows links and is_symlink does not, so the two checks show that both names still are
  // what they were before the write.
  EXPECT_EQ(fs::status(Config / "fifo.ini").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(Config / "zero.ini"));
  EXPECT_EQ(FolderEntries(Config).size(), 2u);
}

// A file far larger than any settings file is nobody's settings: it is neither read nor cut.
TEST_F(ProfileFiles, AHugeFileIsNeitherReadNorReplaced) {
  fs::create_directories(Config);
  const std::string head = "[Grid]\nGridColor=1\n";
  WriteText(Config / "test.ini", head);
  // One byte above 16 MiB, that is 16777217; the largest size still accepted is 16777216.
  const std::uintmax_t size = (std::uintmax_t(16) << 20) + 1;
  // Growing the file fills it with zero bytes after the key, so the key is still there to be
  // found, and the default below can only come from the size.
  fs::resize_file(Config / "test.ini", size);
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "test.ini"), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("Grid", "GridColor", "2", "test.ini"));
  EXPECT_EQ(fs::file_size(Config / "test.ini"), size);
  EXPECT_EQ(FolderEntries(Config), std::vector<std::string>{"test.ini"});
  // One byte less is still read.
  fs::resize_file(Config / "test.ini", size - 1);
  // The zero bytes after the section do not disturb the key in front of them.
  EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "test.ini"), "1");
}

// What no path can do to root: the drive fails to sync the new text, or to read the old one.
TEST_F(ProfileFiles, AFailingDriveKeepsTheOldFileAndLeavesNoDebris) {
  fs::create_directories(Config);
  const std::string old = "; hand-made\n[Grid]\nGridColor=1\n";
  WriteText(Config / "test.ini", old);
  const struct {
    const char* Name;
    // A plain function pointer is enough, since the lambdas below capture nothing. Each replaces
    // one call in the table and leaves the others real.
    void (*Break)(TSyscalls&);
    const char* ReadBack;  // what a read gives meanwhile
  } cases[] = {
      {"sync",
       [](TSyscalls& calls) {
         // The sync failure hits only the write; a read does not need this call and still gives
         // the stored 1.
         calls.Fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       "1"},
      {"read",
       [](TSyscalls& calls) {
         // The return type is spelled out because -1 alone would make the lambda return int. A
         // write depends on this call too: it needs the old text to change it, and taking an
         // unreadable file for an empty one would lose the other settings.
         calls.Read = [](int, void*, std::size_t) -> ssize_t {
           errno = EIO;
           return -1;
         };
       },
       "dflt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each round starts from the real calls, so the failure of one case does not carry over into
    // the next.
    TSyscalls calls = TSyscalls::Real();
    c.Break(calls);
    {
      // The failing calls are in force only in this scope; the file is checked after they are
      // gone.
      const TSyscallsOverride seam(calls);
      EXPECT_FALSE(WritePrivateProfileString("Grid", "GridColor", "2", "test.ini"));
      EXPECT_EQ(GetPrivateProfileString("Grid", "GridColor", "dflt", "test.ini"), c.ReadBack);
    }
    EXPECT_EQ(ReadText(Config / "test.ini"), old);
    EXPECT_EQ(FolderEntries(Config), std::vector<std::string>{"test.ini"});
  }
}

// ---- TIniFile. ---------------------------------------------------------------------------------

TEST_F(ProfileFiles, IniFileCreationTouchesNoFile) {
  const TIniFile ini("test.ini");
  // The name comes back as it was given, not as the full path in the configuration folder.
  EXPECT_EQ(ini.FileName(), "test.ini");
  EXPECT_FALSE(fs::exists(Config));
}

TEST_F(ProfileFiles, IniFileWritesValueFormsThatReadBack) {
  const TIniFile ini("test.ini");
  ini.WriteInteger("Numbers", "Min", INT32_MIN);
  ini.WriteInteger("Numbers", "Max", INT32_MAX);
  ini.WriteInteger("Numbers", "Zero", 0);
  ini.WriteBool("Flags", "On", true);
  ini.WriteBool("Flags", "Off", false);
  EXPECT_EQ(ReadText(Config / "test.ini"),
            "[Numbers]\nMin=-2147483648\nMax=2147483647\nZero=0\n[Flags]\nOn=1\nOff=0\n");
  // The default of 5 matches none of the stored numbers, so a failed read cannot pass for a good
  // one. The lower-case names show that case is ignored here too.
  EXPECT_EQ(ini.ReadInteger("numbers", "min", 5), INT32_MIN);
  EXPECT_EQ(ini.ReadInteger("Numbers", "Max", 5), INT32_MAX);
  EXPECT_EQ(ini.ReadInteger("Numbers", "Zero", 5), 0);
  EXPECT_EQ(ini.ReadInteger("Numbers", "Missing", 5), 5);
  // Each default is the opposite of the stored value, for the same reason.
  EXPECT_TRUE(ini.ReadBool("Flags", "On", false));
  EXPECT_FALSE(ini.ReadBool("Flags", "Off", true));
}

TEST_F(ProfileFiles, IniFileReadsBooleansAsIntegers) {
  fs::create_directories(Config);
  WriteText(Config / "test.ini", "[F]\nTwo=2\nMinus=-1\nHex=0x10\nZero=0\nWord=true\nEmpty=\n");
  const TIniFile ini("test.ini");
  struct TCase {
    const char* Key;
    bool Default;
    bool Value;
  };
  // Any number other than zero is true, including -1 and 0x10. The word "true" is not a number, so
  // it gives the default, as an empty or missing value does; Word and Empty are read with both
  // defaults to show this.
  const TCase cases[] = {
      {"Two", false, true},  {"Minus", false, true},  {"Hex", false, true},
      {"Zero", true, false}, {"Word", false, false},  {"Word", true, true},
      {"Empty", true, true}, {"Empty", false, false}, {"Missing", true, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ini.ReadBool("F", c.Key, c.Default), c.Value) << c.Key << ' ' << c.Default;
  }
}

TEST_F(ProfileFiles, IniFileRaisesTheWriteErrorWithTheGivenName) {
  WriteText(Config, "not a folder");
  const TIniFile ini("test.ini");
  try {
    ini.WriteInteger("Grid", "GridColor", 1);
    // Reached only if the write returns normally; without it a silent failure would pass the test.
    FAIL() << "no error raised";
  } catch (const EIniFileException& error) {
    // The message carries the short name the object was made with, not the resolved path.
    EXPECT_STREQ(error.what(), "Unable to write to test.ini");
  }
  EXPECT_THROW(ini.WriteBool("Grid", "DrawGrid", true), EIniFileException);
}

}  // namespace

// ---- TIniSnapshot. -----------------------------------------------------------------------------

TEST_F(ProfileFiles, ASnapshotReadsWhatTheIniFileReadsFromTheFileAsItWas) {
  const TIniFile ini("test.ini");
  // The list mixes spellings, a key found only in a second [Tabs] section (File3), a value longer
  // than the buffer, and a missing key and section, so the places where two readers could differ
  // are covered.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Tabs", "File1"}, {"tabs", "FILE2"}, {"Tabs", "File3"},   {"Tabs", "Active"},
      {"F", "Two"},      {"F", "Hex"},      {"F", "Word"},       {"F", "Empty"},
      {"F", "Long"},     {"F", "Missing"},  {"Missing", "File1"}};
  // The TIniFile serves as the reference and is asked at the time of the comparison, so the file
  // must not change between taking the snapshot and calling this.
  const auto same = [&](const TIniSnapshot& snapshot, const std::string& what) {
    for (const auto& [section, key] : keys) {
      SCOPED_TRACE(what + " " + section + "/" + key);
      EXPECT_EQ(snapshot.ReadString(section, key, "dflt"), ini.ReadString(section, key, "dflt"));
      EXPECT_EQ(snapshot.ReadInteger(section, key, -7), ini.ReadInteger(section, key, -7));
      // Booleans are read with both defaults; with only one, a wrong fallback could agree by
      // chance.
      EXPECT_EQ(snapshot.ReadBool(section, key, true), ini.ReadBool(section, key, true));
      EXPECT_EQ(snapshot.ReadBool(section, key, false), ini.ReadBool(section, key, false));
    }
  };
  same(TIniSnapshot("test.ini"), "no file");
  fs::create_directories(Config / "test.ini");  // a folder where the file should be
  same(TIniSnapshot("test.ini"), "a folder");
  // Removes only the empty folder test.ini; the configuration folder stays for the file written
  // next.
  fs::remove(Config / "test.ini");
  const std::string text =
      "[Tabs]\r\nFile1 = /a/b.vt1 \r\nfile2=x\r\nActive=$1F\r\n[Tabs]\r\nFile3=no\r\n"
      "[F]\nTwo=2\nHex=0x10\nWord=true\nEmpty=\nLong=" +
      std::string(ProfileBufferSize + 10, 'v') + "\n";
  WriteText(Config / "test.ini", text);
  const TIniSnapshot snapshot("test.ini");
  same(snapshot, "a file");
  EXPECT_EQ(snapshot.ReadString("TABS", "file1", ""), "/a/b.vt1");
  // $1F is 1 * 16 + 15 = 31, so the snapshot understands the same number forms as the file reader.
  EXPECT_EQ(snapshot.ReadInteger("Tabs", "Active", 0), 31);
  // Read once: a change made since is not seen, and the snapshot never writes.
  ini.WriteString("Tabs", "File1", "/c.vt1");
  EXPECT_EQ(snapshot.ReadString("Tabs", "File1", ""), "/a/b.vt1");
  // A new snapshot sees the change, which shows that the write did reach the file and that only
  // the older snapshot held on to its text.
  EXPECT_EQ(TIniSnapshot("test.ini").ReadString("Tabs", "File1", ""), "/c.vt1");
}
