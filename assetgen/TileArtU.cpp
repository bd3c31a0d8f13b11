/*
 * Paints palette tiles pixel by pixel and turns inks into RGB values. A TTile holds no pixels,
 * only a reference to the shared sheet and the corner of its tile, so two views of one index see
 * each other's changes. Shapes, copies and turns all write through Dot, which clips to the tile
 * and adds the corner, and read through At. Later drawing covers earlier drawing, so the order of
 * calls decides the picture.
 */
#include "assetgen/TileArtU.h"

#include <cstdlib>

namespace {

// Cool greys for stone, metal and shadows; warm ramps for earth, wood, brick and fire; one
// ramp each of green, blue and violet; two pinks for accents.
// clang-format off
constexpr std::array<std::uint32_t, InkCount> InkTable = {
    0x0b0d14, 0x151a26, 0x222939, 0x343c50, 0x4d566b, 0x6c7589, 0x929aad, 0xbfc5d2, 0xeceff4,
    0x26170f, 0x42271a, 0x633b22, 0x87552d, 0xab723c, 0xcf9655, 0xeac48a,
    0x3b1019, 0x661c24, 0x93302c, 0xbd4a33, 0xe07144, 0xf6a570,
    0x7a4410, 0xbb7419, 0xe9a52e, 0xfbd65a, 0xfff2b3,
    0x0e2a1d, 0x1a4b2b, 0x2a7337, 0x45a042, 0x80cb56, 0xc6ec82,
    0x0b1d38, 0x153766, 0x225b9c, 0x3586c9, 0x66b3e8, 0xabdcf6, 0xe3f6ff,
    0x25153d, 0x43266b, 0x6c3ea1, 0x9b65cf, 0xcb9ef0,
    0xa1306f, 0xe4659d,
};
// clang-format on

bool Inside(int x, int y) {
  return x >= 0 && x < TilePixels && y >= 0 && y < TilePixels;
}

}  // namespace

// The table follows the order of TInk, so a new ink needs its colour at the same position in both.
// The index is not checked; InkCount itself is out of range.
std::uint32_t InkRgb(TInk ink) {
  return InkTable[ink];
}

// Unsigned arithmetic wraps, so negative coordinates are fine too. The shifts fold high bits into
// the low ones, which Speckle's remainder depends on. Changing a constant moves the speckles of
// the tiles that use it.
unsigned Scatter(int x, int y, int seed) {
  unsigned h = static_cast<unsigned>(x) * 0x8da6b343u ^ static_cast<unsigned>(y) * 0xd8163841u ^
               static_cast<unsigned>(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Index 35 gives column 3, row 2, so Left is 48 and Top is 32. The index must lie in 0 to 479, as
// nothing checks it, and the sheet must outlive the view.
TTile::TTile(TSheet& sheet, int index)
    : Sheet(sheet),
      Left((index % SheetColumns) * TilePixels),
      Top((index / SheetColumns) * TilePixels) {}

TInk TTile::At(int x, int y) const {
  return Inside(x, y) ? Sheet.At(Left + x, Top + y) : Backdrop;
}

void TTile::Dot(int x, int y, TInk ink) {
  if (Inside(x, y)) {
    Sheet.Put(Left + x, Top + y, ink);
  }
}

void TTile::Clear(TInk ink) {
  Fill(0, 0, TilePixels, TilePixels, ink);
}

void TTile::Fill(int x, int y, int w, int h, TInk ink) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      Dot(i, j, ink);
    }
  }
}

void TTile::HLine(int x0, int x1, int y, TInk ink) {
  for (int x = x0; x <= x1; ++x) {
    Dot(x, y, ink);
  }
}

void TTile::VLine(int x, int y0, int y1, TInk ink) {
  for (int y = y0; y <= y1; ++y) {
    Dot(x, y, ink);
  }
}

// Bresenham's method: err tracks the drift from the ideal line, and both tests use the same e2, so
// one pass may step diagonally. From (0, 0) to (3, 1) it paints (0, 0), (1, 0), (2, 1), (3, 1).
void TTile::Line(int x0, int y0, int x1, int y1, TInk ink) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Dot(x0, y0, ink);
    if (x0 == x1 && y0 == y1) {
      return;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void TTile::Frame(int x, int y, int w, int h, TInk ink) {
  HLine(x, x + w - 1, y, ink);
  HLine(x, x + w - 1, y + h - 1, ink);
  VLine(x, y, y + h - 1, ink);
  VLine(x + w - 1, y, y + h - 1, ink);
}

void TTile::Bevel(int x, int y, int w, int h, TInk light, TInk dark) {
  HLine(x, x + w - 1, y + h - 1, dark);
  VLine(x + w - 1, y, y + h - 1, dark);
  // Stopping one pixel short leaves the top right and bottom left corners dark.
  HLine(x, x + w - 2, y, light);
  VLine(x, y, y + h - 2, light);
}

void TTile::Dither(int x, int y, int w, int h, TInk a, TInk b) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      Dot(i, j, (i + j) % 2 == 0 ? a : b);
    }
  }
}

void TTile::Speckle(int x, int y, int w, int h, TInk ink, int percent, int seed) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // 0 percent paints nothing and 100 paints all. Positions are tile-local, so equal seeds
      // repeat the same pattern on different tiles.
      if (static_cast<int>(Scatter(i, j, seed) % 100) < percent) {
        Dot(i, j, ink);
      }
    }
  }
}

