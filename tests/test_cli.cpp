// The command line as a user runs it: the real program, no display, files in a fresh folder.
#include "level/TlevelDiffU.h"
#include "level/TlevelImageU.h"
#include "level/Tlevelu.h"
#include "level/TmxBridgeU.h"
#include "platform/Tcanvasu.h"

#include <gtest/gtest.h>

#include "LevelDiffModel.h"
#include "PlantedLinks.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "TmxTestMaps.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path of the built program, a macro that the build has to define as a string literal. Run
// puts it first in the argument list, and the shell and prlimit tests pass it on by themselves.
const std::string Program = MAPWRIGHT_PROGRAM;

std::string ProgramPalette() {
  return (fs::path(Program).parent_path() / "tilepalette.bmp").string();
}

// Every pixel of every tile different, so a tile drawn in the wrong place shows.
QImage DistinctPalette() {
  // Red is the column, green the low eight bits of the row, and blue holds the ninth bit. Rows 44
  // and 300 share green 0x2C, since 300 is 0x12C, but blue is 0x40 in the first and 0x41 in the
  // second. Without the blue part, tiles 256 rows apart would look the same.
  QImage image(TTmxBridge::PaletteWidth, TTmxBridge::PaletteHeight, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, qRgb(x, y & 0xFF, 0x40 | (y >> 8)));
    }
  }
  return image;
}

// Gives the names of files, folders and links at any depth, relative to the folder, so a test can
// compare the state before and after a run. Being a set, it does not depend on the order in which
// the file system returns entries. Links to folders are listed but not entered.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // lexically_relative works on the text of the path alone. A link, even a dangling one, is
    // therefore listed under its own name and not under that of its target.
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

// Each test gets a new fixture object, and with it a folder of its own holding a palette, a level
// and an empty scratch folder. Tests derive the expected result from the same Level and Palette
// that the program is given as files.
class CommandLine : public testing::Test {
 protected:
  // The fatal assertions matter here: when one fails in SetUp, gtest does not run the test body,
  // so no test runs the program on a missing palette or level.
  void SetUp() override {
    fs::create_directory(Scratch);
    Palette = Dir.File("palette.bmp");
    ASSERT_TRUE(DistinctPalette().save(QString::fromStdString(Palette), "BMP"));
    FillWithCodes(Level, 0);
    LevelFile = Dir.File("level.vt1");
    ASSERT_TRUE(Level.Save(LevelFile));
  }

  // The arguments are taken by value, so putting the program's name in front changes a local copy.
  // Callers pass just what a user would type after the program's name.
  TProgramResult Run(std::vector<std::string> arguments, TEnvironmentChanges changes = {}) {
    arguments.insert(arguments.begin(), Program);
    TEnvironmentChanges environment = Headless();
    // The test's changes go in after the headless settings, so for a name in both the test's value
    // wins.
    for (const auto& [name, value] : changes) {
      environment[name] = value;
    }
    return RunProgram(arguments, environment, Scratch);
  }

  // The picture the editor's rendering gives, without grid lines.
  QImage Expected(const TEditLevel& level, const std::string& palette) const {
    // Scale is 1 here, so a test of a larger scale has to divide its coordinates before looking up
    // a pixel in this picture. The palette is read from the file named, which must be the one the
    // program used for the two pictures to agree.
    return TLevelImage::Render(level, LoadBitmapFile(palette), 1, TGridLines{});
  }

  // maps/m.tmx, the level with gzip layer data, whose tileset is maps/sets/p.tsx.
  void WriteMapWithExternalTileset() {
    // The two references start from different folders: the map names sets/p.tsx from maps, and the
    // tileset names ../../palette.bmp from maps/sets. A reader that resolved the picture against
    // the map's folder would miss it. The 480 tiles are 256 / 16 = 16 columns by 480 / 16 = 30
    // rows.
    fs::create_directories(Dir.Path() / "maps" / "sets");
    const std::string tsx =
        "<?xml version=\"1.0\"?>\n<tileset version=\"1.8\" name=\"p\" tilewidth=\"16\" "
        "tileheight=\"16\" tilecount=\"480\" columns=\"16\"><image source=\"../../palette.bmp\" "
        "width=\"256\" height=\"480\"/></tileset>\n";
    WriteBytes(Dir.File("maps/sets/p.tsx"), {tsx.begin(), tsx.end()});
    TMapParts parts;
    parts.Tilesets = "<tileset firstgid=\"1\" source=\"sets/p.tsx\"/>\n";
    parts.Layers = Layer(DataElement(GidsOf(Level), TEncoding::Gzip));
    const QByteArray map = parts.Build();
    WriteBytes(Dir.File("maps/m.tmx"), {map.begin(), map.end()});
  }

  TTempDir Dir;
  // Initialised from Dir, so Dir has to stay declared above it: members are initialised in the
  // order of their declaration.
  fs::path Scratch = Dir.Path() / "scratch";
  std::string Palette;
  TEditLevel Level;
  std::string LevelFile;
};

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A file
// that does not load gives a null image, and the caller's comparison then fails as well. The
// format is converted because QImage's comparison treats pictures of different formats as unequal.
QImage LoadPng(const std::string& fileName) {
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(fileName), "PNG")) << fileName;
  return image.convertToFormat(QImage::Format_RGB32);
}

bool IsGridPixel(int x, int y) {
  const int cx = x % TileSize, cy = y % TileSize;
  // The lines run along the bottom row and the right column of a tile, leaving out the first pixel
  // of each. With 16-pixel tiles, (1, 15), (15, 1) and the corner (15, 15) are on the grid, while
  // (0, 15) and (15, 0) keep the tile's colour.
  return (cy == TileSize - 1 && cx >= 1) || (cx == TileSize - 1 && cy >= 1);
}

