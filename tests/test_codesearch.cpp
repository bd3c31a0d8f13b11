// Finding a code in levels and replacing it: the match with and without the data bits, the
// count against a count made cell by cell through the palette mapping, a replacement that is one
// undo step and comes back byte for byte, and the search of level files on disk that writes
// nothing.
#include "TempDir.h"
#include "level/TcodeSearchU.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// A level of codes drawn from a few tiles, each with any data bits, some objects and some codes
// no tile shows, so that every kind of match has cells to find and cells to pass over.
TEditLevel MixedLevel(unsigned seed) {
  static const std::uint16_t pool[] = {0x0000, 0x0020, 0x04A0, 0x04A7, 0x04BF, 0x2FE0, 0x2FFF,
                                       0x3000, 0x3005, 0x3059, 0x3100, 0x8000, 0xFFFF, 0x04C0};
  std::mt19937 random(seed);
  TEditLevel level;
  for (std::int16_t& cell : level.Cells) {
    std::uint16_t code = pool[random() % std::size(pool)];
    if (code < 0x3000 && random() % 2 == 0) {
      code = static_cast<std::uint16_t>((code & ~31u) | (random() % 32));
    }
    cell = static_cast<std::int16_t>(code);
  }
  return level;
}

// The same rule told another way: exactly the code, or a background code whose palette index is
// the code's.
int BruteForceCount(const TRawLevel& level, std::int16_t code, bool dataBits) {
  const auto background = [](std::int16_t c) { return static_cast<std::uint16_t>(c) < 0x3000; };
  int count = 0;
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const std::int16_t cell = level.GetCell(c, r);
      const bool same =
          dataBits || !background(code)
              ? cell == code
              : background(cell) && TRawLevel::CodeToIndex(cell) == TRawLevel::CodeToIndex(code);
      count += same ? 1 : 0;
    }
  }
  return count;
}

std::int16_t Code(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

std::vector<unsigned char> Bytes(const TRawLevel& level) {
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(CodeMatch, DataBitsMatterOnlyWhenAskedAndOnlyForBackgroundCodes) {
  struct TCase {
    std::uint16_t Find;
    bool DataBits;
    std::uint16_t Cell;
    bool Matches;
  };
  const TCase cases[] = {
      {0x04A0, true, 0x04A0, true},   {0x04A0, true, 0x04A7, false},
      {0x04A0, false, 0x04A7, true},  {0x04A0, false, 0x04BF, true},
      {0x04A0, false, 0x04C0, false}, {0x04A7, false, 0x04A0, true},
      {0x2FE0, false, 0x2FFF, true},  {0x2FFF, false, 0x3000, false},
      {0x3005, false, 0x3005, true},  {0x3005, false, 0x3004, false},
      {0x3100, false, 0x3101, false}, {0x8000, false, 0x8001, false},
      {0xFFFF, true, 0xFFFF, true},   {0x0000, false, 0x001F, true},
  };
  for (const TCase& c : cases) {
    const TCodeMatch match{Code(c.Find), c.DataBits};
    EXPECT_EQ(match.Matches(Code(c.Cell)), c.Matches)
        << std::hex << c.Find << (c.DataBits ? " with" : " without") << " bits, cell " << c.Cell;
  }
}

TEST(CodeMatch, FindListsTheCellsInRowOrderAndCountAgreesWithABruteForceCount) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const TEditLevel level = MixedLevel(seed);
    for (std::uint16_t code : {0x04A0, 0x04A7, 0x2FFF, 0x3005, 0x3100, 0xFFFF, 0x1234}) {
      for (bool dataBits : {true, false}) {
        const TCodeMatch match{Code(code), dataBits};
        const std::vector<TCodeHit> hits = TCodeSearch::Find(level, match);
        const int expected = BruteForceCount(level, Code(code), dataBits);
        EXPECT_EQ(static_cast<int>(hits.size()), expected) << std::hex << code << dataBits;
        EXPECT_EQ(TCodeSearch::Count(level, match), expected);
        for (std::size_t i = 0; i < hits.size(); ++i) {
          EXPECT_EQ(hits[i].Code, level.GetCell(hits[i].Col, hits[i].Row));
          if (i > 0) {
            EXPECT_LT(hits[i - 1].Row * LevelWidth + hits[i - 1].Col,
                      hits[i].Row * LevelWidth + hits[i].Col);
          }
        }
      }
    }
  }
}

TEST(CodeReplacement, KeepingTheDataBitsChangesOnlyTheTileOfBackgroundCells) {
  struct TCase {
    std::uint16_t With;
    bool Keep;
    std::uint16_t Old;
    std::uint16_t New;
  };
  const TCase cases[] = {
      {0x0820, false, 0x04A7, 0x0820}, {0x0820, true, 0x04A7, 0x0827},
      {0x083F, true, 0x04A7, 0x0827},  {0x0820, true, 0x04A0, 0x0820},
      {0x3005, true, 0x04A7, 0x3005},  {0x0820, true, 0x3005, 0x0820},
      {0x0820, true, 0xFFFF, 0x0820},  {0x0000, true, 0x2FFF, 0x001F},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TCodeReplacement({Code(c.With), c.Keep}).Apply(Code(c.Old)), Code(c.New))
        << std::hex << c.With << (c.Keep ? " keeping" : "") << " over " << c.Old;
  }
}

