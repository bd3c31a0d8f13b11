/*
 * Edits rectangles, regions and single cells of a level and reports the rectangle that really
 * changed. An edit first settles which cells it touches, by clipping corners to the grid or
 * collecting a region, and then sends each cell through a TCellWriter, which records it in the
 * history before changing it. Fills take their codes from a TPattern, the buffer's block tiled
 * over the grid. PreviewFill uses the same region search and the same change test as the fills but
 * only counts.
 */
#include "level/TcellToolsU.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <vector>

namespace {

using TCellList = std::vector<std::uint16_t>;  // cell indices, r * LevelWidth + c

// The buffer's block repeated over the grid. Each grid column and row maps to its buffer column
// and row once, up front: a fill of the whole level then costs no division per cell. The
// anchor is 64-bit so that a rectangle spanned from far off the grid cannot overflow.
class TPattern {
 public:
  // Keeps a reference to the buffer, so the buffer must outlive the pattern. An empty block
  // returns before the tables are filled, since Modulo would divide by zero.
  TPattern(const TEditBuffer& buffer, long long anchorCol, long long anchorRow)
      : Buffer(buffer),
        Width(std::min(buffer.Width, LevelWidth)),
        Height(std::min(buffer.Height, LevelHeight)) {
    if (Empty()) {
      return;
    }
    for (int c = 0; c < LevelWidth; ++c) {
      // With the anchor at column 5 and a width of 3, column 5 maps to 0 and column 4 to -1 % 3 =
      // -1, which Modulo lifts to 2, so the block also repeats to the left of its anchor.
      BufferCol[c] = Modulo(c - anchorCol, Width);
    }
    for (int r = 0; r < LevelHeight; ++r) {
      BufferRow[r] = Modulo(r - anchorRow, Height);
    }
  }

  bool Empty() const { return Width < 1 || Height < 1; }
  // The caller keeps (col, row) on the grid and the pattern not empty.
  std::int16_t At(int col, int row) const { return Buffer.GetCell(BufferCol[col], BufferRow[row]); }

  // The code the pattern puts into cell (col, row); false when it leaves the cell's code as it
  // is (an empty pattern, a skipped 0, or the code the cell already holds).
  bool Changes(const TRawLevel& level, int col, int row, bool skipZero, std::int16_t& code) const {
    if (Empty()) {
      return false;
    }
    // Set even when the answer is false, so a caller must go by the result and not by the code.
    code = At(col, row);
    return !(skipZero && code == 0) && code != level.GetCell(col, row);
  }

 private:
  static int Modulo(long long value, int divisor) {
    const long long rest = value % divisor;
    return static_cast<int>(rest < 0 ? rest + divisor : rest);
  }

  const TEditBuffer& Buffer;
  int Width;
  int Height;
  int BufferCol[LevelWidth] = {};
  int BufferRow[LevelHeight] = {};
};

// Writes cells whose code really changes, recording each into the history first and keeping
// the rectangle of what changed.
class TCellWriter {
 public:
  TCellWriter(TRawLevel& level, TLevelHistory& history) : Level(level), History(history) {}

  // Does not check the position: callers pass only cells on the grid.
  void Write(int col, int row, std::int16_t code) {
    if (Level.GetCell(col, row) == code) {
      return;
    }
    // Must come before SetCell, while the level still holds the old code.
    History.RecordCell(Level, col, row);
    Level.SetCell(col, row, code);
    Changed.Include(col, row);
  }

  void WritePattern(const TPattern& pattern, int col, int row, bool skipZero) {
    std::int16_t code = 0;
    if (pattern.Changes(Level, col, row, skipZero, code)) {
      Write(col, row, code);
    }
  }

  TCellRect Changed;

