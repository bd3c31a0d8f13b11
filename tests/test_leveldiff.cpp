// Two levels compared and three merged cell by cell, against the rules worked out one cell at a
// time, and the sidecar that names a merge's conflicts: written, read back, and refused when it
// is damaged or made to harm its reader; a merge whose writes fail, run in this process.
#include "app/TcommandLineU.h"
#include "level/TlevelDiffU.h"
#include "platform/Tsyscallsu.h"

#include <gtest/gtest.h>

#include "LevelDiffModel.h"
#include "TempDir.h"

#include <QImage>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Walks the grid row by row and takes the next entry of the list at each differing cell, so the
// order of the list is checked along with its content.
TEST(LevelDiff, CompareFindsEveryDifferingCellAndItsDataBits) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const TThreeLevels levels(seed);
    const std::vector<TCellDifference> changes = TLevelDiff::Compare(levels.Base, levels.Ours);
    std::size_t next = 0, dataBitsOnly = 0;
    for (int row = 0; row < LevelHeight; ++row) {
      for (int col = 0; col < LevelWidth; ++col) {
        const std::int16_t a = levels.Base.GetCell(col, row), b = levels.Ours.GetCell(col, row);
        if (a == b) {
          continue;
        }
        // An assert, not an expect, because the next line would read past the end of a list that
        // is too short.
        ASSERT_LT(next, changes.size());
        const TCellDifference& change = changes[next++];
        EXPECT_EQ(change.Col, col);
        EXPECT_EQ(change.Row, row);
        EXPECT_EQ(change.Before, a);
        EXPECT_EQ(change.After, b);
        EXPECT_EQ(change.OnlyDataBits, ModelOnlyDataBits(a, b)) << col << "," << row;
        dataBitsOnly += ModelOnlyDataBits(a, b) ? 1 : 0;
      }
    }
    // Entries left over would be differences that the grids do not have.
    EXPECT_EQ(next, changes.size());
    EXPECT_EQ(TLevelDiff::CountOnlyDataBits(changes), dataBitsOnly);
    // Guards the test data: the levels must hold differences of both kinds, or the check of the
    // data bits would show little.
    EXPECT_GT(dataBitsOnly, 0u);
    EXPECT_LT(dataBitsOnly, changes.size());
  }
  const TRawLevel empty;
  EXPECT_TRUE(TLevelDiff::Compare(empty, empty).empty());
}

// 0x0020 and 0x003F agree above the low five bits, while 0x0020 and 0x0040 do not. Equal codes
// give false, since nothing differs. From 0x3000 on the low bits are part of the code proper, and
// codes with the top bit set are no background either, although they are negative as cells and so
// less than 0x3000.
TEST(LevelDiff, DataBitsAreTheLowFiveOfBackgroundCodesOnly) {
  const struct {
    std::uint16_t A, B;
    bool OnlyDataBits;
  } cases[] = {
      {0x0020, 0x003F, true},  {0x2FE0, 0x2FFF, true},  {0x0020, 0x0040, false},
      {0x0021, 0x0021, false}, {0x3000, 0x301F, false}, {0x2FFF, 0x3000, false},
      {0x8001, 0x8002, false}, {0x0001, 0x8001, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TLevelDiff::OnlyDataBitsDiffer(static_cast<std::int16_t>(c.A),
                                             static_cast<std::int16_t>(c.B)),
              c.OnlyDataBits)
        << std::hex << c.A << " " << c.B;
  }
}

// CaseOf and MergedCode give the expected case and code for one cell from its three codes, and the
// whole merge is held against them. Conflicts must come in row order, as the loop collects them.
TEST(LevelDiff, MergeFollowsEachRuleCellByCell) {
  for (unsigned seed : {11u, 12u, 13u}) {
    const TThreeLevels levels(seed);
    TRawLevel merged;
    const std::vector<TMergeConflict> conflicts =
        TLevelDiff::Merge(levels.Base, levels.Ours, levels.Theirs, merged);
    std::map<TMergeCase, int> seen;
    std::vector<TMergeConflict> expected;
    for (int row = 0; row < LevelHeight; ++row) {
      for (int col = 0; col < LevelWidth; ++col) {
        const std::int16_t b = levels.Base.GetCell(col, row), o = levels.Ours.GetCell(col, row),
                           t = levels.Theirs.GetCell(col, row);
        const TMergeCase kind = CaseOf(b, o, t);
        ++seen[kind];
        EXPECT_EQ(merged.GetCell(col, row), MergedCode(b, o, t)) << col << "," << row;
        if (kind == TMergeCase::Conflict) {
          expected.push_back({col, row, b, o, t});
        }
      }
    }
    EXPECT_EQ(conflicts, expected);
    // Each of the five cases must turn up more than 100 times among the 11520 cells, or a rule
    // could pass without having been tried.
    for (TMergeCase kind : {TMergeCase::Untouched, TMergeCase::OursOnly, TMergeCase::TheirsOnly,
                            TMergeCase::BothSame, TMergeCase::Conflict}) {
      EXPECT_GT(seen[kind], 100) << static_cast<int>(kind);
    }
  }
}

