/*
 * Turns mouse presses into gestures for the eraser, fill, rectangle and picker tools. The right
 * button starts a block copy in each of them; other buttons start the tool's own work. Fill and
 * pick do theirs during the press and return a gesture with nothing left to do, the eraser works
 * from the press through the drag, and the rectangle waits for the release. Positions arrive as
 * view coordinates and become cells through CellOf, while sizes and codes come from the view's
 * shared buffer.
 */
#include "mainwindow/TeditToolsU.h"

#include "level/TcellToolsU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/Tlevelviewu.h"
#include "mainwindow/Tstamptoolu.h"

#include <algorithm>

namespace {

// Tests only the Shift bit, so other modifiers held with it make no difference.
bool WholeLevel(TShiftState shift) {
  return (shift & Qt::ShiftModifier) != 0;
}

// A gesture that is over with its press: a click.
class TClickGesture : public TGesture {
 public:
  explicit TClickGesture(TMouseMode mode) : GestureMode(mode) {}
  TMouseMode Mode() const override { return GestureMode; }
  void Move(int, int) override {}
  void Release(int, int) override {}
  void End() override {}

 private:
  TMouseMode GestureMode;
};

// A left drag erasing the footprint at the press and at each new cell, all one step.
class TEraseGesture : public TGesture {
 public:
  TEraseGesture(TLevelView& view, int x, int y) : View(view) {
    // Opened before the first erase, so that the press and all later cells fall into one step,
    // which End closes.
    View.Document().BeginEdit("Erase", false);
    View.Host().LevelEdited(View.Document());
    EraseAt(x, y);
  }
  TMouseMode Mode() const override { return mmStamp; }
  void Move(int x, int y) override {
    // Movement within the cell last erased changes nothing, so the level is edited once per cell
    // entered rather than once per mouse event.
    if (CellOf(x) != Col || CellOf(y) != Row) {
      EraseAt(x, y);
    }
  }
  // The release position is not erased: the drag covers the cells reported by the press and by
  // Move.
  void Release(int, int) override { End(); }
  void End() override {
    View.Document().EndEdit();
    View.Host().LevelEdited(View.Document());
  }

 private:
  void EraseAt(int x, int y) {
    // Set before the change, because the lambda below reads them through this object and the next
    // Move compares against them.
    Col = CellOf(x);
    Row = CellOf(y);
    const TEditBuffer& buffer = View.Buffer();
    View.DrawCells(View.Document().Change("Erase", [&](TRawLevel& level, TLevelHistory& history) {
      // The area erased has the buffer's size: with a buffer 3 wide and 2 high, 3 by 2 cells go
      // for each cell the drag enters.
      return TCellTools::Erase(level, history, Col, Row, buffer.Width, buffer.Height);
    }));
    View.SetFootprint(x, y);
  }

  TLevelView& View;
  int Col = 0;
  int Row = 0;
};

// A left drag spanning the rectangle that the release fills.
class TRectangleGesture : public TSpanGesture {
 public:
  TRectangleGesture(TLevelView& view, int x, int y) : TSpanGesture(view.Rect(), x, y), View(view) {}
  void Release(int x, int y) override {
    // Takes the release point into the span first, so that the outline read next includes it even
    // if no move was reported there.
    Move(x, y);
    const TCellRect cells = View.OutlineCells();
    const TEditBuffer& buffer = View.Buffer();
    // Read at the release, as the buffer is, so the fill uses the option as it stands then and not
    // as it stood at the press.
    const bool skipZero = View.Options().SkipZero;
    View.ChangeAsOneStep("Fill Rectangle", [&](TRawLevel& level, TLevelHistory& history) {
      return TCellTools::FillRect(level, history, buffer, cells.Left, cells.Top, cells.Right,
                                  cells.Bottom, skipZero);
    });
  }
  // A rectangle not released fills nothing.
  void End() override {}