 private:
  TRawLevel& Level;
  TLevelHistory& History;
};

// The span of first..last (both included, first <= last) that lies on 0..count-1.
void ClipSpan(long long first, long long last, int count, int& low, int& high) {
  // On 128 columns a span of 130..140 gives low 130 and high 127, and one of -5..-2 gives 0 and
  // -2; low above high marks that nothing is left.
  low = static_cast<int>(std::max(first, 0LL));
  high = static_cast<int>(std::min(last, static_cast<long long>(count - 1)));
}

TCellRect ClipOrdered(long long left, long long top, long long right, long long bottom) {
  TCellRect rect;
  ClipSpan(left, right, LevelWidth, rect.Left, rect.Right);
  ClipSpan(top, bottom, LevelHeight, rect.Top, rect.Bottom);
  // A rectangle may miss the grid on one axis and still have a real span on the other; the default
  // rectangle drops those leftover numbers.
  if (rect.Empty()) {
    return {};
  }
  return rect;
}

// The 4-connected cells holding the code of the start cell, which must be on the grid. The whole
// region is known before anything is written, so a fill with the region's own code ends.
TCellList FloodRegion(const TRawLevel& level, int col, int row) {
  const std::int16_t code = level.GetCell(col, row);
  std::bitset<LevelCells> seen;
  TCellList region;
  TCellList pending;
  region.reserve(LevelCells);
  pending.reserve(LevelCells);
  const auto visit = [&](int c, int r) {
    const int index = r * LevelWidth + c;
    if (!seen[index] && level.Cells[index] == code) {
      // Marked when queued, not when taken out, so a cell reached from several neighbours is
      // queued once and neither list outgrows its reserve.
      seen[index] = true;
      pending.push_back(static_cast<std::uint16_t>(index));
    }
  };
  visit(col, row);
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    region.push_back(static_cast<std::uint16_t>(index));
    const int c = index % LevelWidth;
    const int r = index / LevelWidth;
    // The column checks keep the search inside its row: from column 0 of row 1, index 128, one
    // step left would be index 127, the far end of row 0.
    if (c > 0) {
      visit(c - 1, r);
    }
    if (c < LevelWidth - 1) {
      visit(c + 1, r);
    }
    if (r > 0) {
      visit(c, r - 1);
    }
    if (r < LevelHeight - 1) {
      visit(c, r + 1);
    }
  }
  return region;
}

// Matches the code anywhere in the level, connected or not, in row order.
TCellList CodeRegion(const TRawLevel& level, std::int16_t code) {
  TCellList region;
  for (int index = 0; index < LevelCells; ++index) {
    if (level.Cells[index] == code) {
      region.push_back(static_cast<std::uint16_t>(index));
    }
  }
  return region;
}

TCellList FillRegion(const TRawLevel& level, int col, int row, bool wholeLevel) {
  return wholeLevel ? CodeRegion(level, level.GetCell(col, row)) : FloodRegion(level, col, row);
}

TCellRect FillAt(TRawLevel& level, TLevelHistory& history, const TEditBuffer& buffer, int col,
                 int row, bool wholeLevel, bool skipZero) {
  if (!TCellTools::OnGrid(col, row)) {
    return {};
  }
  const TCellList region = FillRegion(level, col, row, wholeLevel);
  // Anchored at the start cell, so the buffer's top left code falls there and the block repeats in
  // all directions from it.
  const TPattern pattern(buffer, col, row);
  TCellWriter writer(level, history);
  for (const int index : region) {
    writer.WritePattern(pattern, index % LevelWidth, index / LevelWidth, skipZero);
  }
  return writer.Changed;
}

}  // namespace

// Takes the corners in any order; they are sorted first because ClipSpan expects first <= last.
TCellRect TCellTools::ClipToGrid(int c1, int r1, int c2, int r2) {
  TEditBuffer::OrderPair(c1, c2);
  TEditBuffer::OrderPair(r1, r2);
  return ClipOrdered(c1, r1, c2, r2);
}

