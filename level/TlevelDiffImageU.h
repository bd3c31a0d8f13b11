// A level drawn with some of its cells marked: the changed cells of a comparison, the conflicts
// of a merge. The marked cells keep their tiles inside a frame, the others are dimmed.
#pragma once

#include "level/Tlevelu.h"

#include <QImage>

#include <utility>
#include <vector>

class TLevelDiffImage {
 public:
  // Two rings, bright outside and black inside, so that one of them stands out on any tile.
  static constexpr QRgb FrameColor = 0xFFFF00FF;
  static constexpr QRgb FrameInnerColor = 0xFF000000;

  // The level as TLevelImage renders it (scale 1, grid lines as the settings say), every cell
  // not in `marked` (column, row) with each colour channel at a third, every marked one framed.
  static QImage Render(const TEditLevel& level, const QImage& palette,
                       const std::vector<std::pair<int, int>>& marked);

  // A dimmed channel.
  static int Dim(int channel) { return channel / 3; }
};
