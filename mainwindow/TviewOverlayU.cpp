/*
 * Paints the stamp preview, the data-bit numbers and the difference marks with a painter in
 * picture pixels, limited to the exposed part. The preview keeps a rendered picture of the buffer
 * and renders again only when a hash of its content changes; the other two painters keep nothing
 * and walk the exposed cells each time. Each saves and restores the painter, so pens, fonts and
 * opacity do not leak into later drawing.
 */
#include "mainwindow/TviewOverlayU.h"

#include "platform/Tcanvasu.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <algorithm>

namespace {

// Tells one buffer content from another: the block's size and its codes.
std::uint64_t KeyOf(const TEditBuffer& buffer, bool skipZero) {
  // Each step xors and then multiplies, so the order of the codes counts as well as their values.
  // The size is mixed in first to tell a 2 by 3 block from a 3 by 2 one with the same codes, and
  // skipZero changes the seed because it changes the picture.
  std::uint64_t key = 1469598103934665603ull ^ (skipZero ? 1 : 0);
  const auto mix = [&key](std::uint64_t value) { key = (key ^ value) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(buffer.Width));
  mix(static_cast<std::uint64_t>(buffer.Height));
  for (int r = 0; r < buffer.Height; ++r) {
    for (int c = 0; c < buffer.Width; ++c) {
      mix(static_cast<std::uint16_t>(buffer.GetCell(c, r)));
    }
  }
  return key;
}

// The cells of the grid that the pixel rectangle touches.
TCellRect CellsOf(const QRect& pixels) {
  // QRect's right and bottom are the last pixels inside, so no extra cell is taken at an exact
  // tile edge. A rectangle beyond the right or bottom of the level gives a first cell past the
  // last, and the callers' loops then do nothing.
  return {std::max(pixels.left() / TileSize, 0), std::max(pixels.top() / TileSize, 0),
          std::min(pixels.right() / TileSize, LevelWidth - 1),
          std::min(pixels.bottom() / TileSize, LevelHeight - 1)};
}

}  // namespace

const QImage& TStampPreview::BufferPicture(const TEditBuffer& buffer, const TCanvas& palette,
                                           bool skipZero) {
  const std::uint64_t key = KeyOf(buffer, skipZero);
  // The null check covers the first call, when PictureKey does not yet belong to a picture.
  if (!Picture.isNull() && key == PictureKey) {
    return Picture;
  }
  // The block is pasted into the corner of a temporary level so that the level's own drawing
  // renders it; only that corner is kept. The copy is converted because RGB32 has no alpha
  // channel, which the clearing below needs.
  TEditLevel block;
  buffer.PasteInto(&block, 0, 0);
  QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  TCanvas canvas(surface);
  block.DrawRegion(canvas, palette, 0, 0, buffer.Width - 1, buffer.Height - 1);
  Picture = surface.copy(0, 0, buffer.Width * TileSize, buffer.Height * TileSize)
                .convertToFormat(QImage::Format_ARGB32);
  if (skipZero) {
    // What a stamp leaves alone shows through.
    for (int r = 0; r < buffer.Height; ++r) {
      for (int c = 0; c < buffer.Width; ++c) {
        if (buffer.GetCell(c, r) == 0) {
          QPainter clear(&Picture);
          // Painting a transparent colour in the default mode would change nothing; Clear sets the
          // pixels themselves to transparent.
          clear.setCompositionMode(QPainter::CompositionMode_Clear);
          clear.fillRect(c * TileSize, r * TileSize, TileSize, TileSize, Qt::transparent);
        }
      }
    }
  }
  PictureKey = key;
  return Picture;
}

void TStampPreview::Paint(QPainter& painter, const QRect& exposed, const TEditBuffer& buffer,
                          const TCanvas& palette, const TCellRect& cells, bool skipZero) {
  if (cells.Empty() || buffer.Width < 1 || buffer.Height < 1) {
    return;
  }
  const QRect place(cells.Left * TileSize, cells.Top * TileSize,
                    (cells.Right - cells.Left + 1) * TileSize,
                    (cells.Bottom - cells.Top + 1) * TileSize);
  // Inside the outline, which runs along the footprint's border pixels and stays readable.
  const QRect area = place.adjusted(1, 1, -1, -1).intersected(exposed);
  if (area.isEmpty()) {
    return;
  }
  const QImage& picture = BufferPicture(buffer, palette, skipZero);
  painter.save();
  painter.setOpacity(0.5);
  // Source and target have the same size, so nothing is scaled. If the area starts 5 pixels right
  // of the place, the source starts at column 5 of the picture.
  painter.drawImage(area.topLeft(), picture, area.translated(-place.topLeft()));
  painter.restore();
}

void PaintCodeBits(QPainter& painter, const QRect& exposed, const TRawLevel& level) {
  const TCellRect cells = CellsOf(exposed);
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  for (int r = cells.Top; r <= cells.Bottom; ++r) {
    for (int c = cells.Left; c <= cells.Right; ++c) {
      const auto code = static_cast<std::uint16_t>(level.GetCell(c, r));
      const int bits = code & 31;
      // Codes from 0x3000 up get no number, nor do codes whose low five bits are zero: 0x0025
      // shows 5, 0x0020 and 0x3005 show nothing.
      if (code >= 0x3000 || bits == 0) {
        continue;
      }
      const QRect box(c * TileSize + 1, r * TileSize + 4, TileSize - 2, 10);
      painter.fillRect(box, QColor(0, 0, 0, 190));
      painter.setPen(QColor(255, 230, 80));
      painter.drawText(box, Qt::AlignCenter, QString::number(bits));
    }
  }
  painter.restore();
}

void PaintCellMarks(QPainter& painter, const QRect& exposed, const std::bitset<LevelCells>& marks,
                    int current) {
  const TCellRect cells = CellsOf(exposed);
  const bool zoomedOut = painter.worldTransform().m11() < 1.0;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  for (int r = cells.Top; r <= cells.Bottom; ++r) {
    for (int c = cells.Left; c <= cells.Right; ++c) {
      // Row by row, the same numbering as `current`; -1 therefore matches no cell.
      const int index = r * LevelWidth + c;
      if (!marks.test(index)) {
        continue;
      }
      const int width = index == current ? 3 : 2;
      const QRect cell(c * TileSize, r * TileSize, TileSize, TileSize);
      if (zoomedOut) {
        // Frames would thin out below a screen pixel; the cell is tinted instead.
        painter.fillRect(cell,
                         index == current ? QColor(255, 0, 255, 220) : QColor(255, 0, 255, 150));
        continue;
      }
      // Black outside, magenta inside: one of the two stands out on any tile.
      painter.setPen(QPen(Qt::black, 1));
      // A one-pixel pen draws the right and bottom lines just past the rectangle, so it is made
      // one smaller to stay in the cell.
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      painter.setPen(QPen(QColor(255, 0, 255), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      // The pen is centred on its line, so half its width is added to the black pixel: width 2
      // covers pixels 1 and 2 from the edge, width 3 covers 1 to 3.
      const qreal inset = 1 + width / 2.0;
      painter.drawRect(QRectF(cell).adjusted(inset, inset, -inset, -inset));
    }
  }
  painter.restore();
}
