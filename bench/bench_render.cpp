// Repainting a level compared with the cheapest thing that touches as many pixels: one memcpy
// of the whole surface. The last line prints the ratios of the measured real times.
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

QImage NoisePalette() {
  QImage image(PaletteColumns * TileSize, 30 * TileSize, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    }
  }
  return image;
}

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

void MemcpySurface(benchmark::State& state) {
  const size_t bytes = size_t(SurfaceWidth) * SurfaceHeight * 4;
  std::vector<unsigned char> from(bytes, 1);
  std::vector<unsigned char> to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(DrawGrid)->Name("draw_grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawNoGrid)->Name("draw_nogrid")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawRegion16)->Name("drawregion_16x16")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpySurface)->Name("memcpy")->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps every benchmark's fastest real time per iteration over its
// repetitions, in nanoseconds: a burst of load from elsewhere on the machine slows some
// repetitions, never speeds one up.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a log keeps the last line plain.
  TRatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  std::map<std::string, double> RealTimes;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0) {
        continue;
      }
      const double time = run.real_accumulated_time * 1e9 / double(run.iterations);
      const std::string name = run.run_name.function_name;
      const auto it = RealTimes.find(name);
      if (it == RealTimes.end() || time < it->second) {
        RealTimes[name] = time;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string Ratio(const std::map<std::string, double>& times, const std::string& name) {
  const auto it = times.find(name);
  const auto reference = times.find("memcpy");
  if (it == times.end() || reference == times.end() || reference->second <= 0) {
    return name + "/memcpy=n/a";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", it->second / reference->second);
  return name + "/memcpy=" + text;
}

// The settings store reads and writes its file under the configuration folder: a private one.
std::filesystem::path PrivateConfigFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mw-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved unless the command line says otherwise (later flags win), so the
  // ratios compare times taken under the same conditions.
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args{argv[0], repetitions, interleaving};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 1;
  }
  const std::filesystem::path config = PrivateConfigFolder();
  Settings = new TSettings();
  Settings->GridColor = 0x808080;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  delete Settings;
  Settings = nullptr;
  std::filesystem::remove_all(config);
  std::printf("%s %s\n", Ratio(reporter.RealTimes, "draw_grid").c_str(),
              Ratio(reporter.RealTimes, "draw_nogrid").c_str());
  return 0;
}
