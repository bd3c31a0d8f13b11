// The select tool: a left drag selects a rectangle of cells, which stays selected (with its
// outline) until Escape, a click outside it or another tool drops it; a drag inside the
// selection moves its cells, the vacated ones becoming code 0, as one step. The Edit menu's
// Cut, Copy, Delete and Select All act on a view's selection through the functions below.
#pragma once

#include "mainwindow/tools/Tgestureu.h"

struct TCellRect;

class TSelectTool : public TTool {
 public:
  const char* Text() const override { return "S&elect"; }
  const char* Shortcut() const override { return "S"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  void Hover(TLevelView& view, TShiftState shift, int x, int y) override;
  std::string Describe(TLevelView& view, TShiftState shift, int x, int y) override;
  void Forget(TLevelView& view) override;
};

// Selects `cells` (clipped to the grid) and outlines them.
void Select(TLevelView& view, const TCellRect& cells);
// Drops the selection; the outline comes off until the pointer next moves.
void DropSelection(TLevelView& view);
// Copies the selected cells into the buffer and shows them in the preview; false when nothing
// is selected.
bool CopySelection(TLevelView& view);
// Sets the selected cells to code 0 as one step named `action`; false when nothing is selected.
bool ClearSelection(TLevelView& view, const std::string& action);
