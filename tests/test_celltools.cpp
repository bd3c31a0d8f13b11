// The editing tools against a plain model of each, on small drawn fixtures, on large levels
// (a spiral, a checkerboard, the whole level) and on random gestures; every gesture is one
// history step that must undo and redo exactly.
#include "level/TcellToolsU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using TPicture = std::vector<std::string>;

// Fixture pictures, one character a cell: '.' code 0, 'a'..'z' the background codes 0x0020,
// 0x0040, ..., '1'..'9' the code of 'a' with those low bits, 'A'..'Z' the objects 0x3000...,
// '#' 0x7FFF (the filler around a fixture), '~' 0xFFFF.
std::int16_t CodeOf(char ch) {
  // The letters step by 0x20, so 'a' is 0x0020, 'b' is 0x0040 and 'z' is 0x0340. Their low five
  // bits are all zero, which leaves room for the digits.
  if (ch >= 'a' && ch <= 'z') {
    return static_cast<std::int16_t>(0x20 * (ch - 'a' + 1));
  }
  // A digit shares its upper bits with 'a': '3' is 0x0023. Two such cells differ in their low bits
  // alone, which is what the low-bits and bucket fixtures rely on.
  if (ch >= '1' && ch <= '9') {
    return static_cast<std::int16_t>(0x20 + (ch - '0'));
  }
  if (ch >= 'A' && ch <= 'Z') {
    return static_cast<std::int16_t>(0x3000 + (ch - 'A'));
  }
  if (ch == '#') {
    return 0x7FFF;
  }
  // 0xFFFF does not fit a signed 16-bit code as a positive number, so it is written as -1. It
  // gives the fixtures a negative code.
  if (ch == '~') {
    return -1;
  }
  // Any other character ends here, not just '.', so a mistyped picture reads as empty cells
  // instead of failing.
  return 0;
}

// Inverse of CodeOf, found by trying each character of the alphabet. A character added to CodeOf
// must be added to this string too, or cells with its code are drawn as '?' and no longer match
// the expected picture.
char CharOf(std::int16_t code) {
  for (const char ch :
       std::string(".abcdefghijklmnopqrstuvwxyz123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#~")) {
    if (CodeOf(ch) == code) {
      return ch;
    }
  }
  return '?';
}

// The surroundings get a code that no letter or digit produces, so a stray write beside a fixture
// shows up as a changed cell.
const std::int16_t Filler = CodeOf('#');

// Draws the picture with its top-left cell at (col, row) on a level otherwise full of Filler. An
// empty picture is allowed and gives a level of Filler alone.
TRawLevel LevelWith(const TPicture& picture, int col, int row) {
  TRawLevel level;
  std::fill(std::begin(level.Cells), std::end(level.Cells), Filler);
  for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
    for (int c = 0; c < static_cast<int>(picture[r].size()); ++c) {
      level.SetCell(col + c, row + r, CodeOf(picture[r][c]));
    }
  }
  return level;
}

// The picture needs at least one row, and its first row sets the width for all of them, so no
// later row may be shorter.
TEditBuffer BufferWith(const TPicture& picture) {
  TEditBuffer buffer;
  buffer.Height = static_cast<int>(picture.size());
  buffer.Width = static_cast<int>(picture[0].size());
  for (int r = 0; r < buffer.Height; ++r) {
    for (int c = 0; c < buffer.Width; ++c) {
      buffer.SetCell(c, r, CodeOf(picture[r][c]));
    }
  }
  return buffer;
}

// Reads a window of the level back as text, so that a failed comparison prints two drawings
// instead of two lists of numbers.
TPicture PictureOf(const TRawLevel& level, int col, int row, int width, int height) {
  TPicture picture(height, std::string(width, ' '));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      picture[r][c] = CharOf(level.GetCell(col + c, row + r));
    }
  }
  return picture;
}

bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

// Both edges of a TCellRect are inclusive: a rectangle of one cell has Left equal to Right. An
// empty one is turned away first, whatever its edges hold.
bool Inside(const TCellRect& rect, int col, int row) {
  return !rect.Empty() && col >= rect.Left && col <= rect.Right && row >= rect.Top &&
         row <= rect.Bottom;
}

// ---- The gestures and their plain model ----------------------------------------------------

enum class TTool { Erase, Bucket, FillAll, Rect, Move, LowBits, LowBitsCell, SetCode };

// Erase (A, B) width C height D; Bucket and FillAll at (A, B); Rect (A, B)-(C, D); Move
// (A, B)-(C, D) by (E, F); LowBits (A, B)-(C, D) to E; LowBitsCell (A, B) to E; SetCode (A, B)
// to E.
struct TGesture {
  TTool Tool;
  int A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  // Passed on by Bucket, FillAll, Rect and Move; the other tools ignore it.
  bool SkipZero = false;
};

