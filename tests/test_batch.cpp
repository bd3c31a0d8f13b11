// The commands over many levels as a user runs them: the real program, no display, a game's
// folder in a fresh temporary folder, each result held against the single command's.
#include "level/TlevelExportU.h"
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"

#include <gtest/gtest.h>

#include "PlantedLinks.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Program = MAPWRIGHT_PROGRAM;

// Backgrounds and objects in noise of its own for every seed, so that no two levels look alike.
TEditLevel NoiseLevel(unsigned seed) {
  TEditLevel level;
  std::mt19937 random(seed);
  for (std::int16_t& cell : level.Cells) {
    cell = TRawLevel::IndexToCode(static_cast<int>(random() % 480));
  }
  return level;
}

// A palette of noise of its own for every seed, so that each palette draws a level differently.
bool WriteNoisePalette(const std::string& file, unsigned seed) {
  QImage noise(256, 480, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      noise.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    }
  }
  return noise.save(QString::fromStdString(file), "BMP");
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Batch : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Scratch);
    fs::create_directory(Game);
    fs::create_directory(Out);
    Palette = Dir.File("palette.bmp");
    ASSERT_TRUE(WriteNoisePalette(Palette, 3));
  }

  // worldal1, worldal2, worldal10 and worldal3, in that order of writing; natural order puts
  // worldal10 last.
  std::vector<std::string> WriteGame() {
    std::vector<std::string> files;
    for (const unsigned number : {1u, 2u, 10u, 3u}) {
      const std::string file = (Game / ("worldal" + std::to_string(number) + ".vt1")).string();
      EXPECT_TRUE(NoiseLevel(number).Save(file));
      files.push_back(file);
    }
    return files;
  }

  TProgramResult Run(std::vector<std::string> arguments, TEnvironmentChanges changes = {}) {
    arguments.insert(arguments.begin(), Program);
    TEnvironmentChanges environment = Headless();
    environment.insert(changes.begin(), changes.end());
    return RunProgram(arguments, environment, Scratch);
  }

  TTempDir Dir;
  fs::path Scratch = Dir.Path() / "scratch";
  fs::path Game = Dir.Path() / "game";
  fs::path Out = Dir.Path() / "out";
  std::string Palette;
};

struct TExportForm {
  const char* Command;
  const char* Extension;
  std::vector<std::string> Options;
};

const std::vector<TExportForm>& ExportForms() {
  static const std::vector<TExportForm> forms = {
      {"--export-png", ".png", {"--scale", "2", "--grid-color", "0x3399cc"}},
      {"--export-tmx", ".tmx", {}},
  };
  return forms;
}

// A folder with one damaged file: the others come out as the single command makes them, byte
// for byte, the damaged one is named with its reason, and the run exits 1 with its summary.
TEST_F(Batch, AFolderWithADamagedFileExportsTheOthers) {
  WriteGame();
  const std::string damaged = (Game / "worldal4.vt1").string();
  WriteBytes(damaged, std::vector<unsigned char>(100, 7));
  WriteBytes((Game / "notes.txt").string(), {'h', 'i'});
  const fs::path single = Dir.Path() / "single";
  for (const TExportForm& form : ExportForms()) {
    fs::remove_all(Out);
    fs::create_directory(Out);
    fs::remove_all(single);
    fs::create_directory(single);
    std::vector<std::string> arguments = {form.Command, Game.string(), "--output-dir",
                                          Out.string(), "--palette",   Palette};
    arguments.insert(arguments.end(), form.Options.begin(), form.Options.end());
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 1) << form.Command;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "mapwright: " + damaged + ": holds 100 of 23040 bytes\n" +
                           "mapwright: 4 of 5 done\n");
    std::set<std::string> expected;
    for (const char* name : {"worldal1", "worldal2", "worldal3", "worldal10"}) {
      const std::string output = name + std::string(form.Extension);
      expected.insert(output);
      // Beside the batch's folder, so that a map names its palette by the same relative path.
      std::vector<std::string> one = {form.Command, (Game / (name + std::string(".vt1"))).string(),
                                      (single / output).string(), "--palette", Palette};
      one.insert(one.end(), form.Options.begin(), form.Options.end());
      const TProgramResult alone = Run(one);
      ASSERT_EQ(alone.Exit, 0) << alone.Err;
      EXPECT_EQ(FileText(Out / output), FileText(single / output)) << output;
      EXPECT_FALSE(FileText(Out / output).empty());
    }
    EXPECT_EQ(Names(Out), expected);
  }
}

