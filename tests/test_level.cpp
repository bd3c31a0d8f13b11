/*
 * Checks the level grid, its file format and the block buffer that copies and pastes parts of it.
 * Levels are filled with seeded or computed codes, saved and loaded in a temporary folder, and
 * compared as bytes with an encoding worked out here. The failure tests take a snapshot before the
 * call and expect the same state after it, with only the error text telling what happened. The
 * buffer tests count changed cells to see how blocks are clipped at the edges of the grid.
 */
#include "level/Tlevelu.h"
#include "platform/Tsyscallsu.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

namespace {

// Builds the expected file content without the program's encoder, low byte first whatever the
// host's byte order: 0x1234 becomes 0x34, 0x12.
std::vector<unsigned char> CellsAsBytes(const TRawLevel& level) {
  std::vector<unsigned char> bytes;
  for (std::int16_t code : level.Cells) {
    // Going through the unsigned type keeps the sign out of the shift: 0xABCD gives 0xCD and then
    // 0xAB.
    const auto u = static_cast<std::uint16_t>(code);
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return bytes;
}

// The standard fixes the output of mt19937, so a seed gives the same cells on each run and a
// failure can be repeated.
void FillSeeded(TRawLevel& level, unsigned seed) {
  std::mt19937 random(seed);
  for (std::int16_t& code : level.Cells) {
    code = static_cast<std::int16_t>(random() & 0xFFFF);
  }
}

// A snapshot of everything a failed Load or Save must leave alone.
struct TLevelState {
  // LastError is left out on purpose of the comparison, since a failed call is expected to set it.
  std::vector<unsigned char> Bytes;
  std::string FileName;
  bool Modified;
  explicit TLevelState(const TEditLevel& level)
      : Bytes(CellsAsBytes(level)), FileName(level.FileName), Modified(level.Modified) {}
  bool operator==(const TLevelState&) const = default;
};

// Below 0x3000 the index is the code divided by 32, so 0x0460 (1120) gives 35. From 0x3000 to
// 0x30FF each code has its own index from 384 on: 0x3059 gives 384 + 89 = 473. Codes above that,
// and those with the top bit set, give 0.
TEST(CodeMapping, CodeToIndexTable) {
  const struct {
    int Code;
    int Index;
  } cases[] = {{0x0000, 0},   {0x001F, 0},   {0x0020, 1},   {0x0025, 1},   {0x0460, 35},
               {0x2FE0, 383}, {0x2FFF, 383}, {0x3000, 384}, {0x3010, 400}, {0x3059, 473},
               {0x305A, 474}, {0x3060, 480}, {0x30FF, 639}, {0x3100, 0},   {0x7FFF, 0},
               {0x8000, 0},   {0xFFFF, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TRawLevel::CodeToIndex(static_cast<std::int16_t>(c.Code)), c.Index)
        << std::hex << "code 0x" << c.Code;
  }
}

// The way back is narrower. Indexes 384 to 473 give 0x3000 plus the distance from 384, but from
// 474 on the answer is 0, although CodeToIndex can return up to 639. A negative index is not
// caught: -1 times 32 is -32, which reads as 0xFFE0.
TEST(CodeMapping, IndexToCodeTable) {
  const struct {
    int Index;
    int Code;
  } cases[] = {{0, 0x0000},   {1, 0x0020}, {35, 0x0460}, {383, 0x2FE0}, {384, 0x3000},
               {473, 0x3059}, {474, 0},    {479, 0},     {1000, 0},     {-1, 0xFFE0}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint16_t>(TRawLevel::IndexToCode(c.Index)), c.Code)
        << "index " << c.Index;
  }
}

// Stops at 473, the last index with a code of its own; 474 gives code 0, which maps back to 0.
TEST(CodeMapping, EveryIndexWithACodeMapsBack) {
  for (int index = 0; index < 474; ++index) {
    EXPECT_EQ(TRawLevel::CodeToIndex(TRawLevel::IndexToCode(index)), index);
  }
}

// Uses the last cell of the grid. Codes from 0x8000 are negative in a cell, so they are compared
// after a cast to the unsigned type.
TEST(RawLevel, NewGridIsZeroAndCellsKeepAllSixteenBits) {
  TEditLevel level;
  EXPECT_EQ(level.GetCell(127, 89), 0);
  for (int code : {0x8000, 0xFFFF, 0x0025, 0x1234, 0x7FFF}) {
    level.SetCell(127, 89, static_cast<std::int16_t>(code));
    EXPECT_EQ(static_cast<std::uint16_t>(level.GetCell(127, 89)), code);
  }
}

TEST(WorldFile, ByteLayoutIsLittleEndianRowAfterRow) {
  TTempDir dir;
  TEditLevel level;
  level.SetCell(5, 2, 0x1234);
  level.SetCell(0, 1, static_cast<std::int16_t>(0xABCD));
  ASSERT_TRUE(level.Save(dir.File("a.vt1")));
  const auto bytes = ReadBytes(dir.File("a.vt1"));
  ASSERT_EQ(bytes.size(), 23040u);
  // A cell lies at (row * 128 + column) * 2. Column 5 of row 2 is at (256 + 5) * 2 = 522, and
  // column 0 of row 1 at 128 * 2 = 256. The whole file is 128 * 90 * 2 = 23040 bytes.
  EXPECT_EQ(bytes[522], 0x34);
  EXPECT_EQ(bytes[523], 0x12);
  EXPECT_EQ(bytes[256], 0xCD);
  EXPECT_EQ(bytes[257], 0xAB);
}

TEST(WorldFile, EveryCodeSurvivesSaveAndLoadByteForByte) {
  TTempDir dir;
  const std::string path = dir.File("all.vt1");
  // 65536 codes over ceil(65536 / 11520) = 6 saves.
  for (int start = 0; start < 65536; start += LevelCells) {
    TEditLevel level;
    for (int i = 0; i < LevelCells; ++i) {
      // The sixth grid runs past the last code, and the mask starts it again at 0: 6 * 11520 =
      // 69120 cells hold 65536 codes and 3584 repeats.
      level.Cells[i] = static_cast<std::int16_t>((start + i) & 0xFFFF);
    }
    ASSERT_TRUE(level.Save(path));
    EXPECT_EQ(ReadBytes(path), CellsAsBytes(level));
    TEditLevel loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(CellsAsBytes(loaded), CellsAsBytes(level));
    // Saving the loaded copy again shows that the load lost nothing that the first file held.
    ASSERT_TRUE(loaded.Save(dir.File("again.vt1")));
    EXPECT_EQ(ReadBytes(dir.File("again.vt1")), ReadBytes(path));
  }
}

TEST(EditLevel, NewAndLoadAndSaveTrackNameAndModified) {
  TTempDir dir;
  TEditLevel level;
  EXPECT_EQ(level.FileName, "Untitled");
  EXPECT_FALSE(level.Modified);
  FillSeeded(level, 1);
  level.Modified = true;
  ASSERT_TRUE(level.Save(dir.File("x.vt1")));
  EXPECT_FALSE(level.Modified);
  EXPECT_EQ(level.FileName, dir.File("x.vt1"));

  // Load takes over the name and the cells but leaves Modified as it was, so a caller that wants a
  // clean flag after loading must clear it.
  for (bool modified : {false, true}) {
    TEditLevel other;
    other.Modified = modified;
    ASSERT_TRUE(other.Load(dir.File("x.vt1")));
    EXPECT_EQ(other.Modified, modified);
    EXPECT_EQ(other.FileName, dir.File("x.vt1"));
    EXPECT_EQ(CellsAsBytes(other), CellsAsBytes(level));
  }

  // New has to undo all of it: the name, the flag and the random cells left from above.
  level.Modified = true;
  level.New();
  EXPECT_EQ(level.FileName, "Untitled");
  EXPECT_FALSE(level.Modified);
  EXPECT_EQ(CellsAsBytes(level), std::vector<unsigned char>(23040, 0));
}

TEST(EditLevel, LongerFileLoadsItsFirstGrid) {
  TTempDir dir;
  std::vector<unsigned char> bytes(23041, 0x11);
  // The one byte past the grid has a value of its own, so it would be seen if it reached a cell.
  // It still counts in LoadedFileSize.
  bytes[23040] = 0x99;
  WriteBytes(dir.File("long.vt1"), bytes);
  TEditLevel level;
  ASSERT_TRUE(level.Load(dir.File("long.vt1")));
  EXPECT_EQ(CellsAsBytes(level), std::vector<unsigned char>(23040, 0x11));
  EXPECT_EQ(level.LoadedFileSize, 23041u);
}

TEST(EditLevel, LoadTellsTheSizeTheFileReallyHad) {
  TTempDir dir;
  std::vector<unsigned char> grid(23040);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    // 13 is odd, so the low byte runs through all 256 values before it repeats, and cells read
    // from a wrong offset would not match.
    grid[i] = static_cast<unsigned char>(i * 13);
  }
  WriteBytes(dir.File("exact.vt1"), grid);
  std::vector<unsigned char> huge = grid;
  // resize keeps the grid at the front and pads with 0x5A, so the cells must come out the same as
  // from the exact file.
  huge.resize(10485760, 0x5A);
  WriteBytes(dir.File("huge.vt1"), huge);
  WriteBytes(dir.File("short.vt1"), std::vector<unsigned char>(100, 1));

