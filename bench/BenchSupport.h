// What the benchmarks share: repeated, interleaved runs, and ratios of the fastest times.
#pragma once

#include "BenchReference.h"
#include "level/Tlevelu.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints as usual and keeps every benchmark's fastest real (or manual) time per iteration over
// its repetitions, in nanoseconds: load from elsewhere on the machine slows some repetitions,
// never speeds one up.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  std::map<std::string, double> Times;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0) {
        continue;
      }
      const double time = run.real_accumulated_time * 1e9 / double(run.iterations);
      const std::string name = run.run_name.function_name;
      const auto it = Times.find(name);
      if (it == Times.end() || time < it->second) {
        Times[name] = time;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "<label>=<time of name / time of reference>".
  std::string Ratio(const std::string& label, const std::string& name, const std::string& reference,
                    const char* format) const {
    const auto it = Times.find(name);
    const auto base = Times.find(reference);
    if (it == Times.end() || base == Times.end() || base->second <= 0) {
      return label + "=n/a";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, it->second / base->second);
    return label + "=" + text;
  }
};

// Starts Google Benchmark repeated and interleaved unless the command line says otherwise (later
// flags win), so that ratios compare times taken under the same conditions. False when the
// command line holds something it does not know.
inline bool InitializeRepeated(int argc, char** argv) {
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Runs the benchmarks the command line asks for into `reporter`, with the reference `name`, the
// fastest memcpy of `bytes` bytes (BenchReference.h), timed before them and after them, the faster
// kept, so that it comes from the same run; the reference is printed on a line of its own.
inline void RunAgainstMemcpy(TRatioReporter& reporter, const std::string& name, std::size_t bytes) {
  double best = FastestMemcpySeconds(bytes);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  best = std::min(best, FastestMemcpySeconds(bytes));
  reporter.Times[name] = best * 1e9;
  std::printf("%s: the fastest of %d memcpys of %zu bytes (cache-hot) = %.1f us\n", name.c_str(),
              2 * ReferenceCopies, bytes, best * 1e6);
}
