// The shipped palette and starter library, as the generator makes them: run the real generator
// binary into temporary folders and read back what it wrote.
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TempDir.h"

// Each test runs the generator as a child process and judges it by its exit status and by the
// files it leaves in a temporary folder. The two fixtures run it once in SetUp, so their test
// bodies start from finished output. Tests about keeping or replacing files then run it again on
// the same folder, while tests that compare results or need special starting conditions use a
// second one. What was written is read back as raw bytes, as pictures through Qt, and through the
// editor's own level classes. Status 0 means success, 1 an output that cannot be used, 2 a wrong
// command line.
extern char** environ;

namespace {

constexpr int PaletteWidth = 256;
constexpr int PaletteHeight = 480;
// 480 tiles share 256 by 480 pixels, which makes each tile 16 by 16 pixels, in 16 columns and 30
// rows.
constexpr int PaletteTiles = 480;
// Tiles 0 to 473 must each appear in the library. The last six, 474 to 479, are drawn in the
// palette, but no library cell may decode to them.
constexpr int FirstTileWithoutCode = 474;

// Runs the generator with the given arguments; returns its exit status, or -1 if it did not
// exit normally.
int RunGenerator(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {MAPWRIGHT_ASSETGEN};
  argv.insert(argv.end(), args.begin(), args.end());
  // The spawn call takes an array of mutable C strings ended by a null pointer. These pointers
  // lead into the strings of argv, so argv must stay alive and unchanged until the child has been
  // started.
  std::vector<char*> raw;
  for (auto& a : argv) {
    raw.push_back(a.data());
  }
  raw.push_back(nullptr);
  pid_t pid = 0;
  // The result is an error number, not -1 with errno. The program path is used as it stands,
  // without a PATH search, and the child inherits this process's environment.
  if (::posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) {
    return -1;
  }
  int status = 0;
  // WEXITSTATUS has a meaning only after a normal exit. A generator killed by a signal gives -1
  // here, so a crash can never pass for one of the expected statuses 0, 1 or 2.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// Reads one cell as two bytes, low byte first: cell 3 lies in bytes 6 and 7, and 0x34 followed by
// 0x12 gives 0x1234. The range is not checked, so callers first assert the size of the file.
std::uint16_t CodeAt(const std::vector<unsigned char>& world, int cell) {
  return static_cast<std::uint16_t>(world[2 * cell] | (world[2 * cell + 1] << 8));
}

// Collects a tile's pixels row by row, so two tiles look alike exactly when their vectors are
// equal. With 16 columns of 16-pixel tiles, index 17 is column 1 of row 1 and starts at x 16, y
// 16. The image must already be known to hold the tile.
std::vector<QRgb> TilePixels(const QImage& image, int index) {
  std::vector<QRgb> pixels;
  const int left = (index % PaletteColumns) * TileSize;
  const int top = (index / PaletteColumns) * TileSize;
  for (int y = top; y < top + TileSize; ++y) {
    for (int x = left; x < left + TileSize; ++x) {
      pixels.push_back(image.pixel(x, y));
    }
  }
  return pixels;
}

class AssetsTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test examines the output of a
  // failed run.
  void SetUp() override { ASSERT_EQ(RunGenerator({Dir.Path().string()}), 0); }

  std::string Palette() const { return Dir.File("tilepalette.bmp"); }
  std::string Library() const { return Dir.File("library.vt0"); }
  // Qt reports an unreadable file as a null image rather than an error, which a check of the size
  // also catches.
  QImage LoadPalette() const { return QImage(QString::fromStdString(Palette())); }

  TTempDir Dir;
};

TEST_F(AssetsTest, PaletteIsA256By480TwentyFourBitBitmap) {
  const std::vector<unsigned char> bytes = ReadBytes(Palette());
  // The headers take 14 + 40 = 54 bytes. A row of 256 * 3 = 768 bytes is already a multiple of
  // four and needs no padding, so the file holds 368694 bytes.
  ASSERT_EQ(bytes.size(), 54u + 256u * 3u * 480u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);  // bits per pixel
  const QImage image = LoadPalette();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), PaletteWidth);
  EXPECT_EQ(image.height(), PaletteHeight);
  // The editor's own loader takes it as well.
  const QImage loaded = LoadBitmapFile(Palette());
  EXPECT_EQ(loaded.size(), image.size());
}