  TEditLevel level;
  ASSERT_TRUE(level.Load(dir.File("huge.vt1")));
  EXPECT_EQ(level.LoadedFileSize, 10485760u);
  EXPECT_EQ(CellsAsBytes(level), grid);
  ASSERT_TRUE(level.Load(dir.File("exact.vt1")));
  EXPECT_EQ(level.LoadedFileSize, 23040u);
  // A failed load leaves the size of the file that the cells came from.
  EXPECT_FALSE(level.Load(dir.File("short.vt1")));
  EXPECT_EQ(level.LoadedFileSize, 23040u);
  EXPECT_EQ(TRawLevel().LoadedFileSize, 0u);
}

TEST(WorldFile, EncoderGivesTheBytesThatSaveWrites) {
  TTempDir dir;
  TRawLevel level;
  FillSeeded(level, 21);
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  // Checked first against the bytes built here and then against the file, so encoder and Save
  // cannot merely agree with each other.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), CellsAsBytes(level));
  ASSERT_TRUE(level.Save(dir.File("a.vt1")));
  EXPECT_EQ(ReadBytes(dir.File("a.vt1")), std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// What the file at a path is made to be before a Load is tried.
enum class TSetup {
  Missing,
  Bytes0,
  Bytes100,
  Bytes23039,
  Directory,
  Fifo,
  LinkToZero,
  ParentIsFile
};

// Returns the path to load, which is not the same for each setup: ParentIsFile gives a path below
// a regular file, and Missing creates nothing at all.
std::string Prepare(const TTempDir& dir, TSetup setup) {
  const std::string path = dir.File("level.vt1");
  switch (setup) {
    case TSetup::Missing:
      break;
    case TSetup::Bytes0:
      WriteBytes(path, {});
      break;
    case TSetup::Bytes100:
      WriteBytes(path, std::vector<unsigned char>(100, 0x77));
      break;
    case TSetup::Bytes23039:
      WriteBytes(path, std::vector<unsigned char>(23039, 0x77));
      break;
    case TSetup::Directory:
      std::filesystem::create_directory(path);
      break;
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a Load that
    // just opened it would hang.
    case TSetup::Fifo:
      ::mkfifo(path.c_str(), 0600);
      break;
    // The link leads to a device that never ends, so the type of the target has to be checked, not
    // that of the link, and a read to the end would not return.
    case TSetup::LinkToZero:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case TSetup::ParentIsFile:
      WriteBytes(dir.File("plain"), {1, 2, 3});
      return dir.File("plain") + "/level.vt1";
  }
  return path;
}

// The reasons for a missing file and for a file used as a folder are the system's own words; the
// others are the program's. The short files show that anything below 23040 bytes is refused, even
// by a single byte.
TEST(EditLevel, FailedLoadChangesNothingAndSaysWhy) {
  const struct {
    TSetup Setup;
    const char* Reason;
  } cases[] = {{TSetup::Missing, "No such file or directory"},
               {TSetup::Bytes0, "holds 0 of 23040 bytes"},
               {TSetup::Bytes100, "holds 100 of 23040 bytes"},
               {TSetup::Bytes23039, "holds 23039 of 23040 bytes"},
               {TSetup::Directory, "is a directory"},
               {TSetup::Fifo, "is not a regular file"},
               {TSetup::LinkToZero, "is not a regular file"},
               {TSetup::ParentIsFile, "Not a directory"}};
  for (const auto& c : cases) {
    // A new folder for each case, because most setups use the same file name.
    TTempDir dir;
    const std::string path = Prepare(dir, c.Setup);
    TEditLevel level;
    FillSeeded(level, 7);
    level.FileName = "before.vt1";
    level.Modified = true;
    const TLevelState before(level);
    EXPECT_FALSE(level.Load(path)) << c.Reason;
    EXPECT_TRUE(TLevelState(level) == before) << c.Reason;
    EXPECT_EQ(level.LastError, c.Reason);
  }
}

int TemporaryFiles(const TTempDir& dir) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    // The comparison adds 1 or 0. Subfolders are searched too, since a temporary file might lie
    // beside a target in one of them.
    count += entry.path().filename().string().starts_with(".mapwright-");
  }
  return count;
}

