/*
 * Draws a level picture in which marked cells get a two-ring frame and the rest are darkened.
 * Render first has TLevelImage draw the whole level, then changes that picture cell by cell.
 */
#include "level/TlevelDiffImageU.h"

#include "level/TlevelImageU.h"

namespace {

void DimCell(QImage& picture, int col, int row) {
  for (int y = row * TileSize; y < (row + 1) * TileSize; ++y) {
    // Writing through QRgb pointers needs a picture of 32 bits a pixel; qRgb makes each pixel
    // opaque.
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = col * TileSize; x < (col + 1) * TileSize; ++x) {
      const QRgb p = line[x];
      line[x] = qRgb(TLevelDiffImage::Dim(qRed(p)), TLevelDiffImage::Dim(qGreen(p)),
                     TLevelDiffImage::Dim(qBlue(p)));
    }
  }
}

// The ring `inset` pixels inside the cell's edge.
void Ring(QImage& picture, int col, int row, int inset, QRgb color) {
  // All four edges are inclusive, so the ring with inset 1 lies directly inside the one with inset
  // 0.
  const int left = col * TileSize + inset, top = row * TileSize + inset;
  const int right = (col + 1) * TileSize - 1 - inset, bottom = (row + 1) * TileSize - 1 - inset;
  for (int i = left; i <= right; ++i) {
    picture.setPixel(i, top, color);
    picture.setPixel(i, bottom, color);
  }
  for (int i = top; i <= bottom; ++i) {
    picture.setPixel(left, i, color);
    picture.setPixel(right, i, color);
  }
}

}  // namespace

QImage TLevelDiffImage::Render(const TEditLevel& level, const QImage& palette,
                               const std::vector<std::pair<int, int>>& marked) {
  // At scale 1 a cell is taken to be TileSize pixels wide, which the offsets in Ring and DimCell
  // count on.
  QImage picture = TLevelImage::Render(level, palette, 1, TGridLines{});
  std::vector<bool> isMarked(LevelCells, false);
  for (const auto& [col, row] : marked) {
    // Each pair must lie on the grid, as the index is not checked; a repeated pair changes
    // nothing.
    isMarked[row * LevelWidth + col] = true;
  }
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      if (isMarked[row * LevelWidth + col]) {
        Ring(picture, col, row, 0, FrameColor);
        Ring(picture, col, row, 1, FrameInnerColor);
      } else {
        DimCell(picture, col, row);
      }
    }
  }
  return picture;
}
