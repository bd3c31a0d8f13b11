// The settings store over real files in a temporary configuration folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "platform/Tinifileu.h"
#include "settings/Tsettingsu.h"

namespace fs = std::filesystem;

namespace {

// The eleven keys in the order the store reads and writes them, with the field each fills.
struct TKeyField {
  // Section and Key are spelled as the store writes them. FieldOf compares them exactly, so the
  // case-insensitive reading of the store does not apply here.
  const char* Section;
  const char* Key;
  // Captureless lambdas convert to this plain function pointer. Widening to 64 bits lets bool and
  // 32-bit fields, negative ones included, be compared through one type without loss.
  std::int64_t (*Get)(const TSettings&);
};

const TKeyField KeyFields[] = {
    {"General", "RememberWindowPositions",
     [](const TSettings& s) -> std::int64_t { return s.RememberWindowPositions; }},
    {"Grid", "DrawGrid", [](const TSettings& s) -> std::int64_t { return s.DrawGrid; }},
    {"Grid", "GridColor", [](const TSettings& s) -> std::int64_t { return s.GridColor; }},
    {"MainWindow", "Maximized", [](const TSettings& s) -> std::int64_t { return s.Maximized; }},
    {"MainWindow", "Left", [](const TSettings& s) -> std::int64_t { return s.Left; }},
    {"MainWindow", "Top", [](const TSettings& s) -> std::int64_t { return s.Top; }},
    {"MainWindow", "Width", [](const TSettings& s) -> std::int64_t { return s.Width; }},
    {"MainWindow", "Height", [](const TSettings& s) -> std::int64_t { return s.Height; }},
    {"Splits", "Left", [](const TSettings& s) -> std::int64_t { return s.SplitLeft; }},
    {"Splits", "LeftRight", [](const TSettings& s) -> std::int64_t { return s.SplitLeftRight; }},
    {"Splits", "Right", [](const TSettings& s) -> std::int64_t { return s.SplitRight; }},
};

// Looks a field up by its names, for tests whose cases name a single key. The section must match
// too, because "Left" exists under both MainWindow and Splits.
std::int64_t FieldOf(const TSettings& settings, const std::string& section,
                     const std::string& key) {
  for (const TKeyField& field : KeyFields) {
    if (section == field.Section && key == field.Key) {
      return field.Get(settings);
    }
  }
  // ADD_FAILURE does not return, so it can be used in a function with a result. The 0 below only
  // completes the call; the test has already failed by then.
  ADD_FAILURE() << "no such key [" << section << "] " << key;
  return 0;
}

// What a run without a settings file leaves behind.
const std::string DefaultFile =
    "[General]\nRememberWindowPositions=1\n"
    "[Grid]\nDrawGrid=0\nGridColor=8421504\n"
    "[MainWindow]\nMaximized=0\nLeft=0\nTop=0\nWidth=600\nHeight=400\n"
    "[Splits]\nLeft=200\nLeftRight=280\nRight=200\n";

// Position i belongs to KeyFields[i]. The two values of 200 are half the default height of 400,
// while 280 is a fixed default.
const std::int64_t DefaultValues[] = {1, 0, 8421504, 0, 0, 0, 600, 400, 200, 280, 200};

// Taking the array by reference makes a list with more than eleven values a compile error. The
// loop counts over KeyFields but indexes values, so a new key means extending the table, this
// bound and the value lists together.
void ExpectValues(const TSettings& settings, const std::int64_t (&values)[11],
                  const std::string& context) {
  for (std::size_t i = 0; i < std::size(KeyFields); ++i) {
    EXPECT_EQ(KeyFields[i].Get(settings), values[i])
        << context << ": [" << KeyFields[i].Section << "] " << KeyFields[i].Key;
  }
}

// Binary mode keeps carriage returns visible to the comparisons. A file that cannot be opened
// reads as an empty string, not as an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASSERT_TRUE needs a function returning void and leaves only this function, so a calling test
// carries on after the failure.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// Every test gets its own configuration folder, so that none touches the real settings.
class SettingsStore : public ::testing::Test {
 protected:
  // Must stay the first member: Root refers into it, and Config and IniPath are built from Root in
  // declaration order.
  TTempDir Temp;
  const fs::path& Root = Temp.Path();
  const fs::path Config = Root / "config";
  const fs::path IniPath = Config / SettingsFileName;
  // Empty means the variable was not set at all, which TearDown must tell apart from a variable
  // set to an empty text.
  std::optional<std::string> OldConfigHome;

