// What a level view paints over its picture on the screen only: the buffer where a stamp would
// put it, and the numbers of the data bits of background codes. The picture itself, which the
// outline and every stamp change, never holds any of it.
#pragma once

#include "level/Thistoryu.h"
#include "level/Tlevelu.h"

#include <QImage>

#include <bitset>
#include <cstdint>

class QPainter;
class QRect;
class TCanvas;

// The buffer's tiles, drawn half transparent over `cells`, the place a stamp would fill, inside
// its border pixels, where the outline is.
class TStampPreview {
 public:
  void Paint(QPainter& painter, const QRect& exposed, const TEditBuffer& buffer,
             const TCanvas& palette, const TCellRect& cells, bool skipZero);

 private:
  // The buffer drawn once, until it changes.
  const QImage& BufferPicture(const TEditBuffer& buffer, const TCanvas& palette, bool skipZero);

  QImage Picture;
  std::uint64_t PictureKey = 0;
};

// The low 5 bits of each background code that has them set, as a number over its cell.
void PaintCodeBits(QPainter& painter, const QRect& exposed, const TRawLevel& level);

// A frame inside each marked cell, in colours that show on any tile: the cells that differ from
// another level. The current one, `current` (a cell index, or -1), has a thicker frame. Zoomed
// out, where a frame would be thinner than a screen pixel, the cells are tinted instead.
void PaintCellMarks(QPainter& painter, const QRect& exposed, const std::bitset<LevelCells>& marks,
                    int current);
