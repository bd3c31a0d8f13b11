// Pointer editing in the real editor window, compared with the cheapest thing that touches as
// many pixels as a full stamp: one memcpy of a whole level surface. And the editor's start-up
// and peak memory compared with a bare window, each measured in a fresh child process.
//
// The last two lines:
//   startup_editor/bare=<ratio> peak_extra_mb=<megabytes>
//   stamp_full/memcpy=<ratio> move_same_cell/memcpy=<ratio> move_same_cell_tile/memcpy=<ratio>
#include "mainwindow/AboutFormU.h"
#include "mainwindow/Main.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include "BenchEditorFolders.h"
#include "BenchProgram.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               int x, int y) {
  const QPointF local(x + 0.5, y + 0.5);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// The editor as the program starts it, in a window of a typical desktop size, with a level of
// codes of every kind and the whole of it in the buffer.
TMainForm& Editor() {
  static TMainForm* form = [] {
    MainForm = new TMainForm();
    MainForm->DoCreate();
    SettingsForm = new TSettingsForm(TFormBuild::WhenNeeded);
    AboutForm = new TAboutForm(TFormBuild::WhenNeeded);
    MainForm->show();
    MainForm->SetOuterGeometry(0, 0, 1280, 800);
    QApplication::processEvents();
    FillWithNoise(*EditorLevel);
    MainForm->RedrawEditorView();
    QApplication::processEvents();
    return MainForm;
  }();
  return *form;
}

void CloseEditor() {
  delete AboutForm;
  AboutForm = nullptr;
  delete SettingsForm;
  SettingsForm = nullptr;
  delete MainForm;
  MainForm = nullptr;
}

// Starts a left drag at (5, 5) with the top-left `columns` x `rows` cells of the level in the
// buffer.
TImage* StartDrag(int columns, int rows) {
  TImage* image = Editor().imgEditor;
  EditBuffer->CopyFrom(EditorLevel, 0, 0, columns - 1, rows - 1);
  SendMouse(image, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 5, 5);
  SendMouse(image, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 5, 5);
  QApplication::processEvents();
  return image;
}

void EndDrag(TImage* image) {
  SendMouse(image, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 5, 5);
  QApplication::processEvents();
}

// One drag step onto another cell with a 128 x 90 buffer, shown on screen. The pointer goes back
// and forth between cell (0, 0) and cell (0, -1) just above the view, where the drag holds it
// captured: both stamps land at the top-left, so each pastes and redraws the whole block.
void StampFull(benchmark::State& state) {
  TImage* image = StartDrag(LevelWidth, LevelHeight);
  int step = 0;
  for (auto _ : state) {
    const int y = (++step & 1) != 0 ? -20 : 5;
    SendMouse(image, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 5, y);
    QApplication::processEvents();
  }
  EndDrag(image);
}

// A drag moving within one cell: nothing is stamped, the outline is only taken off and put back.
void MoveWithinCell(benchmark::State& state, int columns, int rows) {
  TImage* image = StartDrag(columns, rows);
  int step = 0;
  for (auto _ : state) {
    const int x = (++step & 1) != 0 ? 9 : 5;
    SendMouse(image, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x, 12);
    QApplication::processEvents();
  }
  EndDrag(image);
}

// With the whole level in the buffer, the worst case: the outline runs round the whole view.
void MoveSameCell(benchmark::State& state) {
  MoveWithinCell(state, LevelWidth, LevelHeight);
}

// With one tile in the buffer, as after a palette pick.
void MoveSameCellTile(benchmark::State& state) {
  MoveWithinCell(state, 1, 1);
}

// ---- Start-up in child processes ---------------------------------------------------------------

struct TChildSetup {
  std::string Program;
  std::string ProgramFolder;
};

TChildSetup& ChildSetup() {
  static TChildSetup setup;
  return setup;
}

// The highest peak resident size each kind of child reported, in kB.
std::map<std::string, long>& Peaks() {
  static std::map<std::string, long> peaks;
  return peaks;
}

// Starts the child, returns the seconds until it reports its first paint, and notes its peak.
double RunChild(const std::string& mode) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  const std::string fd = std::to_string(fds[1]);
  const TChildSetup& setup = ChildSetup();
  std::vector<char*> args{const_cast<char*>(setup.Program.c_str()), const_cast<char*>(mode.c_str()),
                          const_cast<char*>(setup.ProgramFolder.c_str()),
                          const_cast<char*>(fd.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string answer;
  char chunk[64];
  std::chrono::steady_clock::time_point painted{};
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    if (answer.empty()) {
      painted = std::chrono::steady_clock::now();
    }
    answer.append(chunk, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed (status %d)\n", setup.Program.c_str(), mode.c_str(), status);
    std::exit(1);
  }
  long& peak = Peaks()[mode];
  peak = std::max(peak, std::atol(answer.c_str()));
  return std::chrono::duration<double>(painted - start).count();
}

void StartupEditor(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(RunChild("editor"));
  }
}

void StartupBare(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(RunChild("bare"));
  }
}

BENCHMARK(StampFull)->Name("stamp_full")->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveSameCell)->Name("move_same_cell")->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveSameCellTile)->Name("move_same_cell_tile")->Unit(benchmark::kMicrosecond);
BENCHMARK(StartupEditor)
    ->Name("startup_editor")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartupBare)
    ->Name("startup_bare")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

std::string ChildProgram(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    self = argv0;
  }
  return (self.parent_path() / "bench_startup_child").string();
}

std::string PeakExtra() {
  const auto& peaks = Peaks();
  if (!peaks.count("editor") || !peaks.count("bare")) {
    return "peak_extra_mb=n/a";
  }
  char text[64];
  std::snprintf(text, sizeof text, "peak_extra_mb=%.1f",
                double(peaks.at("editor") - peaks.at("bare")) / 1024.0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeRepeated(argc, argv)) {
    return 1;
  }

  // The window needs no display, and the editor and its children keep their files in folders
  // of their own.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TBenchFolders folders;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  folders.FillProgram();
  ChildSetup() = {ChildProgram(argv[0]), folders.Program.string()};

  TRatioReporter reporter;
  RunAgainstMemcpy(reporter, "memcpy", LevelSurfaceBytes);
  benchmark::Shutdown();
  CloseEditor();

  const auto& peaks = Peaks();
  if (peaks.count("editor") && peaks.count("bare")) {
    std::printf("peak_editor_mb=%.1f peak_bare_mb=%.1f\n", peaks.at("editor") / 1024.0,
                peaks.at("bare") / 1024.0);
  }
  std::printf(
      "%s %s\n",
      reporter.Ratio("startup_editor/bare", "startup_editor", "startup_bare", "%.2f").c_str(),
      PeakExtra().c_str());
  std::printf("%s %s %s\n",
              reporter.Ratio("stamp_full/memcpy", "stamp_full", "memcpy", "%.2f").c_str(),
              reporter.Ratio("move_same_cell/memcpy", "move_same_cell", "memcpy", "%.3f").c_str(),
              reporter.Ratio("move_same_cell_tile/memcpy", "move_same_cell_tile", "memcpy", "%.3f")
                  .c_str());
  return 0;
}
