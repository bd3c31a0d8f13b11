// Random sequences of drawing operations on small surfaces, with any coordinates, sizes, colours
// and modes.
//
// Every operation is checked: lines, rectangles and copies against pixel models of their own,
// not-xor drawings undone by a second identical one, the changes a surface reports against the
// pixels that really changed, and level rendering (whose fast path writes pixels directly)
// against the same cells drawn through the plain canvas operations. The same bytes go through
// the bitmap header's size arithmetic as well.
#include "FuzzSupport.h"
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"
#include "settings/Tsettingsu.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace {

using Int64 = std::int64_t;

// Also used as a mask for the top byte: the models OR it into each colour they paint, and
// CheckReports demands it of every pixel.
constexpr QRgb Black = 0xFF000000u;
// Keeps a picture to 1600 pixels at most, so the pixel by pixel models stay affordable after every
// operation.
constexpr int MaxSide = 40;

// ---- Pixel models. ----------------------------------------------------------------------------

QRgb Painted(QRgb old, QRgb color, TPenMode mode) {
  // Not-xor keeps the bits where both colours agree, so painting twice gives the old pixel back.
  // White changes nothing: 0x123456 with 0xFFFFFF stays 0x123456. Black inverts it.
  return mode == pmCopy ? (color | Black) : ((~(old ^ color) & 0x00FFFFFFu) | Black);
}

// The part of [first, end) on [0, limit).
bool Clip(Int64 first, Int64 end, int limit, int& from, int& to) {
  // Clamped in 64 bits, so the results fit an int again. From -3 to 5 with a limit of 4 gives 0
  // and 4. An empty part returns false and leaves `from` and `to` as they were.
  first = std::max<Int64>(first, 0);
  end = std::min<Int64>(end, limit);
  if (first >= end) {
    return false;
  }
  from = int(first);
  to = int(end);
  return true;
}

// Right and bottom are exclusive. The border is one pixel wide in the pen's colour, the inside
// takes the brush's colour, and both follow the pen's mode; a brush that is not solid leaves the
// inside as it was.
QImage ExpectedRectangle(const QImage& before, const TPen& pen, const TBrush& brush, int left,
                         int top, int right, int bottom) {
  QImage after = before.copy();
  // A reversed rectangle counts as empty; its edges are not swapped.
  if (right <= left || bottom <= top) {
    return after;
  }
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (x < left || x >= right || y < top || y >= bottom) {
        continue;
      }
      // With left 2 and right 5, columns 2 and 4 are border and column 3 is inside. A rectangle
      // one or two pixels wide is all border.
      const bool border =
          x == left || Int64(x) == Int64(right) - 1 || y == top || Int64(y) == Int64(bottom) - 1;
      if (border) {
        after.setPixel(x, y, Painted(before.pixel(x, y), ColorToRgb(pen.Color), pen.Mode));
      } else if (brush.Style == bsSolid) {
        after.setPixel(x, y, Painted(before.pixel(x, y), ColorToRgb(brush.Color), pen.Mode));
      }
    }
  }
  return after;
}

// A hatched inside may paint or keep each pixel, but paints nothing but the brush.
bool HatchedInsideFits(const QImage& before, const QImage& after, const QImage& solidBorder,
                       const TPen& pen, const TBrush& brush, int left, int top, int right,
                       int bottom) {
  // `solidBorder` is the model drawn with a solid brush. Outside the inside area the brush style
  // makes no difference, so border and surroundings must match it exactly.
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      // The edges are widened before 1 is taken off, since `right` or `bottom` may be the lowest
      // int. An empty or reversed rectangle has no inside, so every pixel is then compared with
      // `solidBorder`.
      const bool inside =
          x > left && Int64(x) < Int64(right) - 1 && y > top && Int64(y) < Int64(bottom) - 1;
      const QRgb old = before.pixel(x, y);
      const QRgb now = after.pixel(x, y);
      if (!inside) {
        if (now != solidBorder.pixel(x, y)) {
          return false;
        }
      } else if (now != old && now != Painted(old, ColorToRgb(brush.Color), pen.Mode)) {
        return false;
      }
    }
  }
  return true;
}