// Which palette each level of a batch is drawn with, in the window's order: --palette, else the
// folder given for it when that folder has a palette of its own (any case), else the user's own
// in the data home, else the program's. A level named on its own has no game folder. Each output
// is held against the single command with that palette named, byte for byte.
TEST_F(Batch, EachFolderDrawsWithItsOwnPalette) {
  WriteGame();
  const fs::path other = Dir.Path() / "other";
  const fs::path loose = Dir.Path() / "loose";
  const fs::path data = Dir.Path() / "data";
  const fs::path shared = Dir.Path() / "shared";
  for (const fs::path& folder : {other, loose, data / "mapwright", shared / "mapwright"}) {
    fs::create_directories(folder);
  }
  ASSERT_EQ(chmod((data / "mapwright").c_str(), 0700), 0);
  ASSERT_EQ(chmod((shared / "mapwright").c_str(), 0777), 0);
  ASSERT_TRUE(NoiseLevel(21).Save((other / "worldbe1.vt2").string()));
  ASSERT_TRUE(NoiseLevel(22).Save((loose / "single.vt1").string()));
  // Beside the loose level, but no folder was given for it.
  ASSERT_TRUE(WriteNoisePalette((loose / "tilepalette.bmp").string(), 14));
  const std::string gamePalette = (Game / "tilepalette.bmp").string();
  const std::string otherPalette = (other / "TILEPALETTE.BMP").string();
  const std::string userPalette = (data / "mapwright" / "tilepalette.bmp").string();
  ASSERT_TRUE(WriteNoisePalette(gamePalette, 11));
  ASSERT_TRUE(WriteNoisePalette(otherPalette, 12));
  ASSERT_TRUE(WriteNoisePalette(userPalette, 13));
  ASSERT_TRUE(WriteNoisePalette((shared / "mapwright" / "tilepalette.bmp").string(), 15));
  const std::string program = (fs::path(Program).parent_path() / "tilepalette.bmp").string();
  struct TCase {
    const char* Name;
    std::vector<std::string> Options;
    std::string DataHome;
    // The palette of the game's levels, of the other folder's, of the loose level.
    std::string Game, Other, Loose;
  };
  const std::vector<TCase> cases = {
      {"FoldersThenTheUsers", {}, data.string(), gamePalette, otherPalette, userPalette},
      {"FoldersThenTheProgramsWithoutAUserPalette",
       {},
       (Dir.Path() / "none").string(),
       gamePalette,
       otherPalette,
       program},
      {"AUserPaletteOthersMayReplaceIsPassedOver",
       {},
       shared.string(),
       gamePalette,
       otherPalette,
       program},
      {"TheOptionBeforeAll", {"--palette", Palette}, data.string(), Palette, Palette, Palette},
  };
  const fs::path single = Dir.Path() / "single";
  const std::string looseLevel = (loose / "single.vt1").string();
  // Which palette drew a level shows at one pixel a pixel: a larger picture would only cost the
  // sanitised build its time.
  const std::vector<TExportForm> forms = {{"--export-png", ".png", {}},
                                          {"--export-tmx", ".tmx", {}}};
  for (const TExportForm& form : forms) {
    for (const TCase& c : cases) {
      for (const fs::path& folder : {Out, single}) {
        fs::remove_all(folder);
        fs::create_directory(folder);
      }
      const TEnvironmentChanges home = {{"XDG_DATA_HOME", c.DataHome}};
      std::vector<std::string> arguments = {form.Command, Game.string(),  other.string(),
                                            looseLevel,   "--output-dir", Out.string()};
      arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
      arguments.insert(arguments.end(), form.Options.begin(), form.Options.end());
      const TProgramResult run = Run(arguments, home);
      ASSERT_EQ(run.Exit, 0) << c.Name << ": " << run.Err;
      EXPECT_EQ(run.Out + run.Err, "") << c.Name;
      const std::vector<std::pair<std::string, std::string>> expected = {
          {(Game / "worldal1.vt1").string(), c.Game},
          {(Game / "worldal10.vt1").string(), c.Game},
          {(other / "worldbe1.vt2").string(), c.Other},
          {looseLevel, c.Loose}};
      for (const auto& [level, palette] : expected) {
        const std::string output = fs::path(level).stem().string() + form.Extension;
        std::vector<std::string> one = {form.Command, level, (single / output).string(),
                                        "--palette", palette};
        one.insert(one.end(), form.Options.begin(), form.Options.end());
        const TProgramResult alone = Run(one, home);
        ASSERT_EQ(alone.Exit, 0) << alone.Err;
        EXPECT_FALSE(FileText(Out / output).empty()) << c.Name << " " << output;
        EXPECT_EQ(FileText(Out / output), FileText(single / output))
            << form.Command << " " << c.Name << " " << output;
      }
      EXPECT_EQ(Names(Out).size(), 6u) << c.Name;
    }
  }
}

