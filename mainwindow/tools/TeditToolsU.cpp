/*
 * Turns presses of the eraser, the two fills and the picker into gestures, and draws those tools'
 * icons. A right press in each of them starts the shared block copy. A left press either does its
 * whole work at once and returns a gesture with nothing left to do (bucket fill, picker), works at
 * each new cell of the drag (eraser), or waits for the release (rectangle). The eraser holds a
 * document edit open from its press until End closes it; the fills change the level through the
 * view's ChangeAsOneStep instead. Pointer positions become cells through CellOf before they reach
 * the level tools.
 */
#include "mainwindow/tools/TeditToolsU.h"

#include "level/TcellToolsU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/Tlevelviewu.h"
#include "mainwindow/tools/ToolIconsU.h"
#include "mainwindow/tools/Tstamptoolu.h"

#include <algorithm>

namespace {

// Asked by both Press and Describe of the bucket fill, so that the status bar and the click read
// Shift the same way.
bool WholeLevel(TShiftState shift) {
  return (shift & Qt::ShiftModifier) != 0;
}

// A gesture that is over with its press: a click.
class TClickGesture : public TGesture {
 public:
  // The caller names the mode because the work is already done when the gesture is made: mmStamp
  // after a fill, mmIdle after a pick.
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
    // The edit must be open before the first EraseAt, so that the press and the later cells of the
    // drag land in one step. The host is told here and again when End closes it.
    View.Document().BeginEdit("Erase", false);
    View.Host().LevelEdited(View.Document());
    EraseAt(x, y);
  }
  TMouseMode Mode() const override { return mmStamp; }
  void Move(int x, int y) override {
    // Compares cells rather than pixels, so moves within the cell erased last cost nothing. Either
    // coordinate changing is enough to erase again.
    if (CellOf(x) != Col || CellOf(y) != Row) {
      EraseAt(x, y);
    }
  }
  void Release(int, int) override { End(); }
  // Release comes here too, so a drag broken off by something else keeps what it erased so far and
  // still closes its edit.
  void End() override {
    View.Document().EndEdit();
    View.Host().LevelEdited(View.Document());
  }

 private:
  // Col and Row are set first because the lambda reads them through the gesture, and the next Move
  // compares against them. What Change returns goes straight to DrawCells, and the footprint
  // follows the pointer last.
  void EraseAt(int x, int y) {
    Col = CellOf(x);
    Row = CellOf(y);
    const TEditBuffer& buffer = View.Buffer();
    View.DrawCells(View.Document().Change("Erase", [&](TRawLevel& level, TLevelHistory& history) {
      return TCellTools::Erase(level, history, Col, Row, buffer.Width, buffer.Height);
    }));
    View.SetFootprint(x, y);
  }

  TLevelView& View;
  // The cell erased last. The constructor's EraseAt sets both before a Move can compare them, so
  // the zeros are never taken for a real cell.
  int Col = 0;
  int Row = 0;
};

// A left drag spanning the rectangle that the release fills.
class TRectangleGesture : public TSpanGesture {
 public:
  TRectangleGesture(TLevelView& view, int x, int y) : TSpanGesture(view.Rect(), x, y), View(view) {}
  void Release(int x, int y) override {
    // Brings the outline's end to the release point before OutlineCells reads it; otherwise the
    // fill would stop at the last Move.
    Move(x, y);
    const TCellRect cells = View.OutlineCells();
    const TEditBuffer& buffer = View.Buffer();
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
  // Both corners go to the same point, so the outline spans a single cell. Only the corners are
  // set; nothing is drawn here.
  view.Rect().StartAt(x, y);
}

std::unique_ptr<TGesture> StartPick(TLevelView& view, int x, int y) {
  const int col = CellOf(x);
  const int row = CellOf(y);
  // When Pick returns false, the preview and the host's notice are skipped, but the outline still
  // moves and the press still yields a gesture.
  if (TCellTools::Pick(view.Document().Level(), col, row, view.Buffer())) {
    // The preview takes the tile from the picture, which has no outline on it during a press.
    view.Host().ShowBufferPreview(view.Canvas(), col, row, col, row);
    view.Host().BufferChanged();
  }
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
  const bool all = WholeLevel(shift);
  // The level changes during the press, not at the release, so dragging on afterwards does not
  // fill again. The clicked cell is passed either way: it gives the code to replace and anchors
  // the pattern.
  view.ChangeAsOneStep("Fill", [&](TRawLevel& level, TLevelHistory& history) {
    return all ? TCellTools::FillAllOfCode(level, history, buffer, col, row, skipZero)
               : TCellTools::BucketFill(level, history, buffer, col, row, skipZero);
  });
  OutlineCellAt(view, x, y);
  return std::make_unique<TClickGesture>(mmStamp);
}

// Replaces the footprint that TTool outlines by default: a fill starts from one cell, however
// large the buffer is. The eraser keeps the default, since it clears the whole footprint.
void TFillTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  OutlineCellAt(view, x, y);
}

