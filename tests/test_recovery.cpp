// Recovery copies without the window: when the clock says a copy is due, what the store writes
// and lists, whose copies another "process" may take (two stores stand for two editors; a
// child that has exited gives the id of an editor that no longer runs), damaged and torn
// copies, and a full disk made through the system-call seam, which fails for root too.
#include "level/Tdocumentu.h"
#include "level/TrecoveryU.h"
#include "platform/Tsyscallsu.h"

#include "FullDiskCalls.h"
#include "RecoveryTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// ---- The clock. ---------------------------------------------------------------------------------

using TTime = TRecoveryClock::TTime;
using TMs = std::chrono::milliseconds;

TTime At(long long ms) {
  return TTime(TMs(ms));
}

enum class TEvent { Changed, Written, Failed, Cleared };
struct TStep {
  TEvent Event;
  long long Ms;
};
struct TClockCase {
  const char* Name;
  std::vector<TStep> Steps;
  std::optional<long long> DueMs;  // none: nothing waits
};

class RecoveryClockCases : public ::testing::TestWithParam<TClockCase> {};

std::vector<TStep> EverySecond(long long from, long long to) {
  std::vector<TStep> steps;
  for (long long ms = from; ms <= to; ms += 1000) {
    steps.push_back({TEvent::Changed, ms});
  }
  return steps;
}

// Interval 10 s, idle 1.5 s, as in the editor.
const TClockCase ClockCases[] = {
    {"Nothing", {}, std::nullopt},
    {"OneChangeWaitsForIdle", {{TEvent::Changed, 0}}, 1500},
    {"LaterChangePushesIdle", {{TEvent::Changed, 0}, {TEvent::Changed, 1000}}, 2500},
    {"SteadyEditingIsWrittenAfterTheInterval", EverySecond(0, 9000), 10000},
    {"WrittenLeavesNothing", {{TEvent::Changed, 0}, {TEvent::Written, 1500}}, std::nullopt},
    {"ChangeAfterWriteStartsAgain",
     {{TEvent::Changed, 0}, {TEvent::Written, 1500}, {TEvent::Changed, 4000}},
     5500},
    {"FailureRetriesOneIntervalLater", {{TEvent::Changed, 0}, {TEvent::Failed, 1500}}, 11500},
    {"FailureThenChangesStillWaitForTheRetry",
     {{TEvent::Changed, 0}, {TEvent::Failed, 1500}, {TEvent::Changed, 2000}},
     11500},
    {"ClearedLeavesNothing", {{TEvent::Changed, 0}, {TEvent::Cleared, 500}}, std::nullopt},
};

