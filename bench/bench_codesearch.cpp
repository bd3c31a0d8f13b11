// Finding a code in every level of a game folder of 1000 levels, as the Find dock does it
// (listing the folder, then reading and searching the levels spread over the cores), against
// reading the same files one after the other in the same process. It should cost at most three
// times the reading. The files lie in /dev/shm where there is one, so that the page cache, not a
// disk, is what both read from, as after the first search of a session.
//
// The last line: find/read=<ratio> find_one_thread/read=<ratio>.
#include "BenchLevelFolder.h"
#include "BenchSupport.h"
#include "level/TcodeSearchU.h"
#include "level/Tlevelu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int FolderLevels = 1000;
constexpr std::int16_t Sought = 0x04A0;

// Levels of background tiles and objects, the sought tile in about 1 % of the cells with any
// data bits.
struct TFolder : TBenchFolder {
  std::vector<std::string> Files;

  TFolder() : TBenchFolder(true) {
    std::mt19937 random(29);
    Files = WriteLevelFolder(Path, FolderLevels, "world", [&random](TRawLevel& level, int) {
      for (std::int16_t& code : level.Cells) {
        code = random() % 100 == 0 ? static_cast<std::int16_t>(Sought + random() % 32)
                                   : static_cast<std::int16_t>(random() % 0x3060);
      }
    });
  }
};

TFolder& Folder() {
  static TFolder folder;
  return folder;
}

void Read(benchmark::State& state) {
  TRawLevel level;
  for (auto _ : state) {
    for (const std::string& file : Folder().Files) {
      if (!level.Load(file)) {
        state.SkipWithError(level.LastError.c_str());
        return;
      }
      benchmark::DoNotOptimize(level.Cells);
    }
  }
}

// As the Find dock searches, the listing included.
void FindInFolder(benchmark::State& state, unsigned threads) {
  const TCodeMatch match{Sought, false};
  for (auto _ : state) {
    const TFolderHits found = TCodeSearch::FindInFolder(Folder().Path.string(), match, threads);
    if (found.Levels.size() != static_cast<std::size_t>(FolderLevels) ||
        found.Levels.back().Hits.empty()) {
      state.SkipWithError("the search did not find the code in every level");
      return;
    }
    benchmark::DoNotOptimize(found.Levels.data());
  }
}

void Find(benchmark::State& state) {
  FindInFolder(state, 0);
}

void FindOneThread(benchmark::State& state) {
  FindInFolder(state, 1);
}

BENCHMARK(Read)->Name("read")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Find)->Name("find")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindOneThread)->Name("find_one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeRepeated(argc, argv)) {
    return 1;
  }
  Folder();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("%s %s\n", reporter.Ratio("find/read", "find", "read", "%.2f").c_str(),
              reporter.Ratio("find_one_thread/read", "find_one_thread", "read", "%.2f").c_str());
  return 0;
}
