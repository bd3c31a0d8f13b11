// The tools beyond the stamp, each a small class of its own: the eraser, the bucket fill, the
// rectangle fill and the picker. Each copies a block into the buffer with a right drag, as the
// stamp does.
#pragma once

#include "mainwindow/tools/Tgestureu.h"

// A left press or drag sets the cells under the buffer's footprint to code 0.
class TEraserTool : public TTool {
 public:
  const char* Text() const override { return "&Eraser"; }
  const char* Shortcut() const override { return "E"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  std::string Describe(TLevelView& view, TShiftState shift, int x, int y) override;
};

// A left click fills the 4-connected region of the clicked cell's code with the buffer's
// pattern anchored there; with Shift, every cell of that code in the level.
class TFillTool : public TTool {
 public:
  const char* Text() const override { return "Bucket &Fill"; }
  const char* Shortcut() const override { return "F"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  void Hover(TLevelView& view, TShiftState shift, int x, int y) override;
  std::string Describe(TLevelView& view, TShiftState shift, int x, int y) override;
};

// A left drag spans a rectangle; the release fills it with the buffer's pattern from the
// rectangle's top-left cell.
class TRectangleFillTool : public TTool {
 public:
  const char* Text() const override { return "&Rectangle Fill"; }
  const char* Shortcut() const override { return "R"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  void Hover(TLevelView& view, TShiftState shift, int x, int y) override;
  std::string Describe(TLevelView& view, TShiftState shift, int x, int y) override;
};

// A left click makes the clicked cell, with its full code, the buffer.
class TPickerTool : public TTool {
 public:
  const char* Text() const override { return "&Picker"; }
  const char* Shortcut() const override { return "I"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  void Hover(TLevelView& view, TShiftState shift, int x, int y) override;
  std::string Describe(TLevelView& view, TShiftState shift, int x, int y) override;
};

// The picker's click, which Alt and the left button give in every tool.
std::unique_ptr<TGesture> StartPick(TLevelView& view, int x, int y);
// The outline around the one cell under (x, y).
void OutlineCellAt(TLevelView& view, int x, int y);
