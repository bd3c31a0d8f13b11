// The editor where users feel it: in a real X11 window on the xcb platform, under an Xvfb of its
// own, driven by the real pointer (XTest events through the X server), with the window system's
// paint and flush included. Each figure is CPU time, of the editor process and of the X server,
// as a ratio to one memcpy of a whole 2048 x 1440 x 4-byte level surface, the fastest of many
// timed in this process between the measurements (BenchReference.h); beside them, what the X server
// pays at the least to put one whole level surface on the screen. And the start-up to the first
// painted window against a bare QMainWindow with a menu bar and a status text, both 600 x 400,
// started by turns for ten rounds: startup_editor/bare is the median of the rounds' ratios,
// startup_editor/bare_lowest the ratio of the fastest start of each. Both are one program,
// bench_startup_child, with the same link options, libraries and style, and a fresh settings
// folder each start; the editor is made as app/main.cpp makes it, so what it does ahead on
// helper threads counts as the user sees it, and the bare window also pays the loading of the
// editor's code.
//
// Skips with a message, and succeeds, where Xvfb or XTest is missing or Xvfb will not start.
//
//   bench_window [--runs=N] [--steps=N] [--only=<part of a measure's name>]
//
// The last lines are the ratios, one measure a line, with the median over the runs and the
// lowest and highest run.
#include "BenchProgram.h"
#include "BenchReference.h"

#include "level/Tlevelu.h"

#include <QImage>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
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
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ScreenWidth = 3840;
constexpr int ScreenHeight = 2160;
constexpr int AnswerTimeoutMs = 10000;

struct TRunFolders {
  std::string Self;  // this program's folder, where its children are
  std::filesystem::path Program;
  std::filesystem::path Config;
};

// ---- Processes ---------------------------------------------------------------------------------

std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

// Starts `args` with `environment` added to ours; the child keeps only the descriptors in `keep`
// besides the standard ones.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::vector<int>& keep, bool quiet = false) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid > 0) {
    return pid;
  }
  for (const std::string& entry : environment) {
    const size_t equals = entry.find('=');
    ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  for (int fd : keep) {
    ::fcntl(fd, F_SETFD, 0);
  }
  const int null = quiet ? ::open("/dev/null", O_WRONLY) : -1;
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Pipes the children must not inherit unless asked for.
void MakePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
}

// One line from `fd`, without its newline; empty on end of file or after the timeout.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd poller{fd, POLLIN, 0};
    const int ready = ::poll(&poller, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return "";
    }
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return "";
    }
    if (c == '\n') {
      return line;
    }
    line += c;
  }
}

// The CPU time of a whole process, all its threads, in seconds: its CPU clock where the system
// lends it (nanoseconds), else utime + stime from /proc/<pid>/stat (clock ticks).
double ProcessCpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec now{};
  if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0) {
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  }
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    return 0;
  }
  char text[1024] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = '\0';
  const char* fields = std::strrchr(text, ')');
  unsigned long utime = 0;
  unsigned long stime = 0;
  if (fields == nullptr ||
      std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                  &stime) != 2) {
    return 0;
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// ---- The X server
// --------------------------------------------------------------------------------

// The X server this run started, stopped however the run ends.
pid_t XServerPid = -1;

void StopXServerAtExit() {
  if (XServerPid > 0) {
    ::kill(XServerPid, SIGTERM);
    ::waitpid(XServerPid, nullptr, 0);
    XServerPid = -1;
  }
}

struct TXServer {
  pid_t Pid = -1;
  std::string Display;
  ::Display* Connection = nullptr;
};

// An Xvfb large enough for the largest window, on a display number it picks itself; false, with
// the reason in `why`, where none can run here.
bool StartXServer(TXServer& server, std::string& why) {
  const std::string xvfb = ProgramOnPath("Xvfb");
  if (xvfb.empty()) {
    why = "Xvfb is not installed (Debian package xvfb)";
    return false;
  }
  int fds[2];
  MakePipe(fds);
  const std::string screen =
      std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x24";
  server.Pid = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                      "-nolisten", "tcp", "-noreset"},
                     {}, {fds[1]}, true);
  ::close(fds[1]);
  XServerPid = server.Pid;
  std::atexit(StopXServerAtExit);
  const std::string number = ReadLine(fds[0], AnswerTimeoutMs);
  ::close(fds[0]);
  if (number.empty()) {
    why = "Xvfb did not start";
    return false;
  }
  server.Display = ":" + number;
  server.Connection = XOpenDisplay(server.Display.c_str());
  int event, error, major, minor;
  if (server.Connection == nullptr) {
    why = "cannot connect to Xvfb on " + server.Display;
    return false;
  }
  if (!XTestQueryExtension(server.Connection, &event, &error, &major, &minor)) {
    why = "Xvfb has no XTest extension";
    return false;
  }
  return true;
}

