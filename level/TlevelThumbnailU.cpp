#include "level/TlevelThumbnailU.h"

#include "level/TlevelImageU.h"

#include <algorithm>
#include <cmath>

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

// The average of the pixels from (left, top) up to, not including, (right, bottom), rounded to
// nearest.
QRgb AverageOf(const QImage& picture, int left, int top, int right, int bottom) {
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  for (int y = top; y < bottom; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = left; x < right; ++x) {
      red += qRed(row[x]);
      green += qGreen(row[x]);
      blue += qBlue(row[x]);
    }
  }
  const auto pixels = static_cast<unsigned>((right - left) * (bottom - top));
  return qRgb(int((red + pixels / 2) / pixels), int((green + pixels / 2) / pixels),
              int((blue + pixels / 2) / pixels));
}

// Where part `part` of `scale` begins along a tile: the parts share the tile's pixels out as
// evenly as whole pixels allow.
int PartStart(int part, int scale) {
  return TileSize * part / scale;
}

}  // namespace

int ThumbnailScale(double devicePixelRatio) {
  // A ratio a rounding error above a whole number is that number.
  const double whole = std::ceil(devicePixelRatio - 1e-6);
  return std::clamp(static_cast<int>(whole), 1, TileSize);
}

TTileColors TileColorsOf(const QImage& palette, int scale) {
  const QImage drawn = TLevelImage::Render(TileSheet(), palette, 1, TGridLines{});
  TTileColors colors;
  colors.Scale = std::clamp(scale, 1, TileSize);
  colors.Average.reserve(std::size_t(ReachableTiles) * colors.Scale * colors.Scale);
  for (int index = 0; index < ReachableTiles; ++index) {
    const int left = TileSize * (index % PaletteColumns);
    const int top = TileSize * (index / PaletteColumns);
    for (int y = 0; y < colors.Scale; ++y) {
      for (int x = 0; x < colors.Scale; ++x) {
        colors.Average.push_back(
            AverageOf(drawn, left + PartStart(x, colors.Scale), top + PartStart(y, colors.Scale),
                      left + PartStart(x + 1, colors.Scale), top + PartStart(y + 1, colors.Scale)));
      }
    }
  }
  return colors;
}

QImage LevelThumbnail(const TRawLevel& level, const TTileColors& colors) {
  const int scale = colors.Scale;
  const std::vector<QRgb> black(std::size_t(scale) * scale, qRgb(0, 0, 0));
  QImage thumbnail(LevelWidth * scale, LevelHeight * scale, QImage::Format_RGB32);
  for (int row = 0; row < LevelHeight; ++row) {
    for (int y = 0; y < scale; ++y) {
      auto* pixels = reinterpret_cast<QRgb*>(thumbnail.scanLine(row * scale + y));
      for (int col = 0; col < LevelWidth; ++col) {
        const int index = TRawLevel::CodeToIndex(level.GetCell(col, row));
        const QRgb* parts =
            index >= 0 && index < ReachableTiles ? colors.PartsOf(index) : black.data();
        std::copy_n(parts + y * scale, scale, pixels + col * scale);
      }
    }
  }
  if (scale > 1) {
    thumbnail.setDevicePixelRatio(scale);
  }
  return thumbnail;
}
