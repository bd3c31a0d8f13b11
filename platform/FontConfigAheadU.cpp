#include "platform/FontConfigAheadU.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>

namespace {

// Fontconfig's own entry point, looked up among the libraries already loaded (Qt's GUI module
// brings it), so that the build needs no fontconfig headers. It is safe on any thread and makes
// the process-wide configuration once: a later call finds it made.
using TFcInit = int (*)();

// Joined at the latest when the process ends normally, so that no helper is left running.
struct TReader {
  std::thread Thread;
  ~TReader() {
    if (Thread.joinable()) {
      Thread.join();
    }
  }
};

std::thread& Reader() {
  static TReader reader;
  return reader.Thread;
}

}  // namespace

void StartReadingFontConfig() {
  const auto init = reinterpret_cast<TFcInit>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (init == nullptr || Reader().joinable()) {
    return;
  }
  try {
    Reader() = std::thread([init] { init(); });
  } catch (const std::system_error&) {
    // No thread to spare: Qt reads the configuration itself.
  }
}

void FinishReadingFontConfig() {
  if (Reader().joinable()) {
    Reader().join();
  }
}

bool ReadingFontConfig() {
  return Reader().joinable();
}
