// Recovery copies as the window writes them: the time the window's thread spends on one copy
// (starting it on the writer thread, then taking in how it came out) against the copy written
// in place on the window's thread, as it was before. Each copy follows a full stamp of the
// level, and the files go to a fresh folder on the disk that holds /var/tmp (fsync included).
//
// One line, in microseconds, of `--copies` copies each (default 200), in wall time (what the
// window waits, a moment the system gives another process included) and in the window
// thread's own CPU time:
//   recovery_copy window_us median=<> slowest=<> goal_slowest=2000 within=<yes|no>
//     window_cpu_us slowest=<> in_place_us median=<> slowest=<>
#include "level/Tdocumentu.h"
#include "level/TrecoveryU.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Microseconds(TClock::duration time) {
  return std::chrono::duration<double, std::micro>(time).count();
}

double ThreadCpuMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
}

void Stamp(TLevelDocument& document, int seed) {
  document.BeginEdit("Stamp");
  document.RecordBlock(0, 0, LevelWidth, LevelHeight);
  for (int i = 0; i < LevelCells; ++i) {
    document.Level().Cells[i] = static_cast<std::int16_t>(i * 31 + seed * 977);
  }
  document.EndEdit();
}

struct TTimes {
  std::vector<double> Us;
  std::vector<double> CpuUs;
  double Median() {
    std::sort(Us.begin(), Us.end());
    return Us.empty() ? 0 : Us[Us.size() / 2];
  }
  double Slowest() const { return Us.empty() ? 0 : *std::max_element(Us.begin(), Us.end()); }
  double SlowestCpu() const {
    return CpuUs.empty() ? 0 : *std::max_element(CpuUs.begin(), CpuUs.end());
  }
};

// The window's share of `copies` copies: with `background`, the tick that starts a copy and the
// tick that takes it in (the wait between them is the writer's, not counted); without, the tick
// that writes it.
TTimes Run(const std::string& folder, int copies, bool background) {
  TRecoveryStore store(folder, ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  TTimes times;
  TRecoveryClock::TTime now{};
  for (int copy = 0; copy < copies; ++copy) {
    Stamp(document, copy);
    keeper.DocumentChanged(now);
    now = *keeper.DueAt();
    const double cpuStart = ThreadCpuMicroseconds();
    const auto start = TClock::now();
    const std::string error = background ? keeper.TickInBackground(now) : keeper.Tick(now);
    auto spent = TClock::now() - start;
    double cpu = ThreadCpuMicroseconds() - cpuStart;
    if (background) {
      store.Settle();
      now = *keeper.DueAt();
      const double cpuAgain = ThreadCpuMicroseconds();
      const auto again = TClock::now();
      const std::string taken = keeper.TickInBackground(now);
      spent += TClock::now() - again;
      cpu += ThreadCpuMicroseconds() - cpuAgain;
      if (!taken.empty()) {
        std::fprintf(stderr, "bench_recovery: %s\n", taken.c_str());
        std::exit(1);
      }
    }
    if (!error.empty()) {
      std::fprintf(stderr, "bench_recovery: %s\n", error.c_str());
      std::exit(1);
    }
    times.Us.push_back(Microseconds(spent));
    times.CpuUs.push_back(cpu);
  }
  keeper.Drop();
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int copies = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--copies=", 9) == 0) {
      copies = std::max(1, std::atoi(argv[i] + 9));
    }
  }
  char pattern[] = "/var/tmp/bench_recovery.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("bench_recovery: mkdtemp");
    return 1;
  }
  const std::string folder = std::string(pattern) + "/recovery";
  // Interleaved, so that load from elsewhere falls on both alike.
  TTimes window, inPlace;
  for (int round = 0; round < 4; ++round) {
    const TTimes w = Run(folder, copies / 4 + 1, true);
    const TTimes p = Run(folder, copies / 4 + 1, false);
    window.Us.insert(window.Us.end(), w.Us.begin(), w.Us.end());
    window.CpuUs.insert(window.CpuUs.end(), w.CpuUs.begin(), w.CpuUs.end());
    inPlace.Us.insert(inPlace.Us.end(), p.Us.begin(), p.Us.end());
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  const double slowest = window.Slowest();
  std::printf(
      "recovery_copy window_us median=%.0f slowest=%.0f goal_slowest=2000 within=%s "
      "window_cpu_us slowest=%.0f in_place_us median=%.0f slowest=%.0f\n",
      window.Median(), slowest, slowest <= 2000 ? "yes" : "no", window.SlowestCpu(),
      inPlace.Median(), inPlace.Slowest());
  return 0;
}