TEST_F(AssetsTest, NoTwoPaletteTilesAlike) {
  const QImage image = LoadPalette();
  ASSERT_EQ(image.size(), QSize(PaletteWidth, PaletteHeight));
  std::map<std::vector<QRgb>, int> first;
  for (int index = 0; index < PaletteTiles; ++index) {
    // When the pixels are already a key, emplace keeps the older entry and returns it. If tiles 5,
    // 9 and 12 were alike, 9 and 12 would both be reported against 5.
    const auto [where, fresh] = first.emplace(TilePixels(image, index), index);
    EXPECT_TRUE(fresh) << "tile " << index << " looks exactly like tile " << where->second;
  }
}

TEST_F(AssetsTest, EmptyTileIsOneDarkColour) {
  const std::vector<QRgb> empty = TilePixels(LoadPalette(), 0);
  for (QRgb pixel : empty) {
    // A fatal check ends at the first differing pixel instead of reporting up to a whole tile of
    // them.
    ASSERT_EQ(pixel, empty.front());
  }
  EXPECT_LT(qGray(empty.front()), 48);
}

TEST_F(AssetsTest, PaletteKeepsToOneSmallSetOfColours) {
  const QImage image = LoadPalette();
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(image.pixel(x, y));
    }
  }
  EXPECT_GE(colours.size(), 24u);
  EXPECT_LE(colours.size(), 64u);
}

TEST_F(AssetsTest, LibraryIsAWorldFileOfCodesTheEditorShowsAsGiven) {
  const std::vector<unsigned char> world = ReadBytes(Library());
  // CodeAt relies on this size for every cell read below.
  ASSERT_EQ(world.size(), static_cast<std::size_t>(WorldFileSize));
  for (int cell = 0; cell < LevelCells; ++cell) {
    const auto code = static_cast<std::int16_t>(CodeAt(world, cell));
    const int index = TRawLevel::CodeToIndex(code);
    ASSERT_LT(index, FirstTileWithoutCode) << "cell " << cell;
    // Each code is the one the editor itself gives that tile, so a pick from the palette and
    // a copy from the library stamp the same value.
    ASSERT_EQ(TRawLevel::IndexToCode(index), code) << "cell " << cell;
  }
  TEditLevel level;
  EXPECT_TRUE(level.Load(Library()));
}

TEST_F(AssetsTest, LibraryShowsEveryTileThatHasACode) {
  const std::vector<unsigned char> world = ReadBytes(Library());
  ASSERT_EQ(world.size(), static_cast<std::size_t>(WorldFileSize));
  std::set<int> shown;
  for (int cell = 0; cell < LevelCells; ++cell) {
    shown.insert(TRawLevel::CodeToIndex(static_cast<std::int16_t>(CodeAt(world, cell))));
  }
  // Walking the indexes, rather than comparing the size of the set, names each missing tile.
  for (int index = 0; index < FirstTileWithoutCode; ++index) {
    EXPECT_TRUE(shown.count(index)) << "tile " << index << " is nowhere in the library";
  }
}

TEST_F(AssetsTest, LibraryBorderIsEmptySoNoPieceTouchesTheEdge) {
  TRawLevel level;
  ASSERT_TRUE(level.Load(Library()));
  for (int col = 0; col < LevelWidth; ++col) {
    EXPECT_EQ(level.GetCell(col, 0), 0) << "column " << col;
    EXPECT_EQ(level.GetCell(col, LevelHeight - 1), 0) << "column " << col;
  }
  for (int row = 0; row < LevelHeight; ++row) {
    EXPECT_EQ(level.GetCell(0, row), 0) << "row " << row;
    EXPECT_EQ(level.GetCell(LevelWidth - 1, row), 0) << "row " << row;
  }
}