// Each Target function puts its obstacle into the folder and returns the path to save to. The name
// of 300 characters is above the 255 bytes that common Linux file systems allow.
TEST(EditLevel, FailedSaveKeepsLevelAndTarget) {
  const struct {
    const char* Name;
    std::function<std::string(const TTempDir&)> Target;
    const char* Reason;
  } cases[] = {
      {"parent is a regular file",
       [](const TTempDir& dir) {
         WriteBytes(dir.File("plain"), {1, 2, 3});
         return dir.File("plain") + "/level.vt1";
       },
       "Not a directory"},
      {"target is a directory",
       [](const TTempDir& dir) {
         std::filesystem::create_directory(dir.File("sub"));
         return dir.File("sub");
       },
       "is a directory"},
      {"missing folder", [](const TTempDir& dir) { return dir.File("nowhere/level.vt1"); },
       "No such file or directory"},
      {"name too long", [](const TTempDir& dir) { return dir.File(std::string(300, 'n')); },
       "File name too long"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string target = c.Target(dir);
    TEditLevel level;
    FillSeeded(level, 3);
    level.FileName = "old.vt1";
    level.Modified = true;
    const TLevelState before(level);
    EXPECT_FALSE(level.Save(target)) << c.Name;
    EXPECT_TRUE(TLevelState(level) == before) << c.Name;
    EXPECT_EQ(level.LastError, c.Reason) << c.Name;
    EXPECT_EQ(TemporaryFiles(dir), 0) << c.Name;
  }
}

// Failures that no path can bring about for root, made through the system-call seam: the
// reason reaches LastError as the system words it.
TEST(EditLevel, FailingDiskKeepsLevelAndTargetAndSaysWhy) {
  const struct {
    const char* Name;
    // A plain function pointer is enough, because these lambdas capture nothing.
    void (*Break)(TSyscalls&);
    int Error;
  } cases[] = {
      {"full disk",
       [](TSyscalls& calls) {
         // Fails as the system call does, with -1 and errno set, since the text in LastError is
         // made from errno.
         calls.Write = [](int, const void*, std::size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       },
       ENOSPC},
      {"failing sync",
       [](TSyscalls& calls) {
         // Here the writes still succeed, so the failure comes when the new content is already on
         // its way to the disk, and it must be cleaned up from there.
         calls.Fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       EIO},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string path = dir.File("keep.vt1");
    const std::vector<unsigned char> old(23040, 0x42);
    WriteBytes(path, old);
    TEditLevel level;
    FillSeeded(level, 3);
    level.FileName = "old.vt1";
    level.Modified = true;
    const TLevelState before(level);
    // Starts from the real calls, so that only the one broken by the case behaves differently.
    TSyscalls calls = TSyscalls::Real();
    c.Break(calls);
    {
      // The inner block ends the override before the checks below read files again.
      const TSyscallsOverride seam(calls);
      EXPECT_FALSE(level.Save(path)) << c.Name;
    }
    EXPECT_EQ(level.LastError, std::strerror(c.Error)) << c.Name;
    EXPECT_TRUE(TLevelState(level) == before) << c.Name;
    EXPECT_EQ(ReadBytes(path), old) << c.Name;
    EXPECT_EQ(TemporaryFiles(dir), 0) << c.Name;
  }
}

TEST(EditLevel, FailedSaveLeavesNoTemporaryFileBehind) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  TEditLevel level;
  EXPECT_FALSE(level.Save(dir.File("sub")));
  // The only entry may be the folder sub itself. Any leftover counts here, whatever its name,
  // while TemporaryFiles looks for one prefix.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(EditLevel, SaveOverALongerFileLeavesExactlyOneGridAndKeepsPermissions) {
  TTempDir dir;
  const std::string path = dir.File("big.vt1");
  // Longer than a grid, so bytes of the old file would remain at the end if Save wrote over it
  // without cutting it.
  WriteBytes(path, std::vector<unsigned char>(30000, 0x55));
  ::chmod(path.c_str(), 0640);
  TEditLevel level;
  FillSeeded(level, 9);
  ASSERT_TRUE(level.Save(path));
  EXPECT_EQ(ReadBytes(path), CellsAsBytes(level));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the bits for the file type and keeps the permission bits, with setuid, setgid
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(EditLevel, SaveThroughASymbolicLinkKeepsTheLink) {
  TTempDir dir;
  const std::string real = dir.File("real.vt1");
  const std::string link = dir.File("link.vt1");
  WriteBytes(real, std::vector<unsigned char>(23040, 0));
  // The link holds a relative name, which counts from the folder of the link and not from the
  // working directory.
  std::filesystem::create_symlink("real.vt1", link);
  TEditLevel level;
  FillSeeded(level, 11);
  ASSERT_TRUE(level.Save(link));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), CellsAsBytes(level));
  // The level keeps the name the user gave, not the one the link leads to.
  EXPECT_EQ(level.FileName, link);
}

TEST(EditLevel, FailedSaveKeepsAnExistingTargetsContent) {
  TTempDir dir;
  const std::string path = dir.File("keep.vt1");
  const std::vector<unsigned char> old(23040, 0x42);
  WriteBytes(path, old);
  TEditLevel level;
  FillSeeded(level, 5);
  // A path below the existing file cannot be written, and the file itself must not suffer.
  EXPECT_FALSE(level.Save(path + "/child"));
  EXPECT_EQ(ReadBytes(path), old);
}

// SetSize allows at most 127 by 89, one less each way than the grid, while CopyFrom can make a
// buffer of 128 by 90. The lower bound is 0, so -5 becomes an empty width, not 1.
TEST(EditBuffer, NewBufferAndSetSizeClamps) {
  TEditBuffer buffer;
  EXPECT_EQ(buffer.Width, 1);
  EXPECT_EQ(buffer.Height, 1);
  EXPECT_EQ(buffer.GetCell(0, 0), 0);
  const struct {
    int W, H, ExpectW, ExpectH;
  } cases[] = {{1, 1, 1, 1}, {200, 200, 127, 89}, {128, 90, 127, 89}, {-5, 3, 0, 3}};
  for (const auto& c : cases) {
    buffer.SetSize(c.W, c.H);
    EXPECT_EQ(buffer.Width, c.ExpectW);
    EXPECT_EQ(buffer.Height, c.ExpectH);
  }
}

TEST(EditBuffer, ClampAndOrder) {
  int v = 5;
  TEditBuffer::ClampTo(v, 10, 3);  // low above high gives high
  EXPECT_EQ(v, 3);
  int a = 9, b = -4;
  TEditBuffer::OrderPair(a, b);
  EXPECT_EQ(a, -4);
  EXPECT_EQ(b, 9);
}

class EditBufferCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int r = 0; r < LevelHeight; ++r) {
      for (int c = 0; c < LevelWidth; ++c) {
        // The product outgrows 16 bits and wraps: row 89, column 127 is 89127 and is stored as
        // 23591. The codes still differ from cell to cell, because no two rows come closer than
        // 464 after wrapping and a row spans only 128.
        Level.SetCell(c, r, static_cast<std::int16_t>(r * 1000 + c));
      }
    }
  }
  TEditLevel Level;
  TEditBuffer Buffer;
};

