// A second editor process as far as the clipboard is concerned, for tests on a real X server:
//
//   clipboard_peer put <file>   copies the block whose binary form is in <file>, writes "serving"
//                               to standard output once it owns the clipboard, and serves the
//                               block until it reads a line "stop" or the end of standard input.
//   clipboard_peer take <file>  pastes the clipboard's block, writes its binary form to <file>
//                               and its text form to standard output; exit code 1 and the reason
//                               on standard error when there is no block to paste.
//
// Exit code 2 for a wrong command line or a file that cannot be read or written.
#include "level/TclipBlockU.h"
#include "mainwindow/TclipboardU.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Quits the application at a line "stop" or at the end of standard input.
class TStopListener {
 public:
  explicit TStopListener(QGuiApplication& app)
      : Notifier(STDIN_FILENO, QSocketNotifier::Read), App(app) {
    QObject::connect(&Notifier, &QSocketNotifier::activated, [this] { StdinReady(); });
  }

 private:
  void StdinReady() {
    char chunk[256];
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count > 0) {
      Pending.append(chunk, static_cast<std::size_t>(count));
    }
    if (count <= 0 || Pending.find("stop\n") != std::string::npos) {
      Notifier.setEnabled(false);
      App.quit();
    }
  }

  QSocketNotifier Notifier;
  QGuiApplication& App;
  std::string Pending;
};

int Put(QGuiApplication& app, const std::string& path) {
  std::string bytes;
  TClipBlock block;
  std::string reason;
  if (!ReadFile(path, bytes) || !TClipBlock::DecodeBinary(bytes, block, reason)) {
    std::cerr << "clipboard_peer: no block in " << path << ": " << reason << "\n";
    return 2;
  }
  PutBlockOnClipboard(block);
  if (!QGuiApplication::clipboard()->ownsClipboard()) {
    std::cerr << "clipboard_peer: the clipboard was not ours after the copy\n";
    return 1;
  }
  TStopListener listener(app);
  std::cout << "serving" << std::endl;
  return app.exec();
}

int Take(const std::string& path) {
  TClipBlock block;
  std::string reason;
  if (!TakeBlockFromClipboard(block, reason)) {
    std::cerr << reason << "\n";
    return 1;
  }
  if (!WriteFile(path, block.EncodeBinary())) {
    std::cerr << "clipboard_peer: cannot write " << path << "\n";
    return 2;
  }
  std::cout << block.EncodeText() << std::flush;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: clipboard_peer put|take <file>\n";
    return 2;
  }
  const std::string command = argv[1];
  const std::string path = argv[2];
  QGuiApplication app(argc, argv);
  if (command == "put") {
    return Put(app, path);
  }
  if (command == "take") {
    return Take(path);
  }
  std::cerr << "usage: clipboard_peer put|take <file>\n";
  return 2;
}
