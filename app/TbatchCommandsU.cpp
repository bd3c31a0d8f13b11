/*
 * Turns command arguments into a list of items, decides where each may write, then works on them
 * in parallel and reports in list order. The list is the thread through it: Expand builds it,
 * PlanOutputs fills in each Output for the exports, and Run takes it unchanged. A non-empty
 * Refused marks an item that later steps pass over and that Run reports as a failure. Workers
 * finish items in whatever order they can and leave each result in the slot of the same index,
 * while the calling thread takes the slots one by one and does the printing.
 */
#include "app/TbatchCommandsU.h"

#include "level/TgameFolderU.h"
#include "platform/TfileIdentityU.h"
#include "platform/Tsafefileu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

using TFileKey = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

// Follows links, so a link, a second hard name and the file itself give one key. On failure the
// key keeps its old value and must not be used.
bool KeyOf(const std::string& fileName, TFileKey& key) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) {
    return false;
  }
  key = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

// Every file the batch reads, by what it is on disk, with its role to the user.
std::map<TFileKey, std::pair<std::string, std::string>> InputsByKey(
    const std::vector<TBatchItem>& items, const TBatchOutputs& outputs) {
  std::map<TFileKey, std::pair<std::string, std::string>> inputs;
  TFileKey key;
  for (const auto& [role, fileName] : outputs.SharedInputs) {
    if (KeyOf(fileName, key)) {
      // The first entry for a key stays, so a file that is both a shared input and a level is
      // reported in its shared role.
      inputs.emplace(key, std::make_pair(role, fileName));
    }
  }
  for (const TBatchItem& item : items) {
    if (item.Refused.empty() && KeyOf(item.Input, key)) {
      inputs.emplace(key, std::make_pair(std::string("the level"), item.Input));
    }
  }
  return inputs;
}

std::string OutputName(const std::string& folder, const std::string& input,
                       const std::string& extension) {
  // Only the last extension goes: "maps/a.b.vt1" with folder "out" and ".png" becomes
  // "out/a.b.png".
  fs::path name = fs::path(input).filename();
  name.replace_extension(extension);
  return (fs::path(folder) / name).string();
}

// Why the output of an item must not be written as planned; empty when it may.
std::string RefusalOf(const TBatchItem& item, const TBatchOutputs& outputs,
                      const std::map<TFileKey, std::pair<std::string, std::string>>& inputs) {
  struct stat named {};
  // The name itself is looked at, not what it leads to, so a link to nothing counts as existing.
  // It then has no key below and is refused unless Force is on.
  if (::lstat(item.Output.c_str(), &named) != 0) {
    return "";  // nothing there yet: it is no input, and writing it creates it
  }
  TFileKey key;
  // Tested before Force, so that --force cannot lift the refusal to write over an input.
  if (KeyOf(item.Output, key)) {
    if (const auto input = inputs.find(key); input != inputs.end()) {
      const std::string problem =
          OutputOverInput(item.Output, input->second.first, input->second.second);
      if (!problem.empty()) {
        return item.Output + ": " + problem;
      }
    }
  }
  return outputs.Force ? "" : item.Output + ": exists already; --force replaces it";
}

// Two inputs of one name in different folders, or differing only in their extension, would
// write one output: which one wins is no choice to make for the user, so neither is written.
void RefuseSharedOutputs(std::vector<TBatchItem>& items) {
  // Grouped by the text of the output name: "a/x.vt0" and "b/x.vt1" meet at "out/x.png", and so
  // does one file given twice.
  std::map<std::string, std::vector<std::size_t>> byOutput;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Refused.empty()) {
      byOutput[items[i].Output].push_back(i);
    }
  }
  for (const auto& [output, writers] : byOutput) {
    for (std::size_t k = 0; writers.size() > 1 && k < writers.size(); ++k) {
      // The first writer names the second, and the rest name the first: of items 0, 3 and 5, item
      // 0 names 3, while 3 and 5 name 0.
      const std::size_t other = writers[k == 0 ? 1 : 0];
      items[writers[k]].Refused = items[writers[k]].Input + ": its output " + output +
                                  " would also be that of " + items[other].Input;
    }
  }
}

