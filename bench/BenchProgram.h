// What the benchmarks that start the whole editor share: private temporary folders and a program
// folder with a palette of noise, so that no two tiles are alike, and a library with codes of
// every kind.
#pragma once

#include "BenchLevelFolder.h"
#include "level/Tlevelu.h"

#include <QImage>
#include <QString>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// A picture of noise in the palette's layout, so that no two tiles are alike.
inline QImage NoisePalette() {
  QImage image(PaletteColumns * TileSize, 30 * TileSize, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    }
  }
  return image;
}

// The program folder an editor window of a benchmark starts from: the palette of noise and a
// library with codes of every kind.
inline void FillProgramFolder(const std::filesystem::path& folder) {
  if (!NoisePalette().save(QString::fromStdString((folder / "tilepalette.bmp").string()), "BMP")) {
    std::fprintf(stderr, "cannot write the palette\n");
    std::exit(1);
  }
  std::mt19937 random(8);
  TEditLevel library;
  for (std::int16_t& cell : library.Cells) {
    cell = static_cast<std::int16_t>(random() & 0xFFFF);
  }
  if (!library.Save((folder / "library.vt0").string())) {
    std::fprintf(stderr, "cannot write the library: %s\n", library.LastError.c_str());
    std::exit(1);
  }
}

// The editor level every pointer benchmark edits: codes of every kind, in noise.
inline void FillWithNoise(TRawLevel& level) {
  std::mt19937 random(11);
  for (std::int16_t& cell : level.Cells) {
    cell = static_cast<std::int16_t>(random() & 0xFFFF);
  }
}
