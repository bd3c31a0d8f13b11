// Started by bench_editor and bench_window, once per measurement: builds either the editor's main
// window or a bare QMainWindow of the same size with what every such window shows (a menu bar with
// File, Edit and Help, a status bar with a text), on the platform the environment names, shows it,
// and as soon as the window's first paint is done writes its peak resident size so far (VmHWM, in
// kB) to the pipe it was given. The parent times the start up to the first byte of that answer.
//
//   bench_startup_child editor|bare <program directory> <pipe fd>
#include "mainwindow/AboutFormU.h"
#include "mainwindow/Main.h"
#include "platform/Applicationu.h"
#include "platform/TfontConfigReaderU.h"
#include "settings/SettingsFormU.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Watches for the first paint of any widget of one window. A window is painted in one pass, so
// once the event loop returns after the first paint event the whole window is on screen.
class TFirstPaint : public QObject {
 public:
  QWidget* Window = nullptr;
  bool Painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && Window != nullptr && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == Window) {
      Painted = true;
    }
    return false;
  }
};

void WaitForFirstPaint(TFirstPaint& watch) {
  while (!watch.Painted) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// The process's own high-water mark: it belongs to this program image alone, not to the process
// it was forked from.
long PeakKilobytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) {
      break;
    }
  }
  std::fclose(status);
  return peak;
}

void Signal(int fd) {
  char answer[32];
  const int length = std::snprintf(answer, sizeof answer, "%ld\n", PeakKilobytes());
  if (::write(fd, answer, static_cast<size_t>(length)) != length) {
    std::perror("write");
    std::exit(2);
  }
  ::close(fd);
}

int RunEditor(int argc, char** argv, int fd) {
  // Read while the application object connects to the display, before any widget measures a text.
  TFontConfigReader fontConfig;
  TApplication application(argc, argv);
  fontConfig.Wait();
  application.SetTitle("Vantor 1 Edit 3.0");
  TFirstPaint watch;
  application.installEventFilter(&watch);
  application.Guard([&] {
    application.CreateForm(MainForm);
    application.CreateForm(SettingsForm, TFormBuild::WhenNeeded);
    application.CreateForm(AboutForm, TFormBuild::WhenNeeded);
    watch.Window = MainForm;
    MainForm->show();
    WaitForFirstPaint(watch);
  });
  Signal(fd);
  application.DestroyForms();
  return 0;
}

int RunBare(int argc, char** argv, int fd) {
  QApplication application(argc, argv);
  TFirstPaint watch;
  application.installEventFilter(&watch);
  QMainWindow window;
  // Menus and a status text are what set a real main window's start-up apart from an empty one:
  // fonts, text layout and the styled bars.
  for (const char* title : {"&File", "&Edit", "&Help"}) {
    window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
  }
  window.statusBar()->showMessage(QStringLiteral("Buffer: 1 x 1"));
  // The editor's first window without a settings file: 600 x 400 at the origin.
  window.setGeometry(0, 0, 600, 400);
  watch.Window = &window;
  window.show();
  WaitForFirstPaint(watch);
  Signal(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "editor") != 0 && std::strcmp(argv[1], "bare") != 0)) {
    std::fprintf(stderr, "usage: %s editor|bare <program directory> <pipe fd>\n", argv[0]);
    return 1;
  }
  const int fd = std::atoi(argv[3]);
  SetProgramDirectory(argv[2]);
  int qtArgc = 1;
  return std::strcmp(argv[1], "editor") == 0 ? RunEditor(qtArgc, argv, fd)
                                             : RunBare(qtArgc, argv, fd);
}