TEST_F(CommandLine, HelpAndVersion) {
  const TProgramResult help = Run({"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_EQ(help.Err, "");
  for (const char* word : {"--export-png", "--grid", "--grid-color", "--scale", "--palette",
                           "--export-tmx", "--import-tmx", "--info", "--json", "--version"}) {
    EXPECT_NE(help.Out.find(word), std::string::npos) << word;
  }
  const TProgramResult version = Run({"--version"});
  EXPECT_EQ(version.Exit, 0);
  // The version macro is joined to the text by literal concatenation, so it has to be a string
  // literal. The comparison is exact, the newline included.
  EXPECT_EQ(version.Out, "mapwright " MAPWRIGHT_VERSION "\n");
  EXPECT_EQ(version.Err, "");
}

// The forms of the commands, as the program takes them.
const std::map<std::string, std::set<std::string>>& CommandOptions() {
  // The reference against which the four texts are checked. ListedForm also recognises commands by
  // these keys, so a command without options still needs its entry with an empty set. A new
  // command or option has to be added here and in all four texts together.
  static const std::map<std::string, std::set<std::string>> forms = {
      {"--export-png",
       {"--grid", "--grid-color", "--scale", "--palette", "--output-dir", "--force"}},
      {"--export-tmx", {"--palette", "--output-dir", "--force"}},
      {"--import-tmx", {}},
      {"--info", {"--json", "--lenient"}},
      {"--diff", {"--json", "--png", "--palette"}},
      {"--dump", {}},
      {"--merge", {"-o", "--conflicts-png", "--palette", "--path"}},
      {"--help", {}},
      {"--version", {}}};
  return forms;
}

// One form of a command as a text lists it: the commands it names and every option besides.
struct TListedForm {
  // A form in round brackets can name several commands, and its options then count for each of
  // them.
  std::set<std::string> Commands;
  std::set<std::string> Options;
  bool SingleExportOptions = false;  // "[options]": those of the single --export-png
};

// Splits the text at white space and sorts the words into commands, options and the word
// "options". Whatever else remains, such as a placeholder for a file name, is dropped. A word is
// not cut at an equals sign, so the texts must write an option and its value as separate words to
// be matched.
TListedForm ListedForm(const std::string& text) {
  TListedForm form;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // These two lines strip the notation around a word: "[--json]" becomes "--json". A word made
    // of notation alone, such as "|" or "...", becomes empty. In the second line the search then
    // gives npos, and npos + 1 wraps to 0, so everything is erased.
    word.erase(0, word.find_first_not_of("[(|"));
    word.erase(word.find_last_not_of("])|.") + 1);
    if (CommandOptions().count(word) != 0) {
      form.Commands.insert(word);
    } else if (word.size() > 1 && word[0] == '-') {
      form.Options.insert(word);
    } else if (word == "options") {
      form.SingleExportOptions = true;
    }
  }
  return form;
}

std::vector<TListedForm> FormsOf(const std::vector<std::string>& entries) {
  std::vector<TListedForm> forms;
  for (const std::string& entry : entries) {
    // An entry that names no known command is left out, such as the form that opens the window or
    // a piece of text before the first command.
    if (TListedForm form = ListedForm(entry); !form.Commands.empty()) {
      forms.push_back(form);
    }
  }
  return forms;
}

// The short usage: the lines after the window's, one form between two bars ("(a | b) ..." is
// one form of two commands).
std::vector<std::string> UsageEntries(std::string usage) {
  // Starts at the first line that repeats the program's name under the usage line, with seven
  // spaces before it. If the usage has no such line, find gives npos and substr throws, which
  // fails the test.
  usage = usage.substr(usage.find("\n       mapwright"));
  // A form may be broken over two lines. With the newlines turned into spaces it stays one entry,
  // and a bar beside a line break is still found as " | ".
  std::replace(usage.begin(), usage.end(), '\n', ' ');
  std::vector<std::string> entries(1);
  int depth = 0;
  for (std::size_t i = 0; i < usage.size(); ++i) {
    // Only a bar outside round brackets separates entries. "(--help | --version) | --dump LEVEL"
    // gives two: the first bar is met at depth 1 and kept, the second at depth 0. Square brackets
    // are not counted, so a bar with spaces inside them would split the form.
    depth += usage[i] == '(' ? 1 : usage[i] == ')' ? -1 : 0;
    if (depth == 0 && usage.compare(i, 3, " | ") == 0) {
      entries.emplace_back();
      // The bar and its two spaces are three characters: two are skipped here and the third by the
      // loop's own step.
      i += 2;
    } else {
      entries.back() += usage[i];
    }
  }
  return entries;
}

// --help: a line "  --command ...", with the option lines "      --option ..." under it.
std::vector<std::string> HelpEntries(const std::string& help) {
  std::vector<std::string> entries;
  std::istringstream lines(help);
  bool inEntry = false;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start of the line, so it is a test for a prefix.
    // The check of the fourth character keeps out a list item written as "  - text".
    if (line.rfind("  -", 0) == 0 && line[3] != ' ') {
      // The description begins after a run of at least two spaces, so the search starts behind the
      // two-space indent: "  --dump LEVEL  text" is cut to "  --dump LEVEL". Without a
      // description, npos keeps the whole line.
      entries.push_back(line.substr(0, line.find("  ", 2)));
      inEntry = true;
    } else if (inEntry && line.rfind("      -", 0) == 0) {
      // Takes just the option's own word. In "      --grid   text" the next space is at 12, and 12
      // - 6 gives the six characters of "--grid". An option cited in the description is thus not
      // counted as one the command takes.
      entries.back() += " " + line.substr(6, line.find(' ', 6) - 6);
    } else if (line.rfind("   ", 0) != 0) {
      inEntry = false;
    }
  }
  return entries;
}

// The manual page's synopsis, its forms apart by ".br", without the page's macros and escapes.
std::vector<std::string> ManualEntries(const std::string& page) {
  // Both headings have to be in the page. Without the synopsis heading substr throws, and the
  // description heading marks where the last form ends.
  const std::size_t start = page.find(".SH SYNOPSIS"), end = page.find(".SH DESCRIPTION");
  std::string synopsis = page.substr(start, end - start);
  // Removes the backslash and leaves the hyphen, so "\-\-dump" reads "--dump". Each pass takes
  // away one backslash, which is why the loop ends.
  for (std::size_t at; (at = synopsis.find("\\-")) != std::string::npos;) {
    synopsis.erase(at, 1);
  }
  std::vector<std::string> entries;
  // The last piece has no ".br" behind it: br is npos, substr takes the rest, and the condition
  // then ends the loop. The wrapped value that from gets in that last step is not used.
  for (std::size_t from = 0, br = 0; br != std::string::npos; from = br + 3) {
    br = synopsis.find(".br", from);
    entries.push_back(synopsis.substr(from, br - from));
  }
  return entries;
}

// The README's block of commands: "    mapwright --command ...   # what it does".
std::vector<std::string> ReadmeEntries(const std::string& readme) {
  std::vector<std::string> entries;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    // Requires the four-space indent of a code block and an option right after the program's name,
    // so prose that mentions a command is not taken for a form. The trailing remark is cut at "#",
    // since it could name options too.
    if (line.rfind("    mapwright --", 0) == 0) {
      entries.push_back(line.substr(0, line.find('#')));
    }
  }
  return entries;
}

// The short usage, --help, the manual page and the README name every command with all its
// options, and no option a command does not take; --info, whose single form is the batch form
// given one level, is listed once where each form is a line of its own.
TEST_F(CommandLine, UsageHelpManualAndReadmeListTheSameCommands) {
  // The manual page and the README are read from the source tree when the test runs, so the tree
  // has to be there and not just the built program. The usage text comes from standard error,
  // brought out by a command that does not exist.
  const std::string source = MAPWRIGHT_SOURCE_DIR;
  const struct {
    const char* Name;
    std::vector<TListedForm> Forms;
    bool InfoOnce;
  } texts[] = {
      {"usage", FormsOf(UsageEntries(Run({"--bogus"}).Err)), true},
      {"--help", FormsOf(HelpEntries(Run({"--help"}).Out)), false},
      {"manual page", FormsOf(ManualEntries(FileText(source + "/packaging/mapwright.1"))), true},
      {"README", FormsOf(ReadmeEntries(FileText(source + "/README.md"))), true},
  };
  for (const auto& text : texts) {
    // Stops at a text from which the parser got too little, for instance after a change of its
    // layout. Nine is the number of commands in CommandOptions.
    ASSERT_GE(text.Forms.size(), 9u) << text.Name;
    for (const auto& [command, options] : CommandOptions()) {
      std::set<std::string> listed;
      int forms = 0;
      for (const TListedForm& form : text.Forms) {
        if (form.Commands.count(command) != 0) {
          ++forms;
          // A command may appear in several forms, such as a single and a batch export, so the
          // options of all its forms are collected before they are compared.
          listed.insert(form.Options.begin(), form.Options.end());
          // The word "options" stands for these four in the form of a single picture export. They
          // are added for --export-png alone, because a form can name other commands that do not
          // take them.
          if (form.SingleExportOptions && command == "--export-png") {
            listed.insert({"--grid", "--grid-color", "--scale", "--palette"});
          }
        }
      }
      EXPECT_GT(forms, 0) << text.Name << " leaves out " << command;
      // Compared in both directions: the first loop finds an option that the text leaves out, the
      // second one that the text lists although the command does not take it.
      for (const std::string& option : options) {
        EXPECT_EQ(listed.count(option), 1u) << text.Name << ": " << command << " " << option;
      }
      for (const std::string& option : listed) {
        EXPECT_EQ(options.count(option), 1u) << text.Name << ": " << command << " " << option;
      }
      if (command == "--info" && text.InfoOnce) {
        EXPECT_EQ(forms, 1) << text.Name;
      }
    }
  }
}

TEST_F(CommandLine, BadUsageExitsTwoWithTheUsageLine) {
  // Each message is a part of the expected error. The values of --scale lie on both sides of the
  // accepted range, and they come both as a separate argument and after an equals sign, so both
  // ways of giving a value are checked.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown command --bogus"},
      {{"--export-png", LevelFile}, "--export-png takes 2 file names, not 1"},
      {{"--info"}, "--info takes 1 file name, not 0"},
      {{"--export-png", LevelFile, "a.png", "--scale", "9"}, "--scale takes a whole number"},
      {{"--export-png", LevelFile, "a.png", "--scale=0"}, "--scale takes a whole number"},
      {{"--export-png", LevelFile, "a.png", "--scale"}, "--scale needs a value"},
      {{"--export-png", LevelFile, "a.png", "--grid-color", "red"}, "0xRRGGBB"},
      {{"--export-png", LevelFile, "a.png", "--grid-color", "0x12345"}, "0xRRGGBB"},
      {{"--export-png", LevelFile, "a.png", "--json"}, "--export-png has no option --json"},
      {{"--info", LevelFile, "--json=yes"}, "--json takes no value"},
      {{"--import-tmx", "a.tmx", "b.vt1", "--palette", Palette}, "has no option --palette"},
  };
  for (const auto& [arguments, message] : cases) {
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 2) << message;
    EXPECT_EQ(run.Out, "") << message;
    EXPECT_EQ(run.Err.rfind("mapwright: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("usage: mapwright"), std::string::npos) << run.Err;
  }
  // The names are checked once after all the cases. The listing goes into subfolders, so an a.png
  // written to the scratch folder would also show.
  EXPECT_EQ(Listing(Dir.Path()), (std::set<std::string>{"level.vt1", "palette.bmp", "scratch"}));
}