// The corners are column, row, column, row, and both are part of the block: columns 2 to 5 make 4
// and rows 3 to 7 make 5. The third set swaps the columns alone, so each axis must be ordered by
// itself.
TEST_F(EditBufferCopy, CornersInEitherOrderGiveTheSameBlock) {
  for (auto corners : {std::array{5, 7, 2, 3}, std::array{2, 3, 5, 7}, std::array{5, 3, 2, 7}}) {
    Buffer.CopyFrom(&Level, corners[0], corners[1], corners[2], corners[3]);
    EXPECT_EQ(Buffer.Width, 4);
    EXPECT_EQ(Buffer.Height, 5);
    EXPECT_EQ(Buffer.GetCell(0, 0), Level.GetCell(2, 3));
    EXPECT_EQ(Buffer.GetCell(3, 4), Level.GetCell(5, 7));
  }
}

TEST_F(EditBufferCopy, CornersOutsideSelectUpToTheEdge) {
  // Each corner is pulled to the nearest cell, here to 0,0 and 127,89. A block wholly outside does
  // not come out empty: both corners of the second copy land on 127,89 and leave that one cell.
  Buffer.CopyFrom(&Level, -10, -10, 500, 500);
  EXPECT_EQ(Buffer.Width, 128);
  EXPECT_EQ(Buffer.Height, 90);
  EXPECT_EQ(Buffer.GetCell(127, 89), Level.GetCell(127, 89));
  Buffer.CopyFrom(&Level, 130, 95, 140, 99);
  EXPECT_EQ(Buffer.Width, 1);
  EXPECT_EQ(Buffer.Height, 1);
  EXPECT_EQ(Buffer.GetCell(0, 0), Level.GetCell(127, 89));
}

