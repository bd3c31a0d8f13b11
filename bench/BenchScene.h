// What the benchmarks that draw a level share: the palette of noise and the program folder (see
// BenchProgram.h), and a run of every benchmark with a settings record of its own.
#pragma once

#include "BenchProgram.h"
#include "BenchSupport.h"
#include "level/Tlevelu.h"
#include "settings/Tsettingsu.h"

#include <benchmark/benchmark.h>
#include <QImage>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// Runs the benchmarks the command line asks for (see InitializeRepeated) into the reporter against
// the memcpy of a level surface (RunAgainstMemcpy), with Settings set up (grid colour 0x808080);
// false, running nothing, when the command line holds something unknown. The settings store reads
// and writes its file under the configuration folder: a private one, removed afterwards.
inline bool RunWithPrivateSettings(int argc, char** argv, TRatioReporter& reporter) {
  if (!InitializeRepeated(argc, argv)) {
    return false;
  }
  const std::filesystem::path pattern = MakeTempFolder();
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  ::setenv("XDG_STATE_HOME", (pattern / "state").c_str(), 1);
  Settings = new TSettings();
  Settings->GridColor = 0x808080;
  RunAgainstMemcpy(reporter, "memcpy", LevelSurfaceBytes);
  benchmark::Shutdown();
  delete Settings;
  Settings = nullptr;
  std::filesystem::remove_all(pattern);
  return true;
}
