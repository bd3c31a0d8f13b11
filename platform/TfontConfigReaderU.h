// The system's font configuration, read on a helper thread while the application object connects
// to the display. Reading it (some forty files of rules and the font caches) is the largest
// single part of a first window's start-up, and Qt does it on the main thread the first time a
// widget measures a text; read ahead, that first call finds it ready.
#pragma once

#include <thread>

class TFontConfigReader {
 public:
  // Starts the reading and returns at once. Without the font configuration library among the
  // loaded ones (a Qt built without it) or without a thread to spare, it does nothing, and Qt
  // reads the configuration when it first needs it, as it always would.
  TFontConfigReader();
  // Waits, so that no helper outlives the start-up.
  ~TFontConfigReader();
  TFontConfigReader(const TFontConfigReader&) = delete;
  TFontConfigReader& operator=(const TFontConfigReader&) = delete;

  // Waits for the reading, so that Qt never reads the configuration a second time beside it.
  // Call it once the application object exists, before any widget. Waiting again does nothing.
  void Wait();

  // Whether the reading was begun and not yet waited for.
  bool Reading() const { return Thread.joinable(); }

 private:
  std::thread Thread;
};