// The single commands take the user's palette too, and without one stay as they were: the
// program's palette, to the byte.
TEST_F(Batch, SingleExportsTakeTheUsersPalette) {
  WriteGame();
  const fs::path data = Dir.Path() / "data";
  fs::create_directories(data / "mapwright");
  ASSERT_EQ(chmod((data / "mapwright").c_str(), 0700), 0);
  const std::string userPalette = (data / "mapwright" / "tilepalette.bmp").string();
  ASSERT_TRUE(WriteNoisePalette(userPalette, 13));
  const std::string program = (fs::path(Program).parent_path() / "tilepalette.bmp").string();
  const std::string level = (Game / "worldal2.vt1").string();
  for (const auto& [dataHome, palette] : std::vector<std::pair<std::string, std::string>>{
           {data.string(), userPalette}, {(Dir.Path() / "none").string(), program}}) {
    const TEnvironmentChanges home = {{"XDG_DATA_HOME", dataHome}};
    const TProgramResult plain = Run({"--export-png", level, Dir.File("plain.png")}, home);
    const TProgramResult named =
        Run({"--export-png", level, Dir.File("named.png"), "--palette", palette}, home);
    ASSERT_EQ(plain.Exit + named.Exit, 0) << plain.Err << named.Err;
    EXPECT_EQ(FileText(Dir.File("plain.png")), FileText(Dir.File("named.png"))) << dataHome;
  }
  EXPECT_NE(FileText(Dir.File("plain.png")), "");
}

// A folder whose own palette cannot be read: its levels are named with the reason, the other
// folder's are exported with theirs; an output over a folder's palette is refused as over any.
TEST_F(Batch, AFoldersDamagedPaletteStopsOnlyItsLevels) {
  WriteGame();
  const fs::path other = Dir.Path() / "other";
  fs::create_directory(other);
  ASSERT_TRUE(NoiseLevel(21).Save((other / "worldbe1.vt2").string()));
  WriteBytes((other / "tilepalette.bmp").string(), {'B', 'M', 1, 2});
  const std::string gamePalette = (Game / "tilepalette.bmp").string();
  ASSERT_TRUE(WriteNoisePalette(gamePalette, 11));
  fs::create_hard_link(gamePalette, Out / "worldal3.png");
  const std::string before = FileText(gamePalette);
  const TProgramResult run =
      Run({"--export-png", Game.string(), other.string(), "--output-dir", Out.string(), "--force"},
          {{"XDG_DATA_HOME", (Dir.Path() / "none").string()}});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_TRUE(Contains(run.Err, "mapwright: " + (Out / "worldal3.png").string() +
                                    ": is the same file as the palette " + gamePalette))
      << run.Err;
  EXPECT_TRUE(Contains(
      run.Err, "mapwright: " + (other / "worldbe1.vt2").string() + ": not drawn: The file \"" +
                   (other / "tilepalette.bmp").string() + "\" is not a valid bitmap\n"))
      << run.Err;
  EXPECT_TRUE(Contains(run.Err, "mapwright: 3 of 5 done\n")) << run.Err;
  EXPECT_EQ(FileText(gamePalette), before);
  EXPECT_EQ(Names(Out), (std::set<std::string>{"worldal1.png", "worldal2.png", "worldal3.png",
                                               "worldal10.png"}));
}