void StopXServer(TXServer& server) {
  if (server.Connection != nullptr) {
    XCloseDisplay(server.Connection);
  }
  StopXServerAtExit();
}

// ---- The reference ------------------------------------------------------------------------------

// The reference (BenchReference.h): one memcpy of a whole level surface, the fastest of many.
double MemcpySeconds() {
  return FastestMemcpySeconds(LevelSurfaceBytes);
}

// Each child on the xcb platform of our X server, with folders of its own for its settings, its
// recovery copies and its runtime files.
std::vector<std::string> ChildEnvironment(const TXServer& server, const TRunFolders& folders) {
  std::filesystem::remove_all(folders.Config);
  std::filesystem::create_directories(folders.Config / "runtime");
  std::filesystem::permissions(folders.Config / "runtime", std::filesystem::perms::owner_all);
  return {"DISPLAY=" + server.Display, "QT_QPA_PLATFORM=xcb",
          "XDG_CONFIG_HOME=" + folders.Config.string(),
          "XDG_STATE_HOME=" + (folders.Config / "state").string(),
          "XDG_RUNTIME_DIR=" + (folders.Config / "runtime").string()};
}

// ---- The editor window --------------------------------------------------------------------------

struct TArea {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

class TEditorWindow {
 public:
  TEditorWindow(const TXServer& server, const TRunFolders& folders, int width, int height)
      : Server(server) {
    int commands[2];
    int answers[2];
    MakePipe(commands);
    MakePipe(answers);
    Pid = Spawn({folders.Self + "/bench_window_child", folders.Program.string() + "/",
                 std::to_string(commands[0]), std::to_string(answers[1]), std::to_string(width),
                 std::to_string(height)},
                ChildEnvironment(server, folders), {commands[0], answers[1]});
    ::close(commands[0]);
    ::close(answers[1]);
    CommandFd = commands[1];
    AnswerFd = answers[0];
    const std::string ready = ReadLine(AnswerFd, AnswerTimeoutMs * 3);
    if (std::sscanf(ready.c_str(), "ready %d %d %d %d %d %d %d %d", &Editor.X, &Editor.Y,
                    &Editor.Width, &Editor.Height, &Library.X, &Library.Y, &Library.Width,
                    &Library.Height) != 8) {
      Fail("the editor window did not come up");
    }
  }

  ~TEditorWindow() {
    Send("quit");
    int status = 0;
    ::waitpid(Pid, &status, 0);
    ::close(CommandFd);
    ::close(AnswerFd);
  }

  TEditorWindow(const TEditorWindow&) = delete;
  TEditorWindow& operator=(const TEditorWindow&) = delete;

  pid_t Pid = -1;
  TArea Editor;
  TArea Library;

  void SetBuffer(int columns, int rows) {
    Command("buffer " + std::to_string(columns) + " " + std::to_string(rows));
  }

  // Whether the screen shows the editor view's picture pixel for pixel where the view is.
  bool ShowsPicture(const std::filesystem::path& scratch) {
    Settle();
    const std::filesystem::path file = scratch / "picture.png";
    Command("save " + file.string());
    const QImage picture(QString::fromStdString(file.string()));
    std::filesystem::remove(file);
    XImage* shown =
        XGetImage(Server.Connection, DefaultRootWindow(Server.Connection), Editor.X, Editor.Y,
                  unsigned(Editor.Width), unsigned(Editor.Height), AllPlanes, ZPixmap);
    bool same =
        shown != nullptr && picture.width() >= Editor.Width && picture.height() >= Editor.Height;
    for (int y = 0; same && y < Editor.Height; ++y) {
      for (int x = 0; same && x < Editor.Width; ++x) {
        same = (XGetPixel(shown, x, y) & 0xFFFFFFu) == (picture.pixel(x, y) & 0xFFFFFFu);
      }
    }
    if (shown != nullptr) {
      XDestroyImage(shown);
    }
    return same;
  }

  // Each of these waits until the editor has answered the event on screen.
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(Server.Connection, -1, x, y, CurrentTime);
    AwaitPaint();
  }
  void Press(unsigned button) {
    XTestFakeButtonEvent(Server.Connection, button, True, CurrentTime);
    AwaitPaint();
  }
  // A release need not repaint anything; whatever it does is let finish.
  void Release(unsigned button) {
    XTestFakeButtonEvent(Server.Connection, button, False, CurrentTime);
    Settle();
  }
  // Waits until the X server and the editor have done all that was asked of them.
  void Settle() {
    XSync(Server.Connection, False);
    while (!ReadLine(AnswerFd, 100).empty()) {
    }
  }