// A horizontal or vertical line: from the start towards the end, the end left out.
QImage ExpectedStraightLine(const QImage& before, const TPen& pen, TPoint from, TPoint to) {
  QImage after = before.copy();
  const QRgb color = ColorToRgb(pen.Color);
  const bool horizontal = from.Y == to.Y;
  const Int64 start = horizontal ? from.X : from.Y;
  const Int64 end = horizontal ? to.X : to.Y;
  // Turns a line in either direction into a rising half-open range without its end point. From 2
  // to 5 gives [2, 5), pixels 2, 3 and 4; from 5 to 2 gives [3, 6), pixels 5, 4 and 3.
  const Int64 low = end > start ? start : end + 1;
  const Int64 high = end > start ? end : start + 1;  // exclusive
  const int fixed = horizontal ? from.Y : from.X;
  const int limit = horizontal ? after.width() : after.height();
  const int across = horizontal ? after.height() : after.width();
  int a = 0, b = 0;
  // A line beside the picture, or one whose whole run lies off it, must change nothing.
  if (fixed < 0 || fixed >= across || !Clip(low, high, limit, a, b)) {
    return after;
  }
  for (int i = a; i < b; ++i) {
    const int x = horizontal ? i : fixed;
    const int y = horizontal ? fixed : i;
    after.setPixel(x, y, Painted(before.pixel(x, y), color, pen.Mode));
  }
  return after;
}

// Takes 64-bit coordinates so that a computed source position is tested before it is narrowed to
// an int.
bool OnPicture(const QImage& image, Int64 x, Int64 y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

// A slanted line stays in the box of its ends, leaves the end point, paints the start point and,
// in not-xor mode with a pen that is not white (which would change nothing), at most one pixel
// per step along its longer axis.
void CheckSlantedLine(const QImage& before, const QImage& after, const TPen& pen, TPoint from,
                      TPoint to) {
  // The exact path of a slanted line is not predicted; only properties of the pixels that changed
  // are checked. The ends may be the lowest and highest int, so their distance needs 64 bits.
  const Int64 x0 = std::min(from.X, to.X), x1 = std::max(from.X, to.X);
  const Int64 y0 = std::min(from.Y, to.Y), y1 = std::max(from.Y, to.Y);
  const bool xMajor = x1 - x0 >= y1 - y0;
  // As long as the longer side, so that a column or a row can index it, whichever axis the line
  // follows.
  std::vector<int> perStep(std::max(after.width(), after.height()), 0);
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      // In copy mode a pixel painted in the colour it already had looks unchanged, so the counts
      // below can miss painted pixels.
      if (after.pixel(x, y) == before.pixel(x, y)) {
        continue;
      }
      FUZZ_CHECK(x >= x0 && x <= x1 && y >= y0 && y <= y1);
      ++perStep[xMajor ? x : y];
    }
  }
  if (OnPicture(after, to.X, to.Y)) {
    FUZZ_CHECK(after.pixel(to.X, to.Y) == before.pixel(to.X, to.Y));
  }
  if (OnPicture(after, from.X, from.Y)) {
    FUZZ_CHECK(after.pixel(from.X, from.Y) ==
               Painted(before.pixel(from.X, from.Y), ColorToRgb(pen.Color), pen.Mode));
  }
  // In this mode every painted pixel differs from before, so the counts are exact here.
  if (pen.Mode == pmNotXor && (ColorToRgb(pen.Color) & 0xFFFFFF) != 0xFFFFFF) {
    for (const int count : perStep) {
      FUZZ_CHECK(count <= 1);
    }
  }
}

// Nearest pixel: destination pixel i of n takes source pixel floor((i + 1/2) * m / n) of m.
Int64 Nearest(Int64 i, Int64 sourceSpan, Int64 destSpan) {
  // Spans reach almost 2^32 and the product can pass 2^64, hence 128 bits. Stretching 2 pixels to
  // 4 takes 0, 0, 1, 1; shrinking 4 to 2 takes 1 and 3. `i` must not be negative, or the division
  // would no longer round down.
  return Int64((__int128(2 * i + 1) * sourceSpan) / (__int128(2) * destSpan));
}

