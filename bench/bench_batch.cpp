// The commands over many levels against what they save: --export-png of a folder of levels
// against the same exports one command each, divided by the cores (the goal: at most 1.2 times
// that), and --info of the folder against reading the files' bytes (at most 3 times). All in one
// process and one run, as TCommandLine::Run is called by main(); the files lie in /dev/shm where
// there is one, so that the safe writes' syncs cost what syncing memory costs.
//
// The machine may be shared: every measure is taken in several rounds, each ratio of a round
// from that round's own measures, and the lowest, median and highest are printed.
//
//   bench_batch [--levels=N] [--rounds=N] [--info-only]     (1000 levels, 3 rounds)
//
// --info-only leaves out the exports, which take minutes, for work on the summaries alone.
#include "BenchProgram.h"
#include "app/TcommandLineU.h"
#include "level/Tlevelu.h"
#include "platform/Tsafefileu.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

// The machine's load average over the last minute, to read a round's ratios by: on a shared
// machine the batch has only the cores other work leaves it.
double LoadAverage() {
  double load = 0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r"); file != nullptr) {
    if (std::fscanf(file, "%lf", &load) != 1) {
      load = 0;
    }
    std::fclose(file);
  }
  return load;
}

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// The CPU time of the whole process, all its threads: what the work cost, however busy the
// machine's other work kept the cores.
double ProcessSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct TTimes {
  double Wall = 0;
  double Cpu = 0;
};

// What a designer's level holds: a few dozen backgrounds, each with its data bits, and an
// object in about every fiftieth cell.
void Design(TRawLevel& level, unsigned seed) {
  std::mt19937 random(seed);
  for (std::int16_t& cell : level.Cells) {
    const bool object = random() % 50 == 0;
    const int index =
        object ? 384 + static_cast<int>(random() % 96) : static_cast<int>(random() % 40);
    cell = TRawLevel::IndexToCode(index);
    if (!object) {
      cell = static_cast<std::int16_t>(cell | static_cast<std::int16_t>(random() & 3));
    }
  }
}

void Check(int exit, const std::ostringstream& err, const char* what) {
  if (exit != 0) {
    std::fprintf(stderr, "%s failed (exit %d): %s\n", what, exit, err.str().c_str());
    std::exit(1);
  }
}

struct TFolder : TBenchFolder {
  fs::path Levels;
  fs::path Out;
  std::string Palette;
  std::vector<std::string> Files;

  explicit TFolder(int count) : TBenchFolder(true), Levels(Path / "game"), Out(Path / "out") {
    fs::create_directory(Levels);
    Palette = (Path / "tilepalette.bmp").string();
    if (!NoisePalette().save(QString::fromStdString(Palette), "BMP")) {
      std::fprintf(stderr, "cannot write the palette\n");
      std::exit(1);
    }
    Files = WriteLevelFolder(Levels, count, "worldal", [](TRawLevel& level, int number) {
      Design(level, static_cast<unsigned>(number - 1));
    });
  }
  void FreshOut() {
    fs::remove_all(Out);
    fs::create_directory(Out);
  }
};

TTimes SingleExports(TFolder& folder) {
  folder.FreshOut();
  const double cpu = ProcessSeconds();
  const TClock::time_point start = TClock::now();
  for (const std::string& file : folder.Files) {
    std::ostringstream out, err;
    const std::string png = (folder.Out / fs::path(file).filename()).string() + ".png";
    Check(
        TCommandLine::Run({"--export-png", file, png, "--palette", folder.Palette}, "./", out, err),
        err, "a single export");
  }
  return {SecondsSince(start), ProcessSeconds() - cpu};
}

TTimes BatchCommand(TFolder& folder, const std::vector<std::string>& arguments) {
  folder.FreshOut();
  std::ostringstream out, err;
  const double cpu = ProcessSeconds();
  const TClock::time_point start = TClock::now();
  Check(TCommandLine::Run(arguments, "./", out, err), err, arguments[0].c_str());
  return {SecondsSince(start), ProcessSeconds() - cpu};
}