 private:
  void Command(const std::string& line) {
    Send(line);
    // A repaint that an earlier step caused may be reported late, after Settle gave up on it:
    // it is not the command's answer.
    std::string answer;
    do {
      answer = ReadLine(AnswerFd, AnswerTimeoutMs);
    } while (answer == "painted");
    if (answer != "ok") {
      Fail(("the command \"" + line + "\" was answered \"" + answer + "\"").c_str());
    }
  }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(CommandFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      Fail("cannot talk to the editor");
    }
  }
  void AwaitPaint() {
    XFlush(Server.Connection);
    if (ReadLine(AnswerFd, AnswerTimeoutMs) != "painted") {
      Fail("the editor did not repaint after a pointer event");
    }
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "bench_window: %s\n", what);
    std::exit(1);
  }

  const TXServer& Server;
  int CommandFd = -1;
  int AnswerFd = -1;
};

struct TPoint2 {
  int X, Y;
};

// The CPU per step of the editor and of the X server over the path, after a few steps to warm
// up; the path is walked forth and back until `steps` steps are done. The steps go in a few
// rounds and each figure is its lowest round's: load from elsewhere on the machine only ever
// slows a round down. The memcpy they are divided by is timed between the rounds, so that both
// come from the same few seconds of the machine.
struct TStepCost {
  double Editor = 0;
  double Server = 0;
  double Wall = 0;
  double Memcpy = 0;
};

TStepCost Walk(TEditorWindow& window, pid_t server, const std::vector<TPoint2>& path, int steps) {
  size_t at = 0;
  int direction = 1;
  const auto step = [&] {
    if (path.size() > 1) {
      if ((direction > 0 && at + 1 == path.size()) || (direction < 0 && at == 0)) {
        direction = -direction;
      }
      at = size_t(int(at) + direction);
    }
    window.MoveTo(path[at].X, path[at].Y);
  };
  for (int i = 0; i < 6; ++i) {
    step();
  }
  window.Settle();
  constexpr int rounds = 7;
  TStepCost best{1e9, 1e9, 1e9, MemcpySeconds()};
  for (int round = 0; round < rounds; ++round) {
    const int count = steps / rounds + (round < steps % rounds ? 1 : 0);
    if (count == 0) {
      continue;
    }
    best.Memcpy = std::min(best.Memcpy, MemcpySeconds());
    const double editor0 = ProcessCpuSeconds(window.Pid);
    const double server0 = ProcessCpuSeconds(server);
    const auto wall0 = Clock::now();
    for (int i = 0; i < count; ++i) {
      step();
    }
    const auto wall1 = Clock::now();
    window.Settle();
    best.Editor = std::min(best.Editor, (ProcessCpuSeconds(window.Pid) - editor0) / count);
    best.Server = std::min(best.Server, (ProcessCpuSeconds(server) - server0) / count);
    best.Wall = std::min(best.Wall, std::chrono::duration<double>(wall1 - wall0).count() / count);
  }
  best.Memcpy = std::min(best.Memcpy, MemcpySeconds());
  return best;
}

// A left drag with the top-left `columns` x `rows` block of the level in the buffer, over `path`
// (which starts where the press is).
TStepCost StampDrag(TEditorWindow& window, pid_t server, int columns, int rows,
                    const std::vector<TPoint2>& path, int steps) {
  window.SetBuffer(columns, rows);
  window.MoveTo(path[0].X + 1, path[0].Y);
  window.MoveTo(path[0].X, path[0].Y);
  window.Press(Button1);
  const TStepCost cost = Walk(window, server, path, steps);
  window.Release(Button1);
  return cost;
}

// ---- Results ------------------------------------------------------------------------------------

struct TResults {
  // Only the measures whose name holds this are taken; the rest are skipped.
  std::string Only;
  // Pointer steps measured per drag; more of them give a profiler time to look.
  int Steps = 300;
  bool Wants(const std::string& name) const { return name.find(Only) != std::string::npos; }

  std::vector<std::string> Order;
  std::map<std::string, std::vector<double>> Runs;

