// The editor tabs to open again at the next start, kept only when the user chose that, in a
// section of the settings file of its own ([Tabs] Reopen, File1 .. File50, Active) so that the
// original keys stay exactly as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TOpenTabs {
 public:
  static constexpr std::size_t Limit = 50;

  // Reads the choice and the files; a missing or unreadable file gives no choice and no files.
  TOpenTabs();

  bool Reopen() const { return ReopenChosen; }
  // Remembers the choice at once; turned off, the files are forgotten too. Raises
  // EIniFileException when the file cannot be written.
  void SetReopen(bool reopen);
  // The files in tab order, and the index of the one that was shown.
  const std::vector<std::string>& Files() const { return Entries; }
  int Active() const { return ActiveIndex; }
  // Replaces the files (untitled levels and names the file cannot hold left out, and those
  // beyond the limit). Raises EIniFileException when the file cannot be written.
  void Store(const std::vector<std::string>& files, int active);

 private:
  void Write();

  bool ReopenChosen = false;
  std::vector<std::string> Entries;
  int ActiveIndex = 0;
  // What the file holds, slot by slot, so that only changed slots are written.
  std::vector<std::string> Stored;
  int StoredActive = 0;
};