TEST_F(CommandLine, PngIsTheEditorsPicture) {
  const std::string out = Dir.File("level.png");
  const TProgramResult run = Run({"--export-png", LevelFile, out, "--palette", Palette});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out + run.Err, "");
  const QImage picture = LoadPng(out);
  // 128 columns and 90 rows of 16-pixel tiles make 2048 x 1440. The size has its own check so that
  // a wrong one is reported with its numbers, which the comparison of the whole picture cannot do.
  EXPECT_EQ(picture.size(), QSize(2048, 1440));
  EXPECT_TRUE(picture == Expected(Level, Palette));
}

// The first run gives a colour without --grid, so it also checks that --grid-color by itself turns
// the lines on. The second run gives --grid without a colour and expects the default grey.
TEST_F(CommandLine, PngWithGridAndScale) {
  const std::string out = Dir.File("grid.png");
  // The colour is given as 0xRRGGBB.
  const TProgramResult run = Run({"--export-png", LevelFile, out, "--palette", Palette,
                                  "--grid-color", "0x3399cc", "--scale=2"});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const QImage picture = LoadPng(out);
  ASSERT_EQ(picture.size(), QSize(4096, 2880));
  const QImage plain = Expected(Level, Palette);
  // At most one pixel is reported for a row, and after ten bad rows the loop ends. A picture that
  // is wrong throughout would otherwise bring millions of messages.
  int wrong = 0;
  for (int y = 0; y < picture.height() && wrong < 10; ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // At scale 2 each pixel of the plain picture covers a block of 2 x 2, so halving the
      // coordinates leads back to it. Output pixels (30, 30) to (31, 31) all belong to (15, 15), a
      // grid corner, and the lines are therefore two pixels thick.
      const QRgb expected =
          IsGridPixel(x / 2, y / 2) ? qRgb(0x33, 0x99, 0xCC) : plain.pixel(x / 2, y / 2);
      if (picture.pixel(x, y) != expected) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        ++wrong;
        break;
      }
    }
  }
  const TProgramResult grey = Run({"--export-png", LevelFile, out, "--palette", Palette, "--grid"});
  ASSERT_EQ(grey.Exit, 0) << grey.Err;
  EXPECT_EQ(LoadPng(out).pixel(15, 15), qRgb(0x80, 0x80, 0x80));
}

// The user's settings file says "grid", in red; the command line neither reads nor writes it.
TEST_F(CommandLine, UserSettingsAreLeftAlone) {
  const fs::path config = Dir.Path() / "config";
  fs::create_directory(config);
  const std::string ini = "[Grid]\r\nDrawGrid=1\r\nGridColor=255\r\n; mine\r\n";
  WriteBytes((config / "MAPWRIGHT.INI").string(), {ini.begin(), ini.end()});
  const fs::path emptyConfig = Dir.Path() / "empty-config";
  fs::create_directory(emptyConfig);
  const std::string out = Dir.File("level.png");
  // The folder with settings shows that they are not read, as red lines would spoil the picture.
  // The empty one shows that no settings file is created where there is none.
  for (const fs::path& folder : {config, emptyConfig}) {
    const TProgramResult run = Run({"--export-png", LevelFile, out, "--palette", Palette},
                                   {{"XDG_CONFIG_HOME", folder.string()}});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(LoadPng(out) == Expected(Level, Palette));
  }
  EXPECT_EQ(FileText(config / "MAPWRIGHT.INI"), ini);
  EXPECT_EQ(Listing(config), std::set<std::string>{"MAPWRIGHT.INI"});
  EXPECT_TRUE(Listing(emptyConfig).empty());
}

// A drawing with grid lines needs no settings record, so an export writes nothing but its output:
// nothing into an empty home folder, and it needs no temporary folder, which here is one that
// cannot be made, even by root (a path through a regular file).
TEST_F(CommandLine, AnExportWritesNothingButItsOutput) {
  const fs::path home = Dir.Path() / "home";
  const fs::path outputs = Dir.Path() / "outputs";
  fs::create_directory(home);
  fs::create_directory(outputs);
  WriteBytes(Dir.File("plain"), {1});
  TEnvironmentChanges environment{{"HOME", home.string()}, {"TMPDIR", Dir.File("plain") + "/tmp"}};
  // These get no value, and the XDG defaults then lie under HOME, such as .config in it. Anything
  // the program stored there would appear in the listing of the empty home folder.
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    environment[name] = std::nullopt;
  }
  const std::string out = (outputs / "grid.png").string();
  const TProgramResult run =
      Run({"--export-png", LevelFile, out, "--palette", Palette, "--grid"}, environment);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(LoadPng(out).pixel(15, 15), qRgb(0x80, 0x80, 0x80)) << "drawn with grid lines";
  EXPECT_TRUE(Listing(home).empty());
  EXPECT_EQ(Listing(outputs), std::set<std::string>{"grid.png"});
}

TEST_F(CommandLine, DefaultPaletteIsBesideTheProgram) {
  const std::string png = Dir.File("level.png");
  ASSERT_EQ(Run({"--export-png", LevelFile, png}).Exit, 0);
  EXPECT_TRUE(LoadPng(png) == Expected(Level, ProgramPalette()));
  const std::string tmx = Dir.File("maps/level.tmx");
  fs::create_directory(Dir.Path() / "maps");
  ASSERT_EQ(Run({"--export-tmx", LevelFile, tmx}).Exit, 0);
  // The map names its picture relative to the folder the map is in, so the expected text is the
  // way from maps to the palette beside the program, not the absolute path.
  const std::string source = fs::relative(ProgramPalette(), Dir.Path() / "maps").string();
  EXPECT_NE(FileText(tmx).find("source=\"" + source + "\""), std::string::npos) << source;
}

// Out as a map and back as a level, through the files, for every code there is.
TEST_F(CommandLine, TmxRoundTripIsExact) {
  fs::create_directory(Dir.Path() / "maps");
  // A level has 11520 cells, fewer than the 65536 values of a 16-bit code, so a single level
  // cannot hold them all and each part fills the level anew. The files keep their names from pass
  // to pass, so later passes also replace outputs that already exist.
  for (int part = 0; part < EveryCodeLevels; ++part) {
    TEditLevel level;
    FillWithCodes(level, part);
    ASSERT_TRUE(level.Save(LevelFile));
    const std::string tmx = Dir.File("maps/level.tmx");
    const std::string back = Dir.File("back.vt1");
    const TProgramResult out = Run({"--export-tmx", LevelFile, tmx, "--palette", Palette});
    ASSERT_EQ(out.Exit, 0) << out.Err;
    EXPECT_NE(FileText(tmx).find("source=\"../palette.bmp\""), std::string::npos);
    const TProgramResult in = Run({"--import-tmx", tmx, back});
    ASSERT_EQ(in.Exit, 0) << in.Err;
    EXPECT_EQ(in.Out + in.Err, "");
    EXPECT_EQ(FileText(back), FileText(LevelFile)) << "part " << part;
  }
}

TEST_F(CommandLine, ImportReadsAnExternalTilesetBesideTheMap) {
  WriteMapWithExternalTileset();
  const TProgramResult run = Run({"--import-tmx", Dir.File("maps/m.tmx"), Dir.File("m.vt1")});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  TRawLevel back;
  ASSERT_TRUE(back.Load(Dir.File("m.vt1")));
  for (int i = 0; i < LevelCells; ++i) {
    // The layer carries tile numbers and not codes, so the expected cell is worked out from the
    // number. 0 means no tile and comes back as code 0. The others count from 1, as firstgid is 1,
    // and number 1 is thus index 0, which IndexToCode turns into a code.
    const std::uint32_t gid = TTmxBridge::CodeToGid(Level.Cells[i]);
    ASSERT_EQ(back.Cells[i], gid == 0 ? 0 : TRawLevel::IndexToCode(static_cast<int>(gid) - 1));
  }
}

