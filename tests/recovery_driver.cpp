// The real editor window in a process of its own, for the test that kills it (test_recoverykill):
//
//   recovery_driver <program folder> <log file> <seed> <restore|discard|later> <edit|idle>
//
// It starts the window as the program does, answers the recovery dialog, if one comes, with a
// real click on the button named, and then edits both levels with real mouse and key events
// until it is killed ("idle": it only waits). Recovery runs with short times (interval 500 ms,
// idle 100 ms), so that many kills fit in a few seconds. Every line of the log goes out in one
// write, so that a kill never leaves half a line:
//
//   start <ns> <editor sum> <library sum> <editor modified> <library modified> <offered>
//   state <ns> <editor sum> <library sum> <editor modified> <library modified>
//
// <ns> is steady-clock time, the same clock as the test's; sums are RecoveryChecksum of the
// cells; "state" follows each action, at once.
#include "EditorFixture.h"
#include "level/TrecoveryU.h"
#include "mainwindow/RecoveryFormU.h"
#include "mainwindow/TrecoveryLinkU.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace {

using namespace std::chrono_literals;

int LogFd = -1;

std::string Now() {
  return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
}

void Log(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(LogFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::_Exit(3);
  }
}

std::string Levels() {
  TMainForm& form = *MainForm;
  return RecoveryChecksum(form.EditorDocument().Level()) + " " +
         RecoveryChecksum(form.LibraryDocument().Level()) + " " +
         (form.EditorDocument().Modified() ? "1" : "0") + " " +
         (form.LibraryDocument().Modified() ? "1" : "0");
}

TRecoveryForm* ShownRecoveryForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = dynamic_cast<TRecoveryForm*>(widget); form != nullptr && form->isVisible()) {
      return form;
    }
  }
  return nullptr;
}

void Click(QWidget* image, int x, int y) {
  EditorTest::Press(image, Qt::LeftButton, x, y);
  EditorTest::Release(image, Qt::LeftButton, x, y);
}

// One drag of a stamp over a few cells of a level view.
void Drag(QWidget* image, std::mt19937& random) {
  int x = std::uniform_int_distribution<int>(0, LevelWidth * TileSize - 1)(random);
  int y = std::uniform_int_distribution<int>(0, LevelHeight * TileSize - 1)(random);
  EditorTest::Press(image, Qt::LeftButton, x, y);
  const int steps = std::uniform_int_distribution<int>(0, 4)(random);
  for (int i = 0; i < steps; ++i) {
    x = std::min(x + 16, LevelWidth * TileSize - 1);
    EditorTest::Move(image, x, y, Qt::LeftButton);
  }
  EditorTest::Release(image, Qt::LeftButton, x, y);
}

class TSession {
 public:
  TSession(unsigned seed, bool edit) : Random(seed), Edit(edit) {}

  void Start(int offered) {
    Log("start " + Now() + " " + Levels() + " " + std::to_string(offered));
    if (Edit) {
      Next();
    }
  }

 private:
  void Next() {
    const int pause = std::uniform_int_distribution<int>(0, 99)(Random) < 8
                          ? std::uniform_int_distribution<int>(150, 600)(Random)
                          : std::uniform_int_distribution<int>(2, 30)(Random);
    QTimer::singleShot(pause, [this] {
      Act();
      Log("state " + Now() + " " + Levels());
      Next();
    });
  }

  void Act() {
    TMainForm& form = *MainForm;
    const int roll = std::uniform_int_distribution<int>(0, 99)(Random);
    if (roll < 45) {
      Drag(form.imgEditor, Random);
    } else if (roll < 60) {
      Drag(form.imgLibrary, Random);
    } else if (roll < 75) {
      Click(form.imgPalette, std::uniform_int_distribution<int>(0, 255)(Random),
            std::uniform_int_distribution<int>(0, 479)(Random));
    } else if (roll < 90) {
      QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
    } else {
      QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier);
    }
  }

  std::mt19937 Random;
  bool Edit;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: recovery_driver <program folder> <log> <seed> <answer> <edit|idle>\n";
    return 2;
  }
  const std::string programFolder = argv[1];
  LogFd = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (LogFd < 0) {
    return 2;
  }
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  const std::string answer = argv[4];
  const bool edit = std::string(argv[5]) == "edit";

  QApplication app(argc, argv);
  if (!CreateDriverWindow(programFolder)) {
    return 2;
  }
  MainForm->Recovery().SetTimes(500ms, 100ms);
  MainForm->show();

  // The offer runs from the event loop once the window is up; its dialog turns the loop once
  // more. The session starts back in the outer loop, after the offer has done its work.
  TSession session(seed, edit);
  int offered = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (TRecoveryForm* form = ShownRecoveryForm()) {
      offered = form->lstCopies->topLevelItemCount();
      QPushButton* button = answer == "restore"   ? form->btnRestore
                            : answer == "discard" ? form->btnDiscard
                                                  : form->btnLater;
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (QThread::currentThread()->loopLevel() == 1) {
      poll.stop();
      session.Start(offered);
    }
  });
  poll.start(5);
  return app.exec();
}
