// The Levels dock on a folder of 1000 generated levels, offscreen in a shown window: how long
// until every row is listed, how long until every thumbnail is in, and the longest the GUI
// thread went without turning its event loop meanwhile (a zero-interval timer notes each turn;
// the calls that start the showing count as part of a gap). Each run shows the folder in a new
// dock; the first run reads the files from disk, the others mostly from the page cache.
//
//   bench_levels [--runs=N] [--levels=N]
// One line a run, then:
//   levels=<n> runs=<n> listed_ms=<lowest>..<highest> thumbnails_ms=<lowest>..<highest>
//     longest_gap_ms=<lowest>..<highest> longest_gap_cpu_ms=<lowest>..<highest> goals=<met|missed>
// (one line) with the goals: all thumbnails within 2000 ms, no gap above 16 ms. The CPU figure is
// the most the GUI thread itself used between two turns, to tell its own work from waiting.
#include "BenchLevelFolder.h"
#include "level/Tlevelu.h"
#include "mainwindow/TlevelsDockU.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MsBetween(TClock::time_point from, TClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class TNoLevelsOpen : public TLevelsHost {
 public:
  std::vector<TLevelDocument*> OpenDocuments() override { return {}; }
  void OpenLevel(const std::string&) override {}
  void OpenLevelBeside(const std::string&) override {}
};

// Random background and object codes, as a level full of detail has.
void WriteLevels(const std::filesystem::path& folder, int count) {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> pick(0, 479);
  WriteLevelFolder(folder, count, "worldal", [&](TRawLevel& level, int) {
    for (auto& cell : level.Cells) {
      const int index = pick(random);
      cell = index < 384 ? TRawLevel::IndexToCode(index)
                         : static_cast<std::int16_t>(0x3000 + index - 384);
    }
  });
}

QImage MakePalette() {
  QImage palette(PaletteColumns * TileSize, 30 * TileSize, QImage::Format_RGB32);
  for (int y = 0; y < palette.height(); ++y) {
    for (int x = 0; x < palette.width(); ++x) {
      const int index = (y / TileSize) * PaletteColumns + x / TileSize;
      palette.setPixel(x, y, qRgb(1 + index % 255, (x % TileSize) * 16, (y % TileSize) * 16));
    }
  }
  return palette;
}

struct TRun {
  double Listed = -1;
  double Thumbnails = -1;
  double LongestGap = 0;
  // The most CPU time the GUI thread itself spent between two turns: a gap longer than that was
  // spent waiting, for the other work on the machine or for helpers.
  double LongestGapCpu = 0;
};

TRun RunOnce(const std::filesystem::path& folder, const QImage& palette, int levels) {
  TNoLevelsOpen host;
  QMainWindow window;
  auto* dock = new TLevelsDock(host, &window);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  window.resize(800, 1000);
  window.show();
  QApplication::processEvents();
  TRun run;
  QEventLoop loop;
  QTimer turns;
  turns.setInterval(0);
  const TClock::time_point start = TClock::now();
  TClock::time_point lastTurn = start;
  double lastCpu = ThreadCpuMs();
  QObject::connect(&turns, &QTimer::timeout, [&] {
    const TClock::time_point now = TClock::now();
    const double cpu = ThreadCpuMs();
    run.LongestGap = std::max(run.LongestGap, MsBetween(lastTurn, now));
    run.LongestGapCpu = std::max(run.LongestGapCpu, cpu - lastCpu);
    lastTurn = now;
    lastCpu = cpu;
    if (run.Listed < 0 && dock->List()->count() == levels) {
      run.Listed = MsBetween(start, now);
    }
    if (dock->ThumbnailsDrawn() >= levels && dock->Settled()) {
      run.Thumbnails = MsBetween(start, now);
      loop.quit();
    }
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
  giveUp.start(60000);
  turns.start();
  dock->SetPalette(palette);
  dock->ShowFolder(folder.string());
  loop.exec();
  return run;
}

int Argument(int argc, char** argv, const std::string& name, int fallback) {
  const std::string prefix = "--" + name + "=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(prefix, 0) == 0) {
      return std::max(1, std::atoi(argument.c_str() + prefix.size()));
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int runs = Argument(argc, argv, "runs", 5);
  const int levels = Argument(argc, argv, "levels", 1000);
  // On disk, so that the first run reads the files from there.
  const TBenchFolder temporary(false);
  const std::filesystem::path& folder = temporary.Path;
  WriteLevels(folder, levels);
  const QImage palette = MakePalette();
  std::vector<TRun> all;
  for (int i = 0; i < runs; ++i) {
    all.push_back(RunOnce(folder, palette, levels));
    const TRun& run = all.back();
    std::printf(
        "run %d: listed_ms=%.1f thumbnails_ms=%.1f longest_gap_ms=%.1f longest_gap_cpu_ms=%.1f\n",
        i + 1, run.Listed, run.Thumbnails, run.LongestGap, run.LongestGapCpu);
  }
  const auto range = [&](double TRun::*field) {
    const auto [low, high] = std::minmax_element(
        all.begin(), all.end(), [&](const TRun& a, const TRun& b) { return a.*field < b.*field; });
    return std::pair((*low).*field, (*high).*field);
  };
  const auto [listedLow, listedHigh] = range(&TRun::Listed);
  const auto [thumbsLow, thumbsHigh] = range(&TRun::Thumbnails);
  const auto [gapLow, gapHigh] = range(&TRun::LongestGap);
  const auto [cpuLow, cpuHigh] = range(&TRun::LongestGapCpu);
  const bool met = thumbsLow >= 0 && thumbsHigh <= 2000 && gapHigh <= 16;
  std::printf(
      "levels=%d runs=%d listed_ms=%.1f..%.1f thumbnails_ms=%.1f..%.1f longest_gap_ms=%.1f..%.1f "
      "longest_gap_cpu_ms=%.1f..%.1f goals=%s\n",
      levels, runs, listedLow, listedHigh, thumbsLow, thumbsHigh, gapLow, gapHigh, cpuLow, cpuHigh,
      met ? "met" : "missed");
  return 0;
}
