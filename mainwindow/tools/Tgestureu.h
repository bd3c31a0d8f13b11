// What the pointer does on a level view, told as tools and gestures. A tool turns a press into
// a gesture; the gesture lives until its release, or until someone else ends it. Each tool is a
// small class of its own behind these two interfaces, so the level view that runs them never
// needs to know which tool is active.
#pragma once

#include "platform/Timageu.h"

#include <cstdint>
#include <memory>
#include <string>

class TIconCanvas;
class TLevelView;

enum TMouseMode : std::uint8_t { mmIdle = 0, mmSelect = 1, mmStamp = 3 };

// Shared by both level views: what the gesture in progress is doing, whichever view it is on.
extern TMouseMode MouseMode;

// Where a level view's outline lies and whether it is drawn into the picture right now.
struct TViewRect {
  int AnchorX = 0;
  int AnchorY = 0;
  int EndX = 0;
  int EndY = 0;
  int LastCol = 0;
  int LastRow = 0;
  bool RectShown = false;

  // The outline at one point, as a press or a hover puts it.
  void StartAt(int x, int y) {
    AnchorX = EndX = x;
    AnchorY = EndY = y;
  }
};

// One press-to-release of a tool on one view. The view takes its outline off around every call,
// so a gesture may change the level, the picture and the outline's corners freely.
class TGesture {
 public:
  virtual ~TGesture() = default;
  virtual TMouseMode Mode() const = 0;
  virtual void Move(int x, int y) = 0;
  // The release that ends the gesture in the ordinary way.
  virtual void Release(int x, int y) = 0;
  // Ended by anything else (a command, the pointer leaving, another press): whatever the gesture
  // opened is closed with what it did so far; nothing more happens.
  virtual void End() = 0;
  // What the gesture is doing, for the status bar; empty: what the view says of the pointer.
  virtual std::string Status() const { return {}; }
};

// A drag that spans a rectangle from its press to the pointer, shown by the view's outline; the
// cells it spans are the release's to use (TLevelView::OutlineCells).
class TSpanGesture : public TGesture {
 public:
  TSpanGesture(TViewRect& rect, int x, int y) : Span(rect) { Span.StartAt(x, y); }
  TMouseMode Mode() const override { return mmSelect; }
  void Move(int x, int y) override {
    Span.EndX = x;
    Span.EndY = y;
  }

 private:
  TViewRect& Span;
};

// A tool describes itself: how the Tools menu and the tool bar offer it, its icon and its
// pointer, what a click would do (Describe) and what a press does (Press).
class TTool {
 public:
  virtual ~TTool() = default;
  // The menu text with its mnemonic ("Bucket &Fill"), and the one key that selects it.
  virtual const char* Text() const = 0;
  virtual const char* Shortcut() const = 0;
  // Its icon, on the 16-unit grid of ToolIconsU.
  virtual void DrawIcon(TIconCanvas& canvas) const = 0;
  // The pointer over a level view while the tool is active.
  virtual Qt::CursorShape Cursor() const { return Qt::PointingHandCursor; }
  // Whether a press of `button` starts a gesture of this tool; other presses leave a running
  // gesture alone. Every tool copies a block into the buffer with a right drag.
  virtual bool Starts(TMouseButton button) const { return button == mbLeft || button == mbRight; }
  virtual std::unique_ptr<TGesture> Press(TLevelView& view, TMouseButton button, TShiftState shift,
                                          int x, int y) = 0;
  // Places the outline for a pointer at (x, y) while no gesture runs: the buffer's footprint,
  // unless the tool shows something else.
  virtual void Hover(TLevelView& view, TShiftState shift, int x, int y);
  // What a click at (x, y) would do, for the status bar; empty: the cell's own description.
  virtual std::string Describe(TLevelView& view, TShiftState shift, int x, int y);
  // The tool's part in a view's state going away: a selection, for instance.
  virtual void Forget(TLevelView& view);
  // Whether the buffer is shown, half transparent, where a click would put it.
  virtual bool PreviewsBuffer() const { return false; }
};

// The options the tools and the level views share.
struct TToolOptions {
  // Cells of the buffer holding code 0 leave the level's cells alone.
  bool SkipZero = false;
  // The buffer drawn over the view where the stamp would put it.
  bool ShowStampPreview = true;
  // The data bits of background codes shown as numbers over their cells.
  bool ShowCodeBits = false;
};