// Levels named one by one and folders mixed, each output beside the others, in input order.
TEST_F(Batch, FilesAndFoldersTogether) {
  const std::vector<std::string> files = WriteGame();
  const fs::path more = Dir.Path() / "more";
  fs::create_directory(more);
  ASSERT_TRUE(NoiseLevel(40).Save((more / "extra.VT2").string()));
  const TProgramResult run = Run({"--export-png", "--palette", Palette, more.string(), files[0],
                                  "--output-dir=" + Out.string()});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out + run.Err, "");
  EXPECT_EQ(Names(Out), (std::set<std::string>{"extra.png", "worldal1.png"}));
}

// Existing outputs are refused and named one by one unless --force is given; the new ones are
// written all the same.
TEST_F(Batch, ExistingOutputsNeedForce) {
  WriteGame();
  const std::string kept = (Out / "worldal2.tmx").string();
  WriteBytes(kept, {'o', 'l', 'd'});
  const TProgramResult refused =
      Run({"--export-tmx", Game.string(), "--output-dir", Out.string(), "--palette", Palette});
  EXPECT_EQ(refused.Exit, 1);
  EXPECT_EQ(refused.Err, "mapwright: " + kept + ": exists already; --force replaces it\n" +
                             "mapwright: 3 of 4 done\n");
  EXPECT_EQ(FileText(kept), "old");
  EXPECT_EQ(Names(Out).size(), 4u);
  const std::string first = FileText(Out / "worldal1.tmx");
  const TProgramResult forced = Run({"--export-tmx", Game.string(), "--output-dir", Out.string(),
                                     "--palette", Palette, "--force"});
  EXPECT_EQ(forced.Exit, 0) << forced.Err;
  EXPECT_EQ(forced.Out + forced.Err, "");
  EXPECT_TRUE(Contains(FileText(kept), "<map ")) << FileText(kept);
  EXPECT_EQ(FileText(Out / "worldal1.tmx"), first);
}

struct TOverInput {
  const char* Name;
  // Makes the trap in the output folder; returns the input it must leave alone.
  std::function<std::string(const fs::path& game, const fs::path& out, const std::string& palette)>
      Make;
  const char* Reason;
};

// An output that would replace one of the command's inputs, under any name, is refused even
// with --force, and the input keeps its bytes; the other levels are exported.
TEST_F(Batch, AnOutputThatIsAnInputIsRefused) {
  const std::vector<TOverInput> cases = {
      {"HardLinkToTheLevel",
       [](const fs::path& game, const fs::path& out, const std::string&) {
         fs::create_hard_link(game / "worldal1.vt1", out / "worldal1.png");
         return (game / "worldal1.vt1").string();
       },
       "is the same file as the level "},
      {"LinkToTheLevel",
       [](const fs::path& game, const fs::path& out, const std::string&) {
         fs::create_symlink(game / "worldal1.vt1", out / "worldal1.png");
         return (game / "worldal1.vt1").string();
       },
       "is the same file as the level "},
      {"LinkToAnotherLevel",
       [](const fs::path& game, const fs::path& out, const std::string&) {
         fs::create_symlink(game / "worldal2.vt1", out / "worldal1.png");
         return (game / "worldal2.vt1").string();
       },
       "is the same file as the level "},
      {"HardLinkToThePalette",
       [](const fs::path&, const fs::path& out, const std::string& palette) {
         fs::create_hard_link(palette, out / "worldal1.png");
         return palette;
       },
       "is the same file as the palette "},
  };
  WriteGame();
  for (const TOverInput& trap : cases) {
    fs::remove_all(Out);
    fs::create_directory(Out);
    const std::string input = trap.Make(Game, Out, Palette);
    const std::string before = FileText(input);
    const TProgramResult run = Run({"--export-png", Game.string(), "--output-dir", Out.string(),
                                    "--palette", Palette, "--force"});
    EXPECT_EQ(run.Exit, 1) << trap.Name;
    EXPECT_TRUE(Contains(run.Err, "mapwright: " + (Out / "worldal1.png").string() + ": " +
                                      trap.Reason + input + ", which an output never replaces\n"))
        << trap.Name << ": " << run.Err;
    EXPECT_TRUE(Contains(run.Err, "mapwright: 3 of 4 done\n")) << trap.Name;
    EXPECT_EQ(FileText(input), before) << trap.Name;
    EXPECT_TRUE(fs::exists(Out / "worldal10.png")) << trap.Name;
  }
}

