// The real editor window in a process of its own, for the test that kills it with levels open
// in three tabs (test_tabs):
//
//   tabs_driver <program folder> <log file> <file 1> <file 2> <file 3>
//
// It opens the three files, one a tab, stamps one cell in each with real mouse events, and
// waits until the recovery folder holds a copy of each level as it is now. Then it writes
//
//   ready <sum 1> <sum 2> <sum 3>
//
// (RecoveryChecksum of each tab's cells, in tab order) in one write, and waits to be killed.
#include "EditorFixture.h"
#include "level/TrecoveryU.h"
#include "mainwindow/TrecoveryLinkU.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

void Click(QWidget* image, int x, int y) {
  EditorTest::Press(image, Qt::LeftButton, x, y);
  EditorTest::Release(image, Qt::LeftButton, x, y);
}

// The checksums of this process's editor copies in the folder.
std::set<std::string> EditorCopySums() {
  std::set<std::string> sums;
  std::error_code error;
  const std::string prefix = std::to_string(::getpid()) + "-";
  for (std::filesystem::directory_iterator it(DefaultRecoveryFolder(), error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || it->path().extension() != ".info") {
      continue;
    }
    std::ifstream in(it->path());
    std::string line;
    bool editor = false;
    std::string sum;
    while (std::getline(in, line)) {
      editor = editor || line == "slot=editor";
      if (line.rfind("checksum=", 0) == 0) {
        sum = line.substr(9);
      }
    }
    if (editor) {
      sums.insert(sum);
    }
  }
  return sums;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: tabs_driver <program folder> <log> <file 1> <file 2> <file 3>\n";
    return 2;
  }
  const std::string programFolder = argv[1];
  const int log = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) {
    return 2;
  }
  QApplication app(argc, argv);
  if (!CreateDriverWindow(programFolder)) {
    return 2;
  }
  MainForm->Recovery().SetTimes(100ms, 20ms);
  MainForm->show();

  TMainForm& form = *MainForm;
  form.OpenFile(argv[3]);
  for (int i = 4; i < 6; ++i) {
    if (form.OpenInNewTab(argv[i]) == nullptr) {
      return 2;
    }
  }
  std::vector<std::string> sums;
  for (int i = 0; i < 3; ++i) {
    form.ActivateDocument(*form.EditorDocuments()[i]);
    Click(form.imgPalette, 16 * (10 + i) + 3, 3);
    Click(form.imgEditor, 16 * (4 + i) + 4, 16 * 4 + 4);
    sums.push_back(RecoveryChecksum(form.EditorDocument().Level()));
  }
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (EditorCopySums() != std::set<std::string>(sums.begin(), sums.end())) {
      return;
    }
    poll.stop();
    const std::string line = "ready " + sums[0] + " " + sums[1] + " " + sums[2] + "\n";
    if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      std::_Exit(3);
    }
  });
  poll.start(10);
  return app.exec();
}