// `source` must be a picture taken before the copy, because both sides may be the same surface.
QImage ExpectedCopy(const QImage& before, const TRect& dest, const QImage& source,
                    const TRect& from) {
  QImage after = before.copy();
  // The width of a rectangle between extreme coordinates does not fit an int. Empty or reversed
  // rectangles on either side copy nothing.
  const Int64 dw = Int64(dest.Right) - dest.Left, dh = Int64(dest.Bottom) - dest.Top;
  const Int64 sw = Int64(from.Right) - from.Left, sh = Int64(from.Bottom) - from.Top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
    return after;
  }
  for (int y = 0; y < after.height(); ++y) {
    for (int x = 0; x < after.width(); ++x) {
      if (x < dest.Left || x >= dest.Right || y < dest.Top || y >= dest.Bottom) {
        continue;
      }
      // Equal spans are a plain shift, where Nearest would give the same pixel. The position
      // counts from the unclipped left edge, so clipping the destination does not move the
      // picture.
      const Int64 sx =
          from.Left + (dw == sw ? x - Int64(dest.Left) : Nearest(x - Int64(dest.Left), sw, dw));
      const Int64 sy =
          from.Top + (dh == sh ? y - Int64(dest.Top) : Nearest(y - Int64(dest.Top), sh, dh));
      // Source positions outside the source picture come out black instead of leaving the old
      // pixel.
      after.setPixel(x, y, OnPicture(source, sx, sy) ? source.pixel(int(sx), int(sy)) : Black);
    }
  }
  return after;
}

// ---- The surfaces under test. ---------------------------------------------------------------

struct TSurface {
  // Declared before the canvas that draws on it, so it is destroyed after the canvas.
  QImage Image;
  std::unique_ptr<TCanvas> Canvas;
  QImage Snapshot;  // the pixels when the reports were last compared
  // Rectangles the canvas has reported since the last comparison; CheckReports empties the list.
  std::vector<TRect> Reports;
  // The model's own count of open updates, kept in step with BeginUpdate and EndUpdate by
  // RunOperation.
  int Depth = 0;

  TSurface(int width, int height, std::uint32_t seed) : Image(width, height, QImage::Format_RGB32) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // A generator that wraps at 32 bits: the same seed gives the same picture, so a saved
        // input replays exactly. The low bits of such a generator repeat quickly, so the colour is
        // taken from the upper 24.
        seed = seed * 1664525u + 1013904223u;
        Image.setPixel(x, y, (seed >> 8) | Black);
      }
    }
    Canvas = std::make_unique<TCanvas>(Image);
    // The callback holds this object's address, so a surface must stay where it was built; it is
    // handed around by pointer.
    Canvas->OnChange = [this](const TRect& r) { Reports.push_back(r); };
    // Taken after the filling, which went round the canvas and was not reported; an earlier
    // snapshot would make the first check fail.
    Snapshot = Image.copy();
  }

  // Every pixel that changed since the last look lies in a reported rectangle, and every report
  // is a non-empty part of the picture; none comes while an update is open.
  void CheckReports() {
    // The snapshot stays as it is while an update is open, so everything drawn meanwhile is
    // compared with the reports once the last update closes.
    if (Depth > 0) {
      FUZZ_CHECK(Reports.empty());
      return;
    }
    FUZZ_CHECK(Image.format() == QImage::Format_RGB32);
    for (const TRect& r : Reports) {
      FUZZ_CHECK(r.Left >= 0 && r.Top >= 0 && r.Right <= Image.width() &&
                 r.Bottom <= Image.height() && r.Left < r.Right && r.Top < r.Bottom);
    }
    for (int y = 0; y < Image.height(); ++y) {
      for (int x = 0; x < Image.width(); ++x) {
        FUZZ_CHECK((Image.pixel(x, y) & Black) == Black);
        if (Image.pixel(x, y) == Snapshot.pixel(x, y)) {
          continue;
        }
        // Checked in one direction only: a report may cover pixels that kept their colour, as when
        // something is painted over in the same colour.
        const bool covered = std::any_of(Reports.begin(), Reports.end(), [&](const TRect& r) {
          return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        });
        FUZZ_CHECK(covered);
      }
    }
    Reports.clear();
    Snapshot = Image.copy();
  }
};

