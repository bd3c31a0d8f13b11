// The drawing kit of the asset generator: one small table of colours and a sheet of 30 x 16
// tiles that the tile families paint on with plain pixel operations. Nothing here depends on
// fonts, antialiasing or the host, so every run paints the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

// The whole picture uses these colours and no others. Each hue is a ramp from dark to light.
// clang-format off
enum TInk : std::uint8_t {
  Gray0, Gray1, Gray2, Gray3, Gray4, Gray5, Gray6, Gray7, Gray8,
  Brown0, Brown1, Brown2, Brown3, Brown4, Brown5, Brown6,
  Red0, Red1, Red2, Red3, Red4, Red5,
  Gold0, Gold1, Gold2, Gold3, Gold4,
  Green0, Green1, Green2, Green3, Green4, Green5,
  Blue0, Blue1, Blue2, Blue3, Blue4, Blue5, Blue6,
  Violet0, Violet1, Violet2, Violet3, Violet4,
  Rose0, Rose1,
  InkCount
};
// clang-format on

// The empty background of a new level: every piece is drawn to sit on it.
constexpr TInk Backdrop = Gray1;

// 0xRRGGBB for every ink.
std::uint32_t InkRgb(TInk ink);

constexpr int SheetColumns = 16;
constexpr int SheetRows = 30;
constexpr int TilePixels = 16;
constexpr int SheetWidth = SheetColumns * TilePixels;  // 256
constexpr int SheetHeight = SheetRows * TilePixels;    // 480
constexpr int SheetTiles = SheetColumns * SheetRows;   // 480

// The palette picture as inks, row after row; every pixel starts as Backdrop.
class TSheet {
 public:
  TSheet() { Pixels.fill(Backdrop); }
  TInk At(int x, int y) const { return Pixels[y * SheetWidth + x]; }
  void Put(int x, int y, TInk ink) { Pixels[y * SheetWidth + x] = ink; }

 private:
  std::array<TInk, SheetWidth * SheetHeight> Pixels;
};

using TLegend = std::initializer_list<std::pair<char, TInk>>;

// A view of one 16 x 16 tile of the sheet. Coordinates are tile-local; pixels outside the tile
// are ignored, so shapes may run over the edge. Rectangles are x, y, width, height.
class TTile {
 public:
  TTile(TSheet& sheet, int index);

  TInk At(int x, int y) const;
  void Dot(int x, int y, TInk ink);
  void Clear(TInk ink);
  void Fill(int x, int y, int w, int h, TInk ink);
  void HLine(int x0, int x1, int y, TInk ink);
  void VLine(int x, int y0, int y1, TInk ink);
  // A one-pixel line between any two points, both ends included.
  void Line(int x0, int y0, int x1, int y1, TInk ink);
  void Frame(int x, int y, int w, int h, TInk ink);
  // Light along the top and left edge of the rectangle, dark along the bottom and right.
  void Bevel(int x, int y, int w, int h, TInk light, TInk dark);
  // A checkerboard of two inks, `a` on the pixels where x + y is even.
  void Dither(int x, int y, int w, int h, TInk a, TInk b);
  // Scattered dots at about `percent` of the pixels, placed by a fixed hash of the position.
  void Speckle(int x, int y, int w, int h, TInk ink, int percent, int seed);
  void Disc(int cx, int cy, int r, TInk ink);
  void Ring(int cx, int cy, int r, TInk ink);
  // A 16-line picture: each character names an ink through the legend; '.' and any character
  // not in it leave the pixel as it was.
  void Sprite(const char* const rows[16], TLegend legend);
  void Recolor(TInk from, TInk to);
  // Rings a shape drawn on the background: every background pixel beside one of the shape's
  // pixels (left, right, above or below) takes `ink`.
  void Outline(TInk ink);
  void CopyFrom(int index);
  void FlipH();
  void FlipV();
  // A quarter turn clockwise.
  void Turn();

 private:
  TSheet& Sheet;
  int Left;
  int Top;
};

// A fixed hash of a position and a seed, for dither and speckle that never changes between runs.
unsigned Scatter(int x, int y, int seed);

// Which sides of a block tile face open space; a family of 16 blocks holds one tile per mask at
// base + mask.
enum TEdge : int { EdgeTop = 1, EdgeRight = 2, EdgeBottom = 4, EdgeLeft = 8 };
constexpr int EdgeAll = EdgeTop | EdgeRight | EdgeBottom | EdgeLeft;

// Marks the open sides of a block that fills x0..x1, y0..y1 (both included): an outline on the
// outermost pixels, `light` just inside the top and left, `shade` just inside the bottom and
// right, and each corner between two open sides cut round to the background.
void OutlineOpenSides(TTile& t, int mask, int x0, int y0, int x1, int y1, TInk outline, TInk light,
                      TInk shade);
