// The editor's own preferences beyond the eleven settings keys, each in a section of its own in
// the settings file, so that the original keys and their forms stay exactly as they are.
#pragma once

#include <array>

enum class TPref {
  SkipZero,       // [Tools] SkipZero: a stamp's cells of code 0 leave the level's cells alone
  ToolBar,        // [View] ToolBar: the tool bar is shown
  StampPreview,   // [View] StampPreview: the buffer is shown where a stamp would put it
  CodeBits,       // [View] CodeBits: the data bits of background codes are shown
  CellInspector,  // [View] CellInspector: the dock that shows and sets a cell's code
};

class TEditorPrefs {
 public:
  // Reads the preferences; a missing or unreadable file gives the defaults.
  TEditorPrefs();

  bool Get(TPref pref) const { return Values[static_cast<int>(pref)]; }
  // Remembers the value at once. A file that cannot be written raises EIniFileException.
  void Set(TPref pref, bool value);

 private:
  std::array<bool, 5> Values{};
};