std::string FolderProblem(const std::string& folder) {
  // "link/" would be the folder the link leads to, and so never a link itself.
  std::string name = folder;
  // Stops at one character, so that "/" stays the root.
  while (name.size() > 1 && name.back() == '/') {
    name.pop_back();
  }
  struct stat info {};
  if (NameIsLink(name) && PutThereByAnotherUser(name)) {
    return "is a link that another user made in a folder everyone may write to: it is not "
           "followed";
  }
  if (::stat(folder.c_str(), &info) != 0) {
    return std::strerror(errno);
  }
  return S_ISDIR(info.st_mode) ? "" : std::strerror(ENOTDIR);
}

// The state the workers and the reporting thread share.
struct TSlot {
  std::string Text;
  std::string Error;
  bool Done = false;
};

// Keeps references to the items and the work, so both must outlive it. The slots are sized once
// and never grow. Destroying it joins the workers, which also covers an exception in the reporting
// loop.
class TBatchRun {
 public:
  TBatchRun(const std::vector<TBatchItem>& items, const TBatchCommands::TWork& work)
      : Items(items), Work(work), Slots(items.size()) {}
  TBatchRun(const TBatchRun&) = delete;
  TBatchRun& operator=(const TBatchRun&) = delete;
  ~TBatchRun() { Stop(); }

  void Start() {
    // Refused items need no core of their own, but a worker must still mark their slots done, or
    // Take would wait for ever; hence at least one thread. With 8 cores, 3 items to do out of 5
    // start 3 threads, and 5 refused ones start 1.
    const std::size_t toDo = static_cast<std::size_t>(std::count_if(
        Items.begin(), Items.end(), [](const TBatchItem& item) { return item.Refused.empty(); }));
    // The library may answer 0 when it cannot tell the number of cores.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < std::min(cores, std::max<std::size_t>(toDo, 1)); ++i) {
      Workers.emplace_back([this] { WorkOn(); });
    }
  }

  // Waits for the item `index`, calling `tick` with the number done first and then about ten
  // times a second meanwhile, and takes its result.
  template <typename TTick>
  TSlot Take(std::size_t index, const TTick& tick) {
    std::unique_lock<std::mutex> lock(Mutex);
    for (bool first = true; first || !Slots[index].Done; first = false) {
      if (!first) {
        // An early wake-up does no harm, as the loop tests Done again under the lock.
        Changed.wait_for(lock, std::chrono::milliseconds(100));
      }
      const std::size_t done = DoneCount;
      // Released while drawing, so that a slow terminal does not hold up workers storing results.
      lock.unlock();
      tick(done);
      lock.lock();
    }
    // The content is moved out, so each index is to be taken once.
    return std::move(Slots[index]);
  }

  // A worker looks at the flag only between items, so this waits for those in hand. Slots not done
  // by then stay so, and Take must not be called for them afterwards. A second call finds no
  // workers and does nothing.
  void Stop() {
    Stopped = true;
    for (std::thread& worker : Workers) {
      worker.join();
    }
    Workers.clear();
  }

 private:
  void WorkOn() {
    // The atomic step gives each index to one worker.
    for (std::size_t i = Next++; i < Items.size() && !Stopped; i = Next++) {
      TSlot slot;
      slot.Error = Items[i].Refused;
      if (slot.Error.empty()) {
        try {
          // Runs without the lock and on several threads at once, so the work must bear concurrent
          // calls. What it throws must derive from std::exception; any other type would leave the
          // thread and end the program.
          slot.Text = Work(Items[i]);
        } catch (const std::exception& error) {
          slot.Error = error.what();
        }
      }
      slot.Done = true;
      const std::lock_guard<std::mutex> lock(Mutex);
      Slots[i] = std::move(slot);
      ++DoneCount;
      Changed.notify_one();
    }
  }

  const std::vector<TBatchItem>& Items;
  const TBatchCommands::TWork& Work;
  std::vector<TSlot> Slots;
  std::vector<std::thread> Workers;
  std::atomic<std::size_t> Next{0};
  std::atomic<bool> Stopped{false};
  std::mutex Mutex;
  std::condition_variable Changed;
  std::size_t DoneCount = 0;
};

// The line that tells how far a long run is, on the terminal of the error stream; it is taken
// away again before anything else is printed, so that it never mixes with the results.
class TProgressLine {
 public:
  TProgressLine(const TBatchProgress& progress, std::size_t total, std::ostream& err)
      : Progress(progress), Total(total), Err(err), Started(std::chrono::steady_clock::now()) {}