TEST_F(EditBufferCopy, MissingLevelChangesNothing) {
  Buffer.CopyFrom(&Level, 0, 0, 3, 3);
  // The buffer must still hold the 4 by 4 block from the line before.
  Buffer.CopyFrom(nullptr, 9, 9, 20, 20);
  EXPECT_EQ(Buffer.Width, 4);
  TEditLevel before = Level;
  Buffer.PasteInto(nullptr, 0, 0);
  EXPECT_EQ(CellsAsBytes(Level), CellsAsBytes(before));
}

// Which level cells a paste changed, compared with a copy taken before.
int ChangedCells(const TRawLevel& before, const TRawLevel& after) {
  int changed = 0;
  for (int i = 0; i < LevelCells; ++i) {
    changed += before.Cells[i] != after.Cells[i];
  }
  return changed;
}

TEST(EditBufferPaste, ClipsAndClamps) {
  TEditBuffer buffer;
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      // The codes run from 0x4000 to 0x4000 + 11519, so none is 0, and each cell pasted into a new
      // level counts as changed.
      buffer.SetCell(c, r, static_cast<std::int16_t>(0x4000 + r * 128 + c));
    }
  }
  const struct {
    int W, H, Col, Row;
    int Changed;
    int FirstCol, FirstRow;
  } cases[] = {
      {16, 16, 120, 85, 8 * 5, 120, 85},  // sticks out past column 127 and row 89
      {3, 2, -3, -7, 6, 0, 0},            // left of and above the grid
      {4, 4, 500, 500, 1, 127, 89},       // far right and below: only the last cell
      {0, 5, 10, 10, 0, 10, 10},          // width 0
      {5, 0, 10, 10, 0, 10, 10},          // height 0
  };
  // At the right and bottom edges the block is cut: from column 120 and row 85 there is room for 8
  // by 5 cells. At the left and top it is moved instead: from -3,-7 it goes to 0,0 and all 6 cells
  // arrive. A start beyond the far corner is pulled back to 127,89.
  for (const auto& c : cases) {
    TEditLevel level;
    level.Modified = false;
    // Set directly, so the size can be 0 while the cells stay filled; the paste has to go by the
    // size.
    buffer.Width = c.W;
    buffer.Height = c.H;
    const TEditLevel before = level;
    buffer.PasteInto(&level, c.Col, c.Row);
    EXPECT_EQ(ChangedCells(before, level), c.Changed) << c.Col << "," << c.Row;
    // PasteInto does not mark the level as modified; that is left to its caller.
    EXPECT_FALSE(level.Modified);
    if (c.Changed > 0) {
      EXPECT_EQ(level.GetCell(c.FirstCol, c.FirstRow), buffer.GetCell(0, 0));
    }
  }
}

TEST(EditBufferPaste, SmallerCopyPastesOnlyItsOwnCells) {
  TEditLevel source;
  source.SetCell(0, 0, 1);
  source.SetCell(1, 1, 2);
  TEditBuffer buffer;
  buffer.CopyFrom(&source, 0, 0, 4, 4);
  // Fills the 5 by 5 block with 9, so that a cell from outside the later 2 by 2 copy would show up
  // in the target.
  for (int i = 0; i < 25; ++i) {
    buffer.SetCell(i % 5, i / 5, 9);
  }
  buffer.CopyFrom(&source, 0, 0, 1, 1);
  TEditLevel target;
  buffer.PasteInto(&target, 10, 10);
  EXPECT_EQ(ChangedCells(TEditLevel(), target), 2);  // the two non-zero codes of the 2 x 2 block
  EXPECT_EQ(target.GetCell(12, 12), 0);
  // Cell 1,1 of the source, pasted at 10,10, lands on 11,11.
  EXPECT_EQ(target.GetCell(11, 11), 2);
}

}  // namespace