// Name identifies the case in the output of a failing test. Message is looked for within standard
// error, so it need not be the whole line. Where it ends in a newline, nothing may follow the
// reason.
struct TFailure {
  std::string Name;
  std::vector<std::string> Arguments;
  std::string Message;  // file name and reason, in standard error
};

// Every failure names the file and the reason, exits 1, and leaves no file behind, nor changes
// one that was there.
TEST_F(CommandLine, FailuresLeaveNoFile) {
  const std::string folder = Dir.File("folder");
  fs::create_directory(folder);
  const std::string shortLevel = Dir.File("short.vt1");
  WriteBytes(shortLevel, std::vector<unsigned char>(10, 1));
  const std::string fifo = Dir.File("fifo.tmx");
  // Opening a fifo to read waits until someone opens it to write, and here nobody does. The
  // program has to notice the kind of file beforehand, or the run would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string smallPalette = Dir.File("small.bmp");
  ASSERT_TRUE(QImage(16, 16, QImage::Format_RGB32).save(QString::fromStdString(smallPalette)));
  TMapParts wide;
  // Just the width is wrong, 100 for 128, while the height and the tile size fit. The refusal
  // therefore has to come from the check of the map's size.
  wide.MapAttributes =
      "orientation=\"orthogonal\" width=\"100\" height=\"90\" tilewidth=\"16\" "
      "tileheight=\"16\"";
  const QByteArray wideMap = wide.Build();
  const std::string wideFile = Dir.File("wide.tmx");
  WriteBytes(wideFile, {wideMap.begin(), wideMap.end()});
  const std::string existing = Dir.File("existing.vt1");
  // The output of the refused map. It already has contents, which are compared at the end to show
  // that a failed import does not empty or replace it.
  WriteBytes(existing, {'o', 'l', 'd'});
  const std::string missing = Dir.File("missing/out.png");
  const std::string underFile = LevelFile + "/out.png";
  // 300 letters and ".png" make 304 characters, above the 255 that common Linux file systems allow
  // for one name.
  const std::string tooLong = Dir.File(std::string(300, 'n') + ".png");
  // Takes the name that the program uses for its temporary file when it writes t1.png, so the
  // output cannot be prepared although its own name is free.
  fs::create_directory(Dir.File(".mapwright-t1.png.tmp"));

  const std::vector<TFailure> failures = {
      {"NoLevel",
       {"--info", Dir.File("none.vt1")},
       Dir.File("none.vt1") + ": No such file or directory"},
      {"LevelIsAFolder", {"--export-png", folder, Dir.File("o.png")}, folder + ": is a directory"},
      {"ShortLevel",
       {"--export-tmx", shortLevel, Dir.File("o.tmx"), "--palette", Palette},
       shortLevel + ": holds 10 of 23040 bytes"},
      {"NoPalette",
       {"--export-png", LevelFile, Dir.File("o.png"), "--palette", Dir.File("no.bmp")},
       Dir.File("no.bmp") + ": No such file or directory\n"},
      {"PaletteIsAFolder",
       {"--export-tmx", LevelFile, Dir.File("o.tmx"), "--palette", folder},
       folder + ": is a directory\n"},
      {"PaletteIsAFifo",
       {"--export-png", LevelFile, Dir.File("o.png"), "--palette", fifo},
       fifo + ": is not a regular file\n"},
      {"NoPaletteForMany",
       {"--export-png", LevelFile, "--output-dir", Dir.File("scratch"), "--palette", "no.bmp"},
       "mapwright: no.bmp: No such file or directory\n"},
      {"SmallPalette",
       {"--export-tmx", LevelFile, Dir.File("o.tmx"), "--palette", smallPalette},
       smallPalette + ": is 16 x 16 pixels; the palette of a map is 256 x 480"},
      {"MissingFolder",
       {"--export-png", LevelFile, missing, "--palette", Palette},
       missing + ": No such file or directory"},
      {"OutputIsAFolder",
       {"--export-tmx", LevelFile, folder, "--palette", Palette},
       folder + ": is a directory"},
      {"OutputUnderAFile",
       {"--export-png", LevelFile, underFile, "--palette", Palette},
       underFile + ": Not a directory"},
      {"NameTooLong",
       {"--export-png", LevelFile, tooLong, "--palette", Palette},
       tooLong + ": File name too long"},
      {"MapIsAFifo", {"--import-tmx", fifo, Dir.File("o.vt1")}, fifo + ": is not a regular file"},
      {"TemporaryNameIsAFolder",
       {"--export-png", LevelFile, Dir.File("t1.png"), "--palette", Palette},
       Dir.File("t1.png") + ": cannot write the temporary file " +
           Dir.File(".mapwright-t1.png.tmp") + ", which is a directory"},
      {"RefusedMap",
       {"--import-tmx", wideFile, existing},
       wideFile + ": the map is 100 x 90 tiles, not 128 x 90"},
  };
  // Taken after all the files above are made and before the first run. Every case has to leave
  // exactly these names, which also shows up a temporary file left behind.
  const std::set<std::string> before = Listing(Dir.Path());
  for (const TFailure& failure : failures) {
    const TProgramResult run = Run(failure.Arguments);
    EXPECT_EQ(run.Exit, 1) << failure.Name;
    EXPECT_EQ(run.Out, "") << failure.Name;
    EXPECT_EQ(run.Err.rfind("mapwright: ", 0), 0u) << failure.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find(failure.Message), std::string::npos) << failure.Name << ": " << run.Err;
    // A failure with a file exits 1 without the usage text. The usage belongs to mistakes in the
    // arguments, which exit 2.
    EXPECT_EQ(run.Err.find("usage:"), std::string::npos) << failure.Name;
    EXPECT_EQ(Listing(Dir.Path()), before) << failure.Name;
  }
  EXPECT_EQ(FileText(existing), "old");
}

// A small level with one of each kind, so the whole summary can be spelled out.
class LevelSummary : public CommandLine {
 protected:
  // The base class has to go first, since it makes the folder and sets LevelFile. It also fills
  // Level with codes, so the level is cleared before the five cells are set, and saving it
  // replaces the file written there.
  void SetUp() override {
    CommandLine::SetUp();
    Level.Clear();
    Level.SetCell(0, 0, 0x0021);
    Level.SetCell(3, 4, 0x3005);
    Level.SetCell(10, 12, 0x3005);
    Level.SetCell(5, 5, 0x3070);
    Level.SetCell(127, 89, 0x4000);
    ASSERT_TRUE(Level.Save(LevelFile));
  }
};

TEST_F(LevelSummary, AsText) {
  const TProgramResult run = Run({"--info", LevelFile});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // Of the 11520 cells five are set, which leaves 11515 with code 0. Together with the one 0x0021
  // they make 11516 of background. The two cells of 0x3005 are the objects, and 0x3070 and 0x4000
  // are the two without a tile. Codes are listed in ascending order.
  EXPECT_EQ(run.Out, "level: " + LevelFile +
                         "\n"
                         "cells: 11520\n"
                         "background: 11516\n"
                         "object: 2\n"
                         "no tile: 2\n"
                         "codes: 5\n"
                         "  0x0000 11515\n"
                         "  0x0021 1\n"
                         "  0x3005 2\n"
                         "  0x3070 1\n"
                         "  0x4000 1\n"
                         "objects: 1\n"
                         "  0x3005 tile 389 at (3, 4) (10, 12)\n");
}

TEST_F(LevelSummary, AsJson) {
  const TProgramResult run = Run({"--info", "--json", LevelFile});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  const QJsonObject root = document.object();
  EXPECT_EQ(root["level"].toString().toStdString(), LevelFile);
  EXPECT_EQ(root["cells"].toInt(), 11520);
  // Objects are compared by key and value, so the order in which the program writes the keys does
  // not matter. The order of an array does: codes ascend as in the text form, so elements 0 and 4
  // are the lowest and the highest.
  EXPECT_EQ(root["kinds"].toObject(),
            (QJsonObject{{"background", 11516}, {"object", 2}, {"noTile", 2}}));
  const QJsonArray codes = root["codes"].toArray();
  ASSERT_EQ(codes.size(), 5);
  EXPECT_EQ(codes[0].toObject(), (QJsonObject{{"code", "0x0000"}, {"value", 0}, {"count", 11515}}));
  EXPECT_EQ(codes[4].toObject(),
            (QJsonObject{{"code", "0x4000"}, {"value", 0x4000}, {"count", 1}}));
  EXPECT_EQ(root["objects"].toArray(),
            (QJsonArray{QJsonObject{{"code", "0x3005"},
                                    {"tile", 389},
                                    {"cells", QJsonArray{QJsonArray{3, 4}, QJsonArray{10, 12}}}}}));
}

