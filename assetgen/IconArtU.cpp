#include "assetgen/IconArtU.h"

#include <algorithm>

namespace {

enum TGround { Water, Sand, Grass, Wall };

// The little map, row by row: a shore, a meadow and a corner of a wall.
// clang-format off
constexpr TGround Map[4][4] = {
    {Water, Water, Grass, Grass},
    {Water, Sand,  Grass, Wall},
    {Sand,  Sand,  Grass, Wall},
    {Grass, Grass, Wall,  Wall},
};
// clang-format on

// The picked block: columns and rows 1 and 2.
constexpr int PickFirst = 1;
constexpr int PickLast = 2;

// The measures of one size, all in whole pixels.
struct TLayout {
  int Size;
  int Margin;   // transparent border around the frame
  int Radius;   // of the frame's corners
  int Outline;  // width of the frame's dark line
  int Gap;      // width of the grid lines between tiles; none at the smallest sizes
  int Pick;     // width of the gold frame
  int Inner;    // first pixel inside the frame's line
  int Span;     // pixels inside the frame's line

  explicit TLayout(int size)
      : Size(size),
        Margin(size / 16),
        Radius(std::max(2, size / 10)),
        Outline(std::max(1, size / 64)),
        Gap(size >= 32 ? std::max(1, size / 64) : 0),
        Pick(std::max(1, size / 32)),
        Inner(Margin + Outline),
        Span(size - 2 * (Margin + Outline)) {}

  // Where tile `i` of a row or column starts, and one past where it ends.
  int TileStart(int i) const { return Inner + i * (Span + Gap) / 4; }
  int TileEnd(int i) const { return Inner + (i + 1) * (Span + Gap) / 4 - Gap; }
};

// True when the pixel's centre lies in the square from `lo` to `hi` (pixel edges) with corners
// rounded by `radius`; in doubled coordinates, so that everything stays whole.
bool InRoundedSquare(int x, int y, int lo, int hi, int radius) {
  const int px = 2 * x + 1;
  const int py = 2 * y + 1;
  if (px < 2 * lo || px > 2 * hi || py < 2 * lo || py > 2 * hi) {
    return false;
  }
  const int cx = std::clamp(px, 2 * (lo + radius), 2 * (hi - radius));
  const int cy = std::clamp(py, 2 * (lo + radius), 2 * (hi - radius));
  const int dx = px - cx;
  const int dy = py - cy;
  return dx * dx + dy * dy <= 4 * radius * radius;
}

// The tile under a pixel inside the frame, or -1 on a grid line.
int TileOf(const TLayout& l, int v) {
  for (int i = 0; i < 4; ++i) {
    if (v >= l.TileStart(i) && v < l.TileEnd(i)) {
      return i;
    }
  }
  return -1;
}

// One pixel of a tile of `ground`; (u, v) from the tile's top left, `side` its width.
TInk GroundInk(TGround ground, int u, int v, int side, int seed) {
  const int edge = std::max(1, side / 8);
  const bool light = u < edge || v < edge;
  const bool dark = u >= side - edge || v >= side - edge;
  switch (ground) {
    case Water: {
      const int band = std::max(3, side / 4);
      const bool crest = side >= 8 && v % band == band / 2 && (u + v / band * 2) % 5 < 3;
      return crest ? Blue5 : dark ? Blue2 : Blue3;
    }
    case Sand:
      if (side >= 8 && Scatter(u, v, seed) % 100 < 12) {
        return Gold1;
      }
      return light ? Gold4 : dark ? Gold2 : Gold3;
    case Grass:
      if (side >= 8 && Scatter(u, v, seed) % 100 < 18) {
        return Green5;
      }
      return light ? Green4 : dark ? Green2 : Green3;
    case Wall: {
      const int course = std::max(2, side / 4);
      const int joint = std::max(1, side / 16);
      const bool bed = v % course < joint;
      const int shift = (v / course) % 2 == 0 ? 0 : side / 2;
      const bool head = side >= 8 && (u + shift) % side < joint;
      return bed || head ? Gray3 : light ? Brown5 : dark ? Brown2 : Brown4;
    }
  }
  return Gray0;
}

// The gold frame around the picked block: `Pick` pixels wide, centred on the grid line around
// it, with a dark line outside it on the larger sizes so that it stands off the grass.
bool InPick(const TLayout& l, int x, int y, int grow) {
  const int lo = l.TileStart(PickFirst) - (l.Pick + l.Gap) / 2 - grow;
  const int hi = l.TileEnd(PickLast) + (l.Pick + l.Gap + 1) / 2 + grow;
  const bool inside = x >= lo && x < hi && y >= lo && y < hi;
  const bool within = x >= lo + l.Pick + 2 * grow && x < hi - l.Pick - 2 * grow &&
                      y >= lo + l.Pick + 2 * grow && y < hi - l.Pick - 2 * grow;
  return inside && !within;
}

}  // namespace

TIconImage::TIconImage(int size) : Side(size), Pixels(std::size_t(size) * size, -1) {}

void TIconImage::Put(int x, int y, TInk ink) {
  if (x >= 0 && x < Side && y >= 0 && y < Side) {
    Pixels[Offset(x, y)] = ink;
  }
}

TIconImage PaintIcon(int size) {
  const TLayout l(size);
  TIconImage icon(size);
  const int lo = l.Margin;
  const int hi = size - l.Margin;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!InRoundedSquare(x, y, lo, hi, l.Radius)) {
        continue;
      }
      const bool inner =
          InRoundedSquare(x, y, lo + l.Outline, hi - l.Outline, std::max(1, l.Radius - l.Outline));
      const int col = TileOf(l, x);
      const int row = TileOf(l, y);
      if (!inner || col < 0 || row < 0) {
        icon.Put(x, y, Gray0);
        continue;
      }
      const int side = l.TileEnd(col) - l.TileStart(col);
      icon.Put(x, y,
               GroundInk(Map[row][col], x - l.TileStart(col), y - l.TileStart(row), side,
                         row * 4 + col));
    }
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (size >= 48 && InPick(l, x, y, 1) && !InPick(l, x, y, 0)) {
        icon.Put(x, y, Gray0);
      }
      if (InPick(l, x, y, 0)) {
        icon.Put(x, y, Gold3);
      }
    }
  }
  return icon;
}
