// The editor's own preferences beyond the eleven settings keys, each in a section of its own in
// the settings file, so that the original keys and their forms stay exactly as they are.
#pragma once

class TEditorPrefs {
 public:
  // Reads the preferences; a missing or unreadable file gives the defaults.
  TEditorPrefs();

  // [Tools] SkipZero: cells of the buffer holding code 0 leave the level's cells alone.
  bool SkipZero() const { return SkipZeroValue; }
  // Remembers the value at once. A file that cannot be written raises EIniFileException.
  void SetSkipZero(bool value);
  // [View] ToolBar: whether the tool bar is shown.
  bool ToolBarShown() const { return ToolBarValue; }
  void SetToolBarShown(bool value);

 private:
  bool SkipZeroValue = false;
  bool ToolBarValue = true;
};