// ---- Hostile names and surroundings. -----------------------------------------------------------

std::vector<unsigned char> TextBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Another user plants a link in a folder everyone may write to, such as /tmp, leading to a file
// of ours; no command writes through it, and none creates the file that a dangling link names.
TEST_F(CommandLine, NoOutputGoesThroughALinkAnotherUserPlanted) {
  // Making a link that belongs to a different user takes root's rights, so without them the test
  // is skipped.
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  const std::string map = Dir.File("evil.tmx");
  // The map has to be a valid one, so that the import below can fail for no other reason than its
  // output.
  ASSERT_EQ(Run({"--export-tmx", LevelFile, map, "--palette", Palette}).Exit, 0);
  const std::string shared = SharedFolder(Dir, "shared");
  fs::create_directory(Dir.Path() / "home");
  const std::string victim = Dir.File("home/.bashrc");
  const std::vector<unsigned char> victimBytes = TextBytes("alias ls='ls -F'\n");
  WriteBytes(victim, victimBytes);
  const std::string link = shared + "/level.vt1";
  // An empty string means that the link was made; otherwise the text appears in the test's
  // failure.
  ASSERT_EQ(PlantLinkAsOtherUser(victim, link, Scratch), "");
  // Each command that writes a file from a level or a map is pointed at the same link. The victim
  // and the shared folder are checked after each run, so the command at fault is the one named.
  const std::vector<std::vector<std::string>> commands = {
      {"--import-tmx", map, link},
      {"--export-png", LevelFile, link, "--palette", Palette},
      {"--export-tmx", LevelFile, link, "--palette", Palette},
  };
  for (const std::vector<std::string>& command : commands) {
    const TProgramResult run = Run(command);
    EXPECT_EQ(run.Exit, 1) << command[0];
    EXPECT_EQ(run.Err, "mapwright: " + link +
                           ": is a link that another user made in a folder everyone may write "
                           "to: it is not followed\n")
        << command[0];
    EXPECT_EQ(ReadBytes(victim), victimBytes) << command[0];
    EXPECT_EQ(Listing(shared), std::set<std::string>{"level.vt1"}) << command[0];
  }

  // Dangling: the other user's, and one of our own.
  const std::string profile = Dir.File("home/.profile");
  const std::string dangling = shared + "/map.vt1";
  ASSERT_EQ(PlantLinkAsOtherUser(profile, dangling, Scratch), "");
  const std::string mine = Dir.File("mine.vt1");
  // This link is our own and lies outside the shared folder, so the rule about other users does
  // not apply. It is refused because its target does not exist, and the message is a different
  // one.
  fs::create_symlink(profile, mine);
  const TProgramResult theirs = Run({"--import-tmx", map, dangling});
  EXPECT_EQ(theirs.Exit, 1);
  EXPECT_NE(theirs.Err.find(dangling + ": is a link that another user made"), std::string::npos)
      << theirs.Err;
  const TProgramResult own = Run({"--import-tmx", map, mine});
  EXPECT_EQ(own.Exit, 1);
  EXPECT_EQ(own.Err, "mapwright: " + mine + ": is a link to " + profile +
                         ", which does not exist: no file is created through a dangling link\n");
  // symlink_status does not follow links, so this shows that nothing at all has the name .profile,
  // not even another link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(profile)));
  EXPECT_EQ(Listing(Dir.Path() / "home"), std::set<std::string>{".bashrc"});
}

// An output that is one of the command's inputs, under any name, is refused before anything is
// written, and every input keeps its bytes.
TEST_F(CommandLine, AnOutputNeverReplacesAnInput) {
  const std::string map = Dir.File("map.tmx");
  ASSERT_EQ(Run({"--export-tmx", LevelFile, map, "--palette", Palette}).Exit, 0);
  const std::string toLevel = Dir.File("picture.png");
  // The target is relative and is resolved from the folder of the link, which is also that of the
  // level.
  fs::create_symlink("level.vt1", toLevel);
  const std::string paletteName = Dir.File("second-name.bmp");
  // A hard link has no target to follow: both names are the same file. Comparing paths, even
  // resolved ones, could not tell that this output is the palette.
  fs::create_hard_link(Palette, paletteName);
  WriteMapWithExternalTileset();
  const std::string tileset = Dir.File("maps/sets/p.tsx");
  const std::string tilesetBytes = FileText(tileset);
  const auto sameAs = [](const std::string& out, const std::string& role, const std::string& in) {
    return "mapwright: " + out + ": is the same file as " + role + " " + in +
           ", which an output never replaces\n";
  };
  // The cases reach an input by its own name, through a symbolic link, through a hard link, and as
  // a tileset that is not among the arguments but named inside the map. The message gives the
  // output as typed, and the input with its role.
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"--export-png", LevelFile, LevelFile, "--palette", Palette},
       sameAs(LevelFile, "the level", LevelFile)},
      {{"--export-tmx", LevelFile, LevelFile, "--palette", Palette},
       sameAs(LevelFile, "the level", LevelFile)},
      {{"--import-tmx", map, map}, sameAs(map, "the map", map)},
      {{"--export-png", LevelFile, toLevel, "--palette", Palette},
       sameAs(toLevel, "the level", LevelFile)},
      {{"--export-png", LevelFile, Palette, "--palette", Palette},
       sameAs(Palette, "the palette", Palette)},
      {{"--export-tmx", LevelFile, paletteName, "--palette", Palette},
       sameAs(paletteName, "the palette", Palette)},
      {{"--import-tmx", Dir.File("maps/m.tmx"), tileset},
       sameAs(tileset, "the map's tileset", tileset)},
  };
  const std::string levelBytes = FileText(LevelFile);
  const std::string paletteBytes = FileText(Palette);
  const std::string mapBytes = FileText(map);
  const std::set<std::string> before = Listing(Dir.Path());
  for (const auto& c : cases) {
    const TProgramResult run = Run(c.Arguments);
    EXPECT_EQ(run.Exit, 1) << c.Message;
    EXPECT_EQ(run.Err, c.Message);
    EXPECT_EQ(FileText(LevelFile), levelBytes) << c.Message;
    EXPECT_EQ(FileText(Palette), paletteBytes) << c.Message;
    EXPECT_EQ(FileText(map), mapBytes) << c.Message;
    EXPECT_EQ(FileText(tileset), tilesetBytes) << c.Message;
    EXPECT_EQ(Listing(Dir.Path()), before) << c.Message;
  }
  // The link itself is still there. A listing shows just names and would look the same if a
  // regular file had taken its place.
  EXPECT_TRUE(fs::is_symlink(toLevel));
}

// Without a display, the editor's own arguments are still checked: a mistake gives the usage and
// exit code 2, not an abort in the window system.
TEST_F(CommandLine, TheEditorsArgumentsAreCheckedWithoutADisplay) {
  // Each line ends up wrong in its own way: an unknown option, two files, two files behind a Qt
  // option with its value, and two names after "--", which ends the options.
  const std::vector<std::vector<std::string>> mistakes = {
      {"-x"}, {"a.vt1", "b.vt1"}, {"-platform", "offscreen", "a.vt1", "b.vt1"}, {"--", "a", "b"}};
  for (const std::vector<std::string>& arguments : mistakes) {
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 2) << arguments[0];
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("mapwright: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("usage: mapwright [--palette BMP] [--library VT0] [FILE | FOLDER]"),
              std::string::npos)
        << run.Err;
  }
}

