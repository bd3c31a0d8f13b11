// A level drawn small: one pixel a cell, each the average colour of the tile the cell shows, so
// that a thousand levels are drawn in the time one is drawn full size and still look like
// themselves. Safe on any thread: it reads only what it is given.
#pragma once

#include "level/Tlevelu.h"

#include <QImage>
#include <QRgb>

#include <array>

// Every palette index a code can name: the 384 background tiles, then the 256 of the object
// codes 0x3000 to 0x30FF, of which a standard palette holds the first 96.
constexpr int ReachableTiles = 384 + 256;

// The average colour of each tile as a full drawing shows it: tiles wholly or partly off a
// palette of another size are black where they lie off it, as they are drawn.
struct TTileColors {
  std::array<QRgb, ReachableTiles> Average{};
};

TTileColors TileColorsOf(const QImage& palette);

// The thumbnail of `level`: LevelWidth x LevelHeight pixels, RGB32.
QImage LevelThumbnail(const TRawLevel& level, const TTileColors& colors);