  // Redrawn at most ten times a second, however fast the files go.
  void Show(std::size_t done) {
    const auto now = std::chrono::steady_clock::now();
    // With After at 1000 ms, calls at 900, 1000, 1050 and 1100 ms draw at 1000 and 1100. LastShown
    // counts only while a line is shown.
    if (!Progress.Terminal || now - Started < Progress.After ||
        (Shown && now - LastShown < std::chrono::milliseconds(100))) {
      return;
    }
    Err << "\rmapwright: " << done << " of " << Total << " done\033[K" << std::flush;
    Shown = true;
    LastShown = now;
  }
  void Clear() {
    if (Shown) {
      Err << "\r\033[K" << std::flush;
      Shown = false;
    }
  }

 private:
  TBatchProgress Progress;
  std::size_t Total;
  std::ostream& Err;
  std::chrono::steady_clock::time_point Started;
  std::chrono::steady_clock::time_point LastShown;
  bool Shown = false;
};

}  // namespace

bool TBatchCommands::IsFolder(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<TBatchItem> TBatchCommands::Expand(const std::vector<std::string>& arguments) {
  std::vector<TBatchItem> items;
  for (const std::string& argument : arguments) {
    if (!IsFolder(argument)) {
      // A name that does not exist also lands here, so its failure comes from the work, in its
      // place among the results.
      items.push_back({argument, "", "", ""});
      continue;
    }
    const TGameFolderListing listing = ListWorldFiles(argument);
    if (!listing.Error.empty() || listing.Files.empty()) {
      const std::string reason =
          listing.Error.empty() ? "holds no world file (*.vt0 to *.vt3)" : listing.Error;
      items.push_back({argument, "", argument + ": " + reason, argument});
    }
    for (const TGameFolderFile& file : listing.Files) {
      items.push_back({file.Path, "", "", argument});
    }
  }
  return items;
}

std::string TBatchCommands::PlanOutputs(std::vector<TBatchItem>& items,
                                        const TBatchOutputs& outputs) {
  if (const std::string problem = FolderProblem(outputs.Folder); !problem.empty()) {
    return outputs.Folder + ": " + problem;
  }
  for (TBatchItem& item : items) {
    if (item.Refused.empty()) {
      item.Output = OutputName(outputs.Folder, item.Input, outputs.Extension);
    }
  }
  RefuseSharedOutputs(items);
  // Must follow the naming and the shared-output check: items refused by then are not read and
  // guard nothing.
  const auto inputs = InputsByKey(items, outputs);
  for (TBatchItem& item : items) {
    if (item.Refused.empty()) {
      item.Refused = RefusalOf(item, outputs, inputs);
    }
  }
  return "";
}

int TBatchCommands::Run(const std::vector<TBatchItem>& items, const TWork& work,
                        const std::string& between, const TBatchProgress& progress,
                        std::ostream& out, std::ostream& err) {
  TBatchRun run(items, work);
  TProgressLine line(progress, items.size(), err);
  run.Start();
  int failed = 0;
  bool printed = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TSlot slot = run.Take(i, [&line](std::size_t done) { line.Show(done); });
    // A success without text, as the exports give, leaves the progress line standing.
    if (!slot.Error.empty() || !slot.Text.empty()) {
      line.Clear();
    }
    if (!slot.Error.empty()) {
      ++failed;
      err << "mapwright: " << slot.Error << "\n" << std::flush;
      continue;
    }
    if (slot.Text.empty()) {
      continue;
    }
    errno = 0;
    // Failures do not count as printed: text, failure, text gets one separator, and a failure at
    // the start gets none.
    out << (printed ? between : "") << slot.Text << std::flush;
    printed = true;
    if (!out) {
      // Saved before Stop, whose joins could change errno. It is still 0 when the stream failed
      // without a system error.
      const int error = errno;
      run.Stop();
      err << "mapwright: cannot write the output: "
          << (error != 0 ? std::strerror(error) : "write error") << "\n";
      return -1;
    }
  }
  run.Stop();
  line.Clear();
  if (failed > 0) {
    // Refused items count as failed: 5 items with 2 failures give "3 of 5 done".
    err << "mapwright: " << items.size() - static_cast<std::size_t>(failed) << " of "
        << items.size() << " done\n";
  }
  return failed;
}

TBatchProgress TBatchCommands::ProgressOnStandardError() {
  TBatchProgress progress;
  progress.Terminal = ::isatty(STDERR_FILENO) == 1;
  if (const char* after = std::getenv("MAPWRIGHT_PROGRESS_AFTER_MS"); after != nullptr) {
    // Text that is no number reads as 0, which shows the line from the first call on.
    progress.After = std::chrono::milliseconds(std::strtol(after, nullptr, 10));
  }
  return progress;
}
