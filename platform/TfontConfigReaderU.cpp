#include "platform/TfontConfigReaderU.h"

#include "platform/ThelperPlacementU.h"

#include <dlfcn.h>

#include <system_error>

namespace {

// Fontconfig's own entry point, looked up among the libraries already loaded (Qt's GUI module
// brings it), so that the build needs no fontconfig headers. It is safe on any thread and makes
// the process-wide configuration once: a later call finds it made.
using TFcInit = int (*)();

}  // namespace

TFontConfigReader::TFontConfigReader() {
  const auto init = reinterpret_cast<TFcInit>(::dlsym(RTLD_DEFAULT, "FcInit"));
  if (init == nullptr) {
    return;
  }
  try {
    Thread = std::thread([init, placement = THelperPlacement()] {
      placement.Apply();
      init();
    });
  } catch (const std::system_error&) {
    // No thread to spare: Qt reads the configuration itself.
  }
}

TFontConfigReader::~TFontConfigReader() {
  Wait();
}

void TFontConfigReader::Wait() {
  if (Thread.joinable()) {
    Thread.join();
  }
}
