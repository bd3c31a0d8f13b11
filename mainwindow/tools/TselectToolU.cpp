/*
 * Runs the select tool: a left press inside the selection starts a move, one outside it starts a
 * new selection, and a right press copies a block. The selection is kept by the view, not by the
 * tool, so gestures and the Edit menu's functions work on the same rectangle. Level changes go
 * through the view's ChangeAsOneStep. The outline shares its corners with the selection's display,
 * so code that may run while it is drawn takes it off before moving them.
 */
#include "mainwindow/tools/TselectToolU.h"

#include "level/TcellToolsU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/Tlevelviewu.h"
#include "mainwindow/tools/TeditToolsU.h"
#include "mainwindow/tools/ToolIconsU.h"
#include "mainwindow/tools/Tstamptoolu.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Right and Bottom are inclusive. An empty rectangle contains no cell, so a press with nothing
// selected can't start a move.
bool Contains(const TCellRect& cells, int col, int row) {
  return !cells.Empty() && col >= cells.Left && col <= cells.Right && row >= cells.Top &&
         row <= cells.Bottom;
}

// Does not clip: the result may reach beyond the grid, and TMoveGesture::Release clips it before
// selecting.
TCellRect Moved(const TCellRect& cells, int dc, int dr) {
  return {cells.Left + dc, cells.Top + dr, cells.Right + dc, cells.Bottom + dr};
}

// Changes the outline's corners, which must never move while it is drawn.
template <class TChange>
void Reoutline(TLevelView& view, TChange&& change) {
  // Remembers whether the outline was up, so that a call made while the view has already taken it
  // off does not put it back early.
  const bool shown = view.Rect().RectShown;
  view.HideOutline();
  change();
  if (shown) {
    view.ShowOutline();
  }
}

// A left drag spanning a new selection. A click (press and release in one cell) that only drops
// an earlier selection selects nothing.
class TSelectGesture : public TSpanGesture {
 public:
  TSelectGesture(TLevelView& view, int x, int y, bool dropping)
      : TSpanGesture(view.Rect(), x, y), View(view), Dropping(dropping) {}
  void Release(int x, int y) override {
    const TViewRect& rect = View.Rect();
    // Only the press and release cells count, so a drag that wanders and returns to its first cell
    // is a click too. With no earlier selection to drop, such a click selects that one cell.
    const bool click = CellOf(rect.AnchorX) == CellOf(x) && CellOf(rect.AnchorY) == CellOf(y);
    if (click && Dropping) {
      DropSelection(View);
      return;
    }
    Select(View, TCellTools::ClipToGrid(CellOf(rect.AnchorX), CellOf(rect.AnchorY), CellOf(x),
                                        CellOf(y)));
  }
  void End() override {}

 private:
  TLevelView& View;
  bool Dropping;
};

// A left drag inside the selection: the outline follows, the release moves the cells.
class TMoveGesture : public TGesture {
 public:
  // From is a copy of the selection at the press. Each offset is measured from the press cell, so
  // moves don't add up: pressed in column 5 with the pointer now in 8, a block at columns 4 to 6
  // is outlined at 7 to 9.
  TMoveGesture(TLevelView& view, int x, int y)
      : View(view), From(view.Selection()), Col(CellOf(x)), Row(CellOf(y)) {}
  TMouseMode Mode() const override { return mmSelect; }
  void Move(int x, int y) override { View.SetOutlineCells(Moved(From, Dc(x), Dr(y))); }
  void Release(int x, int y) override {
    const int dc = Dc(x);
    const int dr = Dr(y);
    // A click inside the selection shifts nothing and must not leave an empty step behind; it just
    // selects the same cells again.
    if (dc != 0 || dr != 0) {
      const bool skipZero = View.Options().SkipZero;
      View.ChangeAsOneStep("Move", [&](TRawLevel& level, TLevelHistory& history) {
        return TCellTools::MoveBlock(level, history, From.Left, From.Top, From.Right, From.Bottom,
                                     dc, dr, skipZero);
      });
    }
    const TCellRect to = Moved(From, dc, dr);
    Select(View, TCellTools::ClipToGrid(to.Left, to.Top, to.Right, to.Bottom));
  }
  // A move not released moves nothing: the outline goes back round the selection.
  void End() override { View.SetOutlineCells(From); }
  std::string Status() const override {
    // Both edges are inclusive, hence the + 1: columns 2 to 4 are 3 wide.
    return MovingStatusText(From.Right - From.Left + 1, From.Bottom - From.Top + 1);
  }