// A file longer than a level, a picture or a huge one, is no level: --info says so unless told to
// be lenient, when it sums up the first 23040 bytes as before.
TEST_F(CommandLine, InfoOfAFileLongerThanALevelIsRefusedUnlessLenient) {
  const std::string picture = Dir.File("level.png");
  ASSERT_EQ(Run({"--export-png", LevelFile, picture, "--palette", Palette}).Exit, 0);
  const std::string huge = Dir.File("huge.vt1");
  // The file begins with a whole level, so that the lenient run has valid cells to sum up. It is
  // then stretched to 2147483648 bytes, one more than a signed 32-bit number can hold. The shift
  // is done in uintmax_t because in an int it would overflow.
  WriteBytes(huge, ReadBytes(LevelFile));
  fs::resize_file(huge, std::uintmax_t(2) << 30);  // sparse: takes no room
  for (const std::string& file : {picture, huge}) {
    const std::uintmax_t size = fs::file_size(file);
    ASSERT_GT(size, 23040u);
    const TProgramResult strict = Run({"--info", file});
    EXPECT_EQ(strict.Exit, 1);
    EXPECT_EQ(strict.Out, "");
    EXPECT_EQ(strict.Err, "mapwright: " + file + ": holds " + std::to_string(size) +
                              " bytes, not a level's 23040 (--lenient reads its first 23040)\n");
    const TProgramResult lenient = Run({"--info", file, "--lenient"});
    EXPECT_EQ(lenient.Exit, 0) << lenient.Err;
    EXPECT_EQ(lenient.Err, "");
    EXPECT_EQ(lenient.Out.rfind("level: " + file + "\ncells: 11520\n", 0), 0u) << lenient.Out;
  }
  // For a file of exactly a level's length --lenient changes nothing, so both runs have to print
  // the same.
  const TProgramResult exact = Run({"--info", LevelFile, "--lenient", "--json"});
  EXPECT_EQ(exact.Exit, 0) << exact.Err;
  EXPECT_EQ(exact.Out, Run({"--info", LevelFile, "--json"}).Out);
}

// Output that cannot be written is an error that says why, not a silent exit code.
TEST_F(CommandLine, AnOutputThatCannotBeWrittenIsNamed) {
  // Writing to /dev/full fails with ENOSPC, as on a full disk. ">&-" starts the program with
  // standard output closed, so that writing gives EBADF.
  const struct {
    std::string Arguments;
    std::string Redirection;
    int Error;
  } cases[] = {
      {"--help", ">/dev/full", ENOSPC},
      {"--version", ">/dev/full", ENOSPC},
      {"--info " + LevelFile, ">&-", EBADF},
      {"--info --json " + LevelFile, ">/dev/full", ENOSPC},
  };
  for (const auto& c : cases) {
    // A shell is needed for the redirection. The argument after the command text becomes $0, which
    // passes the program's path without splicing it into the text. With exec the program replaces
    // the shell, so the exit code is its own. The level's name is spliced in unquoted and must
    // hold no characters special to the shell.
    const TProgramResult run =
        RunProgram({"/bin/sh", "-c", "exec \"$0\" " + c.Arguments + " " + c.Redirection, Program},
                   Headless(), Scratch);
    EXPECT_EQ(run.Exit, 1) << c.Arguments;
    EXPECT_EQ(run.Err,
              std::string("mapwright: cannot write the output: ") + std::strerror(c.Error) + "\n")
        << c.Arguments;
  }
}

// Under a file size limit, a write that goes past it fails with the reason and leaves nothing,
// rather than the signal killing the program with its temporary file in place.
TEST_F(CommandLine, AFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
  const std::string prlimit = FindOnPath("prlimit");
  ASSERT_FALSE(prlimit.empty()) << "this test needs prlimit (util-linux)";
  // This export runs without the limit, since the import below needs a complete map to read.
  const std::string map = Dir.File("map.tmx");
  ASSERT_EQ(Run({"--export-tmx", LevelFile, map, "--palette", Palette}).Exit, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"--export-png", LevelFile, Dir.File("out.png"), "--palette", Palette},
      {"--export-tmx", LevelFile, Dir.File("out.tmx"), "--palette", Palette},
      {"--import-tmx", map, Dir.File("out.vt1")},
  };
  const std::set<std::string> before = Listing(Dir.Path());
  for (const std::vector<std::string>& command : commands) {
    // The output has to stay the third element of every command above, as the expected message is
    // built from it.
    const std::string& out = command[2];
    // prlimit sets the limit of 1000 bytes and then starts the program, which inherits it. Going
    // past it raises SIGXFSZ, which ends a process by default; a program that ignores the signal
    // gets EFBIG from the write instead. An output has to be larger than the limit for this to
    // happen: a level has 23040 bytes.
    std::vector<std::string> limited = {prlimit, "--fsize=1000", Program};
    limited.insert(limited.end(), command.begin(), command.end());
    const TProgramResult run = RunProgram(limited, Headless(), Scratch);
    EXPECT_EQ(run.Exit, 1) << out;
    EXPECT_EQ(run.Err, "mapwright: " + out + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(Listing(Dir.Path()), before) << out;
  }
}

}  // namespace

// ---- Comparing and merging levels --------------------------------------------------------------

class LevelsCompared : public CommandLine {
 protected:
  void SetUp() override {
    CommandLine::SetUp();
    Base = Dir.File("base.vt1");
    Ours = Dir.File("ours.vt1");
    Theirs = Dir.File("theirs.vt1");
    // The tests build TThreeLevels from the same seed again and take it as the contents of these
    // files. This works as long as equal seeds give equal levels.
    SaveLevels(TThreeLevels(Seed));
  }

  void SaveLevels(const TThreeLevels& levels) {
    ASSERT_TRUE(TRawLevel(levels.Base).Save(Base));
    ASSERT_TRUE(TRawLevel(levels.Ours).Save(Ours));
    ASSERT_TRUE(TRawLevel(levels.Theirs).Save(Theirs));
  }

  // Builds the whole output that --diff should print, with the cells row by row and the summary
  // last. differ is set to 0 first and gives the count back to the caller. The summary is singular
  // for exactly one cell, so 0 reads "0 cells differ".
  static std::string DiffText(const TRawLevel& a, const TRawLevel& b, int& differ) {
    std::string text;
    int dataBits = 0;
    differ = 0;
    for (int row = 0; row < LevelHeight; ++row) {
      for (int col = 0; col < LevelWidth; ++col) {
        const std::int16_t x = a.GetCell(col, row), y = b.GetCell(col, row);
        if (x != y) {
          text += std::to_string(col) + "," + std::to_string(row) + ": " + ModelHex(x) + " -> " +
                  ModelHex(y) + "\n";
          ++differ;
          dataBits += ModelOnlyDataBits(x, y) ? 1 : 0;
        }
      }
    }
    return text + std::to_string(differ) + (differ == 1 ? " cell differs (" : " cells differ (") +
           std::to_string(dataBits) + " only in their data bits)\n";
  }

  // The merged level, the lines the merge prints for its conflicts, and the sidecar's lines.
  struct TExpectedMerge {
    TRawLevel Level;
    std::string Printed;
    std::string SidecarLines;
    int Conflicts = 0;
  };
  // Works out the merge cell by cell from the model functions MergedCode and CaseOf. Conflicting
  // cells get a code in the level as well, and are also noted in two layouts: "3,4: base ... ours
  // ... theirs ..." as printed, and "3,4" with the three bare codes for the sidecar.
  static TExpectedMerge ExpectedMerge(const TThreeLevels& levels) {
    TExpectedMerge expected;
    for (int row = 0; row < LevelHeight; ++row) {
      for (int col = 0; col < LevelWidth; ++col) {
        const std::int16_t b = levels.Base.GetCell(col, row), o = levels.Ours.GetCell(col, row),
                           t = levels.Theirs.GetCell(col, row);
        expected.Level.SetCell(col, row, MergedCode(b, o, t));
        if (CaseOf(b, o, t) == TMergeCase::Conflict) {
          const std::string cell = std::to_string(col) + "," + std::to_string(row);
          expected.Printed += cell + ": base " + ModelHex(b) + " ours " + ModelHex(o) + " theirs " +
                              ModelHex(t) + "\n";
          expected.SidecarLines +=
              cell + " " + ModelHex(b) + " " + ModelHex(o) + " " + ModelHex(t) + "\n";
          ++expected.Conflicts;
        }
      }
    }
    return expected;
  }

