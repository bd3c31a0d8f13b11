// What the recovery tests share: levels made from a seed, comparing cells, the names in a
// folder, the id of a process that has ended (a child that exits at once, reaped), which
// stands for a killed editor whose copies may be taken, and what another user could do to the
// recovery folder.
#pragma once

#include "level/Tlevelu.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Every cell differs from its neighbours, all 16 bits of the codes in use.
inline TEditLevel PatternLevel(int seed) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 37 + seed * 4099));
  }
  return level;
}

inline bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

// Sorted; empty for a folder that does not exist.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A child that has ended but is not yet collected, as a killed editor is until its launcher
// looks; the caller collects it with waitpid.
inline pid_t UncollectedPid() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  // Ended once its state reads Z; a few milliseconds at most.
  for (int i = 0; i < 1000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && text.compare(close, 3, ") Z") == 0) {
      break;
    }
    ::usleep(1000);
  }
  return child;
}

// ---- What another user could do to the folder (as root: the tests run as root). -------------

// A user other than the one running the tests; no such account needs to exist.
constexpr uid_t OtherUser = 54321;

inline bool GiveAway(const std::filesystem::path& path) {
  return ::lchown(path.c_str(), OtherUser, OtherUser) == 0;
}

inline void OpenToAll(const std::filesystem::path& folder) {
  std::filesystem::permissions(folder, std::filesystem::perms::all);
}

// The folder moved aside and opened to all, and a link to it in its place.
inline void SwapForLinkToOpenFolder(const std::filesystem::path& folder) {
  const std::filesystem::path real = folder.string() + ".real";
  std::filesystem::rename(folder, real);
  OpenToAll(real);
  std::filesystem::create_symlink(real, folder);
}