  void Add(const std::string& name, double value) {
    if (!Runs.count(name)) {
      Order.push_back(name);
    }
    Runs[name].push_back(value);
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintResults(const TResults& results) {
  for (const std::string& name : results.Order) {
    const std::vector<double>& runs = results.Runs.at(name);
    const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
    std::printf("%s=%.2f (%.2f..%.2f, %zu runs)\n", name.c_str(), Median(runs), *low, *high,
                runs.size());
  }
}

// ---- The measures -------------------------------------------------------------------------------

void AddStepCost(TResults& results, const std::string& name, const TStepCost& cost) {
  results.Add(name + "_editor/memcpy", cost.Editor / cost.Memcpy);
  results.Add(name + "_xserver/memcpy", cost.Server / cost.Memcpy);
  results.Add(name + "_wall_ms", cost.Wall * 1e3);
  results.Add("memcpy_ms", cost.Memcpy * 1e3);
}

void MeasureWindow(const TXServer& server, const TRunFolders& folders, int width, int height,
                   TResults& results, bool extras) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  TEditorWindow window(server, folders, width, height);
  const TArea& e = window.Editor;
  const int x = e.X + 5;
  const int y = e.Y + 5;
  // The whole level in the buffer. Between cell (0, 0) and the cell above the view, where the
  // drag holds the pointer captured, both stamps land at the top-left: each step stamps the
  // whole level onto what it already shows.
  if (results.Wants("stamp_full_" + size)) {
    AddStepCost(results, "stamp_full_" + size,
                StampDrag(window, server.Pid, LevelWidth, LevelHeight, {{x, y}, {x, y - 25}},
                          results.Steps));
  }
  // Between cells (0, 0) and (1, 0): each stamp shifts the level of noise by a column, so that
  // every cell changes at every step, the worst case.
  if (results.Wants("stamp_full_shift_" + size)) {
    AddStepCost(results, "stamp_full_shift_" + size,
                StampDrag(window, server.Pid, LevelWidth, LevelHeight, {{x, y}, {x + 16, y}},
                          results.Steps));
  }
  // What the user sees after all those steps: still the picture, pixel for pixel.
  results.Add("screen_shows_picture_" + size, window.ShowsPicture(folders.Config) ? 1 : 0);
  if (!extras) {
    return;
  }
  // An 82 x 12 block dragged a cell at a time along the top of the view and back.
  std::vector<TPoint2> along;
  for (int cx = x; cx < e.X + e.Width - 8; cx += TileSize) {
    along.push_back({cx, y + 2 * TileSize});
  }
  if (results.Wants("stamp_82x12_" + size)) {
    AddStepCost(results, "stamp_82x12_" + size,
                StampDrag(window, server.Pid, 82, 12, along, results.Steps));
  }
  if (!results.Wants("select_library_" + size)) {
    return;
  }
  // A right drag from the library view's top-left corner to its bottom-right and back.
  const TArea& l = window.Library;
  std::vector<TPoint2> diagonal;
  constexpr int points = 64;
  for (int i = 0; i < points; ++i) {
    diagonal.push_back(
        {l.X + 2 + (l.Width - 5) * i / (points - 1), l.Y + 2 + (l.Height - 5) * i / (points - 1)});
  }
  window.MoveTo(diagonal[0].X + 1, diagonal[0].Y);
  window.MoveTo(diagonal[0].X, diagonal[0].Y);
  window.Press(Button3);
  AddStepCost(results, "select_library_" + size, Walk(window, server.Pid, diagonal, results.Steps));
  window.Release(Button3);
}

// The X server's CPU for one whole level surface put into a window through shared memory, the
// way the editor's window system connection sends its pictures: what the server pays at the
// least for a step that changes every pixel of a view showing the whole level. Like the steps,
// the lowest of a few rounds, against a memcpy timed between them; left out without MIT-SHM.
void MeasurePutImage(const TXServer& server, TResults& results) {
  ::Display* display = server.Connection;
  if (!results.Wants("xserver_putimage") || !XShmQueryExtension(display)) {
    return;
  }
  const int width = LevelWidth * TileSize;
  const int height = LevelHeight * TileSize;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                            unsigned(width), unsigned(height), 0, 0, 0);
  XMapWindow(display, window);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                  &segment, unsigned(width), unsigned(height));
  segment.shmid = ::shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height),
                           IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(::shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  ::shmctl(segment.shmid, IPC_RMID, nullptr);
  std::memset(image->data, 0x5A, size_t(image->bytes_per_line) * size_t(image->height));
  const GC gc = XCreateGC(display, window, 0, nullptr);
  double best = 1e9;
  double memcpy = MemcpySeconds();
  for (int round = 0; round < 7; ++round) {
    constexpr int puts = 10;
    memcpy = std::min(memcpy, MemcpySeconds());
    const double start = ProcessCpuSeconds(server.Pid);
    for (int i = 0; i < puts; ++i) {
      image->data[i] = static_cast<char>(i);
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height),
                   False);
      XSync(display, False);
    }
    best = std::min(best, (ProcessCpuSeconds(server.Pid) - start) / puts);
  }
  XFreeGC(display, gc);
  XShmDetach(display, &segment);
  XSync(display, False);
  image->data = nullptr;
  XDestroyImage(image);
  ::shmdt(segment.shmaddr);
  XDestroyWindow(display, window);
  XSync(display, False);
  results.Add("xserver_putimage_2048x1440/memcpy", best / memcpy);
}