TCellRect TCellTools::Erase(TRawLevel& level, TLevelHistory& history, int col, int row, int width,
                            int height) {
  if (width < 1 || height < 1) {
    return {};
  }
  // The start is moved onto the grid while the size stays, so column -3 with width 5 erases
  // columns 0..4, not just 0..1.
  TEditBuffer::ClampTo(col, 0, LevelWidth - 1);
  TEditBuffer::ClampTo(row, 0, LevelHeight - 1);
  // The LL constants make the sums 64-bit, so a huge width or height cannot overflow before it is
  // clipped.
  const TCellRect rect = ClipOrdered(col, row, col + (width - 1LL), row + (height - 1LL));
  TCellWriter writer(level, history);
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    for (int c = rect.Left; c <= rect.Right; ++c) {
      writer.Write(c, r, 0);
    }
  }
  return writer.Changed;
}

TCellRect TCellTools::BucketFill(TRawLevel& level, TLevelHistory& history,
                                 const TEditBuffer& buffer, int col, int row, bool skipZero) {
  return FillAt(level, history, buffer, col, row, false, skipZero);
}

TCellRect TCellTools::FillAllOfCode(TRawLevel& level, TLevelHistory& history,
                                    const TEditBuffer& buffer, int col, int row, bool skipZero) {
  return FillAt(level, history, buffer, col, row, true, skipZero);
}

TFillPreview TCellTools::PreviewFill(const TRawLevel& level, const TEditBuffer& buffer, int col,
                                     int row, bool wholeLevel, bool skipZero) {
  TFillPreview preview;
  if (!OnGrid(col, row)) {
    return preview;
  }
  preview.OnGrid = true;
  preview.Code = level.GetCell(col, row);
  const TPattern pattern(buffer, col, row);
  for (const int index : FillRegion(level, col, row, wholeLevel)) {
    // Counts only cells whose code would differ, so the number can be smaller than the region, and
    // is 0 for an empty buffer.
    std::int16_t code = 0;
    if (pattern.Changes(level, index % LevelWidth, index / LevelWidth, skipZero, code)) {
      ++preview.Cells;
    }
  }
  return preview;
}

std::string TCellTools::DescribeFill(const TFillPreview& preview) {
  if (!preview.OnGrid) {
    return {};
  }
  char text[64];
  // The cast to 16 bits comes first so that a negative code such as -1 prints as 0xFFFF and not as
  // 0xFFFFFFFF.
  std::snprintf(text, sizeof text, "Fill %d %s of code 0x%04X", preview.Cells,
                preview.Cells == 1 ? "cell" : "cells",
                static_cast<unsigned>(static_cast<std::uint16_t>(preview.Code)));
  return text;
}

TCellRect TCellTools::FillRect(TRawLevel& level, TLevelHistory& history, const TEditBuffer& buffer,
                               int c1, int r1, int c2, int r2, bool skipZero) {
  const TCellRect rect = ClipToGrid(c1, r1, c2, r2);
  // The anchor is the corner before clipping, so the part on the grid keeps its place in the
  // pattern: from column -1 with a block 2 wide, grid column 0 shows buffer column 1.
  const TPattern pattern(buffer, std::min(c1, c2), std::min(r1, r2));
  TCellWriter writer(level, history);
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    for (int c = rect.Left; c <= rect.Right; ++c) {
      writer.WritePattern(pattern, c, r, skipZero);
    }
  }
  return writer.Changed;
}

