// A level as a picture file: the editor's own rendering of it, enlarged for a closer look.
#pragma once

#include "level/Tlevelu.h"

#include <QByteArray>
#include <QImage>

#include <string>

class TLevelImage {
 public:
  static constexpr int MaxScale = 8;

  // The 2048 x 1440 picture TEditLevel::Draw paints, with the grid lines given, each pixel
  // repeated `scale` (1..MaxScale) times across and down.
  static QImage Render(const TEditLevel& level, const QImage& palette, int scale,
                       const TGridLines& grid);

  // The picture as a PNG file's bytes: true, or false with the reason.
  static bool EncodePng(const QImage& picture, QByteArray& png, std::string& error);
};