// Of 256 kinds, 200 give a position on or near the picture (-4 to 44 for a side of 40), 40 give
// one of the far values and 16 any int. Pure random ints would hardly ever touch the picture.
int Coordinate(FuzzedDataProvider& input, int side) {
  static constexpr int far[] = {
      std::numeric_limits<int>::min(),     std::numeric_limits<int>::min() + 1, -65536, 65536,
      std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()};
  const std::uint8_t kind = input.ConsumeIntegral<std::uint8_t>();
  if (kind < 200) {
    return input.ConsumeIntegralInRange<int>(-4, side + 4);
  }
  if (kind < 240) {
    return far[kind % 6];
  }
  return input.ConsumeIntegral<int>();
}

TRect RectOf(FuzzedDataProvider& input, int side) {
  TRect r;
  // One statement per edge fixes the order in which the input is read. The edges are independent,
  // so empty and reversed rectangles come up too.
  r.Left = Coordinate(input, side);
  r.Top = Coordinate(input, side);
  r.Right = Coordinate(input, side);
  r.Bottom = Coordinate(input, side);
  return r;
}

TColor ColorOf(FuzzedDataProvider& input) {
  // Either any value of the type or one of eight greys, 0 to 0xFCFCFC, so that equal colours meet
  // often; 3 gives 0x6C6C6C.
  return input.ConsumeBool() ? input.ConsumeIntegral<TColor>()
                             : static_cast<TColor>(input.ConsumeIntegralInRange(0, 7) * 0x242424);
}

// ---- Rendering: the level's fast path against the plain canvas operations. -------------------

TEditLevel& Level() {
  // One level serves all inputs, so each input has to clear it before drawing.
  static TEditLevel level;
  return level;
}

// The slow reference for DrawRegion: cell by cell, row by row, the tile first and its grid lines
// over it. The order shows when the palette is the destination itself, since later tiles may come
// from cells already drawn.
void DrawCellsPlainly(TCanvas& dest, const TCanvas& palette, int x1, int y1, int x2, int y2) {
  const bool grid = Settings->DrawGrid;
  if (grid) {
    // Set even when no cell is in the region, and left set afterwards; CheckRendering expects the
    // same pen colour after DrawRegion.
    dest.Pen.Color = Settings->GridColor;
  }
  // Clamped before the loop, so that region bounds at the ends of the int range neither run long
  // nor overflow.
  for (int r = std::max(y1, 0); r <= std::min(y2, LevelHeight - 1); ++r) {
    for (int c = std::max(x1, 0); c <= std::min(x2, LevelWidth - 1); ++c) {
      const int index = TRawLevel::CodeToIndex(Level().GetCell(c, r));
      // The palette holds its tiles row by row: index PaletteColumns + 2 is the third tile of the
      // second row.
      const TRect tile{TileSize * (index % PaletteColumns), TileSize * (index / PaletteColumns),
                       TileSize * (index % PaletteColumns) + TileSize,
                       TileSize * (index / PaletteColumns) + TileSize};
      const TRect cell{TileSize * c, TileSize * r, TileSize * c + TileSize,
                       TileSize * r + TileSize};
      dest.CopyRect(cell, palette, tile);
      if (grid) {
        // Along the bottom from the second pixel, then up the right side. LineTo leaves out its
        // end, so the corner is painted once, by the second line; painted twice it would vanish in
        // not-xor mode. The top right pixel stays the tile's.
        dest.MoveTo(cell.Left + 1, cell.Bottom - 1);
        dest.LineTo(cell.Right - 1, cell.Bottom - 1);
        dest.LineTo(cell.Right - 1, cell.Top);
      }
    }
  }
}

