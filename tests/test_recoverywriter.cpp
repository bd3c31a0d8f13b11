// Recovery copies written on the store's writer thread, as the window writes them: the window's
// thread touches no file of a copy, copies go to disk in the order asked, whatever follows a copy
// in flight (a save's removal of the copy, a listing, the end of the store) waits for it, changes
// made meanwhile go into the next copy, and a copy that fails on the way (through the
// system-call seam, which fails for root too) is told once and leaves the last whole copy.
#include "level/Tdocumentu.h"
#include "level/TrecoveryU.h"
#include "platform/Tsyscallsu.h"

#include "RecoveryTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using TTime = TRecoveryClock::TTime;

TTime At(long long ms) {
  return TTime(std::chrono::milliseconds(ms));
}

bool IsSidecar(const char* path) {
  const std::string name = path;
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".info") == 0;
}

// Every cell of the level replaced by PatternLevel(seed), as one full stamp.
void Stamp(TLevelDocument& document, int seed) {
  const TEditLevel level = PatternLevel(seed);
  document.BeginEdit("Stamp");
  document.RecordBlock(0, 0, LevelWidth, LevelHeight);
  std::copy(std::begin(level.Cells), std::end(level.Cells), std::begin(document.Level().Cells));
  document.EndEdit();
}

// The editor's copy in the folder as a listing would load it: the level file that the sidecar
// names, when it matches the sidecar's checksum; none otherwise.
std::optional<TRawLevel> LastCopy(const fs::path& folder) {
  for (const std::string& name : FolderNames(folder)) {
    if (name[0] == '.' || name.size() < 12 || name.compare(name.size() - 12, 12, "-editor.info")) {
      continue;
    }
    std::ifstream sidecar(folder / name);
    std::string line, which, checksum;
    while (std::getline(sidecar, line)) {
      if (line.rfind("copy=", 0) == 0) {
        which = line.substr(5);
      } else if (line.rfind("checksum=", 0) == 0) {
        checksum = line.substr(9);
      }
    }
    TRawLevel level;
    const std::string owner = name.substr(0, name.size() - 12);
    if (!level.Load((folder / (owner + "-editor-" + which + ".vt")).string()) ||
        RecoveryChecksum(level) != checksum) {
      return std::nullopt;
    }
    return level;
  }
  return std::nullopt;
}

// The system calls of the writer thread, seen from the test: which thread made them, how many
// sidecars were renamed into place, the writer's fsyncs held at a gate while the test wants
// them held (at most 30 s, so that a failed test still ends), and a fault to fail with.
class TWriterCalls {
 public:
  std::atomic<int> OnTheTestsThread{0};
  std::atomic<int> OnTheWriter{0};
  std::atomic<int> Sidecars{0};
  // Which call fails, with which error, while it is set.
  std::function<int(const char* call, const char* path)> Fault;

  TWriterCalls() : Override(MakeCalls()) {}

  void Hold() {
    const std::lock_guard<std::mutex> hold(Lock);
    Holding = true;
    Held = false;
  }
  // True once the writer waits at the gate.
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> hold(Lock);
    return Changed.wait_for(hold, 30s, [this] { return Held; });
  }
  void Open() {
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Holding = false;
    }
    Changed.notify_all();
  }

 private:
  int Count(const char* call, const char* path) {
    if (std::this_thread::get_id() == TestsThread) {
      ++OnTheTestsThread;
      return 0;
    }
    ++OnTheWriter;
    const int error = Fault ? Fault(call, path) : 0;
    errno = error;
    return error;
  }

  void AtTheGate() {
    std::unique_lock<std::mutex> hold(Lock);
    if (!Holding || std::this_thread::get_id() == TestsThread) {
      return;
    }
    Held = true;
    Changed.notify_all();
    Changed.wait_for(hold, 30s, [this] { return !Holding; });
  }

  TSyscalls MakeCalls() {
    TSyscalls calls = TSyscalls::Real();
    const TSyscalls real = TSyscalls::Real();
    calls.Write = [this, real](int fd, const void* data, std::size_t size) {
      return Count("write", "") != 0 ? ssize_t{-1} : real.Write(fd, data, size);
    };
    calls.Fsync = [this, real](int fd) {
      AtTheGate();
      return Count("fsync", "") != 0 ? -1 : real.Fsync(fd);
    };
    calls.Rename = [this, real](const char* from, const char* to) {
      if (Count("rename", to) != 0) {
        return -1;
      }
      const int result = real.Rename(from, to);
      if (result == 0 && IsSidecar(to) && std::this_thread::get_id() != TestsThread) {
        ++Sidecars;
      }
      return result;
    };
    return calls;
  }

  std::thread::id TestsThread = std::this_thread::get_id();
  std::mutex Lock;
  std::condition_variable Changed;
  bool Holding = false;
  bool Held = false;
  TSyscallsOverride Override;
};

