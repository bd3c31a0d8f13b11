// The real editor killed with SIGKILL at random moments of an editing session, round after round
// (tests/recovery_driver.cpp is the editor: the real window, real events, short recovery times).
// After each kill the copies it left are read straight from the folder: each must be whole (23040
// bytes matching its sidecar) and equal to a level the editor showed at most one interval (plus
// a margin for a loaded machine) before the kill. The next editor answers the start-up dialog at
// random: Restore must bring exactly those levels back, as modified levels; Discard must leave
// fresh levels and no file of the discarded copies, which never come back; Later must leave the
// copies as they were. A second editor runs beside all rounds: its copies are never offered to
// the others, and when it is killed at the end its own copies pass the same checks.
//
// Seeded: MAPWRIGHT_RECOVERY_SEED=<n> repeats a run; the seed is printed.
#include "level/TrecoveryU.h"

#include "KillableChild.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int Rounds = 14;
// The driver's interval, and what a loaded machine may add to it: the timer's lateness behind
// a burst of events and the two synced writes of a copy.
constexpr auto Interval = 500ms;
constexpr auto Margin = 700ms;

using TClock = std::chrono::steady_clock;

long long Ns(TClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct TState {
  long long Ns = 0;
  std::string Sum[2];  // editor, library
  bool Modified[2] = {false, false};
};

struct TLog {
  std::optional<TState> Start;
  int Offered = 0;
  std::vector<TState> States;  // the start state first
};

TLog ReadLog(const std::string& path) {
  TLog log;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    TState state;
    fields >> kind >> state.Ns >> state.Sum[0] >> state.Sum[1] >> state.Modified[0] >>
        state.Modified[1];
    if (!fields) {
      ADD_FAILURE() << "torn log line: " << line;
      continue;
    }
    if (kind == "start") {
      fields >> log.Offered;
      log.Start = state;
    }
    log.States.push_back(state);
  }
  return log;
}

// One copy as it lies in the folder, read without the store.
struct TFoundCopy {
  std::string Sum;
  bool Whole = false;
  std::string Problem;
};

std::string ValueOf(const std::string& sidecar, const std::string& key) {
  std::istringstream lines(sidecar);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

// The copies of the process `pid`, by slot (0 editor, 1 library).
std::map<int, TFoundCopy> CopiesOf(const fs::path& folder, pid_t pid) {
  std::map<int, TFoundCopy> copies;
  std::error_code error;
  const std::string prefix = std::to_string(pid) + "-";
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() < 5 ||
        name.compare(name.size() - 5, 5, ".info") != 0) {
      continue;
    }
    const std::vector<unsigned char> text = ReadBytes(it->path().string());
    const std::string sidecar(text.begin(), text.end());
    const int slot = ValueOf(sidecar, "slot") == "library" ? 1 : 0;
    const std::string owner = name.substr(0, name.find('-', prefix.size()));
    const std::string stem = name.substr(0, name.size() - 5);
    const std::vector<unsigned char> bytes =
        ReadBytes((folder / (stem + "-" + ValueOf(sidecar, "copy") + ".vt")).string());
    TFoundCopy& copy = copies[slot];
    if (bytes.size() != static_cast<std::size_t>(WorldFileSize)) {
      copy.Problem = name + ": the level holds " + std::to_string(bytes.size()) + " bytes";
      continue;
    }
    TWorldFileBytes array{};
    std::copy(bytes.begin(), bytes.end(), array.begin());
    copy.Sum = RecoveryChecksum(array);
    copy.Whole = copy.Sum == ValueOf(sidecar, "checksum");
    if (!copy.Whole) {
      copy.Problem = name + ": the level does not match its sidecar";
    }
  }
  return copies;
}

