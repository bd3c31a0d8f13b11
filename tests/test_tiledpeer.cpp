// Tiled itself as the other side of the bridge: its renderer must draw our maps as the editor
// does, and a map it saved must come back as the level. Skipped where Tiled is not installed.
#include "level/TlevelImageU.h"
#include "level/Tlevelu.h"
#include "level/TmxBridgeU.h"
#include "platform/Tcanvasu.h"

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "TempDir.h"
#include "TmxTestMaps.h"

#include <QImage>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Program = MAPWRIGHT_PROGRAM;

class TiledPeer : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Scratch);
    // Tiled keeps settings and wants a private runtime folder: both inside the test's folder.
    fs::create_directories(Home);
    fs::create_directories(Runtime);
    ::chmod(Runtime.c_str(), 0700);
    Palette = (fs::path(Program).parent_path() / "tilepalette.bmp").string();
  }

  TProgramResult Mapwright(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), Program);
    return RunProgram(arguments, Headless(), Scratch);
  }

  TProgramResult Tiled(const std::string& tool, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), tool);
    return RunProgram(arguments,
                      {{"QT_QPA_PLATFORM", "offscreen"},
                       {"HOME", Home.string()},
                       {"XDG_CONFIG_HOME", (Home / ".config").string()},
                       {"XDG_RUNTIME_DIR", Runtime.string()}},
                      Scratch);
  }

  // The levels every test goes through: every code once, and the bundled library.
  std::vector<std::string> Levels() {
    std::vector<std::string> files;
    for (int part = 0; part < EveryCodeLevels; ++part) {
      TRawLevel level;
      FillWithCodes(level, part);
      files.push_back(Dir.File("codes-" + std::to_string(part) + ".vt1"));
      EXPECT_TRUE(level.Save(files.back()));
    }
    files.push_back((fs::path(Program).parent_path() / "library.vt0").string());
    return files;
  }

  TTempDir Dir;
  fs::path Scratch = Dir.Path() / "scratch";
  fs::path Home = Dir.Path() / "home";
  fs::path Runtime = Dir.Path() / "runtime";
  std::string Palette;
};

// Where a pixel differs, for the failure message; "" when none does. Tiled paints the map's
// background colour under empty cells, so both pictures are compared as opaque RGB.
std::string Difference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.width()) + " x " + std::to_string(actual.height());
  }
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

QImage Opaque(const std::string& fileName) {
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(fileName))) << fileName;
  return image.convertToFormat(QImage::Format_RGB32);
}

TEST_F(TiledPeer, RasterizerDrawsTheEditorsPicture) {
  const std::string rasterizer = FindOnPath("tmxrasterizer");
  if (rasterizer.empty()) {
    GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
  }
  for (const std::string& level : Levels()) {
    const std::string tmx = Dir.File("map.tmx");
    const std::string ours = Dir.File("ours.png");
    const std::string theirs = Dir.File("theirs.png");
    ASSERT_EQ(Mapwright({"--export-tmx", level, tmx}).Exit, 0);
    ASSERT_EQ(Mapwright({"--export-png", level, ours}).Exit, 0);
    const TProgramResult run = Tiled(rasterizer, {"--no-smoothing", tmx, theirs});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(Difference(Opaque(theirs), Opaque(ours)), "") << level;
  }
}

TEST_F(TiledPeer, MapSavedByTiledComesBackAsTheLevel) {
  const std::string tiled = FindOnPath("tiled");
  if (tiled.empty()) {
    GTEST_SKIP() << "tiled (Debian package tiled) is not installed";
  }
  for (const std::string& level : Levels()) {
    const std::string tmx = Dir.File("map.tmx");
    const std::string resaved = Dir.File("resaved.tmx");
    const std::string back = Dir.File("back.vt1");
    ASSERT_EQ(Mapwright({"--export-tmx", level, tmx}).Exit, 0);
    const TProgramResult save = Tiled(tiled, {"--export-map", "tmx", tmx, resaved});
    ASSERT_EQ(save.Exit, 0) << save.Err;
    ASSERT_NE(FileText(resaved).find("tiledversion="), std::string::npos);
    const TProgramResult run = Mapwright({"--import-tmx", resaved, back});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(FileText(back), FileText(level)) << level;
  }
}

