// The commands over many levels at once: a picture or a Tiled map of each into one folder, or a
// summary of each. The work on one file is the single command's own; this unit decides which
// files there are, which outputs may be written, spreads the files over the cores, and reports
// them in the order they were given, one failure not stopping the others.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// One file of a batch.
struct TBatchItem {
  std::string Input;
  std::string Output;   // empty for a command that only prints
  std::string Refused;  // "name: reason" when the file is not to be worked on at all
  std::string Folder;   // the folder given that stands for it; empty for a file named on its own
};

struct TBatchOutputs {
  std::string Folder;
  std::string Extension;  // ".png"
  bool Force = false;     // an existing output may be replaced
  // Files every item reads besides its level ("the palette"), which no output may replace.
  std::vector<std::pair<std::string, std::string>> SharedInputs;  // role, file name
};

// How the run shows itself on a terminal.
struct TBatchProgress {
  bool Terminal = false;  // the error stream is a terminal
  // A run that takes longer than this shows a progress line, redrawn as files are done.
  std::chrono::milliseconds After{1000};
};

class TBatchCommands {
 public:
  // The work on one file: the text to print for it, or an exception whose message names the
  // file and the reason.
  using TWork = std::function<std::string(const TBatchItem&)>;

  // The levels the arguments name, in their order; a folder stands for its world files in
  // natural order. A folder that cannot be listed or holds no world file is a refused item.
  static std::vector<TBatchItem> Expand(const std::vector<std::string>& arguments);

  // Whether one argument names a folder (a link to one included).
  static bool IsFolder(const std::string& name);

  // Gives every item its output in `outputs.Folder`: the input's name with the extension
  // replaced. Refuses (in the item) an output that is one of the inputs or a shared input, that
  // two inputs would both write, or that exists when Force is off. Empty, or why the folder
  // itself cannot take the outputs.
  static std::string PlanOutputs(std::vector<TBatchItem>& items, const TBatchOutputs& outputs);

  // Does `work` for every item not refused, on as many threads as there are cores (never more
  // than items). Each item's text goes to `out`, `between` before every one but the first, and
  // each failure to `err`, in the items' order. A summary "N of M done" follows when any
  // failed. Returns the number that failed, or -1 when `out` could not be written (then the
  // reason is on `err` and the remaining work is dropped).
  static int Run(const std::vector<TBatchItem>& items, const TWork& work,
                 const std::string& between, const TBatchProgress& progress, std::ostream& out,
                 std::ostream& err);

  // The progress of a run on a terminal of this process's error stream: shown after a second,
  // or after MAPWRIGHT_PROGRESS_AFTER_MS milliseconds when that is set.
  static TBatchProgress ProgressOnStandardError();
};