  void SetUp() override {
    // The text is copied at once because the setenv below may invalidate the pointer getenv
    // returned. Config itself is not created, so a test starts without a settings folder.
    if (const char* old = ::getenv("XDG_CONFIG_HOME")) {
      OldConfigHome = old;
    }
    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
  }
  void TearDown() override {
    if (OldConfigHome) {
      ::setenv("XDG_CONFIG_HOME", OldConfigHome->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  void WriteIni(const std::string& text) {
    // Does nothing when the folder is already there, so a loop can call WriteIni for each case;
    // WriteText then replaces the whole file.
    fs::create_directories(Config);
    WriteText(IniPath, text);
  }
  std::string IniText() const { return ReadText(IniPath); }
};

TEST_F(SettingsStore, WithoutAFileGivesDefaultsAndWritesThemAll) {
  // The first pass leaves the writing to the destructor, the second calls Save and checks that the
  // destructor adds nothing to the result.
  for (const bool saveFirst : {false, true}) {
    // Removes what the previous pass left, including the file that its last store wrote on going
    // out of scope.
    fs::remove_all(Config);
    // Created with new so that the test decides when the destructor, and with it the write, runs.
    auto* settings = new TSettings;
    ExpectValues(*settings, DefaultValues, "no file");
    EXPECT_FALSE(settings->Changed);
    EXPECT_FALSE(fs::exists(Config)) << "reading must not create anything";
    if (saveFirst) {
      settings->Save();
      EXPECT_EQ(IniText(), DefaultFile);
    }
    delete settings;
    EXPECT_EQ(IniText(), DefaultFile) << "save first: " << saveFirst;
    const TSettings again;
    ExpectValues(again, DefaultValues, "read back");
  }
}

// Each case puts one key in an otherwise empty file, reads it, lets the destructor write, and
// looks the key up again. "$ff" is read as 255 and comes back as the decimal text "255".
TEST_F(SettingsStore, ValueTextsReadAsTheirKeysAllowAndAreWrittenBackPlainly) {
  struct TCase {
    const char* Section;
    const char* Key;
    std::string Text;
    std::int64_t Value;
    const char* Written;
  };
  // A text that is no valid number gives the key's default: "FF" without a prefix gives 8421504,
  // and 2147483648, one past the 32-bit maximum, gives 0. $FFFFFFFF is accepted as a 32-bit
  // pattern and becomes -1. For the two switches any nonzero number counts as 1, while words such
  // as "true" or "no" leave the default.
  const TCase cases[] = {
      {"Grid", "GridColor", "0xFF", 255, "255"},
      {"Grid", "GridColor", "0XFF", 255, "255"},
      {"Grid", "GridColor", "$ff", 255, "255"},
      {"Grid", "GridColor", "xFF", 255, "255"},
      {"Grid", "GridColor", "FF", 8421504, "8421504"},
      {"MainWindow", "Top", "+12", 12, "12"},
      {"MainWindow", "Top", "-$C", 0, "0"},
      {"MainWindow", "Top", "-0x0C", 0, "0"},
      {"MainWindow", "Top", "1 2", 0, "0"},
      {"MainWindow", "Left", "-2147483648", INT32_MIN, "-2147483648"},
      {"MainWindow", "Left", "2147483648", 0, "0"},
      {"MainWindow", "Width", "$FFFFFFFF", -1, "-1"},
      {"MainWindow", "Width", "", 600, "600"},
      {"Splits", "Left", "-8", -8, "-8"},
      {"Splits", "LeftRight", "$10", 16, "16"},
      {"Grid", "DrawGrid", "true", 0, "0"},
      {"Grid", "DrawGrid", "2", 1, "1"},
      {"Grid", "DrawGrid", "-1", 1, "1"},
      {"Grid", "DrawGrid", "0x10", 1, "1"},
      {"General", "RememberWindowPositions", "no", 1, "1"},
      {"General", "RememberWindowPositions", "0", 0, "0"},
  };
  for (const TCase& c : cases) {
    WriteIni(std::string("[").append(c.Section) + "]\n" + c.Key + "=" + c.Text + "\n");
    auto* settings = new TSettings;
    EXPECT_EQ(FieldOf(*settings, c.Section, c.Key), c.Value)
        << "[" << c.Section << "] " << c.Key << "=" << c.Text;
    // The write happens here, so the file may only be examined afterwards.
    delete settings;
    EXPECT_EQ(FindProfileValue(IniText(), c.Section, c.Key), c.Written)
        << "[" << c.Section << "] " << c.Key << "=" << c.Text;
  }
}

// The defaults of the outer splits follow the height just read, not the default height. Division
// truncates toward zero: 701 gives 350 and -401 gives -200. "7 00" is unreadable, so 400 applies
// and gives 200. A split present in the file wins over the derived value, and LeftRight stays at
// 280 throughout.
TEST_F(SettingsStore, SplitDefaultsAreHalfTheHeightAsRead) {
  struct TCase {
    std::string Text;
    std::int32_t SplitLeft;
    std::int32_t SplitRight;
  };
  const TCase cases[] = {
      {"[MainWindow]\nHeight=700\n", 350, 350},
      {"[MainWindow]\nHeight=-401\n", -200, -200},
      {"[MainWindow]\nHeight=7 00\n", 200, 200},
      {"[MainWindow]\nHeight=701\n[Splits]\nRight=5\n", 350, 5},
  };
  for (const TCase& c : cases) {
    WriteIni(c.Text);
    const TSettings settings;
    EXPECT_EQ(settings.SplitLeft, c.SplitLeft) << c.Text;
    EXPECT_EQ(settings.SplitRight, c.SplitRight) << c.Text;
    EXPECT_EQ(settings.SplitLeftRight, 280) << c.Text;
  }
}

TEST_F(SettingsStore, EveryValueSurvivesARunAndChangedStaysOut) {
  // Listed in KeyFields order, matching the assignments below. Every value differs from its
  // default, so a key that was not written or not read back would show up.
  const std::int64_t values[] = {0, 1, -1, 1, INT32_MIN, INT32_MAX, -600, 0, 17, -280, 123456};
  auto* settings = new TSettings;
  settings->RememberWindowPositions = false;
  settings->DrawGrid = true;
  settings->GridColor = -1;
  settings->Maximized = true;
  settings->Left = INT32_MIN;
  settings->Top = INT32_MAX;
  settings->Width = -600;
  settings->Height = 0;
  settings->SplitLeft = 17;
  settings->SplitLeftRight = -280;
  settings->SplitRight = 123456;
  settings->Changed = true;
  delete settings;
  EXPECT_EQ(IniText().find("Changed"), std::string::npos);
  const TSettings again;
  ExpectValues(again, values, "read back");
  EXPECT_FALSE(again.Changed);
}

// Section and key names match regardless of case and surrounding blanks, so "[ GRID ]" and
// "gridcolor" are the store's own. Comments, foreign sections and unknown keys have to come
// through unchanged.
TEST_F(SettingsStore, AHandEditedFileKeepsEveryLineTheStoreDoesNotOwn) {
  WriteIni(
      "; settings tidied by hand\r\n"
      "\r\n"
      "[general]\r\n"
      "  rememberwindowpositions = 0\r\n"
      "\r\n"
      "[Editor Notes]\r\n"
      "Owner = someone\r\n"
      "# keep this\r\n"
      "[ GRID ]\r\n"
      "gridcolor\t=\t$0000FF\r\n"
      "Unknown=1\r\n"
      "\r\n"
      "[MainWindow]\r\n"
      "WIDTH = 1024 \r\n"
      "height=768\r\n"
      "; trailing comment\r\n");
  auto* settings = new TSettings;
  // $0000FF is 255, and the height of 768 makes both absent outer splits 384. The missing keys of
  // MainWindow take their defaults.
  const std::int64_t read[] = {0, 0, 255, 0, 0, 0, 1024, 768, 384, 280, 384};
  ExpectValues(*settings, read, "hand-edited");
  settings->GridColor = 0x00FF00;
  settings->Maximized = true;
  delete settings;
  // A changed value is replaced within its line, so the tabs around "=" stay and 0x00FF00 appears
  // as 65280. Missing keys go after the last key of their section, before the blank line or
  // comment that follows. A missing section is appended at the end, and new lines use the file's
  // CRLF endings.
  EXPECT_EQ(IniText(),
            "; settings tidied by hand\r\n"
            "\r\n"
            "[general]\r\n"
            "  rememberwindowpositions = 0\r\n"
            "\r\n"
            "[Editor Notes]\r\n"
            "Owner = someone\r\n"
            "# keep this\r\n"
            "[ GRID ]\r\n"
            "gridcolor\t=\t65280\r\n"
            "Unknown=1\r\n"
            "DrawGrid=0\r\n"
            "\r\n"
            "[MainWindow]\r\n"
            "WIDTH = 1024 \r\n"
            "height=768\r\n"
            "Maximized=1\r\n"
            "Left=0\r\n"
            "Top=0\r\n"
            "; trailing comment\r\n"
            "[Splits]\r\n"
            "Left=384\r\n"
            "LeftRight=280\r\n"
            "Right=384\r\n");
}

TEST_F(SettingsStore, AFailedFirstWriteIsRaisedOnceFromSave) {
  // A plain file occupying the folder's name makes both reading and creating the settings file
  // impossible. Reading treats that like an absent file and gives defaults.
  WriteText(Config, "a file where the folder should be");
  auto* settings = new TSettings;
  ExpectValues(*settings, DefaultValues, "unreadable folder");
  try {
    settings->Save();
    FAIL() << "no error raised";
  } catch (const EIniFileException& error) {
    EXPECT_STREQ(error.what(), "Unable to write to MAPWRIGHT.INI");
  }
  EXPECT_NO_THROW(settings->Save());  // already ran: nothing more is tried
  EXPECT_NO_THROW(delete settings);
  EXPECT_EQ(ReadText(Config), "a file where the folder should be");
}

TEST_F(SettingsStore, ALaterFailingKeyLeavesTheKeysBeforeItWritten) {
  // Cut just before the sixth key, Top: what remains is 104 bytes, with the keys from
  // RememberWindowPositions to MainWindow's Left.
  const std::string firstFive = DefaultFile.substr(0, DefaultFile.find("Top="));
  auto* settings = new TSettings;
  {
    // With room for exactly those bytes, the write of the sixth key fails. The limit has its own
    // block so that it is gone before the delete below; an unchanged file then proves that no
    // second write was tried.
    const TFileSizeLimit limit(firstFive.size());
    EXPECT_THROW(settings->Save(), EIniFileException);
  }
  EXPECT_EQ(IniText(), firstFive);
  delete settings;
  EXPECT_EQ(IniText(), firstFive) << "the destructor must not write again after Save";
}

TEST_F(SettingsStore, DestructionWithoutSaveSwallowsAFailedWrite) {
  WriteText(Config, "a file where the folder should be");
  auto* settings = new TSettings;
  // A destructor is noexcept unless declared otherwise, and an exception leaving such a destructor
  // ends the whole test program. The store therefore has to keep the write error to itself here.
  EXPECT_NO_THROW(delete settings);
  EXPECT_EQ(ReadText(Config), "a file where the folder should be");
}

// Save uses up the one write a store makes, so the destructor does not pick up the later colour
// and the file keeps 8421504.
TEST_F(SettingsStore, ChangesAfterSaveAreNotWritten) {
  auto* settings = new TSettings;
  settings->Save();
  settings->GridColor = 5;
  delete settings;
  EXPECT_EQ(IniText(), DefaultFile);
}

TEST_F(SettingsStore, TheStoreDestroyedLastDecides) {
  // Both stores load before either writes, so neither sees the other's values. With false, first
  // is deleted first and second overwrites it, leaving 2 and 222; with true the order turns and 1
  // and 111 remain.
  for (const bool firstEndsLast : {false, true}) {
    fs::remove_all(Config);
    auto* first = new TSettings;
    auto* second = new TSettings;
    first->GridColor = 1;
    first->Width = 111;
    second->GridColor = 2;
    second->Width = 222;
    delete (firstEndsLast ? second : first);
    delete (firstEndsLast ? first : second);
    const TSettings next;
    EXPECT_EQ(next.GridColor, firstEndsLast ? 1 : 2);
    EXPECT_EQ(next.Width, firstEndsLast ? 111 : 222);
  }
}

TEST_F(SettingsStore, JunkFilesGiveDefaultsAndSurviveTheWrite) {
  const std::string longLine(100000, 'j');
  // The text with embedded zero bytes passes its length of 40, since construction from a plain
  // literal would stop at the first zero. Its setting of 0 must not be picked up, because the
  // broken section name does not match.
  const std::string cases[] = {
      "[",
      "=",
      "[\n=\n]\n[]\n[=]\n",
      std::string("\0[General\0]\nRememberWindowPositions=0\0\n\0", 40),
      "\xff\xfe\xc3\x28[\xe2\x82\n=\xa0\xa1\n",
      longLine,
      "[" + longLine + "\n" + longLine + "=" + longLine,
  };
  for (const std::string& text : cases) {
    WriteIni(text);
    auto* settings = new TSettings;
    ExpectValues(*settings, DefaultValues, "junk");
    delete settings;
    const std::string written = IniText();
    // Only the beginning is compared: the store adds its own sections after the junk, which has to
    // remain byte for byte.
    EXPECT_EQ(written.substr(0, text.size()), text);
    const TSettings again;
    ExpectValues(again, DefaultValues, "junk read back");
  }
}

TEST_F(SettingsStore, LongValuesAreCutToTheBufferBeforeParsing) {
  struct TCase {
    std::string Value;
    std::int32_t GridColor;
  };
  // At most ProfileBufferSize - 1 characters are kept. The first value is exactly that long and
  // keeps its final 7; the second is one longer, loses the 7 and reads as 0. The run of ones is
  // too large a number even after the cut, so the default applies.
  const TCase cases[] = {
      {std::string(ProfileBufferSize - 2, '0') + "7", 7},
      {std::string(ProfileBufferSize - 1, '0') + "7", 0},
      {std::string(100000, '1'), 8421504},
  };
  for (const TCase& c : cases) {
    WriteIni("[Grid]\nGridColor=" + c.Value + "\n");
    const TSettings settings;
    EXPECT_EQ(settings.GridColor, c.GridColor) << c.Value.size() << " characters";
  }
}

}  // namespace