// Mostly -3 to 5, around the cells that CheckRendering fills. Kinds 240 to 247 give the lowest int
// or the one after it, 248 to 255 the highest or the one before it.
int RegionCoordinate(FuzzedDataProvider& input) {
  const std::uint8_t kind = input.ConsumeIntegral<std::uint8_t>();
  if (kind < 240) {
    return input.ConsumeIntegralInRange(-3, 5);
  }
  return kind < 248 ? std::numeric_limits<int>::min() + kind % 2
                    : std::numeric_limits<int>::max() - kind % 2;
}

// Draws one region twice from the same start, plainly on a copy and with DrawRegion on the
// surface, then demands equal pictures and equal pen colour and mode.
void CheckRendering(FuzzedDataProvider& input, TSurface& dest, TSurface& palette) {
  for (int i = input.ConsumeIntegralInRange(0, 12); i > 0; --i) {
    const int col = input.ConsumeIntegralInRange(0, 5);
    const int row = input.ConsumeIntegralInRange(0, 5);
    // Half of the codes are arbitrary 16-bit values, the others belong to palette indices 0 to 40.
    const std::int16_t code = input.ConsumeBool()
                                  ? input.ConsumeIntegral<std::int16_t>()
                                  : TRawLevel::IndexToCode(input.ConsumeIntegralInRange(0, 40));
    Level().SetCell(col, row, code);
  }
  // Both drawings read these global settings, so they are set before either starts and not touched
  // between the two.
  Settings->DrawGrid = input.ConsumeBool();
  Settings->GridColor = ColorOf(input);
  const int x1 = RegionCoordinate(input), y1 = RegionCoordinate(input);
  const int x2 = RegionCoordinate(input), y2 = RegionCoordinate(input);
  // The copy must be taken before DrawRegion changes the surface. Pen and pen position follow,
  // since the pen's mode decides how grid lines mix with the tiles.
  QImage plain = dest.Image.copy();
  TCanvas plainCanvas(plain);
  plainCanvas.Pen = dest.Canvas->Pen;
  plainCanvas.MoveTo(dest.Canvas->PenPos().X, dest.Canvas->PenPos().Y);
  // The palette may be the surface itself, as the picked surfaces may coincide.
  const bool selfPalette = input.ConsumeBool() || &palette == &dest;
  const TCanvas& source = selfPalette ? *dest.Canvas : *palette.Canvas;
  // When the surface is its own palette, the copy must be its own as well; reading tiles from the
  // real surface would miss what the plain drawing has already changed.
  DrawCellsPlainly(plainCanvas, selfPalette ? plainCanvas : source, x1, y1, x2, y2);
  Level().DrawRegion(*dest.Canvas, source, x1, y1, x2, y2);
  // Prints the region and the first differing pixel before the check below ends the process.
  if (dest.Image != plain) {
    std::fprintf(stderr, "region %d %d %d %d on %dx%d from %dx%d (self %d), grid %d, pen mode %d\n",
                 x1, y1, x2, y2, dest.Image.width(), dest.Image.height(), source.Width(),
                 source.Height(), selfPalette, Settings->DrawGrid, dest.Canvas->Pen.Mode);
    for (int y = 0; y < plain.height(); ++y) {
      for (int x = 0; x < plain.width(); ++x) {
        if (dest.Image.pixel(x, y) != plain.pixel(x, y)) {
          std::fprintf(stderr, "first difference at %d,%d: %08x, drawn plainly %08x\n", x, y,
                       dest.Image.pixel(x, y), plain.pixel(x, y));
          // Ends the outer loop too, so that one pixel is reported.
          y = plain.height();
          break;
        }
      }
    }
  }
  FUZZ_CHECK(dest.Image == plain);
  FUZZ_CHECK(dest.Canvas->Pen.Color == plainCanvas.Pen.Color);
  FUZZ_CHECK(dest.Canvas->Pen.Mode == plainCanvas.Pen.Mode);
}

// ---- One operation. --------------------------------------------------------------------------