// The output folder is where the inputs are: a level named with the output's extension would
// be replaced by its own picture.
TEST_F(Batch, ALevelNamedLikeItsOutputIsRefused) {
  const std::string level = (Out / "odd.png").string();
  ASSERT_TRUE(NoiseLevel(5).Save(level));
  const std::string before = FileText(level);
  const TProgramResult run =
      Run({"--export-png", level, "--output-dir", Out.string(), "--palette", Palette, "--force"});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "mapwright: " + level + ": is the same file as the level " + level +
                         ", which an output never replaces\nmapwright: 0 of 1 done\n");
  EXPECT_EQ(FileText(level), before);
}

// Two levels that would write one output: neither is written, both are named.
TEST_F(Batch, TwoInputsOfOneOutputAreBothRefused) {
  WriteGame();
  const fs::path other = Dir.Path() / "other";
  fs::create_directory(other);
  ASSERT_TRUE(NoiseLevel(9).Save((other / "worldal1.vt1").string()));
  ASSERT_TRUE(NoiseLevel(8).Save((Game / "worldal1.vt3").string()));
  const TProgramResult run = Run({"--export-png", Game.string(), (other / "worldal1.vt1").string(),
                                  "--output-dir", Out.string(), "--palette", Palette});
  EXPECT_EQ(run.Exit, 1);
  const std::string output = (Out / "worldal1.png").string();
  for (const fs::path& input :
       {Game / "worldal1.vt1", Game / "worldal1.vt3", other / "worldal1.vt1"}) {
    EXPECT_TRUE(Contains(run.Err, "mapwright: " + input.string() + ": its output " + output +
                                      " would also be that of "))
        << run.Err;
  }
  EXPECT_TRUE(Contains(run.Err, "mapwright: 3 of 6 done\n")) << run.Err;
  EXPECT_EQ(Names(Out), (std::set<std::string>{"worldal2.png", "worldal3.png", "worldal10.png"}));
}

// In a folder everyone may write to, another user has planted a link under an output's name, or
// made the output folder itself a link: nothing is written through either, with or without
// --force, and the file it leads to keeps its bytes.
TEST_F(Batch, PlantedLinksAreNotWrittenThrough) {
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  WriteGame();
  const std::string shared = SharedFolder(Dir, "shared");
  const std::string victim = Dir.File("victim");
  WriteBytes(victim, {'m', 'i', 'n', 'e'});
  const std::string planted = shared + "/worldal2.png";
  ASSERT_EQ(PlantLinkAsOtherUser(victim, planted, Scratch), "");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, planted + ": exists already; --force replaces it"},
      {{"--force"},
       planted + ": is a link that another user made in a folder everyone may "
                 "write to: it is not followed"},
  };
  for (const auto& [extra, message] : cases) {
    std::vector<std::string> arguments = {"--export-png", Game.string(), "--output-dir",
                                          shared,         "--palette",   Palette};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 1) << message;
    EXPECT_TRUE(Contains(run.Err, "mapwright: " + message + "\n")) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "mapwright: 3 of 4 done\n")) << run.Err;
    EXPECT_EQ(FileText(victim), "mine");
    EXPECT_TRUE(fs::is_symlink(planted));
  }
  const std::string folderLink = shared + "/elsewhere";
  ASSERT_EQ(PlantLinkAsOtherUser(Out.string(), folderLink, Scratch), "");
  for (const std::string& folder : {folderLink, folderLink + "//"}) {
    const TProgramResult run =
        Run({"--export-png", Game.string(), "--output-dir", folder, "--palette", Palette});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "mapwright: " + folder +
                           ": is a link that another user made in a folder everyone may write "
                           "to: it is not followed\n");
    EXPECT_TRUE(Names(Out).empty());
  }
}

