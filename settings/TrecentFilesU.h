// The world files opened or saved last, newest first, kept in the settings file in a section of
// its own ([RecentFiles] File1 .. File10) so that the original keys stay exactly as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Whether the settings file can hold the name and give it back as it was: not empty, no line
// break, no blanks at either end, not too long.
bool StorableFileName(const std::string& fileName);

class TRecentFiles {
 public:
  static constexpr std::size_t Limit = 10;

  // Reads the list; a missing or unreadable file gives an empty one.
  TRecentFiles();

  const std::vector<std::string>& Files() const { return Entries; }
  // `fileName` goes first (moved there if it was listed); files that have gone since are
  // dropped, and the oldest beyond the limit. A name the settings file cannot hold (a line
  // break, blanks at either end, too long) is not remembered. Raises EIniFileException when the
  // list cannot be written.
  void Add(const std::string& fileName);
  void Clear();

 private:
  void Store();

  std::vector<std::string> Entries;
  // What the file holds, slot by slot, so that only changed slots are written.
  std::vector<std::string> Stored;
};