 private:
  TLevelView& View;
};

}  // namespace

void OutlineCellAt(TLevelView& view, int x, int y) {
  view.Rect().StartAt(x, y);
}

std::unique_ptr<TGesture> StartPick(TLevelView& view, int x, int y) {
  const int col = CellOf(x);
  const int row = CellOf(y);
  // When Pick returns false, neither the preview nor the buffer notice follows, but the cell is
  // still outlined and the caller still gets a gesture.
  if (TCellTools::Pick(view.Document().Level(), col, row, view.Buffer())) {
    // The preview takes the tile from the picture, which has no outline on it during a press.
    view.Host().ShowBufferPreview(view.Canvas(), col, row, col, row);
    view.Host().BufferChanged();
  }
  // Has to stay after the preview, which would otherwise be taken from a picture with the outline
  // on it.
  OutlineCellAt(view, x, y);
  return std::make_unique<TClickGesture>(mmIdle);
}

std::unique_ptr<TGesture> TEraserTool::Press(TLevelView& view, TMouseButton button, TShiftState,
                                             int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  return std::make_unique<TEraseGesture>(view, x, y);
}

std::unique_ptr<TGesture> TFillTool::Press(TLevelView& view, TMouseButton button, TShiftState shift,
                                           int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  const int col = CellOf(x);
  const int row = CellOf(y);
  const TEditBuffer& buffer = view.Buffer();
  const bool skipZero = view.Options().SkipZero;
  // Shift chooses between the two fills: with it FillAllOfCode runs, without it BucketFill starts
  // from the clicked cell. Both run as one step named "Fill".
  const bool all = WholeLevel(shift);
  view.ChangeAsOneStep("Fill", [&](TRawLevel& level, TLevelHistory& history) {
    return all ? TCellTools::FillAllOfCode(level, history, buffer, col, row, skipZero)
               : TCellTools::BucketFill(level, history, buffer, col, row, skipZero);
  });
  OutlineCellAt(view, x, y);
  // The fill is already done, so dragging on with the button held fills nothing more.
  return std::make_unique<TClickGesture>(mmStamp);
}

void TFillTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  OutlineCellAt(view, x, y);
}

std::string TFillTool::Describe(TLevelView& view, TShiftState shift, int x, int y) {
  // Passes the same level, buffer, cell, Shift choice and zero option that Press would use, so the
  // text matches the fill a click here would make. Keep the two in step when either changes.
  return TCellTools::DescribeFill(TCellTools::PreviewFill(view.Document().Level(), view.Buffer(),
                                                          CellOf(x), CellOf(y), WholeLevel(shift),
                                                          view.Options().SkipZero));
}

std::unique_ptr<TGesture> TRectangleFillTool::Press(TLevelView& view, TMouseButton button,
                                                    TShiftState, int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  // Nothing is filled yet; the gesture only spans the outline until its release.
  return std::make_unique<TRectangleGesture>(view, x, y);
}

std::string TEraserTool::Describe(TLevelView& view, TShiftState, int, int) {
  // Depends on the buffer's size alone, so the text is the same at every position.
  return EraseStatusText(view.Buffer().Width, view.Buffer().Height);
}

std::string TRectangleFillTool::Describe(TLevelView& view, TShiftState, int, int) {
  return RectangleFillStatusText(view.Buffer().Width, view.Buffer().Height);
}

std::string TPickerTool::Describe(TLevelView& view, TShiftState, int x, int y) {
  // Reads the code straight from the level and leaves the buffer alone; only a press picks.
  return PickStatusText(view.Document().Level().GetCell(CellOf(x), CellOf(y)));
}

void TRectangleFillTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  OutlineCellAt(view, x, y);
}

std::unique_ptr<TGesture> TPickerTool::Press(TLevelView& view, TMouseButton button, TShiftState,
                                             int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  return StartPick(view, x, y);
}

void TPickerTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  OutlineCellAt(view, x, y);
}
