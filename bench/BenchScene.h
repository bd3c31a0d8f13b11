// What the benchmarks that draw a level share: a palette picture of noise, so that no two tiles
// are alike, and a run of every benchmark with a settings record of its own.
#pragma once

#include "BenchSupport.h"
#include "level/Tlevelu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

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

// Runs the benchmarks the command line asks for (see InitializeRepeated) into the reporter, with
// Settings set up (grid colour 0x808080); false, running nothing, when the command line holds
// something unknown. The settings store reads and writes its file under the configuration
// folder: a private one, removed afterwards.
inline bool RunWithPrivateSettings(int argc, char** argv, TRatioReporter& reporter) {
  if (!InitializeRepeated(argc, argv)) {
    return false;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "mw-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  Settings = new TSettings();
  Settings->GridColor = 0x808080;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  delete Settings;
  Settings = nullptr;
  std::filesystem::remove_all(pattern);
  return true;
}
