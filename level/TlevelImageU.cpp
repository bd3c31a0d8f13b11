/*
 * Draws a level into an image and encodes images as PNG bytes in memory. Render paints at full
 * size first and enlarges the finished picture, so grid lines grow with the tiles.
 */
#include "level/TlevelImageU.h"

#include "platform/Tcanvasu.h"

#include <QBuffer>
#include <QImageWriter>

QImage TLevelImage::Render(const TEditLevel& level, const QImage& palette, int scale,
                           const TGridLines& grid) {
  QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  surface.fill(Qt::black);
  QImage tiles = palette.convertToFormat(QImage::Format_RGB32);
  TCanvas canvas(surface);
  const TCanvas tileCanvas(tiles);
  level.Draw(canvas, tileCanvas, grid);
  // Zero and negative scales also give the picture at its own size.
  if (scale <= 1) {
    return surface;
  }
  // The canvas's stretching copy takes every source pixel `scale` times at a whole factor.
  QImage enlarged(surface.width() * scale, surface.height() * scale, QImage::Format_RGB32);
  // A new QImage starts with undefined pixels, so the copy has to cover all of it: at scale 2,
  // 4096 x 2880.
  TCanvas enlargedCanvas(enlarged);
  enlargedCanvas.CopyRect({0, 0, enlarged.width(), enlarged.height()}, canvas,
                          {0, 0, surface.width(), surface.height()});
  return enlarged;
}

bool TLevelImage::EncodePng(const QImage& picture, QByteArray& png, std::string& error) {
  png.clear();
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (picture.isNull() || !writer.write(picture)) {
    error = "the picture cannot be encoded as PNG: " +
            (picture.isNull() ? std::string("it is empty") : writer.errorString().toStdString());
    // A failed write may have left some bytes in the buffer; the caller gets none of them.
    png.clear();
    return false;
  }
  error.clear();
  return true;
}