double ReadBytes(const TFolder& folder) {
  const TClock::time_point start = TClock::now();
  std::size_t total = 0;
  for (const std::string& file : folder.Files) {
    std::vector<unsigned char> bytes;
    std::uintmax_t size = 0;
    std::string error;
    if (!ReadRegularFile(file, WorldFileSize, bytes, size, error)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
      std::exit(1);
    }
    total += bytes.size();
  }
  if (total != folder.Files.size() * static_cast<std::size_t>(WorldFileSize)) {
    std::exit(1);
  }
  return SecondsSince(start);
}

struct TRange {
  std::vector<double> Values;
  void Add(double value) { Values.push_back(value); }
  // `goal` 0: a measure to read the others by, not a goal.
  void Print(const char* name, double goal = 0) {
    std::sort(Values.begin(), Values.end());
    std::printf("%s: lowest %.3f, median %.3f, highest %.3f", name, Values.front(),
                Values[Values.size() / 2], Values.back());
    if (goal > 0) {
      std::printf(" (goal at most %.1f)", goal);
    }
    std::printf("\n");
  }
};

bool Switch(int argc, char** argv, const std::string& name) {
  return std::find(argv + 1, argv + argc, name) != argv + argc;
}

int Flag(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(name + "=", 0) == 0) {
      return std::max(1, std::atoi(argument.c_str() + name.size() + 1));
    }
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = Flag(argc, argv, "--levels", 1000);
  const int rounds = Flag(argc, argv, "--rounds", 3);
  const bool infoOnly = Switch(argc, argv, "--info-only");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  TFolder folder(levels);
  std::printf("%d levels in %s, %u cores, %d rounds\n", levels, folder.Path.c_str(), cores, rounds);
  const std::vector<std::string> exportAll = {"--export-png", folder.Levels.string(),
                                              "--output-dir", folder.Out.string(),
                                              "--palette",    folder.Palette};
  const std::vector<std::string> infoAll = {"--info", folder.Levels.string()};
  const std::vector<std::string> jsonAll = {"--info", "--json", folder.Levels.string()};
  TRange exportRatio, cpuRatio, infoRatio, jsonRatio;
  for (int round = 0; round < rounds; ++round) {
    // The exports first, as before there was --info-only, so that the summaries of every round
    // find the process as warm as the first round's do.
    TTimes single, batch;
    if (!infoOnly) {
      single = SingleExports(folder);
      batch = BatchCommand(folder, exportAll);
    }
    const double read = ReadBytes(folder);
    const TTimes infoTimes = BatchCommand(folder, infoAll);
    const TTimes jsonTimes = BatchCommand(folder, jsonAll);
    const double info = infoTimes.Wall;
    const double json = jsonTimes.Wall;
    infoRatio.Add(info / read);
    jsonRatio.Add(json / read);
    if (infoOnly) {
      std::printf(
          "round %d: reading %.1f ms, --info %.1f ms (%.2fx, CPU %.1f ms), --info --json %.1f ms "
          "(%.2fx, CPU %.1f ms); load average %.1f\n",
          round + 1, read * 1e3, info * 1e3, info / read, infoTimes.Cpu * 1e3, json * 1e3,
          json / read, jsonTimes.Cpu * 1e3, LoadAverage());
      std::fflush(stdout);
      continue;
    }
    std::printf(
        "round %d: %d single exports %.2f s (CPU %.2f s), one --export-png %.3f s (CPU %.2f s, "
        "%.1f cores busy): %.3f of single/cores; reading %.1f ms, --info %.1f ms (%.2fx), "
        "--info --json %.1f ms (%.2fx); load average %.1f\n",
        round + 1, levels, single.Wall, single.Cpu, batch.Wall, batch.Cpu, batch.Cpu / batch.Wall,
        batch.Wall / (single.Wall / cores), read * 1e3, info * 1e3, info / read, json * 1e3,
        json / read, LoadAverage());
    std::fflush(stdout);
    exportRatio.Add(batch.Wall / (single.Wall / cores));
    cpuRatio.Add(batch.Cpu / single.Cpu);
  }
  if (!infoOnly) {
    exportRatio.Print("export_png_batch/(single/cores)", 1.2);
    cpuRatio.Print("export_png_batch_cpu/single_cpu (the work the batch adds)");
  }
  infoRatio.Print("info_batch/read", 3.0);
  jsonRatio.Print("info_json_batch/read", 3.0);
  return 0;
}