class RecoveryWriterTest : public ::testing::Test {
 protected:
  TTempDir Temp;
  fs::path Folder = Temp.Path() / "state" / "mapwright" / "recovery";
  // Before the store: the calls outlive the writer thread that makes them.
  TWriterCalls Calls;
};

// While the writer is held in its fsync, the window's side goes on: the tick returned, a look
// again comes soon, the level can be changed. The change made meanwhile is in the next copy.
TEST_F(RecoveryWriterTest, TheWindowsThreadOnlyStartsACopyAndChangesMeanwhileGoIntoTheNext) {
  TRecoveryStore store(Folder.string(), ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  Stamp(document, 1);
  keeper.DocumentChanged(At(0));
  const TTime first = *keeper.DueAt();
  Calls.Hold();
  EXPECT_EQ(keeper.TickInBackground(first), "");
  ASSERT_TRUE(Calls.WaitUntilHeld()) << "no copy was started on the writer thread";

  EXPECT_EQ(keeper.DueAt(), first + TRecoveryKeeper::LookAgain);
  EXPECT_EQ(keeper.TickInBackground(first + 4ms), "");
  EXPECT_EQ(keeper.DueAt(), first + 8ms) << "a copy in flight is looked at again, not waited for";
  Stamp(document, 2);
  keeper.DocumentChanged(first + 5ms);
  Calls.Open();
  store.Settle();
  EXPECT_EQ(keeper.TickInBackground(first + 8ms), "");
  ASSERT_TRUE(LastCopy(Folder).has_value());
  EXPECT_TRUE(SameCells(*LastCopy(Folder), PatternLevel(1)));

  ASSERT_TRUE(keeper.DueAt().has_value()) << "the change made in flight waits for a copy";
  EXPECT_EQ(*keeper.DueAt(), first + 5ms + 1500ms);
  EXPECT_EQ(keeper.TickInBackground(*keeper.DueAt()), "");
  store.Settle();
  EXPECT_EQ(keeper.TickInBackground(*keeper.DueAt()), "");
  EXPECT_FALSE(keeper.DueAt().has_value());
  EXPECT_TRUE(SameCells(*LastCopy(Folder), PatternLevel(2)));

  EXPECT_EQ(Calls.Sidecars.load(), 2);
  EXPECT_GT(Calls.OnTheWriter.load(), 0);
  EXPECT_EQ(Calls.OnTheTestsThread.load(), 0) << "the window's thread wrote or synced a file";
  keeper.Drop();
}

// A save right after a copy started: the removal of the copy that follows it waits for the copy
// to be written, so that no copy outlives the save.
TEST_F(RecoveryWriterTest, ASaveThatFollowsWaitsForTheCopyInFlight) {
  TRecoveryStore store(Folder.string(), ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  Stamp(document, 3);
  keeper.DocumentChanged(At(0));
  Calls.Hold();
  EXPECT_EQ(keeper.TickInBackground(*keeper.DueAt()), "");
  ASSERT_TRUE(Calls.WaitUntilHeld());

  ASSERT_TRUE(document.Save((Temp.Path() / "a.vt1").string())) << document.LastError();
  std::atomic<bool> opened{false};
  std::thread opener([&] {
    std::this_thread::sleep_for(50ms);
    opened = true;
    Calls.Open();
  });
  keeper.DocumentChanged(At(2000));
  EXPECT_TRUE(opened.load()) << "the copy's removal did not wait for the copy in flight";
  opener.join();
  EXPECT_FALSE(store.Has(TRecoverySlot::Editor));
  EXPECT_FALSE(keeper.DueAt().has_value());
  EXPECT_EQ(FolderNames(Folder).size(), 1u) << "only the lock, held while the editor runs";
}

// Copies of both levels asked for one after the other, a removal among them, and the store ended
// without waiting: what a next start finds is the last copy asked for, whole.
TEST_F(RecoveryWriterTest, CopiesAreWrittenInTheOrderAskedAndTheStoreEndsAfterThem) {
  const pid_t ended = EndedPid();
  std::vector<std::shared_ptr<const TRecoveryTicket>> tickets;
  {
    TRecoveryStore store(Folder.string(), ended);
    Calls.Hold();
    tickets.push_back(store.WriteLater(TRecoverySlot::Editor, PatternLevel(0), "/l/a.vt1"));
    ASSERT_TRUE(Calls.WaitUntilHeld());
    for (int seed = 1; seed <= 20; ++seed) {
      const TRecoverySlot slot = seed % 2 == 0 ? TRecoverySlot::Editor : TRecoverySlot::Library;
      tickets.push_back(store.WriteLater(slot, PatternLevel(seed), "/l/a.vt1"));
    }
    EXPECT_FALSE(tickets.front()->Done());
    Calls.Open();
    store.Remove(TRecoverySlot::Library);
    for (const auto& ticket : tickets) {
      EXPECT_TRUE(ticket->Done() && ticket->Ok()) << ticket->Error();
    }
    tickets.push_back(store.WriteLater(TRecoverySlot::Editor, PatternLevel(21), "/l/a.vt1"));
    tickets.push_back(store.WriteLater(TRecoverySlot::Editor, PatternLevel(22), "/l/b.vt1"));
  }
  EXPECT_TRUE(tickets.back()->Done() && tickets.back()->Ok());
  EXPECT_EQ(Calls.Sidecars.load(), 23);
  TRecoveryStore next(Folder.string(), ::getpid());
  const std::vector<TRecoveryCopy> copies = next.Stale();
  ASSERT_EQ(copies.size(), 1u) << "the library's copy was removed after its last write";
  EXPECT_EQ(copies[0].Slot, TRecoverySlot::Editor);
  EXPECT_EQ(copies[0].FileName, "/l/b.vt1");
  TRawLevel level;
  std::string error;
  ASSERT_TRUE(next.Take(copies[0], level, error)) << error;
  EXPECT_TRUE(SameCells(level, PatternLevel(22)));
  next.Remove(TRecoverySlot::Editor);
}

// A minute of dragging, one cell every 100 ms, with the copies on the writer thread: never more
// than the interval of editing without a copy.
TEST_F(RecoveryWriterTest, ALongDragKeepsGettingCopiesAtMostAnIntervalApart) {
  TRecoveryStore store(Folder.string(), ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  document.BeginEdit("Stamp");
  keeper.DocumentChanged(At(0));
  std::vector<long long> copies;
  for (long long ms = 0; ms <= 60000; ms += 100) {
    const int cell = static_cast<int>(ms / 100);
    document.RecordBlock(cell % LevelWidth, cell / LevelWidth, 1, 1);
    document.Level().SetCell(cell % LevelWidth, cell / LevelWidth, 7);
    const std::optional<TTime> due = keeper.DueAt();
    if (due && *due <= At(ms)) {
      const int before = Calls.Sidecars.load();
      EXPECT_EQ(keeper.TickInBackground(At(ms)), "");
      store.Settle();
      if (Calls.Sidecars.load() > before) {
        copies.push_back(ms);
      }
    }
  }
  document.EndEdit();
  ASSERT_FALSE(copies.empty());
  EXPECT_LE(copies.front(), 1500);
  EXPECT_GE(copies.back(), 50000) << copies.size() << " copies, the last at " << copies.back();
  for (std::size_t i = 1; i < copies.size(); ++i) {
    EXPECT_LE(copies[i] - copies[i - 1], 10000)
        << "between " << copies[i - 1] << " and " << copies[i];
  }
  keeper.Drop();
  EXPECT_EQ(Calls.OnTheTestsThread.load(), 0);
}

struct TFaultCase {
  const char* Name;
  std::function<int(const char* call, const char* path)> Fault;
  int Error;  // whose text the report holds
};

const TFaultCase FaultCases[] = {
    {"FullDisk",
     [](const char* call, const char*) { return std::strcmp(call, "write") ? 0 : ENOSPC; }, ENOSPC},
    {"FsyncFails",
     [](const char* call, const char*) { return std::strcmp(call, "fsync") ? 0 : EIO; }, EIO},
    // The level file is in place, its sidecar is not: the old sidecar still names the old copy.
    {"SidecarRenameFails",
     [](const char* call, const char* path) {
       return std::strcmp(call, "rename") == 0 && IsSidecar(path) ? EIO : 0;
     },
     EIO},
};

class RecoveryWriterFaults : public RecoveryWriterTest,
                             public ::testing::WithParamInterface<TFaultCase> {};

// A copy that fails on the writer thread is told at the look after it, once however often it
// fails, is tried again an interval later, and leaves the last whole copy in place; with the
// fault gone the copy catches up.
TEST_P(RecoveryWriterFaults, AreToldOnceAndLeaveTheLastWholeCopy) {
  TRecoveryStore store(Folder.string(), ::getpid());
  TLevelDocument document("Editor");
  TRecoveryKeeper keeper(store, TRecoverySlot::Editor, document);
  const auto copy = [&](TTime now) {
    const std::string started = keeper.TickInBackground(now);
    store.Settle();
    return started + keeper.TickInBackground(now + TRecoveryKeeper::LookAgain);
  };
  Stamp(document, 1);
  keeper.DocumentChanged(At(0));
  ASSERT_EQ(copy(*keeper.DueAt()), "");
  ASSERT_TRUE(LastCopy(Folder).has_value());

  Calls.Fault = GetParam().Fault;
  Stamp(document, 2);
  keeper.DocumentChanged(At(3000));
  const TTime failedAt = *keeper.DueAt();
  const std::string told = copy(failedAt);
  EXPECT_NE(told.find(std::strerror(GetParam().Error)), std::string::npos) << told;
  ASSERT_TRUE(keeper.DueAt().has_value()) << "the changes no longer wait for a copy";
  EXPECT_GE(*keeper.DueAt(), failedAt + 10s);
  Stamp(document, 3);
  keeper.DocumentChanged(failedAt + 1s);
  EXPECT_EQ(copy(*keeper.DueAt()), "") << "told more than once";
  ASSERT_TRUE(LastCopy(Folder).has_value()) << "the last copy is torn";
  EXPECT_TRUE(SameCells(*LastCopy(Folder), PatternLevel(1)));
  EXPECT_TRUE(document.Modified());

  Calls.Fault = nullptr;
  ASSERT_TRUE(keeper.DueAt().has_value());
  EXPECT_EQ(copy(*keeper.DueAt()), "");
  EXPECT_FALSE(keeper.DueAt().has_value());
  EXPECT_TRUE(SameCells(*LastCopy(Folder), PatternLevel(3)));
  keeper.Drop();
  EXPECT_EQ(Calls.OnTheTestsThread.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryWriterFaults, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
