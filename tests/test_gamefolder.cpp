/*
 * Checks how a game folder is read: which file names count as worlds, how they are sorted, what a
 * listing holds, how art is found whatever its case, and how a typed folder path is brought to one
 * form. The name rules are tested on plain strings first; the listing test then combines them on
 * real files in a temporary folder. Failures come back as values, an error text or an empty
 * string, and the tests compare those.
 */
#include "TempDir.h"
#include "level/TgameFolderU.h"
#include "level/Tlevelu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// The stream is a temporary that closes at the end of the statement, so the whole size is on disk
// before a test lists the folder.
void WriteFile(const std::string& path, std::size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, '\0');
}

// Keeps the listing's order, so one comparison checks both which files are listed and how they are
// sorted.
std::vector<std::string> Names(const TGameFolderListing& listing) {
  std::vector<std::string> names;
  for (const TGameFolderFile& file : listing.Files) {
    names.push_back(file.Name);
  }
  return names;
}

}  // namespace

// A world name needs something before the dot and must end in .vt0 to .vt3, in either case.
TEST(GameFolder, WorldFileNames) {
  struct {
    const char* Name;
    bool World;
  } cases[] = {
      {"worldal1.vt1", true}, {"WORLDAL1.VT1", true}, {"a.Vt0", true},  {"x.vt3", true},
      {"x.vt4", false},       {"x.vt", false},        {".vt1", false},  {"x.vt1.bak", false},
      {"x.vt10", false},      {"vt1", false},         {"x_vt1", false}, {"library.vt0", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWorldFileName(c.Name), c.World) << c.Name;
  }
}

TEST(GameFolder, NaturalOrderSortsNumbersByValueAndIsTotal) {
  // Digits count by value, so world02b comes after world2 and before world10. World2 and world2
  // differ only in case and still need a fixed order, or the sort could leave them either way
  // round.
  const std::vector<std::string> expected = {
      "world1.vt1",   "World2.vt1",   "world2.vt1",   "world02b.vt1", "world10.vt1",
      "world010.vt2", "world100.vt1", "worldal1.vt1", "worldal2.vt1", "worldal10.vt1",
  };
  std::vector<std::string> shuffled = expected;
  // The fixed seed makes every run try the same 20 shuffles, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    ASSERT_EQ(shuffled, expected);
  }
  // std::sort requires that no name be less than itself.
  for (const std::string& name : expected) {
    EXPECT_FALSE(NaturalLess(name, name)) << name;
  }
  // Very long digit runs compare by value without overflowing.
  EXPECT_TRUE(NaturalLess("w99999999999999999999999.vt1", "w100000000000000000000000.vt1"));
}

TEST(GameFolder, ListsOnlyWorldFilesThatAreFilesInNaturalOrder) {
  TTempDir dir;
  WriteFile(dir.File("worldal10.vt1"), WorldFileSize);
  WriteFile(dir.File("worldal2.VT1"), WorldFileSize);
  WriteFile(dir.File("short.vt0"), 100);
  WriteFile(dir.File("tilepalette.bmp"), 10);
  WriteFile(dir.File("notes.txt"), 10);
  // A folder with a world's name is neither listed nor searched, so inner.vt1 must not appear
  // either.
  std::filesystem::create_directory(dir.File("folder.vt1"));
  WriteFile(dir.File("folder.vt1/inner.vt1"), WorldFileSize);
  // A link to a file is listed under its own name with the size of its target, which is why
  // linked.vt2 is level-sized below; the link to nothing is left out.
  std::filesystem::create_symlink(dir.File("worldal10.vt1"), dir.File("linked.vt2"));
  std::filesystem::create_symlink(dir.File("missing"), dir.File("dangling.vt2"));

  TGameFolderListing listing = ListWorldFiles(dir.Path().string());

  EXPECT_EQ(listing.Error, "");
  EXPECT_EQ(Names(listing),
            (std::vector<std::string>{"linked.vt2", "short.vt0", "worldal2.VT1", "worldal10.vt1"}));
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(listing.Files.size(), 4u);
  EXPECT_EQ(listing.Files[1].Size, 100u);
  EXPECT_FALSE(listing.Files[1].IsLevelSized());
  EXPECT_TRUE(listing.Files[0].IsLevelSized());
  EXPECT_EQ(listing.Files[3].Path, dir.File("worldal10.vt1"));
}

TEST(GameFolder, AFolderThatCannotBeReadSaysWhy) {
  TTempDir dir;
  WriteFile(dir.File("plain"), 1);
  for (const std::string& folder : {dir.File("missing"), dir.File("plain")}) {
    TGameFolderListing listing = ListWorldFiles(folder);
    EXPECT_TRUE(listing.Files.empty()) << folder;
    EXPECT_NE(listing.Error, "") << folder;
  }
}

TEST(GameFolder, FindsItsArtInAnyCaseExactNameFirst) {
  TTempDir dir;
  EXPECT_EQ(FindInFolder(dir.Path().string(), "tilepalette.bmp"), "");
  WriteFile(dir.File("TilePalette.BMP"), 1);
  // Needs a file system that tells case apart. This name is found although it was written second;
  // in byte order it comes before TilePalette.BMP.
  WriteFile(dir.File("TILEPALETTE.BMP"), 1);
  EXPECT_EQ(FindInFolder(dir.Path().string(), "tilepalette.bmp"), dir.File("TILEPALETTE.BMP"));
  WriteFile(dir.File("tilepalette.bmp"), 1);
  EXPECT_EQ(FindInFolder(dir.Path().string(), "tilepalette.bmp"), dir.File("tilepalette.bmp"));
  EXPECT_EQ(FindInFolder(dir.File("missing"), "tilepalette.bmp"), "");
}

TEST(GameFolder, OneFolderHasOneNameHoweverItIsTyped) {
  TTempDir dir;
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  for (const std::string& typed :
       {game, game + "/", game + "/.", game + "/./", game + "/../game"}) {
    EXPECT_EQ(FolderPathName(typed), game) << typed;
  }
  // The root is the one path here that keeps its closing slash.
  EXPECT_EQ(FolderPathName("/"), "/");
  const std::filesystem::path here = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back below; EXPECT_EQ, unlike
  // ASSERT_EQ, lets the test get there after a failure.
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(FolderPathName("./game/."), game);
  std::filesystem::current_path(here);
}
