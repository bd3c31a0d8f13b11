// Repainting a level compared with the cheapest thing that touches as many pixels: one memcpy
// of the whole surface. The last line prints the ratios of the measured real times.
#include "BenchScene.h"
#include "BenchSupport.h"
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int SurfaceWidth = LevelWidth * TileSize;
constexpr int SurfaceHeight = LevelHeight * TileSize;

// Codes of every kind: background tiles, objects with and without a tile, codes showing tile 0.
void FillLevel(TEditLevel& level) {
  std::mt19937 random(11);
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      level.SetCell(col, row, static_cast<std::int16_t>(random() & 0xFFFF));
    }
  }
}

// The surfaces and the level every benchmark draws with, made once.
struct TScene {
  QImage Surface{SurfaceWidth, SurfaceHeight, QImage::Format_RGB32};
  QImage PalettePicture = NoisePalette();
  TCanvas Dest{Surface};
  TCanvas Palette{PalettePicture};
  TEditLevel Level;
  TScene() {
    Surface.fill(0xFF000000u);
    FillLevel(Level);
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

void DrawGrid(benchmark::State& state) {
  TScene& scene = Scene();
  Settings->DrawGrid = true;
  for (auto _ : state) {
    scene.Level.Draw(scene.Dest, scene.Palette);
    benchmark::DoNotOptimize(scene.Surface.constBits());
    benchmark::ClobberMemory();
  }
}

void DrawNoGrid(benchmark::State& state) {
  TScene& scene = Scene();
  Settings->DrawGrid = false;
  for (auto _ : state) {
    scene.Level.Draw(scene.Dest, scene.Palette);
    benchmark::DoNotOptimize(scene.Surface.constBits());
    benchmark::ClobberMemory();
  }
}

// A stamp of a 16 x 16 block repaints that many cells.
void DrawRegion16(benchmark::State& state) {
  TScene& scene = Scene();
  Settings->DrawGrid = true;
  for (auto _ : state) {
    scene.Level.DrawRegion(scene.Dest, scene.Palette, 40, 30, 55, 45);
    benchmark::DoNotOptimize(scene.Surface.constBits());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(DrawGrid)->Name("draw_grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawNoGrid)->Name("draw_nogrid")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawRegion16)->Name("drawregion_16x16")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySurface)->Name("memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  TRatioReporter reporter;
  if (!RunWithPrivateSettings(argc, argv, reporter)) {
    return 1;
  }
  std::printf("%s %s\n", reporter.Ratio("draw_grid/memcpy", "draw_grid", "memcpy", "%.2f").c_str(),
              reporter.Ratio("draw_nogrid/memcpy", "draw_nogrid", "memcpy", "%.2f").c_str());
  return 0;
}
