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

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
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

// Test times count from the clock's epoch, so At(1500) is the point whose time_since_epoch reads
// back as 1500 ms. No test of the clock or the keeper has to sleep.
TTime At(long long ms) {
  return TTime(TMs(ms));
}

// Each value stands for one call on TRecoveryClock, made by the switch in DueAt. Cleared() takes
// no time, so the Ms of a Cleared step has no effect on the result.
enum class TEvent { Changed, Written, Failed, Cleared };
struct TStep {
  TEvent Event;
  long long Ms;
};
struct TClockCase {
  const char* Name;
  std::vector<TStep> Steps;
  // The expected DueAt() after the last step, in milliseconds since the epoch that At() uses.
  std::optional<long long> DueMs;  // none: nothing waits
};

class RecoveryClockCases : public ::testing::TestWithParam<TClockCase> {};

// Both ends are included: EverySecond(0, 9000) gives ten changes, the last at 9000. Idle time
// alone would then ask for a copy at 10500, so an expected 10000 shows that the interval, counted
// from the first change, wins.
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

// Plays the steps in order into a fresh clock and compares when a copy is due. After a change at 0
// and a failure at 1500 the retry is due at 1500 + 10000 = 11500; a further change at 2000 would
// be idle at 3500, but must not bring the retry forward.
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
  // Has to stop the test on a mismatch: the block below dereferences DueMs, which is valid only
  // when both sides have a value.
  ASSERT_EQ(due.has_value(), GetParam().DueMs.has_value());
  if (due) {
    EXPECT_EQ(std::chrono::duration_cast<TMs>(due->time_since_epoch()).count(), *GetParam().DueMs);
    // Pins the boundary: one millisecond early is not due, the exact moment is. The keeper tests
    // rely on this when they tick at *DueAt().
    EXPECT_FALSE(clock.Due(*due - 1ms));
    EXPECT_TRUE(clock.Due(*due));
  }
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryClockCases, ::testing::ValuesIn(ClockCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- The store. ---------------------------------------------------------------------------------

class RecoveryStoreTest : public ::testing::Test {
 protected:
  // Declared before Folder, whose initializer calls Temp.Path(); members are initialized in the
  // order of their declaration.
  TTempDir Temp;
  // Three levels that do not exist yet, so the first Write has to create the parents too.
  std::string Folder = (Temp.Path() / "state" / "mapwright" / "recovery").string();

  // What an editor that was killed leaves: its copies, its lock no longer held.
  std::string LeaveCopies(const TRawLevel& editor, const std::string& fileName,
                          const TRawLevel* library = nullptr, pid_t pid = EndedPid()) {
    // The store is destroyed on return without Remove(), which lets its lock go and leaves the
    // files. The pid must belong to an ended process by default, because a copy under a live pid
    // is not offered even when its lock is free.
    TRecoveryStore dead(Folder, pid);
    std::string error;
    // EXPECT and not ASSERT, since a function that returns a value cannot use the ASSERT macros.
    EXPECT_TRUE(dead.Write(TRecoverySlot::Editor, editor, fileName, error)) << error;
    if (library != nullptr) {
      EXPECT_TRUE(dead.Write(TRecoverySlot::Library, *library, "/levels/library.vt1", error))
          << error;
    }
    // The owner is the common beginning of this editor's file names, its pid and a token joined by
    // '-'; CloneOwners takes it apart again.
    return dead.Owner();
  }
};

TEST_F(RecoveryStoreTest, NothingIsCreatedUntilTheFirstCopy) {
  TRecoveryStore store(Folder, ::getpid());
  EXPECT_TRUE(store.Stale().empty());
  // Removing a copy that was never written must be harmless and must not create the folder on the
  // way. The check below looks at the topmost folder, so a parent left behind would show as well.
  store.Remove(TRecoverySlot::Editor);
  EXPECT_FALSE(fs::exists(Temp.Path() / "state"));
}

TEST_F(RecoveryStoreTest, AnEndedEditorsCopiesAreOfferedTakenAndGone) {
  const TRawLevel editor = PatternLevel(1);
  const TRawLevel library = PatternLevel(2);
  // Cut to whole seconds, so that a copy stamped in seconds within this same second still compares
  // as not older.
  const std::int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
  // The line break in the name is deliberate: the sidecar holds one key=value per line, so the
  // name comes back whole only if it is escaped on writing and unescaped on reading.
  LeaveCopies(editor, "/levels/a\nb.vt1", &library);
  // The mode must be exactly 0700: full access for the owner and none for the group or others.
  EXPECT_EQ(fs::status(Folder).permissions() & fs::perms::all, fs::perms::owner_all);

  TRecoveryStore store(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = store.Stale();
  ASSERT_EQ(copies.size(), 2u);
  // The order in which Stale() lists copies is not relied on; sorting by slot puts Editor first,
  // so that the indexes below are fixed.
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
  // The result and the error are checked apart because Take can return true and still report an
  // error, when the level was read but could not be kept as this process's own copy.
  ASSERT_TRUE(store.Take(copies[0], taken, error));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(SameCells(taken, editor));
  // Taken: now this process's copy, kept with its file name until this editor lets it go.
  EXPECT_TRUE(store.Has(TRecoverySlot::Editor));
  store.Discard(copies[1]);
  // The listed copies hold the claim on the dead editor's files. Letting them go first means that
  // what the next store sees depends on the files and on who owns them, not on a claim still held
  // here.
  copies.clear();

  TRecoveryStore other(Folder, ::getpid());
  EXPECT_TRUE(other.Stale().empty()) << "a running editor's copy, or a discarded one, came back";
  store.Remove(TRecoverySlot::Editor);
}

TEST_F(RecoveryStoreTest, ARunningEditorsCopiesAreNeverOffered) {
  TRecoveryStore running(Folder, ::getpid());
  std::string error;
  ASSERT_TRUE(running.Write(TRecoverySlot::Editor, PatternLevel(3), "x.vt1", error)) << error;
  // Several stores may share one pid: each has an owner name of its own, so their files lie side
  // by side in the folder.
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
  // A child that has exited but has not been waited for, so its pid still exists in the process
  // table.
  const pid_t zombie = UncollectedPid();
  LeaveCopies(PatternLevel(7), "z.vt1", nullptr, zombie);
  TRecoveryStore starting(Folder, ::getpid());
  const std::vector<TRecoveryCopy> offered = starting.Stale();
  // Collected only after Stale() has looked, or this would test an ordinary ended process. It
  // comes before the ASSERT so that a failure does not leave the zombie behind.
  int status = 0;
  ::waitpid(zombie, &status, 0);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].FileName, "z.vt1");
}

