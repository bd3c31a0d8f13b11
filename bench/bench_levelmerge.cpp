// Comparing two levels and merging three, against reading their files in the same process: the
// comparison and the merge themselves, and the whole --diff and --merge commands as the program
// runs them (reading, printing, and for the merge the safe write of the level and its sidecar).
// Each should cost at most three times the reading of its inputs. The files lie in /dev/shm
// where there is one, so that the merge's sync of its output costs what a sync of memory costs
// and the write is timed, not the disk.
//
// The sides differ from the base in about 2 % of the cells each, some in the same cells, a few
// of those to different codes: a day's work of two designers.
//
// The last line: diff/read2=<ratio> diff_command/read2=<ratio> merge/read3=<ratio>
// merge_command/read3=<ratio> merge_command/read3_save=<ratio>, the last against reading the
// inputs and saving one level, which a merge cannot do without.
#include "BenchLevelFolder.h"
#include "BenchSupport.h"
#include "app/TcommandLineU.h"
#include "level/TlevelDiffU.h"
#include "level/Tlevelu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TMergeFiles {
  fs::path Folder;
  std::string Base, Ours, Theirs, Out;
  TEditLevel BaseLevel, OursLevel, TheirsLevel;

  TMergeFiles() {
    Folder = MakeTempFolder(true);
    Base = (Folder / "base.vt1").string();
    Ours = (Folder / "ours.vt1").string();
    Theirs = (Folder / "theirs.vt1").string();
    Out = (Folder / "merged.vt1").string();
    std::mt19937 random(2024);
    for (std::int16_t& code : BaseLevel.Cells) {
      code = static_cast<std::int16_t>(random() % 0x3060);
    }
    static_cast<TRawLevel&>(OursLevel) = BaseLevel;
    static_cast<TRawLevel&>(TheirsLevel) = BaseLevel;
    for (int i = 0; i < LevelCells; ++i) {
      const unsigned pick = random() % 100;
      const auto changed = static_cast<std::int16_t>(random() % 0x3060);
      if (pick < 2 || pick == 4) {
        OursLevel.Cells[i] = changed;
      }
      if ((pick >= 2 && pick < 4) || pick == 4) {
        TheirsLevel.Cells[i] =
            pick == 4 && i % 4 == 0 ? static_cast<std::int16_t>(changed ^ 1) : changed;
      }
    }
    if (!BaseLevel.Save(Base) || !OursLevel.Save(Ours) || !TheirsLevel.Save(Theirs)) {
      std::fprintf(stderr, "cannot write the levels in %s\n", Folder.c_str());
      std::exit(1);
    }
  }
  ~TMergeFiles() {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
};

TMergeFiles& Files() {
  static TMergeFiles files;
  return files;
}

void ReadLevels(benchmark::State& state, const std::vector<std::string>& names) {
  for (auto _ : state) {
    for (const std::string& name : names) {
      TEditLevel level;
      if (!level.Load(name)) {
        state.SkipWithError(level.LastError.c_str());
        return;
      }
      benchmark::DoNotOptimize(level.Cells);
    }
  }
}

void ReadTwo(benchmark::State& state) {
  ReadLevels(state, {Files().Base, Files().Ours});
}

void ReadThree(benchmark::State& state) {
  ReadLevels(state, {Files().Base, Files().Ours, Files().Theirs});
}

// What any merge command must do at the least: read its inputs and save one level safely.
void ReadThreeSaveOne(benchmark::State& state) {
  TMergeFiles& f = Files();
  for (auto _ : state) {
    for (const std::string& name : {f.Base, f.Ours, f.Theirs}) {
      TEditLevel level;
      benchmark::DoNotOptimize(level.Load(name));
    }
    if (!f.OursLevel.Save(f.Out)) {
      state.SkipWithError(f.OursLevel.LastError.c_str());
      return;
    }
  }
}

void Diff(benchmark::State& state) {
  const TMergeFiles& f = Files();
  for (auto _ : state) {
    benchmark::DoNotOptimize(TLevelDiff::Compare(f.BaseLevel, f.OursLevel));
  }
}

void Merge(benchmark::State& state) {
  const TMergeFiles& f = Files();
  TRawLevel merged;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TLevelDiff::Merge(f.BaseLevel, f.OursLevel, f.TheirsLevel, merged));
    benchmark::DoNotOptimize(merged.Cells);
  }
}

// The command as main() runs it; its exit code is what the files make it.
void Command(benchmark::State& state, const std::vector<std::string>& arguments, int expected) {
  for (auto _ : state) {
    std::ostringstream out, err;
    const int exit = TCommandLine::Run(arguments, "./", out, err);
    if (exit != expected) {
      state.SkipWithError(("exit " + std::to_string(exit) + ": " + err.str()).c_str());
      return;
    }
    benchmark::DoNotOptimize(out.str().size());
  }
}

void DiffCommand(benchmark::State& state) {
  Command(state, {"--diff", Files().Base, Files().Ours}, TCommandLine::Different);
}

void MergeCommand(benchmark::State& state) {
  const TMergeFiles& f = Files();
  Command(state, {"--merge", f.Base, f.Ours, f.Theirs, "-o", f.Out}, TCommandLine::Different);
}

BENCHMARK(ReadTwo)->Name("read2")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadThree)->Name("read3")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadThreeSaveOne)->Name("read3_save")->Unit(benchmark::kMicrosecond);
BENCHMARK(Diff)->Name("diff")->Unit(benchmark::kMicrosecond);
BENCHMARK(Merge)->Name("merge")->Unit(benchmark::kMicrosecond);
BENCHMARK(DiffCommand)->Name("diff_command")->Unit(benchmark::kMicrosecond);
BENCHMARK(MergeCommand)->Name("merge_command")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeRepeated(argc, argv)) {
    return 1;
  }
  Files();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf(
      "%s %s %s %s %s\n", reporter.Ratio("diff/read2", "diff", "read2", "%.2f").c_str(),
      reporter.Ratio("diff_command/read2", "diff_command", "read2", "%.2f").c_str(),
      reporter.Ratio("merge/read3", "merge", "read3", "%.2f").c_str(),
      reporter.Ratio("merge_command/read3", "merge_command", "read3", "%.2f").c_str(),
      reporter.Ratio("merge_command/read3_save", "merge_command", "read3_save", "%.2f").c_str());
  return 0;
}