// With one side equal to the base, a cell can only have been changed by the other, so no conflict
// is possible. The same output grid serves both merges, so the second must overwrite what the
// first left in it.
TEST(LevelDiff, MergeOfOneSideAloneIsThatSide) {
  const TThreeLevels levels(21);
  TRawLevel merged;
  EXPECT_TRUE(TLevelDiff::Merge(levels.Base, levels.Base, levels.Theirs, merged).empty());
  EXPECT_EQ(TLevelDiff::Compare(merged, levels.Theirs).size(), 0u);
  EXPECT_TRUE(TLevelDiff::Merge(levels.Base, levels.Ours, levels.Base, merged).empty());
  EXPECT_EQ(TLevelDiff::Compare(merged, levels.Ours).size(), 0u);
}

class MergeSidecar : public testing::Test {
 protected:
  // The fixed seed gives the same list on each call; the merged grid is not needed and is dropped.
  std::vector<TMergeConflict> Conflicts() const {
    const TThreeLevels levels(31);
    TRawLevel merged;
    return TLevelDiff::Merge(levels.Base, levels.Ours, levels.Theirs, merged);
  }
  TTempDir Dir;
};

TEST_F(MergeSidecar, TheTextIsVersionedAndLineBased) {
  // Codes are written as 16 bits in four upper-case hex digits, so the cell value -1 appears as
  // 0xFFFF. The two cells are the first and the last of the grid.
  const std::vector<TMergeConflict> conflicts = {
      {0, 0, 0x0001, 0x0002, 0x0003}, {127, 89, -1, 0x3005, static_cast<std::int16_t>(0x8000)}};
  EXPECT_EQ(TMergeSidecar::Format(conflicts),
            "mapwright-merge 1\n"
            "# col,row base ours theirs\n"
            "0,0 0x0001 0x0002 0x0003\n"
            "127,89 0xFFFF 0x3005 0x8000\n");
  // The suffix is added to the whole name; the extension .vt1 stays.
  EXPECT_EQ(TMergeSidecar::NameFor("maps/a.vt1"), "maps/a.vt1.conflicts");
}

TEST_F(MergeSidecar, WrittenAndReadBack) {
  const std::vector<TMergeConflict> conflicts = Conflicts();
  // Makes sure that the round trip carries a list of some length.
  ASSERT_GT(conflicts.size(), 100u);
  const std::string file = Dir.File("a.vt1.conflicts");
  std::string error;
  ASSERT_TRUE(TMergeSidecar::Write(file, conflicts, error)) << error;
  std::vector<TMergeConflict> read;
  ASSERT_TRUE(TMergeSidecar::Read(file, read, error)) << error;
  EXPECT_EQ(read, conflicts);
  EXPECT_EQ(error, "");
  // Every cell a conflict, the most a sidecar can name, stays under the cap.
  std::vector<TMergeConflict> all;
  for (int i = 0; i < LevelCells; ++i) {
    // The three codes must differ from each other, or the reader would refuse the line as no
    // conflict. A line takes at most 28 bytes with its newline, so 11520 of them stay below 322560
    // bytes and the cap of 524288 leaves room.
    all.push_back({i % LevelWidth, i / LevelWidth, -1, -2, -3});
  }
  EXPECT_LT(TMergeSidecar::Format(all).size(), TMergeSidecar::MaxBytes);
  ASSERT_TRUE(TMergeSidecar::Write(file, all, error)) << error;
  ASSERT_TRUE(TMergeSidecar::Read(file, read, error)) << error;
  // read still held the first list, so an exact count also shows that Read replaces the list and
  // does not add to it.
  EXPECT_EQ(read.size(), static_cast<std::size_t>(LevelCells));
}