TEST_F(RecoveryStoreTest, TwoStartingEditorsNeverBothTakeACopy) {
  LeaveCopies(PatternLevel(6), "a.vt1");
  TRecoveryStore first(Folder, ::getpid());
  TRecoveryStore second(Folder, ::getpid());
  // These entries carry the claim, not the store: first stays alive throughout, and it is
  // offered.clear() further down that frees the copy for second.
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
  // Dropping the list must not give the copy back. Take has made it second's own, and from here on
  // second's ownership protects it and not the claim.
  again.clear();
  // Taken by the second, which still runs: never the first's.
  EXPECT_TRUE(first.Stale().empty());
  second.Remove(TRecoverySlot::Editor);
}

TEST_F(RecoveryStoreTest, DiscardedCopiesAndTheirOwnersFilesAreGone) {
  const TRawLevel library = PatternLevel(8);
  LeaveCopies(PatternLevel(7), "a.vt1", &library);
  {
    // The inner block ends the claims and the store before the folder is looked at.
    TRecoveryStore store(Folder, ::getpid());
    const std::vector<TRecoveryCopy> copies = store.Stale();
    ASSERT_EQ(copies.size(), 2u);
    for (const TRecoveryCopy& copy : copies) {
      store.Discard(copy);
    }
  }
  // Nothing at all may remain: not the level files and sidecars, not the dead owner's lock, and no
  // lock of the store that only looked and discarded.
  EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{});
  TRecoveryStore later(Folder, ::getpid());
  EXPECT_TRUE(later.Stale().empty());
}

// Accepts a bare name or a whole path, as just the ending counts. A name that is nothing but
// ".info" is not taken for a sidecar.
bool IsSidecar(const std::string& path) {
  return path.size() > 5 && path.compare(path.size() - 5, 5, ".info") == 0;
}

