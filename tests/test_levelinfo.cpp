#include "level/TlevelInfoU.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(LevelInfo, KindsMeetWhereThePaletteChanges) {
  const std::vector<std::pair<int, TCodeKind>> cases = {
      {0x0000, TCodeKind::Background}, {0x2FFF, TCodeKind::Background}, {0x3000, TCodeKind::Object},
      {0x305F, TCodeKind::Object},     {0x3060, TCodeKind::NoTile},     {0x30FF, TCodeKind::NoTile},
      {0x3100, TCodeKind::NoTile},     {0x7FFF, TCodeKind::NoTile},     {0x8000, TCodeKind::NoTile},
      {0xFFFF, TCodeKind::NoTile}};
  for (const auto& [code, kind] : cases) {
    EXPECT_EQ(TLevelInfo::KindOf(static_cast<std::int16_t>(code)), kind) << std::hex << code;
  }
}

// Counted over the whole grid, and objects listed row after row, whatever order they were put in.
TEST(LevelInfo, CountsEveryCellOnce) {
  TRawLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(i % 3 == 0 ? 0x3001 : i % 3 == 1 ? 0x0123 : 0x9000);
  }
  const TLevelInfo info(level);
  EXPECT_EQ(info.Objects, LevelCells / 3);
  EXPECT_EQ(info.Backgrounds, LevelCells / 3);
  EXPECT_EQ(info.NoTiles, LevelCells / 3);
  EXPECT_EQ(info.Codes.size(), 3u);
  EXPECT_EQ(info.Codes.at(0x9000), LevelCells / 3);
  const auto& cells = info.ObjectCells.at(0x3001);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(LevelCells / 3));
  EXPECT_EQ(cells.front(), std::make_pair(0, 0));
  EXPECT_EQ(cells[1], std::make_pair(3, 0));
  EXPECT_EQ(cells.back(), std::make_pair(125, 89));
}

}  // namespace