// Turns a gesture into the matching tool call and hands back the rectangle the tool reports.
// Opening and closing the history step is left to the caller. A new TTool needs a case here and
// its counterpart in Model.
TCellRect Apply(const TGesture& g, TRawLevel& level, TLevelHistory& history,
                const TEditBuffer& buffer) {
  switch (g.Tool) {
    case TTool::Erase:
      return TCellTools::Erase(level, history, g.A, g.B, g.C, g.D);
    case TTool::Bucket:
      return TCellTools::BucketFill(level, history, buffer, g.A, g.B, g.SkipZero);
    case TTool::FillAll:
      return TCellTools::FillAllOfCode(level, history, buffer, g.A, g.B, g.SkipZero);
    case TTool::Rect:
      return TCellTools::FillRect(level, history, buffer, g.A, g.B, g.C, g.D, g.SkipZero);
    case TTool::Move:
      return TCellTools::MoveBlock(level, history, g.A, g.B, g.C, g.D, g.E, g.F, g.SkipZero);
    case TTool::LowBits:
      return TCellTools::SetLowBits(level, history, g.A, g.B, g.C, g.D, g.E);
    case TTool::LowBitsCell:
      return TCellTools::SetLowBits(level, history, g.A, g.B, g.E);
    case TTool::SetCode:
      return TCellTools::SetCode(level, history, g.A, g.B, static_cast<std::int16_t>(g.E));
  }
  return {};
}

// Takes 64-bit values because a target such as column 127 + INT_MAX would overflow an int before
// it could be found to be off the grid.
bool OnGrid(long long col, long long row) {
  return col >= 0 && col < LevelWidth && row >= 0 && row < LevelHeight;
}

// Floor division spelled out, as a second opinion on the tools' modulo.
int FloorMod(long long value, int divisor) {
  // The divisor must be positive. For -1 and 3 the quotient floors to -1, giving -1 + 3 = 2,
  // whereas the built-in % would give -1 and index outside the pattern.
  return static_cast<int>(value -
                          divisor * static_cast<long long>(std::floor(double(value) / divisor)));
}

// The anchor cell gets the buffer's cell (0, 0) and the pattern repeats from there in all
// directions. With "bcd" anchored at column 2, column 0 takes index FloorMod(-2, 3) = 1, which is
// 'c'. The buffer must not be empty.
std::int16_t PatternCode(const TEditBuffer& buffer, long long anchorCol, long long anchorRow,
                         int col, int row) {
  return buffer.GetCell(FloorMod(col - anchorCol, buffer.Width),
                        FloorMod(row - anchorRow, buffer.Height));
}

// The cells of the clicked cell's code that can be reached through such cells, grown sweep by
// sweep (forwards, then backwards) until a sweep adds nothing.
std::vector<bool> ModelRegion(const TRawLevel& level, int col, int row, bool wholeLevel) {
  const std::int16_t code = level.GetCell(col, row);
  std::vector<bool> in(LevelCells, false);
  for (int i = 0; i < LevelCells; ++i) {
    // For the whole-level variant this already is the answer, connected or not, and the sweeps
    // below are skipped.
    in[i] = wholeLevel && level.Cells[i] == code;
  }
  // The clicked cell is the seed from which the sweeps grow, so the caller must have checked that
  // it lies on the grid.
  in[row * LevelWidth + col] = true;
  // A forward sweep carries growth right and down in one pass, a backward one left and up, so
  // alternating keeps the number of sweeps low. A sweep that adds nothing has looked at all
  // candidates against an unchanged set, so the other direction could add nothing either.
  for (bool grew = !wholeLevel, backwards = false; grew; backwards = !backwards) {
    grew = false;
    for (int step = 0; step < LevelCells; ++step) {
      const int i = backwards ? LevelCells - 1 - step : step;
      const int c = i % LevelWidth;
      const int r = i / LevelWidth;
      if (in[i] || level.Cells[i] != code) {
        continue;
      }
      // The column checks matter because i - 1 of column 0 is the last cell of the row above.
      // Without them a region would leak around the side edges; the row checks keep the index
      // inside the array.
      if ((c > 0 && in[i - 1]) || (c < LevelWidth - 1 && in[i + 1]) ||
          (r > 0 && in[i - LevelWidth]) || (r < LevelHeight - 1 && in[i + LevelWidth])) {
        in[i] = true;
        grew = true;
      }
    }
  }
  return in;
}

// With skipZero a zero in the source is a hole: the cell beneath keeps its code. Otherwise zero is
// written like any other code.
void ModelWrite(TRawLevel& level, int col, int row, std::int16_t code, bool skipZero) {
  if (!(skipZero && code == 0)) {
    level.SetCell(col, row, code);
  }
}

TRawLevel ModelFill(const TRawLevel& before, const TEditBuffer& buffer, const TGesture& g) {
  TRawLevel after = before;
  // This has to come before ModelRegion, which reads the clicked cell's code.
  if (!OnGrid(g.A, g.B)) {
    return after;
  }
  // The region is taken from the untouched level before anything is written, so a pattern that
  // contains the region's own code can neither extend nor shrink it.
  const std::vector<bool> region = ModelRegion(before, g.A, g.B, g.Tool == TTool::FillAll);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      if (region[r * LevelWidth + c]) {
        ModelWrite(after, c, r, PatternCode(buffer, g.A, g.B, c, r), g.SkipZero);
      }
    }
  }
  return after;
}

