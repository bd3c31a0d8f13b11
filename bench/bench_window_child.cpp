// Started by bench_window for each window it measures: the editor as the program starts it, on
// the platform the environment names (xcb under Xvfb), placed at the origin at the size asked
// for, with a level of noise in the editor view. The real pointer then comes from the X server;
// this program only tells its parent where the views are and when each pointer event has been
// answered on screen.
//
//   bench_window_child <program directory> <command fd> <answer fd> <width> <height>
//
// Answers, one line each: "ready <editor x y w h> <library x y w h>" (the views' visible parts in
// screen pixels) once the window is painted; "painted" after each pointer event on a level view,
// once its repaint has gone out to the window system; "ok" to a command. Commands: "buffer
// <columns> <rows>" puts the top-left block of the editor level into the buffer; "save <file>"
// writes the editor view's picture, for comparing what the window shows with it; "quit".
#include "BenchProgram.h"

#include "mainwindow/AboutFormU.h"
#include "mainwindow/Main.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Answer(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::perror("write");
    std::exit(2);
  }
}

// The part of a view's image that its scroll box shows, in screen pixels.
std::string VisiblePart(const TScrollBox& box, const TImage& image) {
  const QRect shown = QRect(image.mapFrom(box.viewport(), QPoint(0, 0)), box.viewport()->size())
                          .intersected(image.rect());
  const QPoint origin = image.mapToGlobal(shown.topLeft());
  return std::to_string(origin.x()) + " " + std::to_string(origin.y()) + " " +
         std::to_string(shown.width()) + " " + std::to_string(shown.height());
}

// Answers "painted" once a view that has had a pointer event has been painted and control is
// back in the event loop: the window's whole repaint, flush to the window system included, is
// done by then.
class TPaintWatch : public QObject {
 public:
  TPaintWatch(int answerFd) : AnswerFd(answerFd) {}

  bool Painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (MainForm == nullptr || !watched->isWidgetType()) {
      return false;
    }
    const bool view = watched == MainForm->imgEditor || watched == MainForm->imgLibrary;
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        PointerSeen = PointerSeen || view;
        break;
      case QEvent::Paint:
        if (static_cast<QWidget*>(watched)->window() == MainForm) {
          Painted = true;
        }
        if (view && PointerSeen) {
          PointerSeen = false;
          QTimer::singleShot(0, this, [this] { Answer(AnswerFd, "painted"); });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  int AnswerFd;
  bool PointerSeen = false;
};

void Command(const std::string& line, int answerFd) {
  int columns = 0;
  int rows = 0;
  if (line == "quit") {
    QApplication::exit(0);
    return;
  }
  if (line.rfind("save ", 0) == 0) {
    const bool saved = MainForm->imgEditor->Picture().save(QString::fromStdString(line.substr(5)));
    Answer(answerFd, saved ? "ok" : "failed");
    return;
  }
  if (std::sscanf(line.c_str(), "buffer %d %d", &columns, &rows) == 2) {
    EditBuffer->CopyFrom(EditorLevel, 0, 0, columns - 1, rows - 1);
    Answer(answerFd, "ok");
    return;
  }
  std::fprintf(stderr, "bench_window_child: unknown command \"%s\"\n", line.c_str());
  std::exit(2);
}

void ReadCommands(int commandFd, int answerFd, std::string& pending) {
  char chunk[256];
  const ssize_t n = ::read(commandFd, chunk, sizeof chunk);
  if (n <= 0) {
    QApplication::exit(0);  // the parent is gone
    return;
  }
  pending.append(chunk, static_cast<size_t>(n));
  for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
    const std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    Command(line, answerFd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: %s <program directory> <command fd> <answer fd> <width> <height>\n",
                 argv[0]);
    return 1;
  }
  SetProgramDirectory(argv[1]);
  const int commandFd = std::atoi(argv[2]);
  const int answerFd = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]);
  const int height = std::atoi(argv[5]);
  int qtArgc = 1;
  TApplication application(qtArgc, argv);
  application.SetTitle("Vantor 1 Edit 3.0");
  TPaintWatch watch(answerFd);
  application.installEventFilter(&watch);
  std::string pending;
  QSocketNotifier commands(commandFd, QSocketNotifier::Read);
  QObject::connect(&commands, &QSocketNotifier::activated,
                   [&] { ReadCommands(commandFd, answerFd, pending); });
  application.Guard([&] {
    application.CreateForm(MainForm);
    application.CreateForm(SettingsForm);
    application.CreateForm(AboutForm);
    FillWithNoise(*EditorLevel);
    MainForm->RedrawEditorView();
    MainForm->show();
    MainForm->SetOuterGeometry(0, 0, width, height);
    while (!watch.Painted) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Whatever the first show left to lay out and paint is done before the measuring starts.
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      ::usleep(10000);
    }
    Answer(answerFd, "ready " + VisiblePart(*MainForm->sbxEditor, *MainForm->imgEditor) + " " +
                         VisiblePart(*MainForm->sbxLibrary, *MainForm->imgLibrary));
    application.Run();
  });
  application.DestroyForms();
  return 0;
}