// What stops the whole command, before any file is worked on.
TEST_F(Batch, TroubleWithTheWholeCommand) {
  WriteGame();
  const fs::path empty = Dir.Path() / "empty";
  fs::create_directory(empty);
  const std::string plain = Dir.File("plain");
  WriteBytes(plain, {1});
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--output-dir", (Dir.Path() / "none").string()},
       (Dir.Path() / "none").string() + ": No such file or directory\n"},
      {{"--output-dir", plain}, plain + ": Not a directory\n"},
      {{"--output-dir", Out.string(), "--palette", Dir.File("no.bmp")}, Dir.File("no.bmp")},
  };
  for (const auto& [extra, message] : cases) {
    std::vector<std::string> arguments = {"--export-tmx", Game.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (extra.size() == 2) {
      arguments.insert(arguments.end(), {"--palette", Palette});
    }
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 1) << message;
    EXPECT_EQ(run.Err.rfind("mapwright: ", 0), 0u) << run.Err;
    EXPECT_TRUE(Contains(run.Err, message)) << run.Err;
    EXPECT_FALSE(Contains(run.Err, " done")) << run.Err;
    EXPECT_TRUE(Names(Out).empty());
  }
  // A folder without levels is one failure among the others.
  const TProgramResult run = Run({"--export-png", empty.string(), (Game / "worldal1.vt1").string(),
                                  "--output-dir", Out.string(), "--palette", Palette});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "mapwright: " + empty.string() +
                         ": holds no world file (*.vt0 to *.vt3)\nmapwright: 1 of 2 done\n");
  EXPECT_EQ(Names(Out), std::set<std::string>{"worldal1.png"});
}

TEST_F(Batch, HelpAndUsageNameTheForms) {
  const TProgramResult help = Run({"--help"});
  EXPECT_EQ(help.Exit, 0);
  for (const char* part : {"--export-png LEVEL... --output-dir DIR", "--export-tmx LEVEL...",
                           "--force", "--info LEVEL... [--json]", "\"N of M done\""}) {
    EXPECT_TRUE(Contains(help.Out, part)) << part;
  }
  const TProgramResult usage = Run({"--bogus"});
  EXPECT_TRUE(Contains(usage.Err, "LEVEL... --output-dir DIR [--force]")) << usage.Err;
}

TEST_F(Batch, BadUsage) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--export-png", "--output-dir", Out.string()}, "takes at least one level or folder"},
      {{"--export-png", "a.vt1", "a.png", "--force"}, "--force goes with --output-dir"},
      {{"--export-png", "a.vt1", "--output-dir="}, "--output-dir needs a folder"},
      {{"--info", "a.vt1", "b.vt1", "--force"}, "--info has no option --force"},
  };
  for (const auto& [arguments, message] : cases) {
    const TProgramResult run = Run(arguments);
    EXPECT_EQ(run.Exit, 2) << message;
    EXPECT_TRUE(Contains(run.Err, message)) << run.Err;
    EXPECT_TRUE(Contains(run.Err, "usage: mapwright")) << run.Err;
  }
}

// One JSON object a line, in the order of the files given, each the single command's summary;
// a missing file is named on the error stream and the others are still summed up.
TEST_F(Batch, InfoJsonLinesInInputOrder) {
  std::vector<std::string> files;
  for (unsigned i = 0; i < 40; ++i) {
    files.push_back(Dir.File("level" + std::to_string(i) + ".vt0"));
    ASSERT_TRUE(NoiseLevel(100 + i).Save(files.back()));
  }
  const std::string missing = Dir.File("missing.vt1");
  std::vector<std::string> arguments = {"--info", "--json"};
  arguments.insert(arguments.end(), files.begin(), files.begin() + 20);
  arguments.push_back(missing);
  arguments.insert(arguments.end(), files.begin() + 20, files.end());
  const TProgramResult run = Run(arguments);
  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err,
            "mapwright: " + missing + ": No such file or directory\nmapwright: 40 of 41 done\n");
  std::istringstream lines(run.Out);
  std::string line;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    ASSERT_LT(count, files.size());
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.substr(0, 80);
    ASSERT_TRUE(json.isObject());
    const TProgramResult alone = Run({"--info", "--json", files[count]});
    ASSERT_EQ(alone.Exit, 0) << alone.Err;
    EXPECT_EQ(json, QJsonDocument::fromJson(QByteArray::fromStdString(alone.Out))) << count;
    EXPECT_EQ(json.object()["level"].toString().toStdString(), files[count]);
    ++count;
  }
  EXPECT_EQ(count, files.size());
}