TEST_F(MergeSidecar, DamagedOrHostileTextIsRefusedWithTheReason) {
  const std::string header = "mapwright-merge 1\n";
  const std::string good = "1,2 0x0001 0x0002 0x0003\n";
  const struct {
    const char* Name;
    std::string Text;
    std::string Reason;
  } cases[] = {
      {"Empty", "", "is not a merge sidecar of version 1"},
      {"OtherVersion", "mapwright-merge 2\n" + good, "is not a merge sidecar of version 1"},
      {"HeaderWithoutNewline", "mapwright-merge 1", "is not a merge sidecar of version 1"},
      {"HeaderWithCarriageReturn", "mapwright-merge 1\r\n", "is not a merge sidecar"},
      {"CutOff", header + "1,2 0x0001 0x0002", "does not end with a whole line"},
      {"ColumnOutside", header + "128,0 0x0001 0x0002 0x0003\n",
       "line 2 names no cell of the level: 128,0"},
      {"RowOutside", header + "0,90 0x0001 0x0002 0x0003\n", "line 2 names no cell"},
      {"NegativeColumn", header + "-1,0 0x0001 0x0002 0x0003\n", "line 2 names no cell"},
      {"LeadingZero", header + "01,0 0x0001 0x0002 0x0003\n", "line 2 names no cell"},
      {"HugeNumber", header + "99999999999999999999,0 0x0001 0x0002 0x0003\n",
       "line 2 names no cell"},
      {"NoComma", header + "1 2 0x0001 0x0002\n", "line 2 is not \"col,row base ours theirs\""},
      {"ExtraField", header + "1,2 0x0001 0x0002 0x0003 0x0004\n", "line 2 is not"},
      {"DoubleSpace", header + "1,2  0x0001 0x0002 0x0003\n", "line 2 is not"},
      {"EmptyLine", header + "\n", "line 2 is not"},
      {"ShortCode", header + "1,2 0x001 0x0002 0x0003\n", "line 2 has a code that is not"},
      {"CodeWithoutPrefix", header + "1,2 000001 0x0002 0x0003\n", "line 2 has a code"},
      {"CodeNotHex", header + "1,2 0x00G1 0x0002 0x0003\n", "line 2 has a code"},
      {"NulByte", header + std::string("1,2 0x0001 0x0002 0x000\0", 24) + "\n",
       "line 2 has a code"},
      {"NoConflict", header + "1,2 0x0001 0x0001 0x0003\n", "line 2 is no conflict"},
      {"SidesAgree", header + "1,2 0x0001 0x0002 0x0002\n", "line 2 is no conflict"},
      {"Duplicate", header + good + "# again\n" + good, "line 4 names the cell 1,2 a second time"},
      {"TooLong", header + std::string(TMergeSidecar::MaxBytes, '#') + "\n",
       "holds more than 524288 bytes"},
  };
  // A list that is not empty, so that a refusal which clears or fills the caller's list is
  // noticed.
  const std::vector<TMergeConflict> before = {{5, 5, 1, 2, 3}};
  for (const auto& c : cases) {
    std::vector<TMergeConflict> conflicts = before;
    std::string error;
    EXPECT_FALSE(TMergeSidecar::Parse(c.Text, conflicts, error)) << c.Name;
    // Finding the reason at position 0 means that the message starts with it; several cases give
    // only the beginning.
    EXPECT_EQ(error.rfind(c.Reason, 0), 0u) << c.Name << ": " << error;
    EXPECT_EQ(conflicts, before) << c.Name;
  }
  std::vector<TMergeConflict> conflicts;
  std::string error;
  // A sidecar without conflicts is valid, and comment lines do not count as cells.
  EXPECT_TRUE(TMergeSidecar::Parse(header + "# only a comment\n", conflicts, error)) << error;
  EXPECT_TRUE(conflicts.empty());
}