// Seconds from the start of a bench_startup_child until it reports its first painted window,
// and its peak resident size in kB.
std::pair<double, long> StartUp(const TXServer& server, const TRunFolders& folders,
                                const std::string& mode) {
  int fds[2];
  MakePipe(fds);
  const std::vector<std::string> environment = ChildEnvironment(server, folders);
  const auto start = Clock::now();
  const pid_t pid = Spawn({folders.Self + "/bench_startup_child", mode,
                           folders.Program.string() + "/", std::to_string(fds[1])},
                          environment, {fds[1]});
  ::close(fds[1]);
  const std::string answer = ReadLine(fds[0], AnswerTimeoutMs * 3);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_window: bench_startup_child %s failed\n", mode.c_str());
    std::exit(1);
  }
  return {seconds, std::atol(answer.c_str())};
}

void MeasureStartUp(const TXServer& server, const TRunFolders& folders, TResults& results) {
  if (!results.Wants("startup")) {
    return;
  }
  // Once each first, so that both find the libraries and fonts in the page cache.
  StartUp(server, folders, "editor");
  StartUp(server, folders, "bare");
  // Ten rounds, the bare window and the editor by turns, so that other work on the machine falls
  // on both alike: the median of the rounds' ratios, and the ratio of the lowest of each.
  double bare = 1e9;
  double editor = 1e9;
  std::vector<double> ratios;
  for (int round = 0; round < 10; ++round) {
    const auto [bareSeconds, barePeak] = StartUp(server, folders, "bare");
    const auto [editorSeconds, editorPeak] = StartUp(server, folders, "editor");
    bare = std::min(bare, bareSeconds);
    editor = std::min(editor, editorSeconds);
    ratios.push_back(editorSeconds / bareSeconds);
    results.Add("peak_extra_mb", double(editorPeak - barePeak) / 1024.0);
  }
  std::sort(ratios.begin(), ratios.end());
  results.Add("startup_editor/bare", (ratios[4] + ratios[5]) / 2);
  results.Add("startup_editor/bare_lowest", editor / bare);
  results.Add("startup_bare_ms", bare * 1e3);
}

std::string SelfFolder(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    self = argv0;
  }
  return self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  TResults results;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      results.Only = argv[i] + 7;
    } else if (std::sscanf(argv[i], "--steps=%d", &results.Steps) == 1 && results.Steps >= 1) {
      continue;
    } else if (std::sscanf(argv[i], "--runs=%d", &runs) != 1 || runs < 1) {
      std::fprintf(stderr, "usage: %s [--runs=N] [--steps=N] [--only=<part of a measure's name>]\n",
                   argv[0]);
      return 1;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  TXServer server;
  std::string why;
  if (!StartXServer(server, why)) {
    std::printf("bench_window: skipped: %s\n", why.c_str());
    StopXServer(server);
    return 0;
  }
  const TRunFolders folders{SelfFolder(argv[0]), MakeTempFolder(), MakeTempFolder()};
  FillProgramFolder(folders.Program);

  for (int run = 0; run < runs; ++run) {
    // Sizes and start-ups take turns, so that each run sees the machine as the others do.
    MeasureWindow(server, folders, 1600, 1000, results, true);
    MeasureWindow(server, folders, 3840, 2160, results, run % 2 == 0);
    MeasurePutImage(server, results);
    MeasureStartUp(server, folders, results);
  }
  StopXServer(server);
  std::filesystem::remove_all(folders.Program);
  std::filesystem::remove_all(folders.Config);
  PrintResults(results);
  for (const auto& [name, runs] : results.Runs) {
    if (name.rfind("screen_shows_picture", 0) == 0 &&
        *std::min_element(runs.begin(), runs.end()) < 1) {
      std::fprintf(stderr, "bench_window: the window did not show the editor's picture\n");
      return 1;
    }
  }
  return 0;
}