// A map edited as a Tiled user would, in each layer format Tiled keeps when it saves: Tiled
// writes it again, and the edited cells come back with their new tile's code, the others exact.
TEST_F(TiledPeer, EditedMapSavedByTiledImportsTheEdits) {
  const std::string tiled = FindOnPath("tiled");
  if (tiled.empty()) {
    GTEST_SKIP() << "tiled (Debian package tiled) is not installed";
  }
  fs::copy_file(Palette, Dir.File("tilepalette.bmp"));
  TRawLevel level;
  FillWithCodes(level, 2);
  TGidList gids = GidsOf(level);
  TRawLevel expected = level;
  for (const int cell : {0, 1, 500, 7000, 11519}) {
    gids[cell] = gids[cell] == 17 ? 18 : 17;
    expected.Cells[cell] = TRawLevel::IndexToCode(static_cast<int>(gids[cell]) - 1);
  }
  gids[42] = 0;
  expected.Cells[42] = 0;
  const std::vector<std::pair<TEncoding, std::string>> formats = {
      {TEncoding::Csv, "encoding=\"csv\""},
      {TEncoding::Zlib, "compression=\"zlib\""},
      {TEncoding::Gzip, "compression=\"gzip\""}};
  for (const auto& [encoding, mark] : formats) {
    TMapParts parts;
    parts.Properties = CodesProperties(level);
    parts.Layers = Layer(DataElement(gids, encoding));
    const QByteArray map = parts.Build();
    const std::string tmx = Dir.File("edited.tmx");
    const std::string resaved = Dir.File("resaved.tmx");
    const std::string back = Dir.File("back.vt1");
    WriteBytes(tmx, {map.begin(), map.end()});
    const TProgramResult save = Tiled(tiled, {"--export-map", "tmx", tmx, resaved});
    ASSERT_EQ(save.Exit, 0) << save.Err;
    const std::string text = FileText(resaved);
    ASSERT_NE(text.find("tiledversion="), std::string::npos);
    EXPECT_NE(text.find(mark), std::string::npos) << mark;
    const TProgramResult run = Mapwright({"--import-tmx", resaved, back});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    TRawLevel imported;
    ASSERT_TRUE(imported.Load(back));
    EXPECT_EQ(TTmxBridge::LevelBytes(imported), TTmxBridge::LevelBytes(expected)) << mark;
  }
}

// A map over a palette cut otherwise than 256 x 480, even by one pixel, would show other tiles
// than the level's: the command line refuses it with exit 1, names the palette and writes
// nothing. No Tiled needed.
TEST_F(TiledPeer, MapOverAPaletteOfAnotherSizeIsRefused) {
  TRawLevel level;
  FillWithCodes(level, 1);
  const std::string levelFile = Dir.File("level.vt1");
  ASSERT_TRUE(level.Save(levelFile));
  const std::string palette = Dir.File("palette.bmp");
  const std::string map = Dir.File("level.tmx");
  const struct {
    int Width, Height;
  } sizes[] = {{255, 480}, {257, 480}, {256, 479}, {256, 481}, {512, 960}};
  for (const auto& size : sizes) {
    QImage image(size.Width, size.Height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(palette), "BMP"));
    const TProgramResult run = Mapwright({"--export-tmx", levelFile, map, "--palette", palette});
    const std::string shown = std::to_string(size.Width) + " x " + std::to_string(size.Height);
    EXPECT_EQ(run.Exit, 1) << shown;
    EXPECT_EQ(run.Err, "mapwright: " + palette + ": is " + shown +
                           " pixels; the palette of a map is 256 x 480\n");
    EXPECT_FALSE(fs::exists(map)) << shown;
  }
  QImage image(256, 480, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(palette), "BMP"));
  EXPECT_EQ(Mapwright({"--export-tmx", levelFile, map, "--palette", palette}).Exit, 0);
  EXPECT_TRUE(fs::exists(map));
}

}  // namespace
