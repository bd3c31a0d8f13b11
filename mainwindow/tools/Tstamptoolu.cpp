#include "mainwindow/tools/Tstamptoolu.h"

#include "level/Thistoryu.h"
#include "mainwindow/Tlevelviewu.h"
#include "mainwindow/tools/ToolIconsU.h"

#include <algorithm>
#include <cstdint>

namespace {

// The smallest rectangle round the level's cells that stamping `buffer` with its top-left cell
// at (`c`, `r`) (on the grid) would change; empty when none would. With `skipZero` the buffer's
// cells of code 0 change nothing. Found before the stamp, so that no copy of the level is needed
// to compare against.
TCellRect CellsAStampChanges(const TEditBuffer& buffer, const TRawLevel& level, int c, int r,
                             bool skipZero) {
  TCellRect changed;
  const int width = std::min(buffer.Width, LevelWidth - c);
  const int height = std::min(buffer.Height, LevelHeight - r);
  const auto changes = [&](int j, int i) {
    const std::int16_t code = buffer.GetCell(j, i);
    return (!skipZero || code != 0) && code != level.Cells[(r + i) * LevelWidth + c + j];
  };
  for (int i = 0; i < height; ++i) {
    // Per row only the first and the last changed cell can widen the rectangle.
    int first = 0;
    while (first < width && !changes(first, i)) {
      ++first;
    }
    if (first == width) {
      continue;
    }
    int last = width - 1;
    while (!changes(last, i)) {
      --last;
    }
    changed.Include(c + first, r + i);
    changed.Include(c + last, r + i);
  }
  return changed;
}

// A left drag: the buffer stamped at the press and again each time the pointer reaches another
// cell, all of it one edit of the level.
class TStampGesture : public TGesture {
 public:
  TStampGesture(TLevelView& view, int x, int y) : View(view) {
    View.Document().BeginEdit();
    View.Host().LevelEdited(View.Document());
    StampAt(CellOf(x), CellOf(y));
    View.SetFootprint(x, y);
  }
  TMouseMode Mode() const override { return mmStamp; }

  void Move(int x, int y) override {
    TViewRect& rect = View.Rect();
    const int col = CellOf(x);
    const int row = CellOf(y);
    if (col == rect.LastCol && row == rect.LastRow) {
      return;
    }
    StampAt(col, row);
    rect.LastCol = col;
    rect.LastRow = row;
    View.SetFootprint(x, y);
  }
  void Release(int, int) override { End(); }
  void End() override {
    View.Document().EndEdit();
    View.Host().LevelEdited(View.Document());
  }

 private:
  // The buffer goes where PasteInto puts it: its top-left cell clamped into the grid, whatever
  // lies beyond the right or bottom edge left out. Of those cells, the ones whose code changed
  // are redrawn: the view already shows the rest, and a drag stamping a large block mostly
  // lands on what it stamped a step before.
  void StampAt(int col, int row) {
    const TEditBuffer& buffer = View.Buffer();
    const int c = Clamped(col, 0, LevelWidth - 1);
    const int r = Clamped(row, 0, LevelHeight - 1);
    View.Document().RecordBlock(c, r, buffer.Width, buffer.Height);
    TEditLevel& level = View.Document().Level();
    const bool skipZero = View.Options().SkipZero;
    const TCellRect changed = CellsAStampChanges(buffer, level, c, r, skipZero);
    if (changed.Empty()) {
      return;
    }
    if (skipZero) {
      PasteSkippingZero(buffer, c, r);
    } else {
      buffer.PasteInto(&level, col, row);
    }
    View.DrawCells(changed);
  }

  // The buffer's cells of code 0 leave the level's cells as they are.
  void PasteSkippingZero(const TEditBuffer& buffer, int c, int r) {
    TEditLevel& level = View.Document().Level();
    for (int i = 0; i < buffer.Height && r + i < LevelHeight; ++i) {
      for (int j = 0; j < buffer.Width && c + j < LevelWidth; ++j) {
        if (buffer.GetCell(j, i) != 0) {
          level.SetCell(c + j, r + i, buffer.GetCell(j, i));
        }
      }
    }
  }

  TLevelView& View;
};

class TBlockCopyGesture : public TSpanGesture {
 public:
  TBlockCopyGesture(TLevelView& view, int x, int y) : TSpanGesture(view.Rect(), x, y), View(view) {}

  // The preview takes its pixels from the picture, so the outline comes off first and stays off
  // until the next move.
  void Release(int x, int y) override {
    View.HideOutline();
    Move(x, y);
    const auto [c1, r1, c2, r2] = View.OutlineCells();
    View.Buffer().CopyFrom(&View.Document().Level(), c1, r1, c2, r2);
    View.Host().ShowBufferPreview(View.Canvas(), Clamped(c1, 0, LevelWidth - 1),
                                  Clamped(r1, 0, LevelHeight - 1), Clamped(c2, 0, LevelWidth - 1),
                                  Clamped(r2, 0, LevelHeight - 1));
  }
  // A selection ended by anything but its release copies nothing.
  void End() override {}

 private:
  TLevelView& View;
};

}  // namespace

std::unique_ptr<TGesture> StartBlockCopy(TLevelView& view, int x, int y) {
  return std::make_unique<TBlockCopyGesture>(view, x, y);
}

std::unique_ptr<TGesture> TStampTool::Press(TLevelView& view, TMouseButton button, TShiftState,
                                            int x, int y) {
  if (button == mbRight) {
    return StartBlockCopy(view, x, y);
  }
  return std::make_unique<TStampGesture>(view, x, y);
}

// A rubber stamp over the mark it leaves.
void TStampTool::DrawIcon(TIconCanvas& canvas) const {
  canvas.Box(7, 4, 2, 5, IconInk::Wood);
  QPainterPath knob;
  knob.addEllipse(QRectF(4.5, 0.5, 7, 5));
  canvas.Shape(knob, IconInk::StampRed);
  canvas.Box(2, 8, 12, 4, IconInk::StampRed);
  canvas.Box(3, 11, 10, 2, IconInk::Metal);
  canvas.Fill(1, 14, 14, 2, IconInk::TileGreen);
}
