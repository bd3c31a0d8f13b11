// The editing tools beyond the stamp: erase, bucket fill, rectangle fill, moving a block, the
// low bits of background codes, a cell's whole code and the picker. Each is a plain operation on
// a level that records what it changes into the open step of a TLevelHistory (the caller opens
// and closes the step, so that a drag of many gestures is one step) and returns the cells it
// changed, for the redraw. Only cells whose code really changes are written and recorded, so
// the returned rectangle is empty when a gesture changes nothing.
//
// Patterns: the fills repeat the buffer's block (its top-left Width x Height cells) over the
// level, anchored at a cell A: level cell (c, r) takes buffer cell ((c - A.col) mod Width,
// (r - A.row) mod Height), the modulo always non-negative. With SkipZero set, a pattern or
// moved cell holding code 0 leaves the level's cell as it is. A buffer whose Width or Height is
// below 1 makes a pattern that writes nothing.
//
// Rectangles given as two corners may come in any order and reach past the grid; they are
// clipped to the grid (the cells outside are skipped, nothing is moved inward).
#pragma once

#include "level/Thistoryu.h"
#include "level/Tlevelu.h"

#include <cstdint>
#include <string>

// What a bucket fill at one cell would do, for the status bar.
struct TFillPreview {
  bool OnGrid = false;    // false: the cell is off the grid and nothing else holds
  std::int16_t Code = 0;  // the code of the cells the fill replaces
  int Cells = 0;          // how many cells would change their code
};

class TCellTools {
 public:
  TCellTools() = delete;

  // Sets the width x height cells from (col, row) to code 0. The footprint is placed as
  // TEditBuffer::PasteInto places a block: its top-left corner is moved into the grid, cells
  // beyond the right or bottom edge are skipped.
  static TCellRect Erase(TRawLevel& level, TLevelHistory& history, int col, int row, int width,
                         int height);

  // Fills the 4-connected region of cells holding exactly the code of cell (col, row) with the
  // buffer's pattern anchored at (col, row). A cell off the grid changes nothing.
  static TCellRect BucketFill(TRawLevel& level, TLevelHistory& history, const TEditBuffer& buffer,
                              int col, int row, bool skipZero);
  // The same for every cell of the level holding that code, connected or not.
  static TCellRect FillAllOfCode(TRawLevel& level, TLevelHistory& history,
                                 const TEditBuffer& buffer, int col, int row, bool skipZero);
  // What BucketFill (wholeLevel false) or FillAllOfCode (true) would change, without changing
  // anything.
  static TFillPreview PreviewFill(const TRawLevel& level, const TEditBuffer& buffer, int col,
                                  int row, bool wholeLevel, bool skipZero);
  // "Fill 214 cells of code 0x04A0"; empty for a cell off the grid.
  static std::string DescribeFill(const TFillPreview& preview);

  // Fills the rectangle from (c1, r1) to (c2, r2) with the buffer's pattern. The pattern is
  // anchored at the top-left corner of the rectangle as spanned, before clipping: a rectangle
  // from (-2, 0) keeps the pattern's third column at grid column 0.
  static TCellRect FillRect(TRawLevel& level, TLevelHistory& history, const TEditBuffer& buffer,
                            int c1, int r1, int c2, int r2, bool skipZero);

  // Moves the block (c1, r1)-(c2, r2) (clipped to the grid) by (dc, dr): the cells it leaves
  // take code 0, its cells land where they fall on the grid and the rest are lost. Source and
  // destination may overlap.
  static TCellRect MoveBlock(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2,
                             int r2, int dc, int dr, bool skipZero);

  // Sets the low 5 bits (the extra data) of the background codes (below 0x3000) in the
  // rectangle to bits & 31; other codes stay as they are.
  static TCellRect SetLowBits(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2,
                              int r2, int bits);
  // The same for one cell.
  static TCellRect SetLowBits(TRawLevel& level, TLevelHistory& history, int col, int row, int bits);
  // Sets one cell's whole code; a cell off the grid changes nothing.
  static TCellRect SetCode(TRawLevel& level, TLevelHistory& history, int col, int row,
                           std::int16_t code);
  // The same for every cell of the rectangle (clipped to the grid).
  static TCellRect SetCode(TRawLevel& level, TLevelHistory& history, int c1, int r1, int c2, int r2,
                           std::int16_t code);

  // Makes the buffer a 1 x 1 block of the cell's code. False, and the buffer untouched, for a
  // cell off the grid.
  static bool Pick(const TRawLevel& level, int col, int row, TEditBuffer& buffer);

  static bool OnGrid(int col, int row) {
    return col >= 0 && col < LevelWidth && row >= 0 && row < LevelHeight;
  }
  // The cells of the rectangle (c1, r1)-(c2, r2), corners in any order, that lie on the grid.
  static TCellRect ClipToGrid(int c1, int r1, int c2, int r2);
};