TCellRect TCellTools::MoveBlock(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2,
                                int r2, int dc, int dr, bool skipZero) {
  const TCellRect source = ClipToGrid(c1, r1, c2, r2);
  if (source.Empty()) {
    return {};
  }
  // The level as the move leaves it, worked out from the cells before it, so that source and
  // destination may overlap in any direction.
  std::array<std::int16_t, LevelCells> after;
  std::copy(std::begin(level.Cells), std::end(level.Cells), after.begin());
  for (int r = source.Top; r <= source.Bottom; ++r) {
    // The whole source block is cleared before any code is placed, so that codes landing inside it
    // are not wiped again. Moving columns 2..4 right by one leaves 0 in column 2 and the old codes
    // of 2..4 in 3..5.
    std::fill_n(&after[r * LevelWidth + source.Left], source.Right - source.Left + 1, 0);
  }
  for (int r = source.Top; r <= source.Bottom; ++r) {
    for (int c = source.Left; c <= source.Right; ++c) {
      const std::int16_t code = level.GetCell(c, r);
      const long long toCol = c + static_cast<long long>(dc);
      const long long toRow = r + static_cast<long long>(dr);
      // A skipped 0 leaves its destination as it stands in the result: the old code outside the
      // source block, 0 inside it. Codes that would land off the grid are dropped, though their
      // source cells are still cleared.
      if ((skipZero && code == 0) || toCol < 0 || toCol >= LevelWidth || toRow < 0 ||
          toRow >= LevelHeight) {
        continue;
      }
      after[toRow * LevelWidth + toCol] = code;
    }
  }
  const TCellRect target = ClipOrdered(
      source.Left + static_cast<long long>(dc), source.Top + static_cast<long long>(dr),
      source.Right + static_cast<long long>(dc), source.Bottom + static_cast<long long>(dr));
  TCellWriter writer(level, history);
  // Cells in both rectangles are visited twice, but the second Write finds the final code already
  // there and does nothing, so they are recorded once.
  for (const TCellRect& rect : {source, target}) {
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
      for (int c = rect.Left; c <= rect.Right; ++c) {
        writer.Write(c, r, after[r * LevelWidth + c]);
      }
    }
  }
  return writer.Changed;
}

TCellRect TCellTools::SetLowBits(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2,
                                 int r2, int bits) {
  const TCellRect rect = ClipToGrid(c1, r1, c2, r2);
  TCellWriter writer(level, history);
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    for (int c = rect.Left; c <= rect.Right; ++c) {
      const auto code = static_cast<std::uint16_t>(level.GetCell(c, r));
      // Compared unsigned, so codes that are negative as 16-bit numbers count as 0x8000 or more
      // and are left alone, like the rest from 0x3000 up.
      if (code < 0x3000) {
        // Replaces the low five bits and keeps the others: 0x1234 with bits 5 becomes 0x1225.
        // Higher bits of the argument are ignored, so 33 acts as 1.
        writer.Write(c, r, static_cast<std::int16_t>((code & ~31u) | (bits & 31)));
      }
    }
  }
  return writer.Changed;
}

TCellRect TCellTools::SetLowBits(TRawLevel& level, TLevelHistory& history, int col, int row,
                                 int bits) {
  return SetLowBits(level, history, col, row, col, row, bits);
}

TCellRect TCellTools::SetCode(TRawLevel& level, TLevelHistory& history, int col, int row,
                              std::int16_t code) {
  // Needed here because this overload goes straight to the writer, without the clipping that
  // guards the rectangle version.
  if (!OnGrid(col, row)) {
    return {};
  }
  TCellWriter writer(level, history);
  writer.Write(col, row, code);
  return writer.Changed;
}

TCellRect TCellTools::SetCode(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2,
                              int r2, std::int16_t code) {
  const TCellRect rect = ClipToGrid(c1, r1, c2, r2);
  TCellWriter writer(level, history);
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    for (int c = rect.Left; c <= rect.Right; ++c) {
      writer.Write(c, r, code);
    }
  }
  return writer.Changed;
}

bool TCellTools::Pick(const TRawLevel& level, int col, int row, TEditBuffer& buffer) {
  // CopyFrom pulls corners onto the grid, so without this test a pick at column -1 would take the
  // cell in column 0. On false the buffer is untouched.
  if (!OnGrid(col, row)) {
    return false;
  }
  buffer.CopyFrom(&level, col, row, col, row);
  return true;
}