TEST_F(AssetsTest, EveryRunWritesTheSameBytes) {
  // A second run into the same folder would prove nothing, since it keeps the existing library and
  // leaves an up-to-date palette alone.
  TTempDir other;
  ASSERT_EQ(RunGenerator({other.Path().string()}), 0);
  const std::vector<unsigned char> palette = ReadBytes(Palette());
  // Two empty reads would compare equal, so the first must hold something.
  ASSERT_FALSE(palette.empty());
  EXPECT_EQ(ReadBytes(other.File("tilepalette.bmp")), palette);
  const std::vector<unsigned char> library = ReadBytes(Library());
  ASSERT_FALSE(library.empty());
  EXPECT_EQ(ReadBytes(other.File("library.vt0")), library);
}

// Gives 64 lower-case hex digits, so the expected values must be written in lower case too.
std::string Sha256(const std::vector<unsigned char>& bytes) {
  return QCryptographicHash::hash(
             QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// The art as shipped. A change to a tile, to the library's layout or to the encoders shows
// here; when it is meant, the new hashes go here with it.
TEST_F(AssetsTest, PaletteAndLibraryAreTheShippedOnes) {
  EXPECT_EQ(Sha256(ReadBytes(Palette())),
            "a68624e62fa10f8b240103c1b7edfda4f4f198ac8fa3f0ab45b201be36e9b5f6");
  EXPECT_EQ(Sha256(ReadBytes(Library())),
            "3b2e6ba0dab8fdac283b9b483d14bc2af8df492d08efb9dff0acac07346eab17");
}

// The files are complete as soon as they have their names: the generator writes nothing else.
TEST_F(AssetsTest, TheOutputFolderHoldsJustTheTwoFiles) {
  // Directory order is unspecified, so the names are compared as a set. A leftover temporary file
  // would show as an extra name.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"library.vt0", "tilepalette.bmp"}));
}

TEST_F(AssetsTest, ExistingLibraryIsNeverOverwritten) {
  const std::vector<unsigned char> mine(WorldFileSize, 0x21);
  WriteBytes(Library(), mine);
  const std::vector<unsigned char> fresh = ReadBytes(Palette());
  // Removing the palette gives the second run something to write, which shows that it worked in
  // this folder and still kept the library.
  std::filesystem::remove(Palette());
  ASSERT_EQ(RunGenerator({Dir.Path().string()}), 0);
  EXPECT_EQ(ReadBytes(Library()), mine);
  EXPECT_EQ(ReadBytes(Palette()), fresh);
}

TEST_F(AssetsTest, StalePaletteIsReplaced) {
  const std::vector<unsigned char> fresh = ReadBytes(Palette());
  // The stub begins with the bitmap signature, so neither the file's existence nor its first two
  // bytes are enough for it to count as up to date.
  WriteBytes(Palette(), {'B', 'M', 0, 1, 2});
  ASSERT_EQ(RunGenerator({Dir.Path().string()}), 0);
  EXPECT_EQ(ReadBytes(Palette()), fresh);
}

TEST_F(AssetsTest, UpToDatePaletteIsLeftUntouched) {
  // An old time stamp survives a run only if the file was not written again.
  struct utimbuf old {};
  old.actime = 1000000000;
  old.modtime = 1000000000;
  ASSERT_EQ(::utime(Palette().c_str(), &old), 0);
  ASSERT_EQ(RunGenerator({Dir.Path().string()}), 0);
  struct stat info {};
  ASSERT_EQ(::stat(Palette().c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, old.modtime);
}

TEST_F(AssetsTest, LibraryNameTakenByAFolderIsLeftAlone) {
  TTempDir other;
  std::filesystem::create_directory(other.File("library.vt0"));
  // A taken library name is no failure: the run still exits with 0 and writes the palette beside
  // it.
  ASSERT_EQ(RunGenerator({other.Path().string()}), 0);
  EXPECT_TRUE(std::filesystem::is_directory(other.File("library.vt0")));
  EXPECT_EQ(ReadBytes(other.File("tilepalette.bmp")), ReadBytes(Palette()));
}

// A link under the library's name is the user's business, even one that leads nowhere.
TEST_F(AssetsTest, LibraryNameTakenByALinkIsLeftAlone) {
  TTempDir other;
  // The relative target is resolved from the link's own folder, so writing through the link would
  // create elsewhere.vt0 there. The last check looks for exactly that.
  std::filesystem::create_symlink("elsewhere.vt0", other.File("library.vt0"));
  ASSERT_EQ(RunGenerator({other.Path().string()}), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(other.File("library.vt0")));
  EXPECT_FALSE(std::filesystem::exists(other.File("elsewhere.vt0")));
}

// A palette that is a link stays one: the file it leads to is brought up to date.
TEST_F(AssetsTest, PaletteThroughALinkIsReplacedAtItsTarget) {
  TTempDir other;
  WriteBytes(other.File("real.bmp"), {'B', 'M'});
  std::filesystem::create_symlink("real.bmp", other.File("tilepalette.bmp"));
  ASSERT_EQ(RunGenerator({other.Path().string()}), 0);
  // Renaming a new file over the link would leave a regular file under this name, and real.bmp
  // would stay stale.
  EXPECT_TRUE(std::filesystem::is_symlink(other.File("tilepalette.bmp")));
  EXPECT_EQ(ReadBytes(other.File("real.bmp")), ReadBytes(Palette()));
}

TEST(AssetGenerator, CreatesAMissingOutputFolder) {
  TTempDir dir;
  const std::filesystem::path nested = dir.Path() / "a" / "b";
  ASSERT_EQ(RunGenerator({nested.string()}), 0);
  EXPECT_EQ(std::filesystem::file_size(nested / "tilepalette.bmp"), 54u + 256u * 3u * 480u);
  EXPECT_EQ(std::filesystem::file_size(nested / "library.vt0"),
            static_cast<std::uintmax_t>(WorldFileSize));
}

TEST(AssetGenerator, FailsWithoutWritingWhenTheOutputCannotBeUsed) {
  struct TCase {
    const char* Name;
    // A plain function pointer, so the lambdas below must not capture anything. Each one sets up
    // its obstacle in the given folder and returns the path to pass to the generator.
    std::filesystem::path (*Prepare)(const TTempDir&);
  };
  // The 300-letter name exceeds the 255 bytes that common Linux file systems allow for one name.
  // In the last case the folder itself is usable and only the palette's name is blocked.
  const TCase cases[] = {
      {"output folder is a regular file",
       [](const TTempDir& d) {
         WriteBytes(d.File("plain"), {1});
         return d.Path() / "plain";
       }},
      {"output folder lies under a regular file",
       [](const TTempDir& d) {
         WriteBytes(d.File("plain"), {1});
         return d.Path() / "plain" / "bin";
       }},
      {"output folder name is longer than a name may be",
       [](const TTempDir& d) { return d.Path() / std::string(300, 'x'); }},
      {"palette name is taken by a folder",
       [](const TTempDir& d) {
         std::filesystem::create_directory(d.File("tilepalette.bmp"));
         return d.Path();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new folder for each case, because two of them create a file named plain.
    TTempDir dir;
    const std::filesystem::path out = c.Prepare(dir);
    EXPECT_EQ(RunGenerator({out.string()}), 1);
    // Looking up the over-long name is itself an error, which the overload without an error code
    // would throw.
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::is_regular_file(out / "tilepalette.bmp", ec));
  }
}

TEST(AssetGenerator, RejectsAWrongCommandLine) {
  // Exactly one non-empty folder is accepted: none, an empty one and two are all usage errors.
  EXPECT_EQ(RunGenerator({}), 2);
  EXPECT_EQ(RunGenerator({""}), 2);
  EXPECT_EQ(RunGenerator({"a", "b"}), 2);
}

// ---- The program's icon ------------------------------------------------------------------------

class IconsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RunGenerator({"--icons", Dir.Path().string()}), 0); }

  static std::string Name(int size) { return "mapwright-" + std::to_string(size) + ".png"; }
  QImage Load(int size) const { return QImage(QString::fromStdString(Dir.File(Name(size)))); }

  // The tests expect exactly one file for each size listed here, so a size the generator gains or
  // drops must change here as well.
  static constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};
  TTempDir Dir;
};

