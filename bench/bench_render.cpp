// Repainting a level compared with the cheapest thing that touches as many pixels: one memcpy
// of the whole surface (BenchReference.h). Beside the drawing, the level drawn straight into a
// 4K window's surface as a view at 100 % paints it, and the paint's copy of a picture to
// a window's surface, at the level's size and at 4K, with plain and with streaming stores, alone
// and followed by the window system taking the pixels, so that the stores PixelStoresFor chooses
// can be checked against what wins on this machine. The last lines: the last-level cache and the
// stores chosen, then the ratios of the measured real times (the 4K copies against a memcpy of
// as many bytes).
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
#include <optional>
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

// A full Draw with the grid on or off.
void Draw(benchmark::State& state, bool grid) {
  TScene& scene = Scene();
  Settings->DrawGrid = grid;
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

// A paint's copy of a whole picture to a window's surface as large, `width` x `height`.
// With `taken`, the window system then takes the surface's pixels, as the X server does with a
// shared-memory surface: a copy of them to its screen.
struct TSurfaceCopy {
  QImage Picture;
  QImage Surface;
  std::vector<unsigned char> Screen;
  TSurfaceCopy(int width, int height)
      : Picture(width, height, QImage::Format_RGB32),
        Surface(width, height, QImage::Format_RGB32),
        Screen(std::size_t(Surface.sizeInBytes())) {
    Picture.fill(0xFF336699u);
    Surface.fill(0xFF000000u);
  }
};

void SurfaceCopy(benchmark::State& state, int width, int height, bool taken,
                 std::optional<TPixelStores> stores) {
  static std::map<int, TSurfaceCopy> copies;
  TSurfaceCopy& copy = copies.try_emplace(width, width, height).first->second;
  std::optional<TPixelStoresOverride> forced;
  if (stores) {
    forced.emplace(*stores);
  }
  for (auto _ : state) {
    CopyRowsToSurface(copy.Surface, copy.Picture, QRegion(copy.Surface.rect()), QPoint());
    if (taken) {
      std::memcpy(copy.Screen.data(), copy.Surface.constBits(), copy.Screen.size());
    }
    benchmark::DoNotOptimize(copy.Surface.constBits());
    benchmark::DoNotOptimize(copy.Screen.data());
    benchmark::ClobberMemory();
  }
}

// What a full repaint costs as the editor does it: the level drawn without the grid, the picture
// copied to a window's surface of its size, which reads what the drawing wrote, and the window
// system taking the surface's pixels; the copy's stores forced.
void DrawAndPaint(benchmark::State& state, std::optional<TPixelStores> stores) {
  TScene& scene = Scene();
  static TSurfaceCopy window(SurfaceWidth, SurfaceHeight);
  Settings->DrawGrid = false;
  std::optional<TPixelStoresOverride> forced;
  if (stores) {
    forced.emplace(*stores);
  }
  for (auto _ : state) {
    scene.Level.Draw(scene.Dest, scene.Palette);
    CopyRowsToSurface(window.Surface, scene.Surface, QRegion(window.Surface.rect()), QPoint());
    std::memcpy(window.Screen.data(), window.Surface.constBits(), window.Screen.size());
    benchmark::DoNotOptimize(window.Screen.data());
    benchmark::ClobberMemory();
  }
}

// A view at 100 % in a 4K window draws the whole level straight into the window's surface, with
// the stores its size chooses (streaming where it and the palette outgrow the last-level cache);
// with `taken`, the window system then takes the level's part of it, here on the same thread,
// which reads back what streaming stores sent to memory (in the window another process reads it
// after the paint, and bench_window measures that).
void DirectPaint4k(benchmark::State& state, bool taken) {
  TScene& scene = Scene();
  static TSurfaceCopy window(3840, 2160);
  const QRect level(0, 0, SurfaceWidth, SurfaceHeight);
  for (auto _ : state) {
    scene.Level.DrawPixels(window.Surface, QPoint(0, 0), level, scene.PalettePicture, {});
    for (int y = 0; taken && y < SurfaceHeight; ++y) {
      std::memcpy(window.Screen.data() + std::size_t(y) * SurfaceWidth * 4,
                  window.Surface.constScanLine(y), std::size_t(SurfaceWidth) * 4);
    }
    benchmark::DoNotOptimize(window.Screen.data());
    benchmark::ClobberMemory();
  }
}

constexpr auto Cached = TPixelStores::Cached;
constexpr auto Streaming = TPixelStores::Streaming;

BENCHMARK_CAPTURE(DirectPaint4k, alone, false)
    ->Name("direct_paint_4k")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DirectPaint4k, taken, true)
    ->Name("direct_paint_4k_taken")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, grid, true)->Name("draw_grid")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Draw, nogrid, false)->Name("draw_nogrid")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawRegion16)->Name("drawregion_16x16")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawAndPaint, cached, Cached)
    ->Name("draw_paint_cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawAndPaint, streaming, Streaming)
    ->Name("draw_paint_streaming")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, cached, SurfaceWidth, SurfaceHeight, false, Cached)
    ->Name("surface_copy_cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, streaming, SurfaceWidth, SurfaceHeight, false, Streaming)
    ->Name("surface_copy_streaming")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, taken_cached, SurfaceWidth, SurfaceHeight, true, Cached)
    ->Name("surface_copy_taken_cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, taken_streaming, SurfaceWidth, SurfaceHeight, true, Streaming)
    ->Name("surface_copy_taken_streaming")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, k4k_cached, 3840, 2160, false, Cached)
    ->Name("surface_copy_4k_cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, k4k_streaming, 3840, 2160, false, Streaming)
    ->Name("surface_copy_4k_streaming")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, k4k_taken_cached, 3840, 2160, true, Cached)
    ->Name("surface_copy_4k_taken_cached")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SurfaceCopy, k4k_taken_streaming, 3840, 2160, true, Streaming)
    ->Name("surface_copy_4k_taken_streaming")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  TRatioReporter reporter;
  if (!RunWithPrivateSettings(argc, argv, reporter)) {
    return 1;
  }
  const std::size_t surface = std::size_t(SurfaceWidth) * SurfaceHeight * 4;
  // What CopyRowsToSurface weighs: the surface and the picture together.
  const auto chosen = [](std::size_t bytes) {
    return PixelStoresFor(2 * bytes) == TPixelStores::Streaming ? "streaming" : "cached";
  };
  std::printf("last_level_cache_kb=%zu surface_copy_stores=%s surface_copy_4k_stores=%s\n",
              LastLevelCacheBytes() >> 10, chosen(surface), chosen(std::size_t(3840) * 2160 * 4));
  std::string line;
  for (const char* name :
       {"draw_grid", "draw_nogrid", "draw_paint_cached", "draw_paint_streaming", "direct_paint_4k",
        "direct_paint_4k_taken", "surface_copy_cached", "surface_copy_streaming",
        "surface_copy_taken_cached", "surface_copy_taken_streaming"}) {
    line += reporter.Ratio(std::string(name) + "/memcpy", name, "memcpy", "%.2f") + " ";
  }
  // The 4K copy against a memcpy of as many bytes.
  reporter.Times["memcpy_4k"] = FastestMemcpySeconds(std::size_t(3840) * 2160 * 4) * 1e9;
  for (const char* name : {"surface_copy_4k_cached", "surface_copy_4k_streaming",
                           "surface_copy_4k_taken_cached", "surface_copy_4k_taken_streaming"}) {
    line += reporter.Ratio(std::string(name) + "/memcpy_4k", name, "memcpy_4k", "%.2f") + " ";
  }
  line.pop_back();
  std::printf("%s\n", line.c_str());
  return 0;
}