void TTile::Disc(int cx, int cy, int r, TInk ink) {
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      const int dx = x - cx;
      const int dy = y - cy;
      // The extra r rounds the disc: for r = 2 the limit is 6, which takes in (2, 1) at 5 but not
      // (2, 2) at 8.
      if (dx * dx + dy * dy <= r * r + r) {
        Dot(x, y, ink);
      }
    }
  }
}

void TTile::Ring(int cx, int cy, int r, TInk ink) {
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      const int dx = x - cx;
      const int dy = y - cy;
      const int d = dx * dx + dy * dy;
      // Disc(r) without Disc(r - 1), so nested rings leave no gaps. Radius 0 paints nothing.
      if (d <= r * r + r && d > (r - 1) * (r - 1) + (r - 1)) {
        Dot(x, y, ink);
      }
    }
  }
}

void TTile::Sprite(const char* const rows[16], TLegend legend) {
  for (int y = 0; y < TilePixels; ++y) {
    // A short row ends at its terminator and leaves the rest of the line untouched.
    for (int x = 0; x < TilePixels && rows[y][x] != '\0'; ++x) {
      for (const auto& [key, ink] : legend) {
        if (rows[y][x] == key) {
          Dot(x, y, ink);
        }
      }
    }
  }
}

void TTile::Recolor(TInk from, TInk to) {
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      if (At(x, y) == from) {
        Dot(x, y, to);
      }
    }
  }
}

void TTile::CopyFrom(int index) {
  const TTile source(Sheet, index);
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      Dot(x, y, source.At(x, y));
    }
  }
}

void TTile::FlipH() {
  for (int y = 0; y < TilePixels; ++y) {
    // Half the width, since each step swaps a pair; going all the way would swap it back.
    for (int x = 0; x < TilePixels / 2; ++x) {
      const TInk a = At(x, y);
      Dot(x, y, At(TilePixels - 1 - x, y));
      Dot(TilePixels - 1 - x, y, a);
    }
  }
}

void TTile::FlipV() {
  for (int y = 0; y < TilePixels / 2; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      const TInk a = At(x, y);
      Dot(x, y, At(x, TilePixels - 1 - y));
      Dot(x, TilePixels - 1 - y, a);
    }
  }
}

void TTile::Turn() {
  // Turning in place would overwrite pixels still to be read.
  std::array<TInk, TilePixels * TilePixels> copy{};
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      copy[y * TilePixels + x] = At(x, y);
    }
  }
  // The pixel at (x, y) moves to (15 - y, x).
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      Dot(TilePixels - 1 - y, x, copy[y * TilePixels + x]);
    }
  }
}

// Later strokes win where they meet: shade over light, outline over both, then the corners. Closed
// sides get no stroke, so the lines run on to the neighbouring block. With top and left open on
// 0..15, (0, 0) becomes background and (1, 1) outline.
void OutlineOpenSides(TTile& t, int mask, int x0, int y0, int x1, int y1, TInk outline, TInk light,
                      TInk shade) {
  const bool top = (mask & EdgeTop) != 0;
  const bool right = (mask & EdgeRight) != 0;
  const bool bottom = (mask & EdgeBottom) != 0;
  const bool left = (mask & EdgeLeft) != 0;
  if (top) {
    t.HLine(x0, x1, y0 + 1, light);
  }
  if (left) {
    t.VLine(x0 + 1, y0 + (top ? 1 : 0), y1, light);
  }
  if (bottom) {
    t.HLine(x0 + (left ? 1 : 0), x1, y1 - 1, shade);
  }
  if (right) {
    t.VLine(x1 - 1, y0 + (top ? 1 : 0), y1 - (bottom ? 1 : 0), shade);
  }
  if (top) {
    t.HLine(x0, x1, y0, outline);
  }
  if (bottom) {
    t.HLine(x0, x1, y1, outline);
  }
  if (left) {
    t.VLine(x0, y0, y1, outline);
  }
  if (right) {
    t.VLine(x1, y0, y1, outline);
  }
  const auto cut = [&](bool a, bool b, int cx, int cy, int ix, int iy) {
    if (a && b) {
      t.Dot(cx, cy, Backdrop);
      t.Dot(ix, iy, outline);
    }
  };
  cut(top, left, x0, y0, x0 + 1, y0 + 1);
  cut(top, right, x1, y0, x1 - 1, y0 + 1);
  cut(bottom, left, x0, y1, x0 + 1, y1 - 1);
  cut(bottom, right, x1, y1, x1 - 1, y1 - 1);
}

void TTile::Outline(TInk ink) {
  // The shape is recorded first; otherwise fresh outline pixels would count as shape and the ink
  // would spread right and down.
  std::array<bool, TilePixels * TilePixels> shape{};
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      shape[y * TilePixels + x] = At(x, y) != Backdrop;
    }
  }
  const auto filled = [&](int x, int y) { return Inside(x, y) && shape[y * TilePixels + x]; };
  for (int y = 0; y < TilePixels; ++y) {
    for (int x = 0; x < TilePixels; ++x) {
      if (!filled(x, y) &&
          (filled(x - 1, y) || filled(x + 1, y) || filled(x, y - 1) || filled(x, y + 1))) {
        Dot(x, y, ink);
      }
    }
  }
}
