// The stamp tool, the editor's first and default one: a left press or drag stamps the buffer
// with its top-left cell under the pointer, a right drag copies a block of the level into the
// buffer.
#pragma once

#include "mainwindow/tools/Tgestureu.h"

class TStampTool : public TTool {
 public:
  const char* Text() const override { return "&Stamp"; }
  const char* Shortcut() const override { return "B"; }
  void DrawIcon(TIconCanvas& canvas) const override;
  std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift, int x,
                                  int y) override;
  bool PreviewsBuffer() const override { return true; }
};

// A right drag in any tool: the outline spans the selection; the release copies it into the
// buffer and shows it in the preview.
std::unique_ptr<TGesture> StartBlockCopy(TLevelView& view, int x, int y);