  // The bytes that a level's file should have, as a string, so they can be compared directly with
  // what FileText reads.
  static std::string LevelBytes(const TRawLevel& level) {
    const TWorldFileBytes bytes = EncodeWorldFile(level);
    return {bytes.begin(), bytes.end()};
  }

  static constexpr unsigned Seed = 4711;
  std::string Base, Ours, Theirs;
};

TEST_F(LevelsCompared, DiffPrintsEveryDifferingCellAndExitsAsDiffDoes) {
  const TThreeLevels levels(Seed);
  int differ = 0;
  const std::string expected = DiffText(levels.Base, levels.Ours, differ);
  // Makes sure that the levels differ in many cells. With few or none, the comparison of the
  // output would pass without showing much.
  ASSERT_GT(differ, 500);
  const TProgramResult run = Run({"--diff", Base, Ours});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, expected);

  const TProgramResult same = Run({"--diff", Base, Base});
  EXPECT_EQ(same.Exit, 0);
  EXPECT_EQ(same.Out, "0 cells differ (0 only in their data bits)\n");

  TRawLevel one(levels.Base);
  // Flipping one bit surely changes the cell, whatever code it had, and this is the last cell,
  // where a loop that ends too early would miss it. The exclusive or gives an int, hence the cast.
  one.SetCell(127, 89, static_cast<std::int16_t>(one.GetCell(127, 89) ^ 0x4000));
  const std::string oneFile = Dir.File("one.vt1");
  ASSERT_TRUE(one.Save(oneFile));
  const TProgramResult single = Run({"--diff", Base, oneFile});
  EXPECT_EQ(single.Exit, 1);
  EXPECT_EQ(single.Out, DiffText(levels.Base, one, differ));
  // The newline in front shows that a line for the cell comes before the summary, and the text
  // itself that the singular is used.
  EXPECT_NE(single.Out.find("\n1 cell differs (0 only in their data bits)\n"), std::string::npos);
}

