// One surface row of whole cells: tile row y of each cell's tile side by side, the grid put in as
// a cell's own drawing puts it, written with the stores a caller chose.
#pragma once

#include "platform/Tcanvasu.h"

#include <QtGui/qrgb.h>

#include <cstddef>

struct TTileRows {
  // Each cell's tile on the palette picture, from its top-left pixel; null for a tile off the
  // palette picture, which is black.
  const QRgb* const* Sources = nullptr;
  int Count = 0;
  // The tile row, 0..TileSize-1, and the palette picture's pixels a row.
  int Y = 0;
  std::ptrdiff_t Stride = 0;
  bool Grid = false;
  QRgb GridColor = 0;
};

// TileSize * rows.Count pixels from `out` on. Streaming stores leave the pixels out of this
// thread's caches; the caller ends with PixelStoresDone before the pixels are read elsewhere.
void StoreTileRows(QRgb* out, const TTileRows& rows, TPixelStores stores);