TEST_F(IconsTest, EverySizeIsASquarePngWithTransparentCornersAndAnOpaqueMiddle) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
    names.insert(entry.path().filename().string());
  }
  std::set<std::string> expected;
  for (int size : Sizes) {
    SCOPED_TRACE(size);
    expected.insert(Name(size));
    const std::vector<unsigned char> bytes = ReadBytes(Dir.File(Name(size)));
    ASSERT_GE(bytes.size(), 8u);
    // The signature is eight bytes long and carries these letters in its second to fourth bytes.
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    const QImage icon = Load(size);
    ASSERT_EQ(icon.size(), QSize(size, size));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size - 1, size - 1)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    // The frame's line runs along the middle of each side.
    EXPECT_EQ(icon.pixel(size / 16, size / 2), icon.pixel(size / 2, size / 16));
  }
  EXPECT_EQ(names, expected);
}

// Each size is drawn for itself: no two are the same picture scaled.
TEST_F(IconsTest, EachSizeIsDrawnForItself) {
  const QImage small = Load(16);
  for (int size : {32, 64, 256}) {
    SCOPED_TRACE(size);
    // Scaling here picks pixels without smoothing. A 64-pixel icon made by repeating each pixel of
    // the small one four times each way would shrink back to it exactly and fail.
    EXPECT_NE(Load(size).scaled(16, 16), small);
  }
}