// Both ends count and may come in either order, so a selection can be dragged from any corner.
bool InSpan(long long value, long long a, long long b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

// Clears the whole source first, then copies from the untouched level, so overlap cannot spoil the
// result: "abc." moved right by one becomes "...." and then ".abc". Skipping zeros affects only
// the copy. In "a.bc", moving the first two cells by two clears them, writes 'a' over 'b' and
// leaves 'c' in place.
TRawLevel ModelMove(const TRawLevel& before, const TGesture& g) {
  TRawLevel after = before;
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      if (InSpan(c, g.A, g.C) && InSpan(r, g.B, g.D)) {
        after.SetCell(c, r, 0);
      }
    }
  }
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      // Widened before adding, since a shift may be as large as INT_MAX. Cells whose target is off
      // the grid are dropped, though their source has been cleared.
      const long long toCol = c + static_cast<long long>(g.E);
      const long long toRow = r + static_cast<long long>(g.F);
      if (InSpan(c, g.A, g.C) && InSpan(r, g.B, g.D) && OnGrid(toCol, toRow)) {
        ModelWrite(after, static_cast<int>(toCol), static_cast<int>(toRow), before.GetCell(c, r),
                   g.SkipZero);
      }
    }
  }
  return after;
}

// Works out the expected level cell by cell from the definition of each tool, without sharing code
// with TCellTools. Fills and moves need a view of the whole level and are handled by their own
// functions first.
TRawLevel Model(const TGesture& g, const TRawLevel& before, const TEditBuffer& buffer) {
  if (g.Tool == TTool::Bucket || g.Tool == TTool::FillAll) {
    return ModelFill(before, buffer, g);
  }
  if (g.Tool == TTool::Move) {
    return ModelMove(before, g);
  }
  TRawLevel after = before;
  // Erase brings its corner onto the grid and measures its size from there. A corner at -5 with
  // width 2 therefore erases columns 0 and 1, not nothing.
  const int eraseCol = std::clamp(g.A, 0, LevelWidth - 1);
  const int eraseRow = std::clamp(g.B, 0, LevelHeight - 1);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const bool inRect = InSpan(c, g.A, g.C) && InSpan(r, g.B, g.D);
      // Read as unsigned so that 0xFFFF ranks above 0x3000 in the comparison below. As a signed -1
      // it would pass for a background code.
      const auto code = static_cast<std::uint16_t>(before.GetCell(c, r));
      // Keeps the upper eleven bits and replaces the lower five. For 'a' and E = 0x44, 0x44 & 31
      // is 4, which gives 0x0024, drawn '4'.
      const auto lowBits = static_cast<std::int16_t>((code & 0xFFE0) | (g.E & 31));
      switch (g.Tool) {
        case TTool::Erase:
          // The size is compared with a difference because eraseCol + g.C would overflow for a
          // width of INT_MAX. A zero or negative size matches no cell.
          if (c >= eraseCol && c - eraseCol < g.C && r >= eraseRow && r - eraseRow < g.D) {
            after.SetCell(c, r, 0);
          }
          break;
        case TTool::Rect:
          if (inRect) {
            // The anchor is the rectangle's own top-left corner, even when that is off the grid.
            // With a corner at (-1, -1), cell (0, 0) shows the buffer's cell (1, 1).
            ModelWrite(after, c, r,
                       PatternCode(buffer, std::min(g.A, g.C), std::min(g.B, g.D), c, r),
                       g.SkipZero);
          }
          break;
        case TTool::LowBits:
        case TTool::LowBitsCell:
          // Objects at 0x3000 and above keep their whole code, even when they lie inside the
          // selection.
          if ((g.Tool == TTool::LowBits ? inRect : c == g.A && r == g.B) && code < 0x3000) {
            after.SetCell(c, r, lowBits);
          }
          break;
        case TTool::SetCode:
          if (c == g.A && r == g.B) {
            after.SetCell(c, r, static_cast<std::int16_t>(g.E));
          }
          break;
        default:
          break;
      }
    }
  }
  return after;
}

// Runs the gesture as one history step and checks it against the model: the cells, the
// rectangle returned (exactly the changed cells), the step's bounds, undo and redo.
TRawLevel CheckGesture(const TRawLevel& before, const TEditBuffer& buffer, const TGesture& g) {
  // The gesture runs on a copy, because before is needed later for the model, for the tight bounds
  // and for the check of undo.
  TRawLevel level = before;
  TLevelHistory history;
  // The tool's writes must fall between BeginStep and EndStep to be undone as a single step.
  history.BeginStep();
  const TCellRect changed = Apply(g, level, history, buffer);
  history.EndStep(level);
  const TRawLevel after = level;
  EXPECT_TRUE(SameCells(after, Model(g, before, buffer)));

  // The smallest rectangle around cells whose code really differs. Writing a code that was already
  // there does not count, so a tool may not simply return the area it visited.
  TCellRect tight;
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      if (before.GetCell(c, r) != after.GetCell(c, r)) {
        tight.Include(c, r);
      }
    }
  }
  EXPECT_EQ(changed.Empty(), tight.Empty());
  if (!tight.Empty()) {
    EXPECT_EQ(changed.Left, tight.Left);
    EXPECT_EQ(changed.Top, tight.Top);
    EXPECT_EQ(changed.Right, tight.Right);
    EXPECT_EQ(changed.Bottom, tight.Bottom);
  }
  const TCellRect undone = history.Undo(level);
  EXPECT_TRUE(SameCells(level, before));
  // Undo is held to less than the tool was: its rectangle must cover each changed cell but may be
  // larger.
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      if (before.GetCell(c, r) != after.GetCell(c, r)) {
        EXPECT_TRUE(Inside(undone, c, r)) << c << "," << r;
      }
    }
  }
  const TCellRect redone = history.Redo(level);
  EXPECT_TRUE(SameCells(level, after));
  EXPECT_EQ(redone.Left, undone.Left);
  EXPECT_EQ(redone.Bottom, undone.Bottom);
  // Returned so that a test can look at more than the model, or start the next gesture from this
  // result.
  return after;
}