TEST_P(RecoveryClockCases, DueAt) {
  TRecoveryClock clock;
  for (const TStep& step : GetParam().Steps) {
    switch (step.Event) {
      case TEvent::Changed:
        clock.Changed(At(step.Ms));
        break;
      case TEvent::Written:
        clock.Written(At(step.Ms));
        break;
      case TEvent::Failed:
        clock.Failed(At(step.Ms));
        break;
      case TEvent::Cleared:
        clock.Cleared();
        break;
    }
  }
  const std::optional<TTime> due = clock.DueAt();
  ASSERT_EQ(due.has_value(), GetParam().DueMs.has_value());
  if (due) {
    EXPECT_EQ(std::chrono::duration_cast<TMs>(due->time_since_epoch()).count(), *GetParam().DueMs);
    EXPECT_FALSE(clock.Due(*due - 1ms));
    EXPECT_TRUE(clock.Due(*due));
  }
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryClockCases, ::testing::ValuesIn(ClockCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The store. ---------------------------------------------------------------------------------

class RecoveryStoreTest : public ::testing::Test {
 protected:
  TTempDir Temp;
  std::string Folder = (Temp.Path() / "state" / "mapwright" / "recovery").string();

  // What an editor that was killed leaves: its copies, its lock no longer held.
  std::string LeaveCopies(const TRawLevel& editor, const std::string& fileName,
                          const TRawLevel* library = nullptr, pid_t pid = EndedPid()) {
    TRecoveryStore dead(Folder, pid);
    std::string error;
    EXPECT_TRUE(dead.Write(TRecoverySlot::Editor, editor, fileName, error)) << error;
    if (library != nullptr) {
      EXPECT_TRUE(dead.Write(TRecoverySlot::Library, *library, "/levels/library.vt1", error))
          << error;
    }
    return dead.Owner();
  }
};

TEST_F(RecoveryStoreTest, NothingIsCreatedUntilTheFirstCopy) {
  TRecoveryStore store(Folder, ::getpid());
  EXPECT_TRUE(store.Stale().empty());
  store.Remove(TRecoverySlot::Editor);
  EXPECT_FALSE(fs::exists(Temp.Path() / "state"));
}

TEST_F(RecoveryStoreTest, AnEndedEditorsCopiesAreOfferedTakenAndGone) {
  const TRawLevel editor = PatternLevel(1);
  const TRawLevel library = PatternLevel(2);
  const std::int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  LeaveCopies(editor, "/levels/a\nb.vt1", &library);
  EXPECT_EQ(fs::status(Folder).permissions() & fs::perms::all, fs::perms::owner_all);

  TRecoveryStore store(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = store.Stale();
  ASSERT_EQ(copies.size(), 2u);
  std::sort(copies.begin(), copies.end(),
            [](const TRecoveryCopy& a, const TRecoveryCopy& b) { return a.Slot < b.Slot; });
  EXPECT_EQ(copies[0].Slot, TRecoverySlot::Editor);
  EXPECT_EQ(copies[0].FileName, "/levels/a\nb.vt1");
  EXPECT_EQ(copies[1].Slot, TRecoverySlot::Library);
  EXPECT_EQ(copies[1].FileName, "/levels/library.vt1");
  for (const TRecoveryCopy& copy : copies) {
    EXPECT_FALSE(copy.Damaged) << copy.Problem;
    EXPECT_GE(copy.Time, before);
  }

  TRawLevel taken;
  std::string error;
  ASSERT_TRUE(store.Take(copies[0], taken, error));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(SameCells(taken, editor));
  // Taken: now this process's copy, kept with its file name until this editor lets it go.
  EXPECT_TRUE(store.Has(TRecoverySlot::Editor));
  store.Discard(copies[1]);
  copies.clear();

  TRecoveryStore other(Folder, ::getpid());
  EXPECT_TRUE(other.Stale().empty()) << "a running editor's copy, or a discarded one, came back";
  store.Remove(TRecoverySlot::Editor);
}

TEST_F(RecoveryStoreTest, ARunningEditorsCopiesAreNeverOffered) {
  TRecoveryStore running(Folder, ::getpid());
  std::string error;
  ASSERT_TRUE(running.Write(TRecoverySlot::Editor, PatternLevel(3), "x.vt1", error)) << error;
  TRecoveryStore starting(Folder, ::getpid());
  EXPECT_TRUE(starting.Stale().empty());
  // Its lock let go but its process still there (a window closed without removing its copies,
  // in a process that goes on): still not offered.
  {
    TRecoveryStore closed(Folder, ::getpid());
    ASSERT_TRUE(closed.Write(TRecoverySlot::Editor, PatternLevel(4), "y.vt1", error)) << error;
  }
  EXPECT_TRUE(starting.Stale().empty());
  // The running editor's copy is still its own and whole.
  ASSERT_TRUE(running.Write(TRecoverySlot::Editor, PatternLevel(5), "x.vt1", error)) << error;
  EXPECT_TRUE(running.Has(TRecoverySlot::Editor));
}

// Killed, an editor lingers as a zombie until whatever started it collects its status; its
// copies are offered meanwhile.
TEST_F(RecoveryStoreTest, AKilledEditorNotYetCollectedCountsAsEnded) {
  const pid_t zombie = UncollectedPid();
  LeaveCopies(PatternLevel(7), "z.vt1", nullptr, zombie);
  TRecoveryStore starting(Folder, ::getpid());
  const std::vector<TRecoveryCopy> offered = starting.Stale();
  int status = 0;
  ::waitpid(zombie, &status, 0);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].FileName, "z.vt1");
}

TEST_F(RecoveryStoreTest, TwoStartingEditorsNeverBothTakeACopy) {
  LeaveCopies(PatternLevel(6), "a.vt1");
  TRecoveryStore first(Folder, ::getpid());
  TRecoveryStore second(Folder, ::getpid());
  std::vector<TRecoveryCopy> offered = first.Stale();
  ASSERT_EQ(offered.size(), 1u);
  // While the first one offers them, the second sees nothing.
  EXPECT_TRUE(second.Stale().empty());
  // "Later": the first lets them go, and the second may offer them.
  offered.clear();
  std::vector<TRecoveryCopy> again = second.Stale();
  ASSERT_EQ(again.size(), 1u);
  TRawLevel level;
  std::string error;
  ASSERT_TRUE(second.Take(again[0], level, error)) << error;
  again.clear();
  // Taken by the second, which still runs: never the first's.
  EXPECT_TRUE(first.Stale().empty());
  second.Remove(TRecoverySlot::Editor);
}

TEST_F(RecoveryStoreTest, DiscardedCopiesAndTheirOwnersFilesAreGone) {
  const TRawLevel library = PatternLevel(8);
  LeaveCopies(PatternLevel(7), "a.vt1", &library);
  {
    TRecoveryStore store(Folder, ::getpid());
    const std::vector<TRecoveryCopy> copies = store.Stale();
    ASSERT_EQ(copies.size(), 2u);
    for (const TRecoveryCopy& copy : copies) {
      store.Discard(copy);
    }
  }
  EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{});
  TRecoveryStore later(Folder, ::getpid());
  EXPECT_TRUE(later.Stale().empty());
}

