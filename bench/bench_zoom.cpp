// The editor view zoomed in a window as large as a 4K screen, 3840 x 2160, the view taking
// almost all of it: a full repaint of the view at 200 %, and one zoom step with Ctrl and the
// wheel (the repaint it causes included), both compared with one memcpy of the window's own
// pixels, 3840 x 2160 x 4 bytes. The zoom steps are also given in CPU milliseconds, to set
// against one frame of 16 ms.
//
// Runs on the platform QT_QPA_PLATFORM names, offscreen when it names none; on xcb (under Xvfb
// with a screen of at least 3840 x 2160) a repaint includes handing the pixels to the X server.
//
// The last two lines:
//   platform=<name> viewport=<width>x<height> dpr=<ratio>
//   repaint_200/memcpy_window=<ratio> repaint_200_cpu/memcpy_window=<ratio>
//     zoom_step/memcpy_window=<ratio> zoom_step_cpu_ms=<ms> zoom_step_cpu_ms_worst=<ms>
// (one line: the mean step of the fastest repetition, and the slowest step of all).
#include "mainwindow/Main.h"

#include "BenchEditorFolders.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int WindowWidth = 3840;
constexpr int WindowHeight = 2160;

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Counts the paints of one widget, so that a benchmark can tell that it timed one.
class TPaintCount : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    Paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// The editor in a 4K window, the library and the left column as small as they go, a level of
// codes of every kind, the editor view at 200 % and scrolled into the middle of the level.
TMainForm& Editor() {
  static TMainForm* form = [] {
    MainForm = new TMainForm();
    MainForm->DoCreate();
    MainForm->show();
    MainForm->SetOuterGeometry(0, 0, WindowWidth, WindowHeight);
    MainForm->SetLeftPanelWidth(0);
    MainForm->SetLibraryHeight(0);
    FillWithNoise(*EditorLevel);
    MainForm->RedrawEditorView();
    QApplication::processEvents();
    MainForm->ZoomOf(TZoomView::Editor).ZoomAbout(200, QPointF());
    for (QScrollBar* bar :
         {MainForm->sbxEditor->horizontalScrollBar(), MainForm->sbxEditor->verticalScrollBar()}) {
      bar->setValue(bar->maximum() / 2);
    }
    QApplication::processEvents();
    return MainForm;
  }();
  return *form;
}

// Paints the whole visible part of the view at once, as an expose of the window does. `cpu`:
// timed in this process's CPU time, which leaves out what the X server does with the pixels.
void Repaint200(benchmark::State& state, bool cpu) {
  TImage& image = *Editor().imgEditor;
  Editor().ZoomOf(TZoomView::Editor).ZoomAbout(200, QPointF());
  QApplication::processEvents();
  TPaintCount count;
  image.installEventFilter(&count);
  for (auto _ : state) {
    const double start = CpuSeconds();
    image.repaint();
    if (cpu) {
      state.SetIterationTime(CpuSeconds() - start);
    }
  }
  image.removeEventFilter(&count);
  if (count.Paints != state.iterations()) {
    state.SkipWithError("a repaint painted nothing");
  }
}

double& WorstStep() {
  static double worst = 0;
  return worst;
}

// Ctrl and one notch of the wheel over the middle of the view, back and forth between 200 %
// and 300 %, up to the repaint at the new zoom; in CPU time, the X server's own work aside.
void ZoomStep(benchmark::State& state) {
  QWidget& viewport = *Editor().sbxEditor->viewport();
  TImage& image = *Editor().imgEditor;
  Editor().ZoomOf(TZoomView::Editor).ZoomAbout(200, QPointF());
  QApplication::processEvents();
  const QPointF at = QRectF(viewport.rect()).center();
  TPaintCount count;
  image.installEventFilter(&count);
  int turn = 120;
  for (auto _ : state) {
    const double start = CpuSeconds();
    QWheelEvent wheel(at, viewport.mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewport, &wheel);
    QApplication::processEvents();
    const double spent = CpuSeconds() - start;
    state.SetIterationTime(spent);
    WorstStep() = std::max(WorstStep(), spent);
    turn = -turn;
  }
  image.removeEventFilter(&count);
  if (count.Paints < state.iterations()) {
    state.SkipWithError("a zoom step painted nothing");
  }
}

BENCHMARK_CAPTURE(Repaint200, wall, false)->Name("repaint_200")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Repaint200, cpu, true)
    ->Name("repaint_200_cpu")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ZoomStep)->Name("zoom_step")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeRepeated(argc, argv)) {
    return 1;
  }
  // The platform the caller chose; without one the window needs no display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TBenchFolders folders;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  folders.FillProgram();

  TRatioReporter reporter;
  RunAgainstMemcpy(reporter, "memcpy_window", std::size_t(WindowWidth) * WindowHeight * 4);
  benchmark::Shutdown();
  const QSize viewport = Editor().sbxEditor->viewport()->size();
  std::printf("platform=%s viewport=%dx%d dpr=%.2f\n",
              QApplication::platformName().toUtf8().constData(), viewport.width(),
              viewport.height(), Editor().devicePixelRatioF());
  delete MainForm;
  MainForm = nullptr;

  const auto step = reporter.Times.find("zoom_step");
  std::printf(
      "%s %s %s zoom_step_cpu_ms=%.2f zoom_step_cpu_ms_worst=%.2f\n",
      reporter.Ratio("repaint_200/memcpy_window", "repaint_200", "memcpy_window", "%.2f").c_str(),
      reporter.Ratio("repaint_200_cpu/memcpy_window", "repaint_200_cpu", "memcpy_window", "%.2f")
          .c_str(),
      reporter.Ratio("zoom_step/memcpy_window", "zoom_step", "memcpy_window", "%.2f").c_str(),
      step == reporter.Times.end() ? 0.0 : step->second / 1e6, WorstStep() * 1e3);
  return 0;
}
