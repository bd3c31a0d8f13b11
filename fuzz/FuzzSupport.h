// What the fuzz targets share: a check that stops the run with a message (libFuzzer then saves
// the input), and a private scratch folder per process for the targets that need real files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// A folder of its own for this process, inside $MAPWRIGHT_FUZZ_SCRATCH when set (scripts/fuzz
// points it at a folder that it removes afterwards: libFuzzer ends its processes without running
// exit handlers), otherwise on a memory file system when there is one.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    const char* given = std::getenv("MAPWRIGHT_FUZZ_SCRATCH");
    const std::filesystem::path base =
        given != nullptr && given[0] != '\0'        ? std::filesystem::path(given)
        : std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    std::string pattern = (base / "mapwright-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return std::filesystem::path(pattern);
  }();
  return folder;
}