// A reader that opened the pipe in the plain way would wait for a writer and hang the test. The
// large file is four times the cap, well beyond a single byte too many. Unlike in the parser test,
// the whole message must match.
TEST_F(MergeSidecar, OnlyARegularFileOfBoundedSizeIsRead) {
  const std::string fifo = Dir.File("fifo.conflicts");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = Dir.File("large.conflicts");
  std::string text = "mapwright-merge 1\n";
  text += std::string(TMergeSidecar::MaxBytes * 4, '#') + "\n";
  WriteBytes(large, {text.begin(), text.end()});
  const struct {
    std::string File;
    std::string Reason;
  } cases[] = {
      {Dir.File("none.conflicts"), "No such file or directory"},
      {Dir.Path().string(), "is a directory"},
      {fifo, "is not a regular file"},
      {large, "holds more than 524288 bytes"},
  };
  for (const auto& c : cases) {
    std::vector<TMergeConflict> conflicts;
    std::string error;
    EXPECT_FALSE(TMergeSidecar::Read(c.File, conflicts, error)) << c.File;
    EXPECT_EQ(error, c.Reason) << c.File;
  }
}

}  // namespace

namespace {

// Random damage to a real sidecar: bytes changed, dropped, doubled, lines cut. Whatever the
// reader takes must be a set of real conflicts on the grid, which writes back to what it read;
// whatever it refuses leaves the caller's list alone and says why.
TEST(MergeSidecarStress, DamagedSidecarsAreTakenWholeOrRefused) {
  const TThreeLevels levels(41);
  TRawLevel merged;
  // Only the first 2000 bytes are used, which keeps 5000 rounds quick and makes each edit weigh
  // more.
  const std::string good =
      TMergeSidecar::Format(TLevelDiff::Merge(levels.Base, levels.Ours, levels.Theirs, merged))
          .substr(0, 2000);
  // The pool has the digits, separators and line ends of the format, so that a changed byte can
  // still leave text that parses, which random bytes would rarely do.
  const std::string pool = "0123456789abcdefxX, #\n-\r";
  // A fixed seed makes the damage, and so the two counts at the end, the same on each run.
  std::mt19937 random(7);
  int taken = 0, refused = 0;
  for (int round = 0; round < 5000; ++round) {
    // Cuts back to the last newline, so each round starts from whole lines and a refusal is due to
    // the edits.
    std::string text = good.substr(0, good.rfind('\n') + 1);
    // One to four edits, each applied to the result of the one before.
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = pool[random() % pool.size()];
          break;
        case 1:
          // May ask for more bytes than are left; erase then stops at the end of the text.
          text.erase(at, 1 + random() % 8);
          break;
        case 2:
          // Doubles up to 30 bytes in place, which can repeat a whole line and so name a cell
          // twice.
          text.insert(at, text.substr(at, 1 + random() % 30));
          break;
        default:
          text.resize(at);
          break;
      }
      // Keeps the text from being empty, since the next edit takes a remainder by its size and
      // would divide by zero.
      if (text.empty()) {
        text = "\n";
      }
    }
    const std::vector<TMergeConflict> before = {{1, 1, 1, 2, 3}};
    std::vector<TMergeConflict> conflicts = before;
    std::string error;
    if (!TMergeSidecar::Parse(text, conflicts, error)) {
      ++refused;
      ASSERT_FALSE(error.empty()) << text;
      ASSERT_EQ(conflicts, before) << text;
      continue;
    }
    ++taken;
    std::set<std::pair<int, int>> cells;
    for (const TMergeConflict& c : conflicts) {
      ASSERT_TRUE(c.Col >= 0 && c.Col < LevelWidth && c.Row >= 0 && c.Row < LevelHeight) << text;
      // All three codes must differ: if a side equals the base, or the sides agree, there is
      // nothing to decide.
      ASSERT_TRUE(c.Base != c.Ours && c.Base != c.Theirs && c.Ours != c.Theirs) << text;
      // second is false when the cell is already in the set, so this catches a cell taken twice.
      ASSERT_TRUE(cells.insert({c.Col, c.Row}).second) << text;
    }
    std::vector<TMergeConflict> again;
    ASSERT_TRUE(TMergeSidecar::Parse(TMergeSidecar::Format(conflicts), again, error)) << error;
    ASSERT_EQ(again, conflicts);
  }
  // Both outcomes must occur, or the damage tells nothing.
  EXPECT_GT(taken, 100);
  // The two bounds are far apart because most damage breaks a line, while an edit inside a number
  // may leave a valid one.
  EXPECT_GT(refused, 1000);
  std::printf("damaged sidecars: %d taken, %d refused\n", taken, refused);
}

}  // namespace

