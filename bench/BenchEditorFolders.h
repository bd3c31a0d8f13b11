// The folders an editor window of a benchmark works in: a configuration folder and a program
// folder of its own (the palette of noise and a library of every kind of code), both removed
// again at the end.
#pragma once

#include "BenchScene.h"
#include "platform/Applicationu.h"

#include <stdlib.h>

#include <filesystem>

class TBenchFolders {
 public:
  // Before the application object, so that the settings are looked for here, and the recovery
  // copies of the levels a benchmark leaves unsaved are kept here rather than offered to the
  // user's next editor (or to the next benchmark, as a dialog that waits for ever).
  TBenchFolders() {
    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (Config / "state").c_str(), 1);
  }
  ~TBenchFolders() {
    std::filesystem::remove_all(Config);
    std::filesystem::remove_all(Program);
  }
  TBenchFolders(const TBenchFolders&) = delete;
  TBenchFolders& operator=(const TBenchFolders&) = delete;

  // Once the application object exists: the program folder filled and made the program's.
  void FillProgram() {
    FillProgramFolder(Program);
    SetProgramDirectory(Program.string());
  }

  const std::filesystem::path Config = MakeTempFolder();
  const std::filesystem::path Program = MakeTempFolder();
};
