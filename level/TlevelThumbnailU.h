// A level drawn small: one pixel a cell, each the average colour of the tile the cell shows, so
// that a thousand levels are drawn in the time one is drawn full size and still look like
// themselves. On a screen of more device pixels to a logical one, a cell takes that many device
// pixels each way, each the average of its own part of the tile, so that the thumbnail is as
// sharp there as at one pixel a cell. Safe on any thread: it reads only what it is given.
#pragma once

#include "level/Tlevelu.h"

#include <QImage>
#include <QRgb>

#include <vector>

// Every palette index a code can name: the 384 background tiles, then the 256 of the object
// codes 0x3000 to 0x30FF, of which a standard palette holds the first 96.
constexpr int ReachableTiles = 384 + 256;

// The device pixels a cell takes each way on a screen of `devicePixelRatio`: whole pixels, at
// least one, at most a tile's own.
int ThumbnailScale(double devicePixelRatio);

// The average colours of each tile as a full drawing shows it, cut into Scale x Scale parts:
// tiles wholly or partly off a palette of another size are black where they lie off it, as they
// are drawn.
struct TTileColors {
  int Scale = 1;
  // Tile after tile, each its parts row by row.
  std::vector<QRgb> Average;

  const QRgb* PartsOf(int index) const { return &Average[std::size_t(index) * Scale * Scale]; }
};

TTileColors TileColorsOf(const QImage& palette, int scale = 1);

// The thumbnail of `level`: LevelWidth x LevelHeight logical pixels, RGB32, of `colors.Scale`
// device pixels to a logical one.
QImage LevelThumbnail(const TRawLevel& level, const TTileColors& colors);