TEST_F(RecoveryStoreTest, AKillBetweenTheLevelAndItsSidecarLeavesTheLastWholeCopy) {
  std::string error;
  {
    // An ended pid, so that the copies are offered to the next store although the test process
    // itself still runs.
    TRecoveryStore killed(Folder, EndedPid());
    ASSERT_TRUE(killed.Write(TRecoverySlot::Editor, PatternLevel(10), "a.vt1", error));
    ASSERT_TRUE(killed.Write(TRecoverySlot::Editor, PatternLevel(11), "a.vt1", error));
    // The third copy's level file is written over the first's; its sidecar never comes.
    TSyscalls calls = TSyscalls::Real();
    // Fails just the rename that would put a sidecar in place; the level file's rename goes
    // through. The real calls are captured by value, so the replacement reaches the system
    // directly and does not call itself through the seam.
    calls.Rename = [real = TSyscalls::Real()](const char* from, const char* to) {
      if (IsSidecar(to)) {
        errno = EIO;
        return -1;
      }
      return real.Rename(from, to);
    };
    TSyscallsOverride failing(calls);
    EXPECT_FALSE(killed.Write(TRecoverySlot::Editor, PatternLevel(12), "a.vt1", error));
    // The error has to name the file that could not be put in place, here the sidecar.
    EXPECT_NE(error.find(".info"), std::string::npos) << error;
  }
  TRecoveryStore next(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = next.Stale();
  ASSERT_EQ(copies.size(), 1u);
  TRawLevel level;
  ASSERT_TRUE(next.Take(copies[0], level, error)) << error;
  // Level 11 and not 12: the sidecar in place is still the second write's and names the second
  // write's level file, which the third write did not touch. If a write reused the file that the
  // current sidecar names, this copy would be lost.
  EXPECT_TRUE(SameCells(level, PatternLevel(11)));
}

// ---- Damaged and torn copies. -------------------------------------------------------------------

struct TDamage {
  // Becomes the test's name through INSTANTIATE_TEST_SUITE_P, so it must be unique in the table
  // and made of letters and digits. The same holds for the other case tables.
  const char* Name;
  // Changes the dead editor's files: the sidecar's text, or the level file's bytes.
  std::function<void(std::string& sidecar, std::vector<unsigned char>& level)> Apply;
};

// Swaps one whole line of a sidecar and leaves the line breaks around it: with key "copy" and line
// "copy=2", "\ncopy=0\n" becomes "\ncopy=2\n". The search includes the break before the key, so a
// key that merely ends in the same letters does not match, and neither does the first line, the
// header.
void ReplaceLine(std::string& text, const std::string& key, const std::string& line) {
  const std::size_t at = text.find("\n" + key + "=");
  // A failed ASSERT leaves just this function, with the text unchanged; the calling test goes on
  // but is marked as failed.
  ASSERT_NE(at, std::string::npos) << key;
  const std::size_t end = text.find('\n', at + 1);
  // If the key is on a last line without a break, end is npos and the count runs past the text;
  // replace() cuts it to what is there.
  text.replace(at + 1, end - at - 1, line);
}

// One fault per case, so that each check is proved by itself. ChangedLevel flips a single bit and
// keeps the size, which leaves the checksum as the way to notice it; TornLevel and LongerLevel are
// one byte off in either direction. OtherSlot and OtherPid are well-formed lines that contradict
// the name of the file they stand in. NoLevel empties the bytes, which the test turns into a
// missing file.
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

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one from RecoveryStoreTest.
class RecoveryDamageCases : public RecoveryStoreTest,
                            public ::testing::WithParamInterface<TDamage> {};

TEST_P(RecoveryDamageCases, AreListedAsDamagedNeverLoadedAndCanBeDiscarded) {
  LeaveCopies(PatternLevel(20), "a.vt1");
  std::string sidecarPath, levelPath;
  // LeaveCopies wrote one editor copy, so there is one sidecar and one level file to find; the
  // owner's lock matches neither ending and is left alone.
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
  // An empty level stands for a file that is gone, not for a file of no bytes.
  if (level.empty()) {
    fs::remove(levelPath);
  } else {
    WriteBytes(levelPath, level);
  }

  TRecoveryStore store(Folder, ::getpid());
  std::vector<TRecoveryCopy> copies = store.Stale();
  // A damaged copy is still listed, with its reason, so that the user can be told of it and can
  // discard it; silently skipping it would leave its files in the folder.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].Damaged);
  EXPECT_NE(copies[0].Problem, "");
  TRawLevel loaded;
  std::string error;
  // A failed Take must not make the copy this store's own either, hence the check of Has() below.
  EXPECT_FALSE(store.Take(copies[0], loaded, error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
  store.Discard(copies[0]);
  copies.clear();
  // Discard has to find the files without trusting the sidecar, which in some cases is empty or
  // names another copy, slot or pid.
  EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryDamageCases, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- A full disk. -------------------------------------------------------------------------------

TEST_F(RecoveryStoreTest, AFullDiskIsReportedOnceAndTheLastCopyStaysWhole) {
  TFullDiskCalls disk;
  {
    // Under an ended pid, so that the store at the end of the test is offered what this one
    // leaves.
    TRecoveryStore store(Folder, EndedPid());
    TLevelDocument document("Editor");
    TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
    // One whole edit of cell (0, 0), so the cell's value tells which edit a copy was made of. The
    // block is recorded before the cell changes, so that the old value is there for Undo.
    const auto edit = [&](int code) {
      document.BeginEdit("Stamp");
      document.RecordBlock(0, 0, 1, 1);
      document.Level().SetCell(0, 0, static_cast<std::int16_t>(code));
      document.EndEdit();
    };

    TTime now = At(0);
    edit(1);
    keeper.DocumentChanged(now);
    // Moves the test's time straight to the moment the copy is due: from 0 to 1500.
    now = *keeper.DueAt();
    EXPECT_EQ(keeper.Tick(now), "");
    ASSERT_TRUE(store.Has(TRecoverySlot::Editor));

    disk.Full = true;
    std::vector<std::string> reports;
    // The first failing tick comes one idle time after the edit, at 3000, and the following ones
    // an interval apart: 13000, 23000, 33000 and 43000. The cell gets 2, 3, 4, 5 and 6, while the
    // copy on disk stays at 1.
    for (int round = 0; round < 5; ++round) {
      edit(2 + round);
      keeper.DocumentChanged(now);
      now = *keeper.DueAt();
      reports.push_back(keeper.Tick(now));
    }
    // Shows that the refusals really came from the seam; without it the test could pass on an
    // unrelated error.
    EXPECT_GT(disk.Refused, 0);
    ASSERT_NE(reports[0], "");
    EXPECT_NE(reports[0].find(std::strerror(ENOSPC)), std::string::npos) << reports[0];
    // Five ticks failed and four of them say nothing: the first failure is reported and the
    // repeats stay quiet until a write succeeds.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), ""), 4) << "told more than once";
    // Writing recovery copies, or failing to, is not saving: the document still has changes to
    // save.
    EXPECT_TRUE(document.Modified());

    // Room again: the copy catches up, and the next failure is told again.
    disk.Full = false;
    // No new edit is needed here: the failed tick has left a retry waiting, so DueAt() has a
    // value.
    now = *keeper.DueAt();
    EXPECT_EQ(keeper.Tick(now), "");
    EXPECT_FALSE(keeper.DueAt().has_value());
    disk.Full = true;
    edit(50);
    keeper.DocumentChanged(now);
    // A success in between resets the silence, so this failure is told although it is the same
    // error as before.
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
  // Cell 6 is from the last of the five edits (2 + 4), written once there was room. The edit to 50
  // met the full disk again and must not have harmed that copy.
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
  // Undoing the single edit makes the level equal to what the document started with, so there is
  // nothing left to recover.
  document.Undo();
  // The copy goes within DocumentChanged itself; no Tick follows. Were it left until the next one,
  // a kill in between would offer a level with no changes in it.
  keeper.DocumentChanged(At(2000));
  EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
  EXPECT_FALSE(keeper.DueAt().has_value());
  const std::vector<std::string> left = FolderNames(Folder);
  EXPECT_EQ(left.size(), 1u) << "only the lock, held while the editor runs";
}

// ---- Whose folder. ------------------------------------------------------------------------------

struct TFolderCase {
  const char* Name;
  // Changes the folder (or what is above it) after the copies were left there.
  std::function<void(const fs::path& folder)> Apply;
  const char* Said;  // in the reason, empty when the copies are offered
};

// The folder above counts as well, since whoever may write there can rename the recovery folder
// and put another in its place. A link is refused wherever it leads, even to a private folder of
// our own.
const TFolderCase FolderCases[] = {
    {"WritableByAll", OpenToAll, "another user may write into it"},
    {"WritableByTheGroup",
     [](const fs::path& f) { fs::permissions(f, fs::perms::group_write, fs::perm_options::add); },
     "another user may write into it"},
    {"OwnedByAnotherUser", [](const fs::path& f) { ASSERT_TRUE(GiveAway(f)); },
     "belongs to another user"},
    {"ALinkToAnOpenFolder", SwapForLinkToOpenFolder, "is a symbolic link"},
    {"ALinkToAPrivateFolder",
     [](const fs::path& f) {
       // The real folder moves aside and a link takes its name. Owner, mode and contents are the
       // same through the link, so the link itself is the one thing left to object to.
       const fs::path real = f.string() + ".real";
       fs::rename(f, real);
       fs::create_symlink(real, f);
     },
     "is a symbolic link"},
    {"AFolderAboveWritableByAll", [](const fs::path& f) { OpenToAll(f.parent_path()); },
     "another user may write into it"},
    {"AFolderAboveOwnedByAnotherUser",
     [](const fs::path& f) { ASSERT_TRUE(GiveAway(f.parent_path())); }, "belongs to another user"},
    // As /tmp: others may add names but not take ours away.
    {"AStickyFolderAboveIsFine",
     [](const fs::path& f) {
       // Mode 01777. In a sticky folder a name can be removed or renamed only by the owner of the
       // file, the owner of the folder or root, so the recovery folder cannot be swapped by
       // others.
       fs::permissions(f.parent_path(), fs::perms::all | fs::perms::sticky_bit);
     },
     ""},
};

class RecoveryFolderCases : public RecoveryStoreTest,
                            public ::testing::WithParamInterface<TFolderCase> {};

TEST_P(RecoveryFolderCases, AFolderOthersMayChangeIsNotReadAtAll) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give folders to another user";
  }
  // The planted copy names this file as its own. Its bytes are compared at the end, to show that a
  // refused folder does not lead to a write on a file named inside it.
  const std::string victim = Temp.File("victim.conf");
  WriteBytes(victim, {'k', 'e', 'e', 'p'});
  const TRawLevel library = PatternLevel(31);
  LeaveCopies(PatternLevel(30), victim, &library);
  // Taken before Apply, as the reference for the checks that neither Stale nor Write adds or
  // removes a name.
  const std::vector<std::string> planted = FolderNames(Folder);
  GetParam().Apply(Folder);

  TRecoveryStore store(Folder, ::getpid());
  // Filled beforehand, so that the accepted case proves that Stale() sets the reason to empty and
  // does not just leave it alone.
  std::string refused = "(not told)";
  std::vector<TRecoveryCopy> copies = store.Stale(&refused);
  // An empty Said marks the folder as acceptable: both copies must then be offered, and the
  // refusal checks below do not apply.
  if (*GetParam().Said == '\0') {
    EXPECT_EQ(refused, "");
    EXPECT_EQ(copies.size(), 2u);
    return;
  }
  EXPECT_TRUE(copies.empty());
  // rfind with position 0 is a test for the beginning: the reason starts with the folder's path.
  EXPECT_EQ(refused.rfind(Folder + ": ", 0), 0u) << refused;
  EXPECT_NE(refused.find(GetParam().Said), std::string::npos) << refused;
  // Not read, so nothing in it was touched either; and nothing is written there.
  EXPECT_EQ(FolderNames(Folder), planted);
  std::string error;
  // Writing is held to the same rule as reading; otherwise the user's level would land in a folder
  // that others can change.
  EXPECT_FALSE(store.Write(TRecoverySlot::Editor, PatternLevel(32), "a.vt1", error));
  EXPECT_NE(error, "");
  EXPECT_EQ(FolderNames(Folder), planted);
  EXPECT_EQ(ReadBytes(victim), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryFolderCases, ::testing::ValuesIn(FolderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RecoveryStoreTest, ACopyKeepsTheIdentityOfItsFileAlsoWhenTaken) {
  const std::string file = Temp.File("level.vt1");
  ASSERT_TRUE(PatternLevel(33).Save(file));
  const TFileIdentity identity = FileIdentityOf(file);
  // Returns an iterator into the caller's vector, so it must be given a named vector that outlives
  // the result, not a temporary.
  const auto editorCopy = [](const std::vector<TRecoveryCopy>& copies) {
    return std::find_if(copies.begin(), copies.end(),
                        [](const TRecoveryCopy& c) { return c.Slot == TRecoverySlot::Editor; });
  };
  {
    TRecoveryStore dead(Folder, EndedPid());
    std::string error;
    // The editor copy records the identity and the library copy has none, so the checks below can
    // tell a kept identity from one made up on reading.
    ASSERT_TRUE(dead.Write(TRecoverySlot::Editor, PatternLevel(34), file, error, identity));
    ASSERT_TRUE(dead.Write(TRecoverySlot::Library, PatternLevel(35), "Untitled", error));
  }
  {
    // Taken by an editor that is killed in turn.
    TRecoveryStore taker(Folder, EndedPid());
    std::vector<TRecoveryCopy> copies = taker.Stale();
    ASSERT_EQ(copies.size(), 2u);
    for (const TRecoveryCopy& copy : copies) {
      EXPECT_FALSE(copy.Damaged) << copy.Problem;
      // The absence of an identity has to survive the sidecar too: the library copy must come back
      // with none and not with an empty one.
      EXPECT_EQ(copy.FileIdentity.has_value(), copy.Slot == TRecoverySlot::Editor);
    }
    const auto copy = editorCopy(copies);
    ASSERT_NE(copy, copies.end());
    EXPECT_EQ(copy->FileIdentity, identity);
    TRawLevel level;
    std::string error;
    // Take writes the copy again under the taker's name. If it dropped the identity there, a
    // second recovery would bring the level back untitled.
    ASSERT_TRUE(taker.Take(*copy, level, error));
    EXPECT_EQ(error, "");
  }
  TRecoveryStore next(Folder, ::getpid());
  const std::vector<TRecoveryCopy> again = next.Stale();
  // Two owners are involved now: the editor copy belongs to the taker, while the library copy,
  // which was not taken, is still the first dead editor's.
  ASSERT_EQ(again.size(), 2u);
  const auto copy = editorCopy(again);
  ASSERT_NE(copy, again.end());
  EXPECT_EQ(copy->FileIdentity, identity);
}

// The recovered level is its file's only while the file is still the one the copy was made of.
struct TRestoreCase {
  const char* Name;
  std::function<void(const std::string& file)> Change;  // after the copy was made
  bool Recorded;                                        // the sidecar has the identity
  // The expected result of RestoreRecoveredLevel: true when the document goes back to its file,
  // false when it becomes untitled.
  bool KeepsName;
};

// Keeping the name needs proof: without a recorded identity even an untouched file is not enough.
// In the last case the link leads to the very file the copy was made of and is still refused, so
// the path itself must be that file and links are not followed.
const TRestoreCase RestoreCases[] = {
    {"Unchanged", [](const std::string&) {}, true, true},
    {"NoIdentityRecorded", [](const std::string&) {}, false, false},
    {"Replaced",
     [](const std::string& f) {
       // Saved beside the file and renamed over it, so the path now holds a different file, not
       // the old one with new contents.
       ASSERT_TRUE(PatternLevel(41).Save(f + ".new"));
       fs::rename(f + ".new", f);
     },
     true, false},
    {"Deleted", [](const std::string& f) { fs::remove(f); }, true, false},
    {"ALinkInItsPlace",
     [](const std::string& f) {
       fs::rename(f, f + ".moved");
       fs::create_symlink(f + ".moved", f);
     },
     true, false},
};

class RecoveryRestoreCases : public ::testing::TestWithParam<TRestoreCase> {};

TEST_P(RecoveryRestoreCases, ALevelWhoseFileChangedComesBackUntitled) {
  TTempDir temp;
  const std::string file = temp.File("level.vt1");
  ASSERT_TRUE(PatternLevel(40).Save(file));
  // Read before Change runs, as a sidecar would have recorded it when the copy was made.
  const std::optional<TFileIdentity> identity =
      GetParam().Recorded ? std::optional<TFileIdentity>(FileIdentityOf(file)) : std::nullopt;
  GetParam().Change(file);
  // Read after Change, as the state that the restore must leave untouched; restoring fills the
  // document and does not write the file.
  const std::vector<unsigned char> before = ReadBytes(file);
  TLevelDocument document("Editor");
  EXPECT_EQ(RestoreRecoveredLevel(document, PatternLevel(42), file, identity),
            GetParam().KeepsName);
  EXPECT_TRUE(SameCells(document.Level(), PatternLevel(42)));
  EXPECT_TRUE(document.Modified());
  EXPECT_EQ(document.Untitled(), !GetParam().KeepsName);
  // An untitled document still offers the old path as a suggestion for saving. One that kept its
  // name has nothing to suggest.
  EXPECT_EQ(document.SuggestedFileName(), GetParam().KeepsName ? "" : file);
  EXPECT_EQ(ReadBytes(file), before);
  // Undone, the level is what it was made of: its file, or an empty level.
  document.Undo();
  EXPECT_TRUE(SameCells(document.Level(), GetParam().KeepsName ? PatternLevel(40) : TEditLevel()));
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryRestoreCases, ::testing::ValuesIn(RestoreCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RecoveryRestore, AnUntitledCopyHasNothingToSuggest) {
  TLevelDocument document("Editor");
  // With "Untitled" as the name there was no file at all, so the word must not turn up as a
  // suggested path. This differs from NoIdentityRecorded, where a real path is suggested.
  EXPECT_FALSE(RestoreRecoveredLevel(document, PatternLevel(43), "Untitled", std::nullopt));
  EXPECT_TRUE(document.Untitled());
  EXPECT_EQ(document.SuggestedFileName(), "");
  EXPECT_TRUE(SameCells(document.Level(), PatternLevel(43)));
}

// ---- Many copies, stray files, and looks at other owners. ---------------------------------------

// Counts the looks at one folder (each listing opens it) and the files removed, through the
// system-call seam.
class TFolderCalls {
 public:
  int Listings = 0;
  int Removals = 0;

  // The order of the members matters: MakeCalls() runs while Override is being initialized and its
  // functions read Folder through this, so Folder has to be declared before it. They keep this, so
  // the object must stay where it was made.
  explicit TFolderCalls(std::string folder) : Folder(std::move(folder)), Override(MakeCalls()) {}

 private:
  TSyscalls MakeCalls() {
    TSyscalls calls = TSyscalls::Real();
    const TSyscalls real = TSyscalls::Real();
    // Counts an open as a look when it asks for a directory and the path is exactly Folder.
    // Opening files inside, or the folder under another spelling, does not count.
    calls.Open = [this, real](const char* path, int flags, mode_t mode) {
      if ((flags & O_DIRECTORY) != 0 && Folder == path) {
        ++Listings;
      }
      return real.Open(path, flags, mode);
    };
    // Counts the attempts in whatever folder, including those that fail.
    calls.Unlink = [this, real](const char* path) {
      ++Removals;
      return real.Unlink(path);
    };
    return calls;
  }

  std::string Folder;
  TSyscallsOverride Override;
};

// Sixteen hexadecimal digits padded with zeros, plus the terminator, fill the 17 bytes: Token(7)
// is "0000000000000007". It takes the place of the second part of an owner's name.
std::string Token(int number) {
  char text[17];
  std::snprintf(text, sizeof text, "%016x", number);
  return text;
}

// `count` ended owners of one pid, each with a copy of the editor level like `model`'s.
void CloneOwners(const std::string& folder, const std::string& model, int count) {
  // Everything before the first '-' of the owner. The clones keep this pid because their sidecars
  // are byte copies and a pid unlike the one in the file name counts as damage.
  const std::string pid = model.substr(0, model.find('-'));
  for (const std::string& name : FolderNames(folder)) {
    // The '-' after the owner lets the level file and the sidecar through but not the lock, which
    // is named owner + ".lock"; the clones are therefore owners without a lock. The names were
    // listed before the loop, so clones are not cloned again.
    if (name.rfind(model + "-", 0) != 0) {
      continue;
    }
    const std::vector<unsigned char> bytes = ReadBytes(folder + "/" + name);
    for (int i = 0; i < count; ++i) {
      WriteBytes(folder + "/" + pid + "-" + Token(i) + name.substr(model.size()), bytes);
    }
  }
}

TEST_F(RecoveryStoreTest, DiscardOfManyCopiesLooksAtTheFolderOnce) {
  constexpr int Copies = 2500;
  const std::string model = LeaveCopies(PatternLevel(50), "a.vt1");
  // One less, as the model is itself the first of the 2500 copies.
  CloneOwners(Folder, model, Copies - 1);
  TRecoveryStore store(Folder, ::getpid());
  // Installed after the clones are written, so the counts cover the store's work alone.
  TFolderCalls calls(Folder);
  std::vector<TRecoveryCopy> copies = store.Stale();
  ASSERT_EQ(copies.size(), static_cast<std::size_t>(Copies));
  EXPECT_EQ(calls.Listings, 1);
  // Discarding the whole list in one call lets the look at the folder be shared. One look for each
  // copy would make 2501 listings here, and the time would grow with the square of the number of
  // copies.
  store.Discard(copies);
  EXPECT_EQ(calls.Listings, 2) << "Discard looked at the folder more than once";
  copies.clear();
  EXPECT_EQ(FolderNames(Folder), std::vector<std::string>{});
}

// Counts by the ending ".vt", so sidecars and locks are left out.
std::size_t LevelFilesIn(const std::string& folder) {
  const std::vector<std::string> names = FolderNames(folder);
  return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const auto& n) {
    return n.size() > 3 && n.compare(n.size() - 3, 3, ".vt") == 0;
  }));
}

TEST_F(RecoveryStoreTest, StrayFilesGoAFewThousandAtEachStartAndNeverHideACopy) {
  // A dead owner's copy, and the level files of dead owners without a sidecar.
  const std::string model = LeaveCopies(PatternLevel(51), "a.vt1");
  const std::string pid = model.substr(0, model.find('-'));
  // One and a half times what a single look may remove, so the first start cannot finish and a
  // later one has to go on.
  const int strays = RecoveryStrayRemovalsPerLook + RecoveryStrayRemovalsPerLook / 2;
  for (int i = 0; i < strays; ++i) {
    WriteBytes(Folder + "/" + pid + "-" + Token(i) + "-editor-0.vt", {1});
  }
  std::vector<std::size_t> left;
  for (int start = 0; start < 4; ++start) {
    TRecoveryStore store(Folder, ::getpid());
    TFolderCalls calls(Folder);
    // Goes out of scope at the end of each round and gives up its claim, so the next start can be
    // offered the same copy again.
    const std::vector<TRecoveryCopy> copies = store.Stale();
    ASSERT_EQ(copies.size(), 1u) << "start " << start;
    EXPECT_LE(calls.Removals, RecoveryStrayRemovalsPerLook) << "start " << start;
    // Less one for the level file of the real copy, which must survive every round; what is left
    // are the strays.
    left.push_back(LevelFilesIn(Folder) - 1);
  }
  EXPECT_GT(left[0], 0u) << "all removed at the first start";
  EXPECT_LT(left[0], static_cast<std::size_t>(strays)) << "none removed";
  EXPECT_LT(left[1], left[0]);
  EXPECT_EQ(left.back(), 0u);
}

// A look at another editor's files creates nothing: an owner without a lock file holds none.
TEST_F(RecoveryStoreTest, ALookAtOtherOwnersLeavesNoNewFileBehind) {
  std::string error;
  // A running editor (this process) whose lock file someone removed.
  TRecoveryStore running(Folder, ::getpid());
  ASSERT_TRUE(running.Write(TRecoverySlot::Editor, PatternLevel(52), "a.vt1", error)) << error;
  // From here on the missing lock says nothing about this editor: it has to be recognized as
  // running by its process.
  fs::remove(Folder + "/" + running.Owner() + ".lock");
  // Stray files of a running process's owner that has no lock.
  WriteBytes(Folder + "/" + std::to_string(::getpid()) + "-" + Token(7) + "-editor-1.vt", {1});
  // A running editor with its lock held.
  TRecoveryStore other(Folder, ::getpid());
  ASSERT_TRUE(other.Write(TRecoverySlot::Editor, PatternLevel(53), "b.vt1", error)) << error;
  // The comparison at the end is exact both ways: the look may not create a lock for the owners
  // without one, nor remove the files of a running process as strays.
  const std::vector<std::string> before = FolderNames(Folder);

  TRecoveryStore looking(Folder, ::getpid());
  EXPECT_TRUE(looking.Stale().empty());
  EXPECT_EQ(FolderNames(Folder), before);
}

// ---- Whose process. -----------------------------------------------------------------------------

// An editor is told from a process that got its pid later by its start time and boot.
struct TReuseCase {
  const char* Name;
  // A null Key leaves the sidecar as written, so it still describes this live process.
  const char* Key;  // the sidecar line changed, or none
  const char* Value;
  // True when the sidecar no longer fits the process that has the pid now, so its writer must have
  // ended.
  bool Offered;
};

// The pid is this test's own in all three cases. Changing either the start time or the boot is
// enough to make the owner a different, ended process.
const TReuseCase ReuseCases[] = {
    {"TheSameProcess", nullptr, nullptr, false},
    {"ALaterProcessWithItsPid", "start", "1", true},
    {"AnotherBoot", "boot", "00000000-0000-0000-0000-000000000000", true},
};

class RecoveryReuseCases : public RecoveryStoreTest,
                           public ::testing::WithParamInterface<TReuseCase> {};

TEST_P(RecoveryReuseCases, ADeadEditorsPidTakenByALiveProcessStillOffersItsCopies) {
  // Written under this (live) process's pid, its lock let go.
  {
    TRecoveryStore dead(Folder, ::getpid());
    std::string error;
    ASSERT_TRUE(dead.Write(TRecoverySlot::Editor, PatternLevel(54), "a.vt1", error)) << error;
  }
  if (GetParam().Key != nullptr) {
    for (const std::string& name : FolderNames(Folder)) {
      if (IsSidecar(name)) {
        const std::vector<unsigned char> bytes = ReadBytes(Folder + "/" + name);
        std::string text(bytes.begin(), bytes.end());
        // The sidecar is edited without touching its checksum line and must still be read as
        // whole, as the check of Damaged below shows.
        ReplaceLine(text, GetParam().Key, std::string(GetParam().Key) + "=" + GetParam().Value);
        WriteBytes(Folder + "/" + name, std::vector<unsigned char>(text.begin(), text.end()));
      }
    }
  }
  TRecoveryStore starting(Folder, ::getpid());
  const std::vector<TRecoveryCopy> copies = starting.Stale();
  ASSERT_EQ(copies.size(), GetParam().Offered ? 1u : 0u);
  if (GetParam().Offered) {
    EXPECT_FALSE(copies[0].Damaged) << copies[0].Problem;
    EXPECT_EQ(copies[0].FileName, "a.vt1");
  }
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryReuseCases, ::testing::ValuesIn(ReuseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- A long drag. -------------------------------------------------------------------------------

// A drag tells the keeper of its start only; a minute of it, a cell changed every 100 ms, still
// gets a copy at least every interval, the first one idle time in.
TEST_F(RecoveryStoreTest, ALongDragKeepsGettingCopies) {
  // Sidecars are counted because they come last: a level file alone is not yet a copy.
  int sidecars = 0;
  TSyscalls calls = TSyscalls::Real();
  calls.Rename = [&sidecars, real = TSyscalls::Real()](const char* from, const char* to) {
    sidecars += IsSidecar(to) ? 1 : 0;
    return real.Rename(from, to);
  };
  TSyscallsOverride counting(calls);
  TRecoveryStore store(Folder, ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  // The edit stays open for the whole loop and DocumentChanged is called once, so the keeper has
  // to notice by itself that the level goes on changing after each copy.
  document.BeginEdit("Stamp");
  keeper.DocumentChanged(At(0));
  std::vector<long long> copies;
  // 601 steps, one new cell each, filled row by row: step 0 is cell (0, 0), and after LevelWidth
  // steps the next row begins.
  for (long long ms = 0; ms <= 60000; ms += 100) {
    const int cell = static_cast<int>(ms / 100);
    document.RecordBlock(cell % LevelWidth, cell / LevelWidth, 1, 1);
    document.Level().SetCell(cell % LevelWidth, cell / LevelWidth, 7);
    const std::optional<TTime> due = keeper.DueAt();
    if (due && *due <= At(ms)) {
      const int before = sidecars;
      EXPECT_EQ(keeper.Tick(At(ms)), "");
      // A tick may find nothing to write, so a time is recorded only if a sidecar was really put
      // in place.
      if (sidecars > before) {
        copies.push_back(ms);
      }
    }
  }
  document.EndEdit();
  ASSERT_FALSE(copies.empty());
  EXPECT_LE(copies.front(), 1500);
  // The drag ends at 60000; with copies at most 10000 apart, the last cannot be earlier than
  // 50000.
  EXPECT_GE(copies.back(), 50000) << copies.size() << " copies, the last at " << copies.back();
  for (std::size_t i = 1; i < copies.size(); ++i) {
    EXPECT_LE(copies[i] - copies[i - 1], 10000)
        << "between " << copies[i - 1] << " and " << copies[i];
  }
  store.Remove(TRecoverySlot::Editor);
}

// ---- A restore on a full disk. ------------------------------------------------------------------

TEST_F(RecoveryStoreTest, ARestoreThatCannotKeepItsCopyLeavesTheOldOneInPlace) {
  LeaveCopies(PatternLevel(55), "a.vt1");
  // The names of the dead editor's files, to be found again after the failed restore.
  const std::vector<std::string> left = FolderNames(Folder);
  {
    TRecoveryStore store(Folder, ::getpid());
    std::vector<TRecoveryCopy> copies = store.Stale();
    ASSERT_EQ(copies.size(), 1u);
    // The disk fills up after the copy was listed, so it is Take's own write that is refused.
    TFullDiskCalls disk;
    disk.Full = true;
    TRawLevel level;
    std::string error;
    // True because the level itself was read and can be shown. The error beside it says that no
    // new copy could be kept, so a caller has to look at it even on success.
    EXPECT_TRUE(store.Take(copies[0], level, error));
    EXPECT_TRUE(SameCells(level, PatternLevel(55)));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    // The store must not claim a copy it failed to write. The old files may go only once the new
    // ones are in place, or a kill at this point would lose the level.
    EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
    EXPECT_GT(disk.Refused, 0);
  }
  for (const std::string& name : left) {
    EXPECT_TRUE(fs::exists(Folder + "/" + name)) << name << " is gone";
  }
  TRecoveryStore next(Folder, ::getpid());
  std::vector<TRecoveryCopy> again = next.Stale();
  ASSERT_EQ(again.size(), 1u);
  TRawLevel level;
  std::string error;
  // The names alone do not prove much; that the copy can be taken again, with the same cells,
  // shows its contents are whole.
  ASSERT_TRUE(next.Take(again[0], level, error)) << error;
  EXPECT_TRUE(SameCells(level, PatternLevel(55)));
  next.Remove(TRecoverySlot::Editor);
}

TEST(RecoveryFolder, FollowsTheStateHome) {
  // Copied into a string below, because the pointer that getenv returns may become invalid at the
  // next setenv or unsetenv of that variable.
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved =
      oldState ? std::optional<std::string>(oldState) : std::nullopt;
  const char* oldHome = std::getenv("HOME");
  const std::optional<std::string> savedHome =
      oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
  struct TCase {
    // Null stands for an unset variable, which is a different case from one that is set to an
    // empty string.
    const char* State;
    const char* Home;
    std::string Expected;
  };
  // XDG_STATE_HOME counts when it is an absolute path. Unset, relative or empty, it gives way to
  // .local/state under HOME.
  const TCase cases[] = {
      {"/xdg/state", "/home/u", "/xdg/state/mapwright/recovery"},
      {nullptr, "/home/u", "/home/u/.local/state/mapwright/recovery"},
      {"relative/state", "/home/u", "/home/u/.local/state/mapwright/recovery"},
      {"", "/home/u", "/home/u/.local/state/mapwright/recovery"},
  };
  for (const TCase& c : cases) {
    c.State ? ::setenv("XDG_STATE_HOME", c.State, 1) : ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", c.Home, 1);
    // EXPECT, so that a failing case does not leave the function before the variables are put
    // back.
    EXPECT_EQ(DefaultRecoveryFolder(), c.Expected) << (c.State ? c.State : "(unset)");
  }
  // The environment belongs to the whole test process, so later tests would see the last case's
  // values. A variable that was unset before is unset again, not set to an empty string.
  saved ? ::setenv("XDG_STATE_HOME", saved->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
  savedHome ? ::setenv("HOME", savedHome->c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
