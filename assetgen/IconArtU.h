// The program's icon, painted pixel by pixel for each size it ships in, from the same inks as
// the tiles: a small map of four by four tiles in a rounded frame, with the gold frame of a
// picked block on it. Each size is drawn for itself, not scaled, so that the small ones keep
// their lines one pixel wide.
#pragma once

#include "assetgen/TileArtU.h"

#include <array>
#include <vector>

// The sizes of the hicolor icon theme that the package installs.
constexpr std::array<int, 7> IconSizes = {16, 24, 32, 48, 64, 128, 256};
// The size of the window icon beside the program.
constexpr int WindowIconSize = 256;

class TIconImage {
 public:
  // Every pixel starts transparent.
  explicit TIconImage(int size);

  int Size() const { return Side; }
  bool Opaque(int x, int y) const { return Pixels[Offset(x, y)] >= 0; }
  TInk At(int x, int y) const { return static_cast<TInk>(Pixels[Offset(x, y)]); }
  void Put(int x, int y, TInk ink);

 private:
  int Offset(int x, int y) const { return y * Side + x; }

  int Side;
  std::vector<int> Pixels;  // an ink, or -1 for transparent
};

TIconImage PaintIcon(int size);