// PreviewFill gets the same buffer, cell, Shift choice and SkipZero that Press uses. A change to
// how Press picks its fill has to be made here too, or the status bar will announce something
// else.
std::string TFillTool::Describe(TLevelView& view, TShiftState shift, int x, int y) {
  return TCellTools::DescribeFill(TCellTools::PreviewFill(view.Document().Level(), view.Buffer(),
                                                          CellOf(x), CellOf(y), WholeLevel(shift),
                                                          view.Options().SkipZero));
}

std::unique_ptr<TGesture> TRectangleFillTool::Press(TLevelView& view, TMouseButton button,
                                                    TShiftState, int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  // Nothing is edited yet; the gesture only places the span's first corner.
  return std::make_unique<TRectangleGesture>(view, x, y);
}

std::string TEraserTool::Describe(TLevelView& view, TShiftState, int, int) {
  return EraseStatusText(view.Buffer().Width, view.Buffer().Height);
}

std::string TRectangleFillTool::Describe(TLevelView& view, TShiftState, int, int) {
  return RectangleFillStatusText(view.Buffer().Width, view.Buffer().Height);
}

// Alt decides the wording even while the picker itself is active, because Alt with the left button
// picks in every tool.
std::string TPickerTool::Describe(TLevelView& view, TShiftState shift, int x, int y) {
  return PickNoteStatusText(
      view.Document().Level().GetCell(CellOf(x), CellOf(y)),
      (shift & Qt::AltModifier) != 0 ? TPickBy::AltClick : TPickBy::PickerTool);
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

// An eraser lying on its edge, the felt end towards the line it rubs out.
void TEraserTool::DrawIcon(TIconCanvas& canvas) const {
  canvas.Shape(IconPolygon({{1.5, 10.5}, {8.5, 3.5}, {14.5, 9.5}, {7.5, 15.5}}),
               IconInk::EraserPink);
  // Painted over the pink body and sharing its corners (1.5, 10.5) and (7.5, 15.5), so the order
  // of the two shapes matters.
  canvas.Shape(IconPolygon({{1.5, 10.5}, {4.5, 7.5}, {10.5, 13.5}, {7.5, 15.5}}), IconInk::Paper);
}

// A tipped bucket pouring a drop of paint.
void TFillTool::DrawIcon(TIconCanvas& canvas) const {
  QPainterPath handle;
  handle.moveTo(3.5, 7.5);
  handle.cubicTo(2.5, 1.0, 10.0, -1.0, 10.5, 4.5);
  // Stroked before the bucket, whose shape then hides the handle's ends: (3.5, 7.5) and (10.5,
  // 4.5) both lie inside the diamond.
  canvas.Stroke(handle);
  canvas.Shape(IconPolygon({{2.5, 7.5}, {8.5, 1.5}, {14.5, 7.5}, {8.5, 13.5}}), IconInk::Metal);
  canvas.Shape(IconPolygon({{2.5, 7.5}, {8.5, 1.5}, {10.0, 3.0}, {4.0, 9.0}}), IconInk::Paper);
  QPainterPath drop;
  drop.moveTo(14.5, 7.5);
  drop.cubicTo(16.0, 10.0, 15.8, 12.0, 15.5, 13.0);
  drop.cubicTo(15.0, 15.5, 11.5, 15.5, 11.5, 13.0);
  drop.cubicTo(11.5, 11.5, 13.0, 10.0, 12.5, 9.5);
  drop.closeSubpath();
  canvas.Shape(drop, IconInk::PaintBlue);
}

// A box of tiles filled solid.
void TRectangleFillTool::DrawIcon(TIconCanvas& canvas) const {
  canvas.Box(1, 3, 14, 11, IconInk::TileGreen);
  // The two yellow fills touch only at (8, 9) and take opposite quarters of the box's inside,
  // which at 16 pixels runs from 2 to 14 across and 4 to 13 down. The green shows through in the
  // other two.
  canvas.Fill(2, 4, 6, 5, IconInk::TileYellow);
  canvas.Fill(8, 9, 6, 4, IconInk::TileYellow);
}

// An eyedropper picking up a drop of colour at its tip.
void TPickerTool::DrawIcon(TIconCanvas& canvas) const {
  canvas.Shape(IconPolygon({{1.5, 14.5}, {2.3, 11.3}, {8.3, 5.3}, {10.7, 7.7}, {4.7, 13.7}}),
               IconInk::Glass);
  // Laid over the glass and sharing its three corners at the tip, so it reads as liquid inside.
  // The collar and the bulb follow, each covering part of what is below.
  canvas.Shape(IconPolygon({{1.5, 14.5}, {2.3, 11.3}, {4.3, 9.3}, {6.7, 11.7}, {4.7, 13.7}}),
               IconInk::PaintBlue);
  canvas.Shape(IconPolygon({{7.4, 5.4}, {9.9, 2.9}, {13.1, 6.1}, {10.6, 8.6}}), IconInk::Metal);
  QPainterPath bulb;
  bulb.addEllipse(QRectF(10.0, 0.5, 5.5, 5.5));
  canvas.Shape(bulb, IconInk::StampRed);
}
