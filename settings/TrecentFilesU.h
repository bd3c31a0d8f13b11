// The world files and game folders opened or saved last, newest first, kept in the settings file
// in a section of its own ([RecentFiles] File1 .. File10) so that the original keys stay exactly
// as they are. A folder is kept with a slash at its end, which no file's name has.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

  static std::string FolderEntry(const std::string& folder);
  static bool IsFolderEntry(const std::string& entry);
  // The folder's path without the slash at its end.
  static std::string FolderOf(const std::string& entry);
  // What the menu names the entry by: a file's name, a folder's name with the slash after it.
  static std::string ShownName(const std::string& entry);

 private:
  void Store();

  std::vector<std::string> Entries;
  // What the file holds, slot by slot, so that only changed slots are written.
  std::vector<std::string> Stored;
};

// The game folder the editor had open last, and whether the next start opens it again: the
// user's choice, off until asked for. In a section of its own, [GameFolder].
class TFolderMemory {
 public:
  // The folder to open at start: the last one, when the user asked for that and it is still a
  // folder; else empty.
  static std::string FolderToReopen();
  static bool ReopenAtStart();
  // Each raises EIniFileException when the settings file cannot be written.
  static void SetReopenAtStart(bool reopen);
  static void SetLastFolder(const std::string& folder);
};