bool IsSidecar(const std::string& path) {
  return path.size() > 5 && path.compare(path.size() - 5, 5, ".info") == 0;
}

TEST_F(RecoveryStoreTest, AKillBetweenTheLevelAndItsSidecarLeavesTheLastWholeCopy) {
  std::string error;
  {
    TRecoveryStore killed(Folder, EndedPid());
    ASSERT_TRUE(killed.Write(TRecoverySlot::Editor, PatternLevel(10), "a.vt1", error));
    ASSERT_TRUE(killed.Write(TRecoverySlot::Editor, PatternLevel(11), "a.vt1", error));
    // The third copy's level file is written over the first's; its sidecar never comes.
    TSyscalls calls = TSyscalls::Real();
    calls.Rename = [real = TSyscalls::Real()](const char* from, const char* to) {
      if (IsSidecar(to)) {
        errno = EIO;
        return -1;
      }
      return real.Rename(from, to);
    };
    TSyscallsOverride failing(calls);
    EXPECT_FALSE(killed.Write(TRecoverySlot::Editor, PatternLevel(12), "a.vt1", error));
    EXPECT_NE(error.find(".info"), std::string::npos) << error;
  }
  TRecoveryStore next(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = next.Stale();
  ASSERT_EQ(copies.size(), 1u);
  TRawLevel level;
  ASSERT_TRUE(next.Take(copies[0], level, error)) << error;
  EXPECT_TRUE(SameCells(level, PatternLevel(11)));
}

// ---- Damaged and torn copies. -------------------------------------------------------------------

struct TDamage {
  const char* Name;
  // Changes the dead editor's files: the sidecar's text, or the level file's bytes.
  std::function<void(std::string& sidecar, std::vector<unsigned char>& level)> Apply;
};

void ReplaceLine(std::string& text, const std::string& key, const std::string& line) {
  const std::size_t at = text.find("\n" + key + "=");
  ASSERT_NE(at, std::string::npos) << key;
  const std::size_t end = text.find('\n', at + 1);
  text.replace(at + 1, end - at - 1, line);
}

const TDamage Damages[] = {
    {"EmptySidecar", [](std::string& s, auto&) { s.clear(); }},
    {"OtherHeader", [](std::string& s, auto&) { s[0] = 'M'; }},
    {"CutSidecar", [](std::string& s, auto&) { s.resize(s.size() / 2); }},
    {"MissingChecksum", [](std::string& s, auto&) { ReplaceLine(s, "checksum", "x=1"); }},
    {"ShortChecksum", [](std::string& s, auto&) { ReplaceLine(s, "checksum", "checksum=ab"); }},
    {"DoubledKey", [](std::string& s, auto&) { s += "time=5\n"; }},
    {"NoSuchCopy", [](std::string& s, auto&) { ReplaceLine(s, "copy", "copy=2"); }},
    {"OtherSlot", [](std::string& s, auto&) { ReplaceLine(s, "slot", "slot=library"); }},
    {"OtherPid", [](std::string& s, auto&) { ReplaceLine(s, "pid", "pid=1"); }},
    {"BadEscape", [](std::string& s, auto&) { ReplaceLine(s, "file", "file=a\\q"); }},
    {"TornLevel", [](auto&, std::vector<unsigned char>& l) { l.resize(l.size() - 1); }},
    {"ChangedLevel", [](auto&, std::vector<unsigned char>& l) { l[100] ^= 1; }},
    {"LongerLevel", [](auto&, std::vector<unsigned char>& l) { l.push_back(0); }},
    {"NoLevel", [](auto&, std::vector<unsigned char>& l) { l.clear(); }},
};

class RecoveryDamageCases : public RecoveryStoreTest,
                            public ::testing::WithParamInterface<TDamage> {};

TEST_P(RecoveryDamageCases, AreListedAsDamagedNeverLoadedAndCanBeDiscarded) {
  LeaveCopies(PatternLevel(20), "a.vt1");
  std::string sidecarPath, levelPath;
  for (const std::string& name : FolderNames(Folder)) {
    if (IsSidecar(name)) {
      sidecarPath = Folder + "/" + name;
    } else if (name.size() > 3 && name.compare(name.size() - 3, 3, ".vt") == 0) {
      levelPath = Folder + "/" + name;
    }
  }
  ASSERT_FALSE(sidecarPath.empty());
  ASSERT_FALSE(levelPath.empty());
  const std::vector<unsigned char> sidecarBytes = ReadBytes(sidecarPath);
  std::string sidecar(sidecarBytes.begin(), sidecarBytes.end());
  std::vector<unsigned char> level = ReadBytes(levelPath);
  GetParam().Apply(sidecar, level);
  WriteBytes(sidecarPath, std::vector<unsigned char>(sidecar.begin(), sidecar.end()));
  if (level.empty()) {
    fs::remove(levelPath);
  } else {
    WriteBytes(levelPath, level);
  }

  TRecoveryStore store(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = store.Stale();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].Damaged);
  EXPECT_NE(copies[0].Problem, "");
  TRawLevel loaded;
  std::string error;
  EXPECT_FALSE(store.Take(copies[0], loaded, error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
  store.Discard(copies[0]);
  copies.clear();
  EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryDamageCases, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- A full disk. -------------------------------------------------------------------------------

TEST_F(RecoveryStoreTest, AFullDiskIsReportedOnceAndTheLastCopyStaysWhole) {
  TFullDiskCalls disk;
  {
    TRecoveryStore store(Folder, EndedPid());
    TLevelDocument document("Editor");
    TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
    const auto edit = [&](int code) {
      document.BeginEdit("Stamp");
      document.RecordBlock(0, 0, 1, 1);
      document.Level().SetCell(0, 0, static_cast<std::int16_t>(code));
      document.EndEdit();
    };

    TTime now = At(0);
    edit(1);
    keeper.DocumentChanged(now);
    now = *keeper.DueAt();
    EXPECT_EQ(keeper.Tick(now), "");
    ASSERT_TRUE(store.Has(TRecoverySlot::Editor));

    disk.Full = true;
    std::vector<std::string> reports;
    for (int round = 0; round < 5; ++round) {
      edit(2 + round);
      keeper.DocumentChanged(now);
      now = *keeper.DueAt();
      reports.push_back(keeper.Tick(now));
    }
    EXPECT_GT(disk.Refused, 0);
    ASSERT_NE(reports[0], "");
    EXPECT_NE(reports[0].find(std::strerror(ENOSPC)), std::string::npos) << reports[0];
    EXPECT_EQ(std::count(reports.begin(), reports.end(), ""), 4) << "told more than once";
    EXPECT_TRUE(document.Modified());

    // Room again: the copy catches up, and the next failure is told again.
    disk.Full = false;
    now = *keeper.DueAt();
    EXPECT_EQ(keeper.Tick(now), "");
    EXPECT_FALSE(keeper.DueAt().has_value());
    disk.Full = true;
    edit(50);
    keeper.DocumentChanged(now);
    EXPECT_NE(keeper.Tick(*keeper.DueAt()), "");
    disk.Full = false;
  }
  // What a kill now leaves: the copy written when the disk last had room, whole.
  TRecoveryStore next(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = next.Stale();
  ASSERT_EQ(copies.size(), 1u);
  TRawLevel level;
  std::string error;
  ASSERT_TRUE(next.Take(copies[0], level, error)) << error;
  EXPECT_EQ(level.Cells[0], 6);
}

// ---- The keeper. --------------------------------------------------------------------------------

TEST_F(RecoveryStoreTest, TheKeeperRemovesTheCopyWhenTheLevelEqualsItsFileAgain) {
  TRecoveryStore store(Folder, ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  document.BeginEdit("Stamp");
  document.RecordBlock(0, 0, 1, 1);
  document.Level().SetCell(0, 0, 9);
  document.EndEdit();
  keeper.DocumentChanged(At(0));
  EXPECT_EQ(keeper.Tick(*keeper.DueAt()), "");
  ASSERT_TRUE(store.Has(TRecoverySlot::Editor));
  EXPECT_EQ(FolderNames(Folder).size(), 3u);  // lock, level, sidecar
  document.Undo();
  keeper.DocumentChanged(At(2000));
  EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
  EXPECT_FALSE(keeper.DueAt().has_value());
  const std::vector<std::string> left = FolderNames(Folder);
  EXPECT_EQ(left.size(), 1u) << "only the lock, held while the editor runs";
}

TEST(RecoveryFolder, FollowsTheStateHome) {
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved =
      oldState ? std::optional<std::string>(oldState) : std::nullopt;
  const char* oldHome = std::getenv("HOME");
  const std::optional<std::string> savedHome =
      oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  struct TCase {
    const char* State;
    const char* Home;
    std::string Expected;
  };
  const TCase cases[] = {
      {"/xdg/state", "/home/u", "/xdg/state/mapwright/recovery"},
      {nullptr, "/home/u", "/home/u/.local/state/mapwright/recovery"},
      {"relative/state", "/home/u", "/home/u/.local/state/mapwright/recovery"},
      {"", "/home/u", "/home/u/.local/state/mapwright/recovery"},
  };
  for (const TCase& c : cases) {
    c.State ? ::setenv("XDG_STATE_HOME", c.State, 1) : ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", c.Home, 1);
    EXPECT_EQ(DefaultRecoveryFolder(), c.Expected) << (c.State ? c.State : "(unset)");
  }
  saved ? ::setenv("XDG_STATE_HOME", saved->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
  savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
