// What the benchmarks that draw a level share: a palette picture of noise, so that no two tiles
// are alike, a program folder with it for the editor's window, and a run of every benchmark with
// a settings record of its own.
#pragma once

#include "BenchSupport.h"
#include "level/Tlevelu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <stdlib.h>

#include <cstdint>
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

// A new folder of its own under the temporary folder.
inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mw-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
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

// Runs the benchmarks the command line asks for (see InitializeRepeated) into the reporter, with
// Settings set up (grid colour 0x808080); false, running nothing, when the command line holds
// something unknown. The settings store reads and writes its file under the configuration
// folder: a private one, removed afterwards.
inline bool RunWithPrivateSettings(int argc, char** argv, TRatioReporter& reporter) {
  if (!InitializeRepeated(argc, argv)) {
    return false;
  }
  const std::filesystem::path pattern = MakeTempFolder();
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