std::vector<std::string> FilesOf(const fs::path& folder, pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  const std::string prefix = std::to_string(pid) + "-";
  const std::string temporary = ".mapwright-" + prefix;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 || name.rfind(temporary, 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

// The copies a killed editor must have left: for each slot, none or one of these sums. Checks
// what it found against the editor's log on the way.
struct TExpected {
  std::optional<std::string> Sum[2];
};

TExpected CheckKilled(const TLog& log, const std::map<int, TFoundCopy>& found, long long killNs,
                      int& copiesChecked) {
  TExpected expected;
  const long long oldest = killNs - std::chrono::nanoseconds(Interval + Margin).count();
  for (int slot = 0; slot < 2; ++slot) {
    const auto copy = found.find(slot);
    const char* name = slot == 0 ? "editor" : "library";
    if (log.States.empty()) {
      EXPECT_EQ(copy, found.end()) << name << ": a copy before the editor was up";
      continue;
    }
    if (copy == found.end()) {
      // None is fine while the level is unmodified, or has been so recently.
      bool excused = !log.States.back().Modified[slot];
      for (std::size_t k = 0; k < log.States.size(); ++k) {
        const long long end = k + 1 < log.States.size() ? log.States[k + 1].Ns : killNs;
        excused = excused || (!log.States[k].Modified[slot] && end >= oldest);
      }
      EXPECT_TRUE(excused) << name << ": no copy of a level modified for longer than "
                           << (Interval + Margin).count() << " ms";
      continue;
    }
    ++copiesChecked;
    EXPECT_TRUE(copy->second.Whole) << name << ": " << copy->second.Problem;
    bool recent = false, seen = false;
    for (std::size_t k = 0; k < log.States.size(); ++k) {
      if (log.States[k].Sum[slot] != copy->second.Sum || !log.States[k].Modified[slot]) {
        continue;
      }
      seen = true;
      const long long end = k + 1 < log.States.size() ? log.States[k + 1].Ns : killNs;
      recent = recent || end >= oldest;
    }
    EXPECT_TRUE(seen) << name << ": the copy is no level the editor showed";
    EXPECT_TRUE(recent) << name << ": the copy is older than " << (Interval + Margin).count()
                        << " ms of editing";
    expected.Sum[slot] = copy->second.Sum;
  }
  return expected;
}

class TDriver : public TKillableChild {
 public:
  // The driver's error output goes to `errors`, for a failed run to show.
  TDriver(const fs::path& program, const std::string& log, unsigned seed, const std::string& answer,
          const std::string& mode, const std::string& errors)
      : TKillableChild({RECOVERY_DRIVER, program.string(), log, std::to_string(seed), answer, mode},
                       errors) {}

  // The moment of the kill, on the clock of the log.
  long long Kill() {
    const long long at = Ns(TClock::now());
    Exited = !TKillableChild::Kill();
    return at;
  }
  bool Exited = false;
};

bool WaitForStart(const std::string& log, std::chrono::milliseconds limit) {
  const auto until = TClock::now() + limit;
  while (TClock::now() < until) {
    if (ReadLog(log).Start) {
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

std::string SumOf(const TRawLevel& level) {
  return RecoveryChecksum(level);
}

TEST(RecoveryKill, KilledEditorsLeaveWholeRecentCopiesThatRestoreAndDiscardAsAsked) {
  unsigned seed = std::random_device()();
  if (const char* given = std::getenv("MAPWRIGHT_RECOVERY_SEED")) {
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  std::cout << "[ seed     ] MAPWRIGHT_RECOVERY_SEED=" << seed << std::endl;
  std::mt19937 random(seed);
  const auto started = TClock::now();

  TTempDir work;
  const fs::path program = work.Path() / "program";
  fs::create_directories(program);
  TRawLevel library;
  for (int i = 0; i < LevelCells; ++i) {
    library.Cells[i] = static_cast<std::int16_t>(i % 500);
  }
  TEditLevel libraryFile;
  std::copy(std::begin(library.Cells), std::end(library.Cells), std::begin(libraryFile.Cells));
  ASSERT_TRUE(libraryFile.Save((program / "library.vt0").string()));
  const std::string freshSum[2] = {SumOf(TRawLevel()), SumOf(library)};
  ::setenv("XDG_STATE_HOME", (work.Path() / "state").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (work.Path() / "config").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const fs::path folder = work.Path() / "state" / "mapwright" / "recovery";

  // The editor beside the others, started before any copy exists, so it is offered nothing.
  const std::string besideLog = (work.Path() / "beside.log").string();
  const std::string errors = (work.Path() / "errors.txt").string();
  TDriver beside(program, besideLog, seed ^ 0x5a5a5a5au, "later", "edit", errors);
  ASSERT_TRUE(WaitForStart(besideLog, 20s));

  TExpected expected;  // what the last killed editor left
  pid_t owner = 0;     // and which it was
  std::set<pid_t> discarded;
  int kills = 0, copiesChecked = 0, restored = 0, discards = 0, laters = 0;
  for (int round = 0; round < Rounds; ++round) {
    const int roll = std::uniform_int_distribution<int>(0, 9)(random);
    const std::string answer = roll < 6 ? "restore" : roll < 8 ? "discard" : "later";
    const bool anyCopy = expected.Sum[0] || expected.Sum[1];
    const std::string log = (work.Path() / ("round" + std::to_string(round) + ".log")).string();
    TDriver driver(program, log, seed + static_cast<unsigned>(round), answer,
                   answer == "later" ? "idle" : "edit", errors);
    ASSERT_TRUE(WaitForStart(log, 20s)) << "round " << round;
    const pid_t pid = driver.Pid;
    const TLog first = ReadLog(log);
    ASSERT_TRUE(first.Start);
    EXPECT_EQ(first.Offered, (expected.Sum[0] ? 1 : 0) + (expected.Sum[1] ? 1 : 0))
        << "round " << round << ": the dialog listed other copies than the last editor left";
    for (int slot = 0; slot < 2; ++slot) {
      const bool back = anyCopy && answer == "restore" && expected.Sum[slot];
      EXPECT_EQ(first.Start->Sum[slot], back ? *expected.Sum[slot] : freshSum[slot])
          << "round " << round << " slot " << slot << " after " << answer;
      EXPECT_EQ(first.Start->Modified[slot], back) << "round " << round << " slot " << slot;
    }
    if (answer == "later") {
      // Kept as they were for the next editor.
      const std::map<int, TFoundCopy> kept = CopiesOf(folder, owner);
      for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(kept.count(slot) != 0, expected.Sum[slot].has_value()) << "round " << round;
        if (kept.count(slot) != 0 && expected.Sum[slot]) {
          EXPECT_EQ(kept.at(slot).Sum, *expected.Sum[slot]) << "round " << round;
        }
      }
    } else if (anyCopy) {
      // Taken or discarded: every file of the old editor is gone, its temporaries too.
      EXPECT_EQ(FilesOf(folder, owner), std::vector<std::string>{}) << "round " << round;
      if (answer == "discard") {
        discarded.insert(owner);
      }
    }
    restored += anyCopy && answer == "restore";
    discards += anyCopy && answer == "discard";
    laters += anyCopy && answer == "later";

    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 1400)(random)));
    const long long killNs = driver.Kill();
    ++kills;
    EXPECT_FALSE(driver.Exited) << "round " << round << ": the editor ended before the kill";
    for (const pid_t gone : discarded) {
      EXPECT_EQ(FilesOf(folder, gone), std::vector<std::string>{})
          << "round " << round << ": a discarded copy came back";
    }
    if (answer == "later") {
      // An editor that only offered and waited writes nothing of its own.
      EXPECT_EQ(FilesOf(folder, pid), std::vector<std::string>{}) << "round " << round;
      continue;
    }
    expected = CheckKilled(ReadLog(log), CopiesOf(folder, pid), killNs, copiesChecked);
    owner = pid;
  }

  // The editor beside: killed last, its copies untouched by all the others.
  const pid_t besidePid = beside.Pid;
  const long long killNs = beside.Kill();
  ++kills;
  CheckKilled(ReadLog(besideLog), CopiesOf(folder, besidePid), killNs, copiesChecked);

  const double seconds = std::chrono::duration<double>(TClock::now() - started).count();
  std::cout << "[ figures  ] rounds " << Rounds << ", kills " << kills << ", copies checked "
            << copiesChecked << ", restored " << restored << ", discarded " << discards
            << ", later " << laters << ", " << seconds << " s" << std::endl;
  EXPECT_GT(copiesChecked, Rounds / 3) << "too few copies to prove anything";
  if (::testing::Test::HasFailure()) {
    const std::vector<unsigned char> text = ReadBytes(errors);
    std::cout << "--- the editors' error output:\n" << std::string(text.begin(), text.end());
  }
}

}  // namespace
