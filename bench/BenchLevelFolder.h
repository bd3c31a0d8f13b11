// What the benchmarks over a game's folder share: a private temporary folder, and a folder of
// generated levels in it, removed again when the benchmark is done.
#pragma once

#include "level/Tlevelu.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A new folder of its own under the temporary folder, or in memory (/dev/shm, where there is one)
// for a benchmark whose reads and syncs must cost what memory costs, not the disk.
inline std::filesystem::path MakeTempFolder(bool inMemory = false) {
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base =
      inMemory && std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  std::string pattern = (base / "mw-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

// `count` levels written into `folder` as `prefix`1.vt1, `prefix`2.vt1, ..., each with the cells
// `fill` gives it (called with the level's number, from 1, in order); their paths, in order.
inline std::vector<std::string> WriteLevelFolder(
    const std::filesystem::path& folder, int count, const std::string& prefix,
    const std::function<void(TRawLevel& level, int number)>& fill) {
  std::vector<std::string> files;
  files.reserve(static_cast<std::size_t>(count));
  TRawLevel level;
  for (int number = 1; number <= count; ++number) {
    fill(level, number);
    files.push_back((folder / (prefix + std::to_string(number) + ".vt1")).string());
    if (!level.Save(files.back())) {
      std::fprintf(stderr, "cannot write %s: %s\n", files.back().c_str(), level.LastError.c_str());
      std::exit(1);
    }
  }
  return files;
}

// A temporary folder that is removed with the object.
struct TBenchFolder {
  std::filesystem::path Path;

  explicit TBenchFolder(bool inMemory) : Path(MakeTempFolder(inMemory)) {}
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  ~TBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};
