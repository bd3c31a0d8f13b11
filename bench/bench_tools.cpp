// The fill tools on the whole level, each with the redraw of the cells it changed, compared
// with one memcpy of the whole surface; a fill must stay within a frame or two of that. Each
// gesture runs as the editor runs it: one history step, then DrawRegion of the rectangle the
// tool returns. Every iteration starts from a level of one code (a 23 KB fill, nothing beside
// the 11.8 MB surface), so that each bucket fill covers all 11520 cells.
//
// Then: bucket_fill/memcpy=<ratio> rect_fill/memcpy=<ratio>, and the same for the tools alone,
// without the redraw.
//
// The last line is the undo history's memory: 5000 steps that each change every cell of a
// level, within the history's default limit (256 MB), with the resident memory they added
// (at most the limit and 20 MB), and the time of a step and of an Undo at the start and at the
// end, which must stay the same:
//   undo_steps=5000 kept=<n> limit_mb=256 added_mb=<MB> within=<yes|no>
//     step_us=<first 100>,<last 100> undo_us=<first 100>,<last 100>
#include "BenchScene.h"
#include "BenchSupport.h"
#include "level/TcellToolsU.h"
#include "level/Tdocumentu.h"
#include "level/Thistoryu.h"
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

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

// The resident memory of this process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  double resident = 0;
  statm >> pages >> resident;
  return resident * double(::sysconf(_SC_PAGESIZE));
}

// Microseconds of each of `count` calls of `action`, the mean.
template <class TAction>
double MeanMicroseconds(int count, TAction&& action) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    action(i);
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         count;
}

void UndoMemory() {
  constexpr int steps = 5000;
  constexpr int timed = 100;
  const double before = ResidentBytes();
  auto document = std::make_unique<TLevelDocument>("Editor");
  int done = 0;
  const auto fullStep = [&](int) {
    document->BeginEdit();
    document->RecordBlock(0, 0, LevelWidth, LevelHeight);
    ++done;
    std::fill(std::begin(document->Level().Cells), std::end(document->Level().Cells),
              static_cast<std::int16_t>(done));
    document->EndEdit();
  };
  const double firstSteps = MeanMicroseconds(timed, fullStep);
  MeanMicroseconds(steps - 2 * timed, fullStep);
  const double lastSteps = MeanMicroseconds(timed, fullStep);
  const double added = ResidentBytes() - before;
  const std::size_t kept = document->History().StepCount();
  const double firstUndos = MeanMicroseconds(timed, [&](int) { document->Undo(); });
  for (std::size_t i = 2 * timed; i < kept; ++i) {
    document->Undo();
  }
  // The last of these reaches the oldest step kept.
  const double lastUndos = MeanMicroseconds(timed, [&](int) { document->Undo(); });
  const double limit = double(document->History().Limit());
  std::printf(
      "undo_steps=%d kept=%zu limit_mb=%.0f added_mb=%.1f within=%s step_us=%.1f,%.1f "
      "undo_us=%.1f,%.1f\n",
      steps, kept, limit / (1 << 20), added / (1 << 20),
      added <= limit + double(20 << 20) ? "yes" : "no", firstSteps, lastSteps, firstUndos,
      lastUndos);
}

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
  UndoMemory();
  return 0;
}