// Text blocks, a blank line apart, each the single command's; a folder stands for its levels.
TEST_F(Batch, InfoTextBlocks) {
  const std::vector<std::string> files = WriteGame();
  const TProgramResult run = Run({"--info", Game.string()});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  std::string expected;
  for (const std::string& file : {files[0], files[1], files[3], files[2]}) {
    const TProgramResult alone = Run({"--info", file});
    ASSERT_EQ(alone.Exit, 0);
    expected += (expected.empty() ? "" : "\n") + alone.Out;
  }
  EXPECT_EQ(run.Out, expected);
}

// An output stream that cannot be written stops the run with the reason, not a silent exit
// code, and without a summary of files that were never printed.
TEST_F(Batch, AnOutputThatCannotBeWrittenIsNamed) {
  const std::vector<std::string> files = WriteGame();
  for (const auto& [redirection, error] :
       std::vector<std::pair<std::string, int>>{{">/dev/full", ENOSPC}, {">&-", EBADF}}) {
    for (const std::string json : {"", "--json "}) {
      const TProgramResult run = RunProgram(
          {"/bin/sh", "-c", "exec \"$0\" --info " + json + "\"$1\" \"$2\" \"$3\" " + redirection,
           Program, files[0], files[1], files[2]},
          Headless(), Scratch);
      EXPECT_EQ(run.Exit, 1) << redirection;
      EXPECT_EQ(run.Err,
                std::string("mapwright: cannot write the output: ") + std::strerror(error) + "\n")
          << redirection;
    }
  }
}

// The progress line is drawn on a terminal (here a pseudo-terminal of script(1)) and never
// into a file; the threshold is brought down to nothing so that the short run shows it.
TEST_F(Batch, ProgressOnlyOnATerminal) {
  WriteGame();
  const std::string script = FindOnPath("script");
  ASSERT_FALSE(script.empty()) << "the terminal case needs script(1) from util-linux";
  const TEnvironmentChanges now = {{"MAPWRIGHT_PROGRESS_AFTER_MS", "0"}};
  const std::string command = "'" + Program + "' --export-png '" + Game.string() +
                              "' --output-dir '" + Out.string() + "' --palette '" + Palette + "'";
  TEnvironmentChanges environment = Headless();
  environment.insert(now.begin(), now.end());
  const TProgramResult onTerminal =
      RunProgram({script, "-q", "-e", "-c", command, "/dev/null"}, environment, Scratch);
  EXPECT_EQ(onTerminal.Exit, 0) << onTerminal.Out << onTerminal.Err;
  EXPECT_TRUE(Contains(onTerminal.Out, "\rmapwright: ")) << onTerminal.Out;
  EXPECT_TRUE(Contains(onTerminal.Out, " of 4 done\033[K")) << onTerminal.Out;
  EXPECT_TRUE(Contains(onTerminal.Out, "\r\033[K")) << "taken away at the end";
  fs::remove_all(Out);
  fs::create_directory(Out);
  const TProgramResult inFile =
      Run({"--export-png", Game.string(), "--output-dir", Out.string(), "--palette", Palette}, now);
  EXPECT_EQ(inFile.Exit, 0);
  EXPECT_EQ(inFile.Out + inFile.Err, "");
  EXPECT_EQ(Names(Out).size(), 4u);
}

// Without --force an export never replaces what is under the output's name, even what appears
// there after the command looked: the file is created in one step or not at all.
TEST(BatchExport, CreateOnlyLeavesWhatIsThere) {
  TTempDir dir;
  const QImage palette(256, 480, QImage::Format_RGB32);
  const TEditLevel level = NoiseLevel(1);
  const std::string existing = dir.File("existing.png");
  WriteBytes(existing, {'o', 'l', 'd'});
  const std::string dangling = dir.File("dangling.png");
  fs::create_symlink(dir.File("nowhere"), dangling);
  for (const std::string& name : {existing, dangling}) {
    std::string error;
    EXPECT_FALSE(
        TLevelExport::WritePng(level, palette, 1, {}, name, error, TOutputWrite::CreateOnly));
    EXPECT_EQ(error, "exists already");
  }
  EXPECT_EQ(FileText(existing), "old");
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  std::string error;
  EXPECT_TRUE(TLevelExport::WriteTmx(level, palette, dir.File("p.bmp"), dir.File("new.tmx"), error,
                                     TOutputWrite::CreateOnly))
      << error;
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"dangling.png", "existing.png", "new.tmx"}));
}

}  // namespace