TEST_F(LevelsCompared, HelpAndUsageNameTheCommands) {
  const std::string help = Run({"--help"}).Out;
  const std::string usage = Run({"--bogus"}).Err;
  // %O, %A, %B and %P are git's placeholders for a merge driver: the ancestor, ours, theirs and
  // the path of the file in the repository. The help has to give the line in this form, as users
  // copy it into their configuration.
  for (const char* word :
       {"--diff", "--png", "--dump", "--merge", "-o OUT", "--path", "--conflicts-png",
        "exit 0 equal, 1 different, 2 trouble", "--merge %O %A %B -o %A --path %P"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  for (const char* word : {"--diff A B", "--dump LEVEL", "--merge BASE OURS THEIRS -o OUT"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

TEST_F(LevelsCompared, DiffAsJson) {
  const TThreeLevels levels(Seed);
  const TProgramResult run = Run({"--diff", Base, Ours, "--json"});
  EXPECT_EQ(run.Exit, 1);
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  const QJsonArray cells = root["cells"].toArray();
  int index = 0, dataBits = 0;
  // Walks both levels by cell index and expects the entries in the same order. Index 517 is 4 *
  // 128 + 5, thus column 5 and row 4. The assertion on the length stops the test before it reads
  // past the array, and the count after the loop finds entries too many.
  for (int i = 0; i < LevelCells; ++i) {
    const std::int16_t a = levels.Base.Cells[i], b = levels.Ours.Cells[i];
    if (a == b) {
      continue;
    }
    ASSERT_LT(index, cells.size());
    const QJsonObject cell = cells[index++].toObject();
    EXPECT_EQ(cell["col"].toInt(), i % LevelWidth);
    EXPECT_EQ(cell["row"].toInt(), i / LevelWidth);
    EXPECT_EQ(cell["a"].toString().toStdString(), ModelHex(a));
    EXPECT_EQ(cell["b"].toString().toStdString(), ModelHex(b));
    EXPECT_EQ(cell["onlyDataBits"].toBool(), ModelOnlyDataBits(a, b));
    dataBits += ModelOnlyDataBits(a, b) ? 1 : 0;
  }
  EXPECT_EQ(index, cells.size());
  EXPECT_EQ(root["differ"].toInt(), index);
  EXPECT_EQ(root["onlyDataBits"].toInt(), dataBits);
  EXPECT_EQ(root["a"].toString().toStdString(), Base);
  EXPECT_EQ(root["b"].toString().toStdString(), Ours);
}

TEST_F(LevelsCompared, MergeTakesEachSidesChangesAndListsTheConflicts) {
  const TThreeLevels levels(Seed);
  const TExpectedMerge expected = ExpectedMerge(levels);
  // The random levels have to conflict in many cells, or the lists compared below would be almost
  // empty.
  ASSERT_GT(expected.Conflicts, 100);
  const std::string out = Dir.File("merged.vt1");
  const TProgramResult run = Run({"--merge", Base, Ours, Theirs, "-o", out});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, expected.Printed + std::to_string(expected.Conflicts) +
                         " cells conflict, each with ours' code; listed in " + out +
                         ".conflicts\n");
  // The merged level is written even though the command exits 1: conflicts are a result and not a
  // failure. The sidecar begins with a line naming the format and one naming the columns.
  EXPECT_EQ(FileText(out), LevelBytes(expected.Level));
  EXPECT_EQ(FileText(out + ".conflicts"),
            "mapwright-merge 1\n# col,row base ours theirs\n" + expected.SidecarLines);
}

TEST_F(LevelsCompared, MergeWithoutConflictsWritesOnlyTheLevel) {
  TThreeLevels levels(Seed);
  // Theirs without the cells that conflict: ours' codes there.
  for (int i = 0; i < LevelCells; ++i) {
    // Where ours and theirs hold the same code there is nothing to choose between, so this removes
    // the conflicts and leaves the other changes of both sides. The files from SetUp still have
    // the conflicts and must be saved again.
    if (CaseOf(levels.Base.Cells[i], levels.Ours.Cells[i], levels.Theirs.Cells[i]) ==
        TMergeCase::Conflict) {
      levels.Theirs.Cells[i] = levels.Ours.Cells[i];
    }
  }
  SaveLevels(levels);
  const TExpectedMerge expected = ExpectedMerge(levels);
  ASSERT_EQ(expected.Conflicts, 0);
  const std::set<std::string> before = Listing(Dir.Path());
  const std::string out = Dir.File("merged.vt1");
  const TProgramResult run = Run({"--merge", Base, Ours, Theirs, "-o", out});
  EXPECT_EQ(run.Exit, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(FileText(out), LevelBytes(expected.Level));
  // The merged level is the one new name. A sidecar, even an empty one, would make the sets
  // differ.
  std::set<std::string> after = before;
  after.insert("merged.vt1");
  EXPECT_EQ(Listing(Dir.Path()), after);
}

// As git runs a merge driver: the result over ours, the sidecar beside the level's own name.
TEST_F(LevelsCompared, MergeIntoOursAsADriverDoes) {
  const TThreeLevels levels(Seed);
  const TExpectedMerge expected = ExpectedMerge(levels);
  // The level's own name is used just to place the sidecar. The merge writes over Ours, so no file
  // may appear under this name, nor a sidecar beside Ours.
  const std::string named = Dir.File("maps/level.vt1");
  fs::create_directories(Dir.File("maps"));
  const TProgramResult run = Run({"--merge", Base, Ours, Theirs, "-o", Ours, "--path", named});
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_EQ(FileText(Ours), LevelBytes(expected.Level));
  EXPECT_EQ(FileText(named + ".conflicts"),
            "mapwright-merge 1\n# col,row base ours theirs\n" + expected.SidecarLines);
  EXPECT_FALSE(fs::exists(Ours + ".conflicts"));
  EXPECT_FALSE(fs::exists(named));
}

TEST_F(LevelsCompared, DumpIsARowALineOfHexCodes) {
  // The codes mark the first cell, the end of the first row and the last row. -1 has all sixteen
  // bits set and has to come out as FFFF, with four digits and no sign.
  TRawLevel level;
  level.SetCell(0, 0, 0x0021);
  level.SetCell(127, 0, -1);
  level.SetCell(5, 89, 0x3005);
  ASSERT_TRUE(level.Save(LevelFile));
  std::string expected;
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      expected += ModelHex(level.GetCell(col, row)).substr(2) + (col < 127 ? " " : "\n");
    }
  }
  // These two check the expected text itself before the program is run: the 0x is gone, and a row
  // ends with a newline directly followed by the next row's first code.
  ASSERT_EQ(expected.substr(0, 10), "0021 0000 ");
  ASSERT_NE(expected.find(" FFFF\n0000 "), std::string::npos);
  const TProgramResult run = Run({"--dump", LevelFile});
  EXPECT_EQ(run.Exit, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, expected);
}

TEST_F(LevelsCompared, BadInputExitsTwoAndWritesNothing) {
  const std::string shortLevel = Dir.File("short.vt1");
  WriteBytes(shortLevel, std::vector<unsigned char>(100, 1));
  const std::string longLevel = Dir.File("long.vt1");
  WriteBytes(longLevel, std::vector<unsigned char>(WorldFileSize + 1, 1));
  const std::string missing = Dir.File("none.vt1");
  const std::string toTheirs = Dir.File("to-theirs.vt1");
  fs::create_symlink("theirs.vt1", toTheirs);
  // The sidecar of a merge into ours would be this second name of theirs.
  fs::create_hard_link(Theirs, Ours + ".conflicts");
  const std::string out = Dir.File("out.vt1");
  const std::string png = Dir.File("out.png");
  const auto sameAs = [](const std::string& output, const std::string& role,
                         const std::string& input) {
    return output + ": is the same file as " + role + " " + input +
           ", which an output never replaces";
  };
  // The --path case passes "theirs", the name without its four characters ".vt1", so the sidecar
  // would be theirs.conflicts, where a folder is made below. The other cases cover unreadable
  // inputs, wrong lengths, outputs that are inputs, one name for two outputs, a missing palette
  // and wrong arguments.
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"--diff", missing, Ours}, missing + ": No such file or directory"},
      {{"--diff", Base, shortLevel}, shortLevel + ": holds 100 of 23040 bytes"},
      {{"--diff", longLevel, Base}, longLevel + ": holds 23041 bytes, not a level's 23040\n"},
      {{"--diff", Base, Dir.Path().string()}, Dir.Path().string() + ": is a directory"},
      {{"--diff", Base, Ours, "--png", Ours, "--palette", Palette},
       sameAs(Ours, "the second level", Ours)},
      {{"--diff", Base, Ours, "--png", png, "--palette", missing},
       missing + ": No such file or directory"},
      {{"--merge", Base, Ours, missing, "-o", out}, missing + ": No such file or directory"},
      {{"--merge", shortLevel, Ours, Theirs, "-o", out}, shortLevel + ": holds 100"},
      {{"--merge", Base, longLevel, Theirs, "-o", out}, longLevel + ": holds 23041 bytes"},
      {{"--merge", Base, Ours, Theirs, "-o", Base}, sameAs(Base, "the base", Base)},
      {{"--merge", Base, Ours, Theirs, "-o", toTheirs}, sameAs(toTheirs, "theirs", Theirs)},
      {{"--merge", Base, Ours, Theirs, "-o", out, "--path", Theirs.substr(0, Theirs.size() - 4)},
       "is a directory"},
      {{"--merge", Base, Ours, Theirs, "-o", Ours}, sameAs(Ours + ".conflicts", "theirs", Theirs)},
      {{"--merge", Base, Ours, Theirs, "-o", out, "--conflicts-png", Palette, "--palette", Palette},
       sameAs(Palette, "the palette", Palette)},
      {{"--merge", Base, Ours, Theirs, "-o", out, "--conflicts-png", out},
       out + ": is also named as another output"},
      {{"--merge", Base, Ours, Theirs, "-o", out, "--conflicts-png", png, "--palette", missing},
       missing + ": No such file or directory"},
      {{"--merge", Base, Ours, Theirs}, "--merge needs -o OUT"},
      {{"--merge", Base, Ours, "-o", out}, "--merge takes 3 file names, not 2"},
      {{"--diff", Base, Ours, "-o", out}, "--diff has no option -o"},
  };
  // A folder where the sidecar of the --path case would go, so that it fails after the levels
  // are read.
  fs::create_directory(Theirs.substr(0, Theirs.size() - 4) + ".conflicts");
  const std::string baseBytes = FileText(Base), oursBytes = FileText(Ours),
                    theirsBytes = FileText(Theirs);
  const std::set<std::string> before = Listing(Dir.Path());
  for (const auto& c : cases) {
    const TProgramResult run = Run(c.Arguments);
    // These commands use 1 for levels that differ or conflict, so trouble of any kind has to be 2.
    // That differs from the exports and the import, where a failure with a file exits 1.
    EXPECT_EQ(run.Exit, 2) << c.Message;
    EXPECT_EQ(run.Out, "") << c.Message;
    EXPECT_EQ(run.Err.rfind("mapwright: ", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Message << "\n" << run.Err;
    EXPECT_EQ(Listing(Dir.Path()), before) << c.Message;
    EXPECT_EQ(FileText(Base), baseBytes) << c.Message;
    EXPECT_EQ(FileText(Ours), oursBytes) << c.Message;
    EXPECT_EQ(FileText(Theirs), theirsBytes) << c.Message;
  }
}

// The changed cells (or the conflicts) keep their tiles inside a two-coloured frame; every other
// pixel is dimmed.
void ExpectMarkedPicture(const QImage& picture, const QImage& drawn,
                         const std::set<std::pair<int, int>>& marked) {
  // A fatal assertion ends this function only, and the test goes on after it. It is needed because
  // the loop reads both pictures at the same coordinates.
  ASSERT_EQ(picture.size(), drawn.size());
  int wrong = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const int cx = x % TileSize, cy = y % TileSize;
      // The distance to the nearest edge of the tile: 0 is the outermost ring, drawn magenta, 1 is
      // the black ring inside it, and from 2 on the tile shows unchanged. Pixel (1, 7) has
      // distances 1, 7, 14 and 8 and is therefore black.
      const int ring = std::min({cx, cy, TileSize - 1 - cx, TileSize - 1 - cy});
      const QRgb p = drawn.pixel(x, y);
      // Each channel is divided by three in whole numbers, so 200 becomes 66. The program has to
      // round down in the same way, as the comparison allows no tolerance.
      QRgb want = qRgb(qRed(p) / 3, qGreen(p) / 3, qBlue(p) / 3);
      if (marked.count({x / TileSize, y / TileSize}) != 0) {
        want = ring == 0 ? qRgb(255, 0, 255) : ring == 1 ? qRgb(0, 0, 0) : p;
      }
      wrong += picture.pixel(x, y) != want ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(LevelsCompared, PicturesFrameTheChangedCellsAndDimTheOthers) {
  const TThreeLevels levels(Seed);
  const std::string diffPng = Dir.File("diff.png");
  ASSERT_EQ(Run({"--diff", Base, Ours, "--png", diffPng, "--palette", Palette}).Exit, 1);
  std::set<std::pair<int, int>> changed;
  // The frames expected here come from TLevelDiff::Compare, while the text and JSON tests check
  // the program's list of cells against the model.
  for (const TCellDifference& change : TLevelDiff::Compare(levels.Base, levels.Ours)) {
    changed.insert({change.Col, change.Row});
  }
  // The picture shows the second of the two levels, so ours is what has to be drawn under the
  // frames.
  TEditLevel ours;
  ASSERT_TRUE(ours.Load(Ours));
  ExpectMarkedPicture(LoadPng(diffPng), Expected(ours, Palette), changed);

  const std::string merged = Dir.File("merged.vt1"), conflictsPng = Dir.File("conflicts.png");
  ASSERT_EQ(Run({"--merge", Base, Ours, Theirs, "-o", merged, "--conflicts-png", conflictsPng,
                 "--palette", Palette})
                .Exit,
            1);
  // The level to draw is read from the merge's own output, so the picture has to agree with the
  // file written in the same run. The conflicting cells are found from the three inputs, since the
  // merged level alone does not tell them.
  TEditLevel result;
  ASSERT_TRUE(result.Load(merged));
  std::set<std::pair<int, int>> conflicts;
  for (int i = 0; i < LevelCells; ++i) {
    if (CaseOf(levels.Base.Cells[i], levels.Ours.Cells[i], levels.Theirs.Cells[i]) ==
        TMergeCase::Conflict) {
      conflicts.insert({i % LevelWidth, i / LevelWidth});
    }
  }
  ExpectMarkedPicture(LoadPng(conflictsPng), Expected(result, Palette), conflicts);
}