// The icons as shipped; a change to the drawing or the encoder shows here.
TEST_F(IconsTest, EveryRunWritesTheSameIcons) {
  TTempDir other;
  ASSERT_EQ(RunGenerator({"--icons", other.Path().string()}), 0);
  for (int size : Sizes) {
    SCOPED_TRACE(size);
    const std::vector<unsigned char> bytes = ReadBytes(Dir.File(Name(size)));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ReadBytes(other.File(Name(size))), bytes);
  }
  // Hashes pin the largest and smallest icons. The sizes between are held only to being equal in
  // both runs.
  EXPECT_EQ(Sha256(ReadBytes(Dir.File(Name(256)))),
            "7438dc1026085d584c6001b650eb096707697579d2553f67f5396f929030b8d0");
  EXPECT_EQ(Sha256(ReadBytes(Dir.File(Name(16)))),
            "748366f9de33de69015f2cf3295690fac8748b82747161045aad98d28d0bc46f");
}

TEST(AssetGenerator, IconsFailWhenTheirFolderCannotBeUsed) {
  TTempDir dir;
  WriteBytes(dir.File("plain"), {1});
  EXPECT_EQ(RunGenerator({"--icons", dir.File("plain")}), 1);
  std::filesystem::create_directory(dir.File("out"));
  // The folder is usable this time, but one icon's name is taken by a folder, which must also end
  // in status 1.
  std::filesystem::create_directory(dir.File("out/mapwright-16.png"));
  EXPECT_EQ(RunGenerator({"--icons", dir.File("out")}), 1);
  EXPECT_EQ(RunGenerator({"--icons"}), 2);
  EXPECT_EQ(RunGenerator({"--icons", ""}), 2);
}

}  // namespace
