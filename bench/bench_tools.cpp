// The fill tools on the whole level, each with the redraw of the cells it changed, compared
// with one memcpy of the whole surface; a fill must stay within a frame or two of that. Each
// gesture runs as the editor runs it: one history step, then DrawRegion of the rectangle the
// tool returns. Every iteration starts from a level of one code (a 23 KB fill, nothing beside
// the 11.8 MB surface), so that each bucket fill covers all 11520 cells.
//
// The last line: bucket_fill/memcpy=<ratio> rect_fill/memcpy=<ratio>, then the same for the
// tools alone, without the redraw.
#include "BenchScene.h"
#include "BenchSupport.h"
#include "level/TcellToolsU.h"
#include "level/Thistoryu.h"
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

// A pattern of background tiles (some with extra bits), objects and a code showing tile 0.
TEditBuffer Pattern() {
  static const std::int16_t codes[3][5] = {{0x0040, 0x04A3, 0x3001, 0x0120, 0x2FE0},
                                           {0x305F, 0x0000, 0x0860, 0x4000, 0x0061},
                                           {0x1000, 0x3010, 0x0020, 0x0C00, 0x0100}};
  TEditBuffer buffer;
  buffer.Width = 5;
  buffer.Height = 3;
  for (int r = 0; r < buffer.Height; ++r) {
    for (int c = 0; c < buffer.Width; ++c) {
      buffer.SetCell(c, r, codes[r][c]);
    }
  }
  return buffer;
}

struct TToolScene {
  QImage Surface{LevelWidth * TileSize, LevelHeight* TileSize, QImage::Format_RGB32};
  QImage PalettePicture = NoisePalette();
  TCanvas Dest{Surface};
  TCanvas Palette{PalettePicture};
  TEditLevel Level;
  TLevelHistory History;
  TEditBuffer Buffer = Pattern();
  TToolScene() { Surface.fill(0xFF000000u); }
};

TToolScene& Scene() {
  static TToolScene scene;
  return scene;
}

using TTool = TCellRect (*)(TToolScene&);

TCellRect BucketFill(TToolScene& s) {
  return TCellTools::BucketFill(s.Level, s.History, s.Buffer, 64, 45, false);
}

TCellRect RectFill(TToolScene& s) {
  return TCellTools::FillRect(s.Level, s.History, s.Buffer, 0, 0, LevelWidth - 1, LevelHeight - 1,
                              false);
}

// One gesture on a level of one code, as one history step, with or without its redraw.
void Gesture(benchmark::State& state, TTool tool, bool redraw) {
  TToolScene& s = Scene();
  Settings->DrawGrid = true;
  for (auto _ : state) {
    std::fill(std::begin(s.Level.Cells), std::end(s.Level.Cells), std::int16_t{0x0200});
    s.History.BeginStep();
    const TCellRect changed = tool(s);
    s.History.EndStep(s.Level);
    if (redraw) {
      s.Level.DrawRegion(s.Dest, s.Palette, changed.Left, changed.Top, changed.Right,
                         changed.Bottom);
    }
    s.History.Clear();  // the steps would otherwise pile up over the iterations
    benchmark::DoNotOptimize(s.Surface.constBits());
    benchmark::ClobberMemory();
  }
}

void BucketFillDrawn(benchmark::State& state) {
  Gesture(state, BucketFill, true);
}
void RectFillDrawn(benchmark::State& state) {
  Gesture(state, RectFill, true);
}
void BucketFillOnly(benchmark::State& state) {
  Gesture(state, BucketFill, false);
}
void RectFillOnly(benchmark::State& state) {
  Gesture(state, RectFill, false);
}

BENCHMARK(BucketFillDrawn)->Name("bucket_fill")->Unit(benchmark::kMicrosecond);
BENCHMARK(RectFillDrawn)->Name("rect_fill")->Unit(benchmark::kMicrosecond);
BENCHMARK(BucketFillOnly)->Name("bucket_fill_nodraw")->Unit(benchmark::kMicrosecond);
BENCHMARK(RectFillOnly)->Name("rect_fill_nodraw")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySurface)->Name("memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  TRatioReporter reporter;
  if (!RunWithPrivateSettings(argc, argv, reporter)) {
    return 1;
  }
  std::printf(
      "%s %s %s %s\n",
      reporter.Ratio("bucket_fill/memcpy", "bucket_fill", "memcpy", "%.2f").c_str(),
      reporter.Ratio("rect_fill/memcpy", "rect_fill", "memcpy", "%.2f").c_str(),
      reporter.Ratio("bucket_fill_nodraw/memcpy", "bucket_fill_nodraw", "memcpy", "%.3f").c_str(),
      reporter.Ratio("rect_fill_nodraw/memcpy", "rect_fill_nodraw", "memcpy", "%.3f").c_str());
  return 0;
}