void RunOperation(FuzzedDataProvider& input, std::array<TSurface*, 2> surfaces, int& renders) {
  // Either surface may be picked, and its pen, brush, position and open updates carry over from
  // earlier operations.
  TSurface& s = *surfaces[input.ConsumeIntegralInRange(0, 1)];
  TCanvas& canvas = *s.Canvas;
  // The longer side, so that coordinates can pass the edge on both axes of an oblong picture.
  const int side = std::max(s.Image.width(), s.Image.height());
  switch (input.ConsumeIntegralInRange(0, 13)) {
    case 0:
      canvas.Pen.Color = ColorOf(input);
      break;
    case 1:
      canvas.Pen.Mode = input.ConsumeBool() ? pmNotXor : pmCopy;
      break;
    case 2:
      canvas.Brush.Color = ColorOf(input);
      break;
    case 3:
      canvas.Brush.Style = input.ConsumeBool() ? bsDiagCross : bsSolid;
      break;
    case 4: {
      const int x = Coordinate(input, side), y = Coordinate(input, side);
      canvas.MoveTo(x, y);
      FUZZ_CHECK(canvas.PenPos().X == x && canvas.PenPos().Y == y);
      break;
    }
    case 5: {
      // Read before LineTo, which moves the position to the end point even though that pixel is
      // not painted.
      const TPoint from = canvas.PenPos();
      const TPoint to{Coordinate(input, side), Coordinate(input, side)};
      const QImage before = s.Image.copy();
      canvas.LineTo(to.X, to.Y);
      FUZZ_CHECK(canvas.PenPos().X == to.X && canvas.PenPos().Y == to.Y);
      // A line of no length leaves out its only point and so paints nothing.
      if (from.X == to.X && from.Y == to.Y) {
        FUZZ_CHECK(s.Image == before);
      } else if (from.X == to.X || from.Y == to.Y) {
        FUZZ_CHECK(s.Image == ExpectedStraightLine(before, canvas.Pen, from, to));
      } else {
        CheckSlantedLine(before, s.Image, canvas.Pen, from, to);
      }
      break;
    }
    case 6: {
      const TRect r = RectOf(input, side);
      const QImage before = s.Image.copy();
      canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
      // Built with a solid brush whatever the real style is, because the hatched check needs its
      // border and surroundings.
      const QImage solid =
          ExpectedRectangle(before, canvas.Pen, TBrush{canvas.Brush.Color, bsSolid}, r.Left, r.Top,
                            r.Right, r.Bottom);
      if (canvas.Brush.Style == bsSolid) {
        FUZZ_CHECK(s.Image == solid);
      } else {
        FUZZ_CHECK(HatchedInsideFits(before, s.Image, solid, canvas.Pen, canvas.Brush, r.Left,
                                     r.Top, r.Right, r.Bottom));
      }
      break;
    }
    case 7: {
      TSurface& from = *surfaces[input.ConsumeIntegralInRange(0, 1)];
      const TRect dest = RectOf(input, side);
      const TRect source = RectOf(input, std::max(from.Image.width(), from.Image.height()));
      // Source and destination may be one surface, and the result must be as if the source had
      // been read completely before anything was written.
      const QImage sourceBefore = from.Image.copy();
      const QImage before = s.Image.copy();
      canvas.CopyRect(dest, *from.Canvas, source);
      FUZZ_CHECK(s.Image == ExpectedCopy(before, dest, sourceBefore, source));
      break;
    }
    case 8: {
      // Not-xor twice gives the picture back, whatever the brush and the pen colour.
      const TPenMode mode = canvas.Pen.Mode;
      // Forced for this operation and put back at the end, so later operations keep the mode the
      // input chose.
      canvas.Pen.Mode = pmNotXor;
      const QImage before = s.Image.copy();
      const TRect r = RectOf(input, side);
      if (input.ConsumeBool()) {
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
      } else {
        for (int i = 0; i < 2; ++i) {
          // The start must be set again each time: the first line leaves the position at its end,
          // and the second would have no length.
          canvas.MoveTo(r.Left, r.Top);
          canvas.LineTo(r.Right, r.Bottom);
        }
      }
      FUZZ_CHECK(s.Image == before);
      canvas.Pen.Mode = mode;
      break;
    }
    case 9: {
      const int x = Coordinate(input, side), y = Coordinate(input, side);
      const TColor pixel = canvas.Pixel(x, y);
      // Outside the picture the answer is -1 rather than a colour.
      FUZZ_CHECK(pixel == (OnPicture(s.Image, x, y) ? RgbToColor(s.Image.pixel(x, y)) : -1));
      break;
    }
    case 10: {
      const TRect r = RectOf(input, side);
      const std::size_t count = s.Reports.size();
      canvas.NotifyChanged(r);
      int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
      // The report must be the given rectangle cut to the picture, or absent when nothing is left:
      // Left -4 and Right 3 are reported as 0 and 3. With an update open, CheckReports makes sure
      // that nothing came.
      const bool any = Clip(r.Left, r.Right, s.Image.width(), x0, x1) &&
                       Clip(r.Top, r.Bottom, s.Image.height(), y0, y1);
      if (s.Depth == 0) {
        FUZZ_CHECK(s.Reports.size() == count + (any ? 1 : 0));
        if (any) {
          const TRect& got = s.Reports.back();
          FUZZ_CHECK(got.Left == x0 && got.Top == y0 && got.Right == x1 && got.Bottom == y1);
        }
      }
      break;
    }
    case 11:
      // Nesting stops at three, so that a run of begins does not hold back the reports for the
      // rest of the input.
      if (s.Depth < 3) {
        canvas.BeginUpdate();
        ++s.Depth;
      }
      break;
    case 12:
      // Also called with no update open. The model then stays at 0, so a surplus end must not
      // unbalance the next BeginUpdate.
      canvas.EndUpdate();
      s.Depth = std::max(s.Depth - 1, 0);
      break;
    case 13:
      // Rendering costs far more than the other operations, so one input gets four at most;
      // further picks do nothing.
      if (renders++ < 4) {
        CheckRendering(input, s, *surfaces[input.ConsumeIntegralInRange(0, 1)]);
      }
      break;
  }
  // Both surfaces are looked at after every operation, so a change to the one not drawn on is
  // noticed as well.
  for (TSurface* surface : surfaces) {
    surface->CheckReports();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Rendering reads the grid settings; a store over an empty folder has the defaults. It is
  // never destroyed, since that would write its file.
  ::setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
  // Must exist before the first input, since rendering reads it through this global pointer, and
  // the folder must be set before it is built.
  Settings = new TSettings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input read as the start of a bitmap file too: the header arithmetic must stay inside
  // the bytes it is given and promise nothing for what is no bitmap.
  const std::uintmax_t declared = BitmapDeclaredSize(data, size);
  // Zero stands for no bitmap. The size test comes first, so the two signature bytes are read only
  // when they exist.
  FUZZ_CHECK(declared == 0 || (size >= 18 && data[0] == 'B' && data[1] == 'M'));
  FuzzedDataProvider input(data, size);
  // At least one pixel each way, so no surface is empty. The bytes checked above are read again
  // here from the start.
  const int w1 = input.ConsumeIntegralInRange(1, MaxSide),
            h1 = input.ConsumeIntegralInRange(1, MaxSide);
  const int w2 = input.ConsumeIntegralInRange(1, MaxSide),
            h2 = input.ConsumeIntegralInRange(1, MaxSide);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  TSurface first(w1, h1, seed);
  // Another seed, so that the two pictures differ and a copy from the wrong surface shows.
  TSurface second(w2, h2, seed ^ 0x9E3779B9u);
  // Cells left by the previous input would make a failure impossible to replay from its own bytes.
  Level().Clear();
  int renders = 0;
  // Ends at 64 operations or when the input is used up, whichever comes first.
  for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i) {
    RunOperation(input, {&first, &second}, renders);
  }
  for (TSurface* surface : {&first, &second}) {
    // Closes what the input left open, so that the reports held back arrive and the last
    // comparison covers all pixels.
    while (surface->Depth > 0) {
      surface->Canvas->EndUpdate();
      --surface->Depth;
    }
    surface->CheckReports();
  }
  return 0;
}
