#include "TempDir.h"
#include "level/TassetChoiceU.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

void Touch(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "x";
}

// A program folder, a data home of the user's own (0700) and a game folder, each holding what
// a case puts into it.
class AssetChoice : public ::testing::Test {
 protected:
  TTempDir Program;
  TTempDir Data;
  TTempDir Game;
  TTempDir Options;

  void SetUp() override {
    Touch(Program.File("tilepalette.bmp"));
    Touch(Program.File("library.vt0"));
    ASSERT_EQ(chmod(Data.Path().c_str(), 0700), 0);
  }

  TAssetPlaces Places(bool withFolder) const {
    TAssetPlaces places;
    places.GameFolder = withFolder ? Game.Path().string() : "";
    places.DataFolder = Data.Path().string() + "/";
    places.ProgramDirectory = Program.Path().string() + "/";
    places.ProgramLibrary = Program.File("library.vt0");
    return places;
  }
};

// Each rule with a real file, and the order among them: the first one present wins.
TEST_F(AssetChoice, TheFirstPlaceThatHasThePaletteWins) {
  struct TCase {
    const char* Name;
    bool Option, InFolder, InData;
    TAssetOrigin Origin;
  };
  const TCase cases[] = {
      {"nothing but the program's", false, false, false, TAssetOrigin::Program},
      {"the user's own", false, false, true, TAssetOrigin::UserData},
      {"the folder's over the user's", false, true, true, TAssetOrigin::GameFolder},
      {"the folder's alone", false, true, false, TAssetOrigin::GameFolder},
      {"the option over all", true, true, true, TAssetOrigin::CommandLine},
      {"the option alone", true, false, false, TAssetOrigin::CommandLine},
  };
  for (const TCase& c : cases) {
    std::error_code ignored;
    for (const std::string& file : {Game.File("TilePalette.BMP"), Data.File("tilepalette.bmp")}) {
      std::filesystem::remove(file, ignored);
    }
    if (c.InFolder) {
      Touch(Game.File("TilePalette.BMP"));  // any case, as a game copied from elsewhere has it
    }
    if (c.InData) {
      Touch(Data.File("tilepalette.bmp"));
    }
    TAssetPlaces places = Places(true);
    if (c.Option) {
      places.PaletteOption = Options.File("mine.bmp");
      Touch(places.PaletteOption);
    }
    const TAssetChoice choice = ChooseAssets(places);
    const std::string expected =
        c.Origin == TAssetOrigin::CommandLine  ? Options.File("mine.bmp")
        : c.Origin == TAssetOrigin::GameFolder ? Game.File("TilePalette.BMP")
        : c.Origin == TAssetOrigin::UserData   ? Data.File("tilepalette.bmp")
                                               : Program.File("tilepalette.bmp");
    EXPECT_EQ(choice.PaletteOrigin, c.Origin) << c.Name;
    EXPECT_EQ(choice.Palette, expected) << c.Name;
    EXPECT_EQ(choice.Passed, "") << c.Name;
  }
}

// The library: the option, then the folder's, then the one the editor has always used (the
// user's copy after a system install comes in through that one).
TEST_F(AssetChoice, TheFirstPlaceThatHasTheLibraryWins) {
  TAssetPlaces places = Places(true);
  EXPECT_EQ(ChooseAssets(places).Library, Program.File("library.vt0"));
  EXPECT_EQ(ChooseAssets(places).LibraryOrigin, TAssetOrigin::Program);
  Touch(Game.File("LIBRARY.VT0"));
  EXPECT_EQ(ChooseAssets(places).Library, Game.File("LIBRARY.VT0"));
  EXPECT_EQ(ChooseAssets(places).LibraryOrigin, TAssetOrigin::GameFolder);
  EXPECT_EQ(ChooseAssets(Places(false)).Library, Program.File("library.vt0"));
  places.LibraryOption = Options.File("scrap.vt0");
  EXPECT_EQ(ChooseAssets(places).Library, Options.File("scrap.vt0"));
  EXPECT_EQ(ChooseAssets(places).LibraryOrigin, TAssetOrigin::CommandLine);
  // Each file on its own: the folder's library does not bring the folder's palette along.
  EXPECT_EQ(ChooseAssets(places).PaletteOrigin, TAssetOrigin::Program);
}

// A name on the command line is taken even when nothing is there, so that loading it says what
// is wrong instead of another palette being drawn with.
TEST_F(AssetChoice, AMissingOptionFileIsStillTheChoice) {
  Touch(Data.File("tilepalette.bmp"));
  TAssetPlaces places = Places(false);
  places.PaletteOption = Options.File("typo.bmp");
  places.LibraryOption = Options.File("typo.vt0");
  const TAssetChoice choice = ChooseAssets(places);
  EXPECT_EQ(choice.Palette, Options.File("typo.bmp"));
  EXPECT_EQ(choice.Library, Options.File("typo.vt0"));
}

// The data home's palette counts only as a regular file in a folder nobody else may write into.
TEST_F(AssetChoice, TheUsersPaletteOnlyFromAPrivateFolderAndAsAFile) {
  std::filesystem::create_directory(Data.File("tilepalette.bmp"));
  EXPECT_EQ(ChooseAssets(Places(false)).PaletteOrigin, TAssetOrigin::Program);
  std::filesystem::remove(Data.File("tilepalette.bmp"));
  Touch(Data.File("tilepalette.bmp"));
  ASSERT_EQ(chmod(Data.Path().c_str(), 0777), 0);
  const TAssetChoice open = ChooseAssets(Places(false));
  EXPECT_EQ(open.PaletteOrigin, TAssetOrigin::Program);
  EXPECT_NE(open.Passed.find("is not used"), std::string::npos) << open.Passed;
  // No data home at all.
  TAssetPlaces none = Places(false);
  none.DataFolder.clear();
  EXPECT_EQ(ChooseAssets(none).Palette, Program.File("tilepalette.bmp"));
  EXPECT_EQ(ChooseAssets(none).Passed, "");
}

// The program's own palette is not named, so that a start without the others reads as before.
TEST(PaletteInUseNote, NamesThePaletteUnlessItIsTheProgramsOwn) {
  struct TCase {
    TAssetOrigin Origin;
    const char* Problem;
    const char* Note;
  };
  const TCase cases[] = {
      {TAssetOrigin::Program, "", ""},
      {TAssetOrigin::Program, "the palette is 320 x 480 rather than 256 x 480",
       "the palette is 320 x 480 rather than 256 x 480"},
      {TAssetOrigin::GameFolder, "", "Palette: /g/tilepalette.bmp"},
      {TAssetOrigin::UserData, "the palette file ends early",
       "Palette: /g/tilepalette.bmp; the palette file ends early"},
  };
  for (const TCase& c : cases) {
    TAssetChoice choice;
    choice.Palette = "/g/tilepalette.bmp";
    choice.PaletteOrigin = c.Origin;
    EXPECT_EQ(PaletteInUseNote(choice, c.Problem), c.Note);
  }
}

}  // namespace