namespace {

// A merge whose picture, sidecar or level cannot be written (a full disk, through the system
// call seam) exits 2 and leaves none of its outputs: not the picture, nor a sidecar without its
// level.
TEST(MergeWrites, AFailedWriteLeavesNoPartOfTheMerge) {
  TTempDir dir;
  const TThreeLevels levels(51);
  const std::string base = dir.File("base.vt1"), ours = dir.File("ours.vt1"),
                    theirs = dir.File("theirs.vt1"), palette = dir.File("palette.bmp");
  // levels is const, so Save is called on a temporary copy.
  ASSERT_TRUE(TRawLevel(levels.Base).Save(base));
  ASSERT_TRUE(TRawLevel(levels.Ours).Save(ours));
  ASSERT_TRUE(TRawLevel(levels.Theirs).Save(theirs));
  QImage tiles(256, 480, QImage::Format_RGB32);
  tiles.fill(0xFF336699u);
  ASSERT_TRUE(tiles.save(QString::fromStdString(palette), "BMP"));
  const std::vector<std::string> arguments = {"--merge",
                                              base,
                                              ours,
                                              theirs,
                                              "-o",
                                              dir.File("out.vt1"),
                                              "--conflicts-png",
                                              dir.File("conflicts.png"),
                                              "--palette",
                                              palette};
  // Which write fails: the picture's, the sidecar's, the level's, by what they hold.
  const struct {
    const char* Name;
    // Recognises an output by its data, since the write call sees a descriptor and no file name.
    // The picture and the sidecar are known by their first bytes; a level file has no such mark
    // and is known by its size.
    std::function<bool(const void*, std::size_t)> Fails;
  } cases[] = {
      {"picture",
       [](const void* data, std::size_t) { return std::memcmp(data, "\x89PNG", 4) == 0; }},
      {"sidecar",
       [](const void* data, std::size_t) { return std::memcmp(data, "mapwright-merge", 15) == 0; }},
      {"level", [](const void*, std::size_t size) { return size == std::size_t(WorldFileSize); }},
  };
  // The names in the folder before any merge; comparing them later finds outputs and temporary
  // files alike.
  std::set<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    before.insert(entry.path().filename().string());
  }
  for (const auto& c : cases) {
    int refused = 0;
    TSyscalls calls = TSyscalls::Real();
    // Takes a copy of the real calls, so that passing a write on does not depend on the table
    // being overridden.
    calls.Write = [&, real = TSyscalls::Real()](int fd, const void* data, std::size_t size) {
      // The size is tested first, because the comparisons in Fails read up to 15 bytes of the
      // data.
      if (size >= 15 && c.Fails(data, size)) {
        ++refused;
        errno = ENOSPC;
        // The type is spelled out so that both returns of the lambda have the same one.
        return ssize_t{-1};
      }
      return real.Write(fd, data, size);
    };
    // Lives for one pass of the loop, so the next case starts without it and the merge after the
    // loop runs without a failing write.
    const TSyscallsOverride full(calls);
    std::ostringstream out, err;
    EXPECT_EQ(TCommandLine::Run(arguments, "./", out, err), TCommandLine::Trouble) << c.Name;
    // Exactly one write may have been refused: none would mean that the case was never reached,
    // and more that the merge tried again.
    EXPECT_EQ(refused, 1) << c.Name;
    EXPECT_NE(err.str().find("No space left on device"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "") << c.Name;
    std::set<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      after.insert(entry.path().filename().string());
    }
    // Depending on the case, other outputs may have been written before the failure, so they must
    // have been taken away again.
    EXPECT_EQ(after, before) << c.Name;
  }
  // And with room on the disk, all three.
  std::ostringstream out, err;
  // The exit value is Different, not plain success, because the merge finished but left conflicts
  // to settle. The arguments are the same as in the failing runs, so nothing but the writes made
  // those fail.
  EXPECT_EQ(TCommandLine::Run(arguments, "./", out, err), TCommandLine::Different) << err.str();
  EXPECT_TRUE(std::filesystem::exists(dir.File("out.vt1.conflicts")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("conflicts.png")));
}

}  // namespace
