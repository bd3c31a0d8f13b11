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

// Whether this processor can copy a whole tile row with one load and one store (AVX-512), and
// whether StoreTileRows does so for plain stores: wherever it can, unless a
// TWholeTileRowsOverride says otherwise. Streaming stores keep their 16-byte pieces.
bool CanCopyWholeTileRows();
bool WholeTileRows();

// For tests and benchmarks: whole tile rows on (where the processor can) or off while this lives.
class TWholeTileRowsOverride {
 public:
  explicit TWholeTileRowsOverride(bool whole);
  ~TWholeTileRowsOverride();
  TWholeTileRowsOverride(const TWholeTileRowsOverride&) = delete;
  TWholeTileRowsOverride& operator=(const TWholeTileRowsOverride&) = delete;

 private:
  int Previous;
};