// ---- Small drawn fixtures ------------------------------------------------------------------

struct TToolCase {
  // Also the source of the test's name, so two cases must still differ once CaseName has replaced
  // their punctuation.
  const char* Name;
  int Col, Row;  // where the fixture lies; the filler '#' is all around it
  TPicture Level;
  TPicture Buffer;
  TGesture Gesture;
  // Must have the size of Level, since that is the window read back for the comparison.
  TPicture Expected;
};

// Columns 125 to 127 on the 128-wide grid; with Bottom, a fixture of 3 by 2 cells ends exactly in
// the last cell, (127, 89).
constexpr int Right = LevelWidth - 3;  // a 3-wide fixture against the right edge
constexpr int Bottom = LevelHeight - 2;

// clang-format off
const TToolCase ToolCases[] = {
  {"erase a block", 0, 0, {"abca", "abca", "abca"}, {"b"},
   {TTool::Erase, 1, 0, 2, 2}, {"a..a", "a..a", "abca"}},
  {"erase moves its corner into the grid like a stamp", 0, 0, {"abc", "abc"}, {"b"},
   {TTool::Erase, -5, -5, 2, 1}, {"..c", "abc"}},
  {"erase skips cells past the bottom-right edge", Right, Bottom, {"abc", "abc"}, {"b"},
   {TTool::Erase, Right + 1, Bottom + 1, 5, 5}, {"abc", "a.."}},
  {"erase from far beyond the grid takes the corner cell", Right, Bottom, {"abc", "abc"}, {"b"},
   {TTool::Erase, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {"abc", "ab."}},
  {"erase of no width erases nothing", 0, 0, {"abc"}, {"b"},
   {TTool::Erase, 0, 0, 0, 1}, {"abc"}},
  {"bucket fills the 4-connected cells of the code", 0, 0, {"aab.", "abbb", "aaab"}, {"c"},
   {TTool::Bucket, 0, 0}, {"ccb.", "cbbb", "cccb"}},
  {"bucket does not cross a diagonal", 0, 0, {"ab", "ba"}, {"c"},
   {TTool::Bucket, 0, 0}, {"cb", "ba"}},
  {"bucket tells codes apart by their low bits", 0, 0, {"a1a", "aaa"}, {"c"},
   {TTool::Bucket, 1, 0}, {"aca", "aaa"}},
  {"bucket anchors the pattern at the clicked cell", 0, 0, {"aaaaa"}, {"bcd"},
   {TTool::Bucket, 2, 0}, {"cdbcd"}},
  {"bucket pattern above and left of the click", 0, 0, {"aaaa", "aaaa"}, {"bc", "de"},
   {TTool::Bucket, 1, 1}, {"eded", "cbcb"}},
  {"bucket with the region's own code among the pattern", 0, 0, {"aaaa"}, {"ab"},
   {TTool::Bucket, 3, 0}, {"baba"}},
  {"bucket with the region's own code changes nothing", 0, 0, {"aab"}, {"a"},
   {TTool::Bucket, 0, 0}, {"aab"}},
  {"bucket writes zeros", 0, 0, {"aaaa"}, {"b."},
   {TTool::Bucket, 0, 0}, {"b.b."}},
  {"bucket skipping zeros", 0, 0, {"aaaa"}, {"b."},
   {TTool::Bucket, 0, 0, 0, 0, 0, 0, true}, {"baba"}},
  {"bucket on a region of code 0", 0, 0, {"..a", "a.."}, {"c"},
   {TTool::Bucket, 0, 0}, {"cca", "acc"}},
  {"bucket on the negative code 0xFFFF", 0, 0, {"~~a"}, {"c"},
   {TTool::Bucket, 1, 0}, {"cca"}},
  {"bucket off the grid changes nothing", 0, 0, {"aa"}, {"c"},
   {TTool::Bucket, -1, 0}, {"aa"}},
  {"fill all takes unconnected cells too", 0, 0, {"aba", "bab", "aba"}, {"cd"},
   {TTool::FillAll, 2, 0}, {"cbc", "bdb", "cbc"}},
  {"rectangle in any corner order, anchored at its top-left", 0, 0, {"aaaa", "aaaa", "aaaa"},
   {"bc", "de"}, {TTool::Rect, 2, 2, 1, 0}, {"abca", "adea", "abca"}},
  {"rectangle past the top-left edge keeps its anchor", 0, 0, {"aaa", "aaa"},
   {"bcd", "efg", "hij"}, {TTool::Rect, -1, -1, 1, 1}, {"fga", "ija"}},
  {"rectangle past the bottom-right edge", Right, Bottom, {"aaa", "aaa"}, {"bc"},
   {TTool::Rect, Right + 1, Bottom + 1, 140, 100}, {"aaa", "abc"}},
  {"rectangle wholly off the grid", Right, Bottom, {"aaa", "aaa"}, {"b"},
   {TTool::Rect, 128, 0, 140, 100}, {"aaa", "aaa"}},
  {"rectangle skipping zeros", 0, 0, {"aaaa"}, {".b"},
   {TTool::Rect, 0, 0, 3, 0, 0, 0, true}, {"abab"}},
  {"move right over its own cells", 0, 0, {"abc."}, {"b"},
   {TTool::Move, 0, 0, 2, 0, 1, 0}, {".abc"}},
  {"move left over its own cells", 0, 0, {".abc"}, {"b"},
   {TTool::Move, 3, 0, 1, 0, -1, 0}, {"abc."}},
  {"move down and right", 0, 0, {"ab.", "cd.", "..."}, {"b"},
   {TTool::Move, 0, 0, 1, 1, 1, 1}, {"...", ".ab", ".cd"}},
  {"move up and left", 0, 0, {"...", ".ab", ".cd"}, {"b"},
   {TTool::Move, 1, 1, 2, 2, -1, -1}, {"ab.", "cd.", "..."}},
  {"move loses what leaves the grid", 0, 0, {"abc"}, {"b"},
   {TTool::Move, 0, 0, 2, 0, -2, 0}, {"c.."}},
  {"move of a selection reaching past the grid", Right, Bottom, {"abc", "def"}, {"b"},
   {TTool::Move, Right + 1, Bottom, 200, 200, -1, 0}, {"bc.", "ef."}},
  {"move writing zeros", 0, 0, {"a.bc"}, {"b"},
   {TTool::Move, 0, 0, 1, 0, 2, 0}, {"..a."}},
  {"move skipping zeros", 0, 0, {"a.bc"}, {"b"},
   {TTool::Move, 0, 0, 1, 0, 2, 0, true}, {"..ac"}},
  {"move by nothing changes nothing", 0, 0, {"ab"}, {"b"},
   {TTool::Move, 0, 0, 1, 0, 0, 0}, {"ab"}},
  {"low bits of background codes only", 0, 0, {"aA~3"}, {"b"},
   {TTool::LowBits, 3, 0, 0, 0, 5}, {"5A~5"}},
  {"low bits are cut to five", 0, 0, {"aa"}, {"b"},
   {TTool::LowBits, 0, 0, 1, 0, 0x44}, {"44"}},
  {"low bits of one cell", 0, 0, {"aaa"}, {"b"},
   {TTool::LowBitsCell, 1, 0, 0, 0, 9}, {"a9a"}},
  {"low bits of a cell off the grid", 0, 0, {"aaa"}, {"b"},
   {TTool::LowBitsCell, -1, 0, 0, 0, 9}, {"aaa"}},
  {"whole code of one cell", 0, 0, {"aaa"}, {"b"},
   {TTool::SetCode, 2, 0, 0, 0, 0x3001}, {"aaB"}},
};
// clang-format on

void PrintTo(const TToolCase& t, std::ostream* out) {
  *out << t.Name;
}

class ToolTable : public testing::TestWithParam<TToolCase> {};

// The drawn result is checked on top of the model, so a mistake shared by the tool and the model
// still shows.
TEST_P(ToolTable, ChangesTheDrawnCellsAndUndoes) {
  const TToolCase& t = GetParam();
  const TRawLevel before = LevelWith(t.Level, t.Col, t.Row);
  const TRawLevel after = CheckGesture(before, BufferWith(t.Buffer), t.Gesture);
  const int width = static_cast<int>(t.Level[0].size());
  const int height = static_cast<int>(t.Level.size());
  EXPECT_EQ(PictureOf(after, t.Col, t.Row, width, height), t.Expected);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const bool inFixture = c >= t.Col && c < t.Col + width && r >= t.Row && r < t.Row + height;
      if (!inFixture) {
        // An assertion, not an expectation, so a tool that floods the level reports one cell
        // instead of thousands.
        ASSERT_EQ(after.GetCell(c, r), Filler) << c << "," << r;
      }
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in such names, so "move up and left"
// becomes "move_up_and_left". The cast is needed because isalnum is undefined for negative char
// values.
std::string CaseName(const testing::TestParamInfo<TToolCase>& info) {
  std::string name;
  for (const char ch : std::string(info.param.Name)) {
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(CellTools, ToolTable, testing::ValuesIn(ToolCases), CaseName);

// ---- Large levels --------------------------------------------------------------------------

// A corridor of 'a' winding inwards between walls of 'b', one region from (0, 0) to the middle.
TRawLevel Spiral(int& corridorCells) {
  TRawLevel level = LevelWith({}, 0, 0);
  // Replaces the filler too, so the level holds nothing but walls before carving begins.
  std::fill(std::begin(level.Cells), std::end(level.Cells), CodeOf('b'));
  const auto carve = [&](int c, int r) { level.SetCell(c, r, CodeOf('a')); };
  // Each pass carves one ring, two cells further in than the last, which leaves a wall one cell
  // thick between neighbouring rings. It stops when a ring would have no room for an interior.
  for (int l = 0, t = 0, r = LevelWidth - 1, b = LevelHeight - 1; l + 2 <= r && t + 2 <= b;
       l += 2, t += 2, r -= 2, b -= 2) {
    for (int c = l; c <= r; ++c) {
      carve(c, t);
      carve(c, b);
    }
    for (int row = t; row <= b; ++row) {
      carve(r, row);
      // Leaves (l, t + 1) as wall. Otherwise the ring would close on itself, and the fill could
      // take a short cut instead of going all the way round.
      if (row >= t + 2) {
        carve(l, row);
      }
    }
    // The doorway to the next ring, whose top-left corner is (l + 2, t + 2). In the first pass the
    // path runs (0, 2), (1, 2), (2, 2).
    carve(l + 1, t + 2);
  }
  // Counted on the finished level because corners are carved more than once, so counting the carve
  // calls would give too many.
  corridorCells =
      static_cast<int>(std::count(std::begin(level.Cells), std::end(level.Cells), CodeOf('a')));
  return level;
}

TEST(CellTools, BucketFillFollowsASpiralToItsEnd) {
  int corridor = 0;
  const TRawLevel level = Spiral(corridor);
  // Holds neither 'a' nor 'b', so any 'a' left over is a missed cell and any missing 'b' is a
  // damaged wall.
  const TEditBuffer buffer = BufferWith({"cd", "ec"});
  const TRawLevel after = CheckGesture(level, buffer, {TTool::Bucket, 0, 0});
  EXPECT_EQ(std::count(std::begin(after.Cells), std::end(after.Cells), CodeOf('a')), 0);
  EXPECT_EQ(std::count(std::begin(after.Cells), std::end(after.Cells), CodeOf('b')),
            LevelCells - corridor);
  // Guards the fixture itself: if the carving broke and left a short corridor, the checks above
  // would still pass but prove little.
  EXPECT_GT(corridor, LevelCells / 3);
  const TFillPreview preview = TCellTools::PreviewFill(level, buffer, 0, 0, false, false);
  EXPECT_EQ(preview.Cells, corridor);
  EXPECT_EQ(preview.Code, CodeOf('a'));
}

TEST(CellTools, CheckerboardRegionsAreSingleCellsUnlessTheWholeLevelIsFilled) {
  TRawLevel level;
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      // Cells that share a side differ in the parity of c + r and so in code; equal codes meet
      // only at corners. The clicked cell (5, 7) has an even sum and is an 'a'.
      level.SetCell(c, r, CodeOf((c + r) % 2 == 0 ? 'a' : 'b'));
    }
  }
  const TEditBuffer buffer = BufferWith({"c"});
  TRawLevel after = CheckGesture(level, buffer, {TTool::Bucket, 5, 7});
  EXPECT_EQ(std::count(std::begin(after.Cells), std::end(after.Cells), CodeOf('c')), 1);
  after = CheckGesture(level, buffer, {TTool::FillAll, 5, 7});
  EXPECT_EQ(std::count(std::begin(after.Cells), std::end(after.Cells), CodeOf('c')),
            LevelCells / 2);
  EXPECT_EQ(TCellTools::PreviewFill(level, buffer, 5, 7, true, false).Cells, LevelCells / 2);
  EXPECT_EQ(TCellTools::PreviewFill(level, buffer, 5, 7, false, false).Cells, 1);
}

TEST(CellTools, BucketFillOfTheWholeLevel) {
  // A single code throughout makes one region of all 11520 cells, the largest a fill can meet.
  const TRawLevel level = LevelWith({}, 0, 0);
  const TEditBuffer buffer = BufferWith({"abc", ".de"});
  for (const bool skipZero : {false, true}) {
    const TRawLevel after =
        CheckGesture(level, buffer, {TTool::Bucket, 37, 51, 0, 0, 0, 0, skipZero});
    EXPECT_EQ(after.GetCell(37, 51), CodeOf('a'));
    EXPECT_EQ(after.GetCell(36, 51), CodeOf('c'));  // (-1 mod 3, 0)
    EXPECT_EQ(after.GetCell(36, 50), CodeOf('e'));  // (-1 mod 3, -1 mod 2)
    // One row above the click falls on the pattern's second row, FloorMod(-1, 2) = 1, whose first
    // cell is '.'. It is written as 0, or leaves the filler when zeros are skipped.
    EXPECT_EQ(after.GetCell(37, 50), skipZero ? Filler : 0);
  }
  // A pattern of the region's own code over the whole level: the region is decided first.
  const TRawLevel same = CheckGesture(level, BufferWith({"#"}), {TTool::Bucket, 0, 0});
  EXPECT_TRUE(SameCells(same, level));
  TLevelHistory history;
  TRawLevel copy = level;
  // Called without an open step: the empty rectangle must come from comparing codes, not from the
  // history.
  EXPECT_TRUE(TCellTools::BucketFill(copy, history, BufferWith({"#"}), 0, 0, false).Empty());
}

TEST(CellTools, RectangleFillsPastEveryEdgeMatchTheModel) {
  TRawLevel level = LevelWith({}, 0, 0);
  for (int i = 0; i < LevelCells; ++i) {
    // Zeros are scattered because writing 0 over 0 is no change, which makes the exact bounds
    // harder to get right. As 128 is not a multiple of 7, they do not line up in columns.
    level.Cells[i] = static_cast<std::int16_t>(i % 7 == 0 ? 0 : Filler);
  }
  const TEditBuffer buffer = BufferWith({"ab.c", "d.ef", "ghij"});
  // Includes a single corner cell, the exact grid, a reversed span, one wholly outside, and
  // extremes where subtracting the anchor in 32 bits would overflow.
  const int spans[][4] = {{-5, -3, 4, 2},           {120, 85, 140, 95},   {-10, 40, 200, 41},
                          {60, -100, 61, 1000},     {127, 89, 127, 89},   {0, 0, 127, 89},
                          {INT_MIN, INT_MIN, 3, 3}, {INT_MAX, 0, 120, 5}, {-7, -7, -1, -1}};
  for (const auto& s : spans) {
    for (const bool skipZero : {false, true}) {
      SCOPED_TRACE(testing::Message() << s[0] << "," << s[1] << " " << s[2] << "," << s[3]);
      CheckGesture(level, buffer, {TTool::Rect, s[0], s[1], s[2], s[3], 0, 0, skipZero});
    }
  }
}

TEST(CellTools, MovesOverlappingTheirOriginInEveryDirection) {
  TRawLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    // The codes of the nonzero cells in a moved block all differ, so copying in the wrong order
    // over an overlap cannot go unnoticed. The zeros exercise both ways of treating them.
    level.Cells[i] = static_cast<std::int16_t>(i % 5 == 0 ? 0 : 0x20 * (i % 300));
  }
  // One block in the open, one in the top-left corner and one ending exactly at (127, 89), so that
  // shifts also push cells over each edge.
  const int origins[][2] = {{40, 30}, {0, 0}, {123, 86}};
  for (const auto& o : origins) {
    for (int dr = -4; dr <= 4; ++dr) {
      for (int dc = -4; dc <= 4; ++dc) {
        SCOPED_TRACE(testing::Message() << o[0] << "," << o[1] << " by " << dc << "," << dr);
        // Skipping zeros is tied to upward moves, which covers both settings without doubling the
        // runs. Move does not use the buffer, so an empty one will do.
        CheckGesture(level, {}, {TTool::Move, o[0], o[1], o[0] + 4, o[1] + 3, dc, dr, dr < 0});
      }
    }
  }
  // Nothing lands on the grid, so the whole level ends up zero, and adding the shifts in int would
  // overflow.
  CheckGesture(level, {}, {TTool::Move, 0, 0, 127, 89, INT_MAX, INT_MIN});
  CheckGesture(level, {}, {TTool::Move, 10, 10, 20, 20, 100, 0});
}

// Random gestures of every tool, from anywhere on the grid and around it, on a level of a few
// codes so that regions have some size.
TEST(CellTools, RandomGesturesMatchTheModel) {
  // The fixed seed makes a failure repeatable with the same standard library; the distribution's
  // results may differ between libraries.
  std::mt19937 random(2024);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Repeating '.' and 'a' makes them twice as likely and so gives larger regions. The picks stop
  // at index 7, short of the string's terminating zero.
  const char codes[] = "..aab1A~";
  TRawLevel level;
  for (auto& cell : level.Cells) {
    cell = CodeOf(codes[pick(0, 7)]);
  }
  for (int i = 0; i < 160; ++i) {
    TEditBuffer buffer;
    buffer.Width = pick(1, 5);
    buffer.Height = pick(1, 4);
    for (int r = 0; r < buffer.Height; ++r) {
      for (int c = 0; c < buffer.Width; ++c) {
        buffer.SetCell(c, r, CodeOf(codes[pick(0, 7)]));
      }
    }
    // Goes through the tools in turn, 20 runs each. The 8 must match the number of TTool values,
    // or a new tool would not be reached.
    const auto tool = static_cast<TTool>(i % 8);
    TGesture g{tool,         pick(-8, 135), pick(-8, 97),  pick(-8, 135),
               pick(-8, 97), pick(-20, 40), pick(-20, 20), pick(0, 1) == 1};
    // Here C and D are sizes, not a corner. Starting at -1 includes the sizes that erase nothing.
    if (tool == TTool::Erase) {
      g.C = pick(-1, 30);
      g.D = pick(-1, 30);
    }
    SCOPED_TRACE(i);
    // Each gesture starts from the result of the one before, so the level drifts into shapes
    // nobody would draw by hand.
    level = CheckGesture(level, buffer, g);
  }
}

// ---- History, preview, picker --------------------------------------------------------------

TEST(CellTools, RecordCellKeepsTheFirstCodeAndIgnoresCellsOffTheGrid) {
  TRawLevel level;
  TLevelHistory history;
  // Must leave no trace: the undo further down reports only (5, 6).
  history.RecordCell(level, 3, 3);  // no step open
  history.BeginStep();
  history.RecordCell(level, 5, 6);
  // The write comes after the record because RecordCell takes the old code from the level as it
  // stands.
  level.SetCell(5, 6, 1);
  history.RecordCell(level, 5, 6);  // the second record must not take code 1 as the old one
  level.SetCell(5, 6, 2);
  history.RecordCell(level, -1, 0);
  history.RecordCell(level, LevelWidth, 0);
  history.RecordCell(level, 0, LevelHeight);
  history.EndStep(level);
  const TCellRect undone = history.Undo(level);
  EXPECT_EQ(level.GetCell(5, 6), 0);
  // A single cell, which shows that the three records off the grid did not stretch the bounds.
  EXPECT_EQ(undone.Left, 5);
  EXPECT_EQ(undone.Right, 5);
  EXPECT_EQ(undone.Top, 6);
  EXPECT_EQ(undone.Bottom, 6);
  history.Redo(level);
  // Redo brings back the code the cell had when the step was closed, not the intermediate 1.
  EXPECT_EQ(level.GetCell(5, 6), 2);
}

TEST(CellTools, SeveralToolsInOneStepUndoTogether) {
  const TRawLevel before = LevelWith({"aaab", "abbb"}, 10, 10);
  TRawLevel level = before;
  TLevelHistory history;
  history.BeginStep();
  TCellTools::BucketFill(level, history, BufferWith({"c"}), 10, 10, false);
  // Moves cells the bucket has just changed, so undo has to return them to their code from before
  // the first tool, not the second.
  TCellTools::MoveBlock(level, history, 10, 10, 13, 11, 1, 1, false);
  TCellTools::Erase(level, history, 0, 0, 128, 5);
  history.EndStep(level);
  EXPECT_EQ(history.StepCount(), 1u);
  const TCellRect undone = history.Undo(level);
  EXPECT_TRUE(SameCells(level, before));
  EXPECT_EQ(undone.Left, 0);
  EXPECT_EQ(undone.Top, 0);
  EXPECT_EQ(undone.Right, 127);
  // The bounds join all three tools: the erase gives the top and the full width, and the moved
  // block reaches row 11 + 1 = 12.
  EXPECT_EQ(undone.Bottom, 12);
}

TEST(CellTools, AnEmptyBufferFillsNothing) {
  const TRawLevel level = LevelWith({}, 0, 0);
  TEditBuffer buffer;
  // Width 0 with a height of 3: one zero dimension is enough to make the buffer empty.
  // CheckGesture is not used here, as the model cannot repeat a pattern of no width.
  buffer.SetSize(0, 3);
  TRawLevel copy = level;
  TLevelHistory history;
  EXPECT_TRUE(TCellTools::BucketFill(copy, history, buffer, 4, 4, false).Empty());
  EXPECT_TRUE(TCellTools::FillRect(copy, history, buffer, 0, 0, 127, 89, false).Empty());
  EXPECT_TRUE(SameCells(copy, level));
  EXPECT_EQ(TCellTools::PreviewFill(copy, buffer, 4, 4, false, false).Cells, 0);
}

TEST(CellTools, DescribesAFillForTheStatusBar) {
  TRawLevel level = LevelWith({}, 0, 0);
  level.SetCell(3, 4, 0x04A0);
  level.SetCell(4, 4, 0x04A0);
  // Shown as 0xFFFF below: the text must print the code as unsigned with four digits.
  level.SetCell(0, 0, -1);
  const TEditBuffer buffer = BufferWith({"b"});
  const TFillPreview two = TCellTools::PreviewFill(level, buffer, 3, 4, false, false);
  EXPECT_EQ(TCellTools::DescribeFill(two), "Fill 2 cells of code 0x04A0");
  EXPECT_EQ(TCellTools::DescribeFill(TCellTools::PreviewFill(level, buffer, 0, 0, false, false)),
            "Fill 1 cell of code 0xFFFF");
  // 11520 cells less the three set above.
  EXPECT_EQ(TCellTools::DescribeFill(TCellTools::PreviewFill(level, buffer, 5, 5, true, false)),
            "Fill 11517 cells of code 0x7FFF");
  // Cells that would keep their code, or are skipped, do not count.
  EXPECT_EQ(TCellTools::PreviewFill(level, BufferWith({"#b"}), 5, 5, true, false).Cells,
            TCellTools::PreviewFill(level, BufferWith({".b"}), 5, 5, true, true).Cells);
  // Column 128 is the first one past the edge. Off the grid there is no code to name, so the text
  // is empty.
  const TFillPreview off = TCellTools::PreviewFill(level, buffer, 128, 0, false, false);
  EXPECT_FALSE(off.OnGrid);
  EXPECT_EQ(TCellTools::DescribeFill(off), "");
}

TEST(CellTools, PickerMakesAOneCellBuffer) {
  TRawLevel level;
  // A negative code in the last cell of the grid, to check that picking keeps the sign and accepts
  // the edge.
  level.SetCell(127, 89, -2);
  TEditBuffer buffer = BufferWith({"abc", "def"});
  EXPECT_TRUE(TCellTools::Pick(level, 127, 89, buffer));
  EXPECT_EQ(buffer.Width, 1);
  EXPECT_EQ(buffer.Height, 1);
  EXPECT_EQ(buffer.GetCell(0, 0), -2);
  EXPECT_FALSE(TCellTools::Pick(level, 128, 89, buffer));
  EXPECT_FALSE(TCellTools::Pick(level, 0, -1, buffer));
  // The two failed picks must leave the buffer as the last successful one set it.
  EXPECT_EQ(buffer.Width, 1);
  EXPECT_EQ(buffer.GetCell(0, 0), -2);
}

TEST(CellTools, ClipToGridOrdersAndCutsRectangles) {
  // The columns are ordered to -3..200 and cut to 0..127, the rows to -9..5 and cut to 0..5.
  const TCellRect rect = TCellTools::ClipToGrid(200, 5, -3, -9);
  EXPECT_EQ(rect.Left, 0);
  EXPECT_EQ(rect.Right, LevelWidth - 1);
  EXPECT_EQ(rect.Top, 0);
  EXPECT_EQ(rect.Bottom, 5);
  // A rectangle wholly outside must come back empty, not squeezed onto the nearest edge as Erase
  // does with its corner.
  EXPECT_TRUE(TCellTools::ClipToGrid(128, 0, 130, 5).Empty());
  EXPECT_TRUE(TCellTools::ClipToGrid(INT_MIN, -1, -1, INT_MIN).Empty());
}

}  // namespace
