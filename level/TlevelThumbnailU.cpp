#include "level/TlevelThumbnailU.h"

#include "level/TlevelImageU.h"

namespace {

// A level whose first cells show every reachable tile once, row after row of the palette's
// width, so that the level's own drawing gives each tile exactly as any level shows it.
TEditLevel TileSheet() {
  TEditLevel sheet;
  for (int index = 0; index < ReachableTiles; ++index) {
    const std::int16_t code = index < 384 ? TRawLevel::IndexToCode(index)
                                          : static_cast<std::int16_t>(0x3000 + index - 384);
    sheet.SetCell(index % PaletteColumns, index / PaletteColumns, code);
  }
  return sheet;
}

QRgb AverageOf(const QImage& picture, int left, int top) {
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  for (int y = top; y < top + TileSize; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = left; x < left + TileSize; ++x) {
      red += qRed(row[x]);
      green += qGreen(row[x]);
      blue += qBlue(row[x]);
    }
  }
  constexpr unsigned Pixels = TileSize * TileSize;
  return qRgb(int((red + Pixels / 2) / Pixels), int((green + Pixels / 2) / Pixels),
              int((blue + Pixels / 2) / Pixels));
}

}  // namespace

TTileColors TileColorsOf(const QImage& palette) {
  const QImage drawn = TLevelImage::Render(TileSheet(), palette, 1, TGridLines{});
  TTileColors colors;
  for (int index = 0; index < ReachableTiles; ++index) {
    colors.Average[index] =
        AverageOf(drawn, TileSize * (index % PaletteColumns), TileSize * (index / PaletteColumns));
  }
  return colors;
}

QImage LevelThumbnail(const TRawLevel& level, const TTileColors& colors) {
  QImage thumbnail(LevelWidth, LevelHeight, QImage::Format_RGB32);
  for (int row = 0; row < LevelHeight; ++row) {
    auto* pixels = reinterpret_cast<QRgb*>(thumbnail.scanLine(row));
    for (int col = 0; col < LevelWidth; ++col) {
      const int index = TRawLevel::CodeToIndex(level.GetCell(col, row));
      pixels[col] = index >= 0 && index < ReachableTiles ? colors.Average[index] : qRgb(0, 0, 0);
    }
  }
  return thumbnail;
}