TEST(CodeReplacement, IsOneUndoStepNamedReplaceAndUndoGivesTheSameBytes) {
  TLevelDocument document("Editor");
  const TEditLevel mixed = MixedLevel(7);
  std::copy(std::begin(mixed.Cells), std::end(mixed.Cells), document.Level().Cells);
  const std::vector<unsigned char> before = Bytes(document.Level());
  const TCodeMatch match{Code(0x04A0), false};
  const int found = TCodeSearch::Count(document.Level(), match);
  ASSERT_GT(found, 0);

  const TCellRect changed = TCodeSearch::Replace(document, match, {Code(0x0820), true});
  EXPECT_FALSE(changed.Empty());
  EXPECT_EQ(TCodeSearch::Count(document.Level(), match), 0);
  EXPECT_EQ(TCodeSearch::Count(document.Level(), {Code(0x0820), false}),
            found + BruteForceCount(mixed, Code(0x0820), false));
  for (int i = 0; i < LevelCells; ++i) {
    if (match.Matches(mixed.Cells[i])) {
      EXPECT_EQ(document.Level().Cells[i] & 31, mixed.Cells[i] & 31);
    }
  }
  EXPECT_TRUE(document.Modified());
  EXPECT_EQ(document.UndoName(), "Replace");
  const std::vector<unsigned char> after = Bytes(document.Level());

  document.Undo();
  EXPECT_EQ(Bytes(document.Level()), before);
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.Modified());
  document.Redo();
  EXPECT_EQ(Bytes(document.Level()), after);
}

TEST(CodeReplacement, ThatChangesNothingLeavesNoStep) {
  TLevelDocument document("Editor");
  // Nothing matches, then every match already holds the replacement.
  EXPECT_TRUE(TCodeSearch::Replace(document, {Code(0x04A0), true}, {Code(0x0820), false}).Empty());
  EXPECT_TRUE(TCodeSearch::Replace(document, {Code(0x0000), true}, {Code(0x0000), false}).Empty());
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.Modified());
}

TEST(CodeReplacement, OfOneCellTouchesOnlyThatCellAndOnlyIfItMatches) {
  TLevelDocument document("Editor");
  document.Level().SetCell(3, 4, Code(0x04A5));
  document.Level().SetCell(5, 4, Code(0x04A5));
  const TCodeMatch match{Code(0x04A0), false};
  EXPECT_TRUE(TCodeSearch::Replace(document, match, {Code(0x0820), true}, 4, 4).Empty());
  EXPECT_TRUE(TCodeSearch::Replace(document, match, {Code(0x0820), true}, -1, 4).Empty());
  EXPECT_FALSE(document.CanUndo());
  const TCellRect changed = TCodeSearch::Replace(document, match, {Code(0x0820), true}, 3, 4);
  EXPECT_EQ(changed.Left, 3);
  EXPECT_EQ(changed.Right, 3);
  EXPECT_EQ(document.Level().GetCell(3, 4), Code(0x0825));
  EXPECT_EQ(document.Level().GetCell(5, 4), Code(0x04A5));
  EXPECT_EQ(document.UndoName(), "Replace");
}

// Files of a folder, read by one helper and by many, with the ones that are not a level said as
// such, and every file as it was: the search reads and never writes.
TEST(FindInFiles, ReadsEveryFileInOrderOnAnyNumberOfThreadsAndWritesNothing) {
  // 12 levels, a short file, a folder, a FIFO and a missing file.
  TTempDir folder;
  std::vector<std::string> paths;
  std::vector<TEditLevel> levels;
  for (unsigned i = 0; i < 12; ++i) {
    levels.push_back(MixedLevel(100 + i));
    paths.push_back(folder.File("world" + std::to_string(i) + ".vt1"));
    ASSERT_TRUE(levels.back().Save(paths.back()));
  }
  const std::string shortFile = folder.File("short.vt1");
  WriteBytes(shortFile, std::vector<unsigned char>(100));
  const std::string aFolder = folder.File("folder.vt2");
  std::filesystem::create_directory(aFolder);
  const std::string missing = folder.File("missing.vt3");
  // A FIFO would block a plain open until a writer came: it is refused, not waited for.
  const std::string fifo = folder.File("fifo.vt0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  paths.insert(paths.begin() + 5, fifo);
  paths.insert(paths.begin() + 3, shortFile);
  paths.insert(paths.begin() + 7, aFolder);
  paths.push_back(missing);

  struct stat before {};
  ASSERT_EQ(::stat(paths[0].c_str(), &before), 0);
  const std::vector<unsigned char> firstBytes = ReadBytes(paths[0]);
  const TCodeMatch match{Code(0x04A0), false};
  for (unsigned threads : {1u, 3u, 16u, 0u}) {
    const std::vector<TFileHits> results = TCodeSearch::FindInFiles(paths, match, threads);
    ASSERT_EQ(results.size(), paths.size());
    std::size_t level = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(results[i].Path, paths[i]);
      if (paths[i] == shortFile || paths[i] == aFolder || paths[i] == missing || paths[i] == fifo) {
        EXPECT_FALSE(results[i].Error.empty()) << paths[i];
        EXPECT_TRUE(results[i].Hits.empty());
        continue;
      }
      EXPECT_EQ(results[i].Error, "");
      EXPECT_EQ(results[i].Hits, TCodeSearch::Find(levels[level], match)) << paths[i];
      EXPECT_EQ(static_cast<int>(results[i].Hits.size()),
                BruteForceCount(levels[level], Code(0x04A0), false));
      ++level;
    }
  }
  struct stat after {};
  ASSERT_EQ(::stat(paths[0].c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadBytes(paths[0]), firstBytes);
  EXPECT_TRUE(TCodeSearch::FindInFiles({}, match).empty());
}