 private:
  int Dc(int x) const { return CellOf(x) - Col; }
  int Dr(int y) const { return CellOf(y) - Row; }

  TLevelView& View;
  TCellRect From;
  int Col;
  int Row;
};

}  // namespace

void Select(TLevelView& view, const TCellRect& cells) {
  Reoutline(view, [&] {
    view.SetSelection(cells);
    // An empty rectangle clears the selection but leaves the outline's corners where they were, as
    // it has no cells to put them round.
    if (!cells.Empty()) {
      view.SetOutlineCells(cells);
    }
  });
}

void DropSelection(TLevelView& view) {
  view.HideOutline();
  view.SetSelection({});
}

bool CopySelection(TLevelView& view) {
  const TCellRect cells = view.Selection();
  if (cells.Empty()) {
    return false;
  }
  view.Buffer().CopyFrom(&view.Document().Level(), cells.Left, cells.Top, cells.Right,
                         cells.Bottom);
  // The preview takes the tiles from the picture, without the outline.
  Reoutline(view, [&] {
    view.Host().ShowBufferPreview(view.Canvas(), cells.Left, cells.Top, cells.Right, cells.Bottom);
  });
  view.Host().BufferChanged();
  return true;
}

bool ClearSelection(TLevelView& view, const std::string& action) {
  const TCellRect cells = view.Selection();
  if (cells.Empty()) {
    return false;
  }
  view.ChangeAsOneStep(action, [&](TRawLevel& level, TLevelHistory& history) {
    // Erase takes a width and height where CopyFrom takes inclusive corners, so the sizes are
    // worked out here.
    return TCellTools::Erase(level, history, cells.Left, cells.Top, cells.Right - cells.Left + 1,
                             cells.Bottom - cells.Top + 1);
  });
  return true;
}

std::unique_ptr<TGesture> TSelectTool::Press(TLevelView& view, TMouseButton button, TShiftState,
                                             int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  if (Contains(view.Selection(), CellOf(x), CellOf(y))) {
    return std::make_unique<TMoveGesture>(view, x, y);
  }
  // Has to be read before the next line empties the selection; the gesture needs it at its release
  // to tell a click that drops from one that selects.
  const bool dropping = !view.Selection().Empty();
  view.SetSelection({});
  return std::make_unique<TSelectGesture>(view, x, y, dropping);
}

void TSelectTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  if (view.Selection().Empty()) {
    OutlineCellAt(view, x, y);
  } else {
    // Keeps the outline round the selection wherever the pointer goes, and restores it after a
    // hover or gesture has moved the corners.
    view.SetOutlineCells(view.Selection());
  }
}

std::string TSelectTool::Describe(TLevelView& view, TShiftState, int x, int y) {
  const TCellRect& selected = view.Selection();
  return SelectStatusText(selected.Right - selected.Left + 1, selected.Bottom - selected.Top + 1,
                          Contains(selected, CellOf(x), CellOf(y)));
}

void TSelectTool::Forget(TLevelView& view) {
  DropSelection(view);
}

// A dashed frame of alternating dark and light dashes, as the selection shows on the grid. The
// dashes run once round the frame, so that no two of one colour meet at a corner.
void TSelectTool::DrawIcon(TIconCanvas& canvas) const {
  // Right and Bottom are where the last dashes start, so the frame reaches 15 and 14. Each side
  // leaves its final corner to the next one, so no corner is drawn twice. That makes 6 + 5 + 6 + 5
  // = 22 dashes, an even number, so the last and the first differ in colour as well; other bounds
  // must keep the count even and each side a multiple of Dash.
  constexpr int Left = 1, Top = 2, Right = 13, Bottom = 12, Dash = 2;
  std::vector<QPoint> round;
  for (int x = Left; x < Right; x += Dash) {
    round.emplace_back(x, Top);
  }
  for (int y = Top; y < Bottom; y += Dash) {
    round.emplace_back(Right, y);
  }
  for (int x = Right; x > Left; x -= Dash) {
    round.emplace_back(x, Bottom);
  }
  for (int y = Bottom; y > Top; y -= Dash) {
    round.emplace_back(Left, y);
  }
  for (std::size_t i = 0; i < round.size(); ++i) {
    canvas.Fill(round[i].x(), round[i].y(), Dash, Dash, i % 2 == 0 ? IconInk::Ink : IconInk::Paper);
  }
}
