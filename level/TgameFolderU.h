// A game's folder as the editor sees it: the world files in it, in the order people number
// them, and the files of art it brings along (its palette, its library). Shared by the window's
// list of levels, the batch commands and the search across a game, so that all three agree on
// what a game's levels are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A world file's name: ends in .vt0 to .vt3, in any case.
bool IsWorldFileName(std::string_view name);

// The order people number files in: runs of digits compare as numbers ("worldal2" before
// "worldal10"), letters without regard to case; names equal that way fall back to their bytes,
// so that the order is total and the same on every run.
bool NaturalLess(std::string_view left, std::string_view right);

struct TGameFolderFile {
  std::string Name;  // as in the folder
  std::string Path;  // the folder joined with the name
  std::uintmax_t Size = 0;
  // Holds exactly one level's bytes; anything else is shown, but not as a level.
  bool IsLevelSized() const;
};

struct TGameFolderListing {
  std::vector<TGameFolderFile> Files;
  // Why the folder could not be read; empty when it was.
  std::string Error;
};

// The world files directly in `folder` (not in its sub-folders) that are regular files, links to
// them included, in natural order of their names.
TGameFolderListing ListWorldFiles(const std::string& folder);

// The folder as a full path, without "." or ".." parts and without a slash at its end, so that
// one folder has one name however it was typed ("game/.", "./game/", "/home/designer/game").
std::string FolderPathName(const std::string& folder);

// The path of the file called `name` in `folder`, matched exactly or else without regard to case
// (a game copied from another system may say "TILEPALETTE.BMP"); empty when there is none. Of
// several that differ only in case, the exact name wins, else the first in byte order.
std::string FindInFolder(const std::string& folder, std::string_view name);
