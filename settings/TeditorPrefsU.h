// The editor's own preferences beyond the eleven settings keys, each in a section of its own in
// the settings file, so that the original keys and their forms stay exactly as they are.
#pragma once

#include <array>
#include <cstddef>

enum class TPref {
  SkipZero,      // [Tools] SkipZero: a stamp's cells of code 0 leave the level's cells alone
  ToolBar,       // [View] ToolBar: the tool bar is shown
  StampPreview,  // [View] StampPreview: the buffer is shown where a stamp would put it
  CodeBits,      // [View] CodeBits: the data bits of background codes are shown
  CellDock,      // [View] CellDock: the dock that shows and sets a cell's code
  Overview,      // [View] Overview: the dock that shows the whole editor level scaled down
};
inline constexpr int PrefCount = 6;

// The views that zoom, each remembered under [Zoom] by its name, in percent.
enum class TZoomView { Palette, Buffer, Library, Editor };
inline constexpr int ZoomViewCount = 4;

class TEditorPrefs {
 public:
  // Reads the preferences; a missing or unreadable file gives the defaults.
  TEditorPrefs();

  bool Get(TPref pref) const { return Values[static_cast<int>(pref)]; }
  // Remembers the value at once. A file that cannot be written raises EIniFileException.
  void Set(TPref pref, bool value);

  // The zoom the view had when the editor last closed; 100 % when none was kept, or when what
  // the file holds is no zoom a view can show.
  int Zoom(TZoomView view) const { return Zooms[static_cast<int>(view)]; }
  void SetZoom(TZoomView view, int percent);
  // Writes the zooms that differ from the file's, so that a file nobody zoomed in gains no
  // section. Raises EIniFileException when the file cannot be written.
  void SaveZooms();

  // [Undo] LimitMB: the most each level's undo steps may take, in bytes; 0, for the history's
  // own default, when the file holds none or a number of megabytes outside 1..65536.
  std::size_t UndoLimitBytes() const { return UndoLimit; }

 private:
  std::size_t UndoLimit = 0;
  std::array<bool, PrefCount> Values{};
  std::array<int, ZoomViewCount> Zooms{};
  std::array<int, ZoomViewCount> StoredZooms{};
};
