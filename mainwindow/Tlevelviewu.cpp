#include "mainwindow/Tlevelviewu.h"

#include "level/TcellToolsU.h"
#include "mainwindow/StatusTextU.h"
#include "platform/Tcanvasu.h"
#include "platform/TzoomU.h"
#include "settings/Tsettingsu.h"

#include <QPainter>
#include <QPen>
#include <QRect>
#include <QScrollArea>

#include <algorithm>

TMouseMode MouseMode = mmIdle;

int Clamped(int value, int low, int high) {
  TEditBuffer::ClampTo(value, low, high);
  return value;
}

namespace {

// Takes a shown outline off for as long as it lives and puts it back after, so that whatever
// is drawn meanwhile lands on the bare picture and the outline's flag keeps telling the truth.
class TOutlineOff {
 public:
  explicit TOutlineOff(TLevelView& view) : View(view), WasShown(view.Rect().RectShown) {
    View.HideOutline();
  }
  ~TOutlineOff() {
    if (WasShown) {
      View.ShowOutline();
    }
  }
  TOutlineOff(const TOutlineOff&) = delete;
  TOutlineOff& operator=(const TOutlineOff&) = delete;

 private:
  TLevelView& View;
  bool WasShown;
};

}  // namespace

TLevelView::TLevelView(TLevelDocument& document, TImage& image, TImage& palette, TViewRect& rect,
                       TEditBuffer& buffer, TViewHost& host, TTool& tool, TTool& pickTool,
                       const TToolOptions& options)
    : Doc(&document),
      Image(image),
      Palette(palette),
      ViewRect(rect),
      EditBuffer(buffer),
      ViewHost(host),
      Tool(&tool),
      PickTool(pickTool),
      ToolOptions(options) {
  Image.setCursor(Tool->Cursor());
  Image.OnPaintOverlay = [this](QPainter& painter, const QRect& exposed) {
    PaintOverlay(painter, exposed);
  };
  Image.OnDrawUndrawn = [this](QImage& target, QPoint origin, const QRect& clip) {
    Doc->Level().DrawPixels(target, origin, clip, PaletteCanvas().Image(), UndrawnGrid);
  };
}

void TTool::Hover(TLevelView& view, TShiftState, int x, int y) {
  view.SetFootprint(x, y);
}

std::string TTool::Describe(TLevelView&, TShiftState, int, int) {
  return {};
}

void TTool::Forget(TLevelView&) {}

TLevelView::~TLevelView() {
  Image.OnPaintOverlay = nullptr;
  // The picture outlives the view: whatever it left undrawn is drawn while it can be.
  Image.Picture();
  Image.OnDrawUndrawn = nullptr;
}

namespace {

QRect PixelsOf(const TCellRect& cells) {
  return cells.Empty() ? QRect()
                       : QRect(cells.Left * TileSize, cells.Top * TileSize,
                               (cells.Right - cells.Left + 1) * TileSize,
                               (cells.Bottom - cells.Top + 1) * TileSize);
}

}  // namespace

void TLevelView::PaintOverlay(QPainter& painter, const QRect& exposed) {
  if (ToolOptions.ShowCodeBits) {
    PaintCodeBits(painter, exposed, Doc->Level());
  }
  if (MarkedCells.any()) {
    PaintCellMarks(painter, exposed, MarkedCells, CurrentMark);
  }
  if (!PreviewCells.Empty()) {
    Preview.Paint(painter, exposed, EditBuffer, PaletteCanvas(), PreviewCells,
                  ToolOptions.SkipZero);
  }
  if (Image.Zoom() < ActualSize && Settings != nullptr && Settings->DrawGrid) {
    PaintScreenGrid(painter, exposed);
  }
  if (ViewRect.RectShown && Image.Zoom() < ActualSize) {
    PaintScreenOutline(painter);
  }
  if (CursorShown && Image.hasFocus()) {
    PaintCursor(painter);
  }
}

// Dotted yellow on black inside the cell's edge, apart from the outline that runs on it.
void TLevelView::PaintCursor(QPainter& painter) const {
  const QRect screen = ScreenRectOf(PixelsOf({KeyCol, KeyRow, KeyCol, KeyRow}), Image.Zoom(), 1.0);
  painter.save();
  painter.resetTransform();
  painter.setPen(QPen(Qt::yellow, 0, Qt::DotLine));
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(screen.adjusted(1, 1, -2, -2));
  painter.restore();
}

bool TLevelView::KeyPress(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    return false;
  }
  const bool span = (modifiers & Qt::ShiftModifier) != 0;
  switch (key) {
    case Qt::Key_Left:
      MoveCursor(-1, 0, span);
      return true;
    case Qt::Key_Right:
      MoveCursor(1, 0, span);
      return true;
    case Qt::Key_Up:
      MoveCursor(0, -1, span);
      return true;
    case Qt::Key_Down:
      MoveCursor(0, 1, span);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ApplyAtCursor();
      return true;
    default:
      return false;
  }
}

void TLevelView::FocusChanged(bool in, Qt::FocusReason reason) {
  UpdateCursor();
  CursorShown = in && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
  UpdateCursor();
}

void TLevelView::UpdateCursor() {
  if (CursorShown) {
    Image.UpdatePicture(PixelsOf({KeyCol, KeyRow, KeyCol, KeyRow}));
  }
}

// What a click of the left button on the cursor's cell does.
void TLevelView::ApplyAtCursor() {
  const int x = KeyCol * TileSize + TileSize / 2;
  const int y = KeyRow * TileSize + TileSize / 2;
  MouseDown(mbLeft, 0, x, y);
  MouseUp(0, x, y);
}

void TLevelView::MoveCursor(int dc, int dr, bool span) {
  if (span && !KeySpanning) {
    SpanCol = KeyCol;
    SpanRow = KeyRow;
  }
  KeySpanning = span;
  UpdateCursor();
  CursorShown = true;
  KeyCol = Clamped(KeyCol + dc, 0, LevelWidth - 1);
  KeyRow = Clamped(KeyRow + dr, 0, LevelHeight - 1);
  UpdateCursor();
  if (span) {
    ViewHost.SelectByKeys(*this, TCellTools::ClipToGrid(SpanCol, SpanRow, KeyCol, KeyRow));
  }
  const QRect shown = ScreenRectOf(PixelsOf({KeyCol, KeyRow, KeyCol, KeyRow}), Image.Zoom(), 1.0);
  if (QWidget* viewport = Image.parentWidget()) {
    if (auto* box = qobject_cast<QScrollArea*>(viewport->parentWidget())) {
      box->ensureVisible(shown.center().x(), shown.center().y(), shown.width(), shown.height());
    }
  }
  // The outline and the status bar as for the pointer over the cell.
  if (!Gesture) {
    MouseMove(0, KeyCol * TileSize + TileSize / 2, KeyRow * TileSize + TileSize / 2);
  }
}

// The picture draws each cell's grid along its last pixel column and row, which zoomed out
// falls between the screen pixels that are shown; the screen then gets a line of its own, one
// device pixel wide, on the last device column and row of each cell, in the grid's colour.
void TLevelView::PaintScreenGrid(QPainter& painter, const QRect& exposed) const {
  const QRect cells =
      exposed.intersected(QRect(0, 0, LevelWidth * TileSize, LevelHeight * TileSize));
  if (cells.isEmpty()) {
    return;
  }
  const int zoom = Image.Zoom();
  const qreal dpr = Image.devicePixelRatioF();
  const QRect device = DeviceRectOf(cells, zoom, dpr);
  const QColor color = QColor::fromRgb(ColorToRgb(Settings->GridColor));
  const auto fill = [&](int x, int y, int width, int height) {
    painter.fillRect(QRectF(x / dpr, y / dpr, width / dpr, height / dpr), color);
  };
  painter.save();
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int col = CellOf(cells.left()); col <= CellOf(cells.right()); ++col) {
    const int x = DeviceRectOf(QRect(col * TileSize, 0, TileSize, 1), zoom, dpr).right();
    fill(x, device.top(), 1, device.height());
  }
  for (int row = CellOf(cells.top()); row <= CellOf(cells.bottom()); ++row) {
    const int y = DeviceRectOf(QRect(0, row * TileSize, 1, TileSize), zoom, dpr).bottom();
    fill(device.left(), y, device.width(), 1);
  }
  painter.restore();
}

// Dashed white on black, so that it shows on any tiles; one screen pixel wide, on the screen
// pixels that show the outline's picture pixels, so that its repaints cover it.
void TLevelView::PaintScreenOutline(QPainter& painter) const {
  const QRect screen = ScreenRectOf(OutlinePixels(), Image.Zoom(), 1.0);
  painter.save();
  painter.resetTransform();
  painter.setPen(QPen(Qt::white, 0, Qt::DashLine));
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(screen.adjusted(0, 0, -1, -1));
  painter.restore();
}

// The preview follows the pointer while the tool waits for a press; during a drag it would only
// cover what was just stamped, and off the grid there is nothing to cover.
void TLevelView::PlacePreview(int x, int y) {
  TCellRect cells;
  const bool onGrid = x >= 0 && y >= 0 && CellOf(x) < LevelWidth && CellOf(y) < LevelHeight;
  if (onGrid && !Gesture && ToolOptions.ShowStampPreview && Tool->PreviewsBuffer()) {
    const int c = CellOf(x);
    const int r = CellOf(y);
    cells = {c, r, std::min(c + EditBuffer.Width - 1, LevelWidth - 1),
             std::min(r + EditBuffer.Height - 1, LevelHeight - 1)};
  }
  if (cells.Left == PreviewCells.Left && cells.Top == PreviewCells.Top &&
      cells.Right == PreviewCells.Right && cells.Bottom == PreviewCells.Bottom) {
    return;
  }
  Image.UpdatePicture(PixelsOf(PreviewCells));
  PreviewCells = cells;
  Image.UpdatePicture(PixelsOf(PreviewCells));
}

void TLevelView::OverlaysChanged() {
  if (!ToolOptions.ShowStampPreview) {
    PlacePreview(-1, -1);
  }
  Image.update();
}

void TLevelView::SetMarks(const std::bitset<LevelCells>& marks, int current) {
  if (marks == MarkedCells && current == CurrentMark) {
    return;
  }
  MarkedCells = marks;
  CurrentMark = current;
  Image.update();
}

void TLevelView::ShowCell(int col, int row) {
  for (QWidget* parent = Image.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    if (auto* box = qobject_cast<QScrollArea*>(parent)) {
      const QPoint corner = Image.ScreenOf(QPoint(col * TileSize, row * TileSize));
      const QPoint centre =
          corner + (Image.ScreenOf(QPoint(TileSize, TileSize)) - Image.ScreenOf(QPoint(0, 0))) / 2;
      box->ensureVisible(centre.x(), centre.y(), TileSize * 2, TileSize * 2);
      return;
    }
  }
}

TCanvas& TLevelView::Canvas() {
  return Image.Canvas();
}

const TCanvas& TLevelView::PaletteCanvas() const {
  return Palette.Canvas();
}

void TLevelView::SetTool(TTool& tool) {
  EndGesture();
  Tool->Forget(*this);
  Tool = &tool;
  Image.setCursor(Tool->Cursor());
  PlacePreview(-1, -1);
}

void TLevelView::SetSelection(const TCellRect& cells) {
  Selected = cells;
  ViewHost.SelectionChanged();
}

void TLevelView::SetOutlineCells(const TCellRect& cells) {
  ViewRect.AnchorX = cells.Left * TileSize;
  ViewRect.AnchorY = cells.Top * TileSize;
  ViewRect.EndX = cells.Right * TileSize;
  ViewRect.EndY = cells.Bottom * TileSize;
}

TCellRect TLevelView::OutlineCells() const {
  const TViewRect& r = ViewRect;
  return {CellOf(std::min(r.AnchorX, r.EndX)), CellOf(std::min(r.AnchorY, r.EndY)),
          CellOf(std::max(r.AnchorX, r.EndX)), CellOf(std::max(r.AnchorY, r.EndY))};
}

QRect TLevelView::OutlinePixels() const {
  return PixelsOf(OutlineCells());
}

void TLevelView::ToggleRect() {
  const QRect outline = OutlinePixels();
  const int left = outline.left();
  const int top = outline.top();
  const int lastX = outline.right();
  const int lastY = outline.bottom();
  // The border alone, each pixel once (a line leaves out its end point): the same pixels a
  // not-xor rectangle with the white brush changes, without reading and writing the whole inside,
  // and only the four lines are reported for repainting.
  // Only the border's pixels need to be drawn in the picture; the rest may stay undrawn.
  TCanvas& canvas = Image.CanvasOver(
      QRegion(left, top, lastX - left + 1, 1) + QRegion(left, lastY, lastX - left + 1, 1) +
      QRegion(left, top, 1, lastY - top + 1) + QRegion(lastX, top, 1, lastY - top + 1));
  canvas.Pen.Mode = pmNotXor;
  canvas.MoveTo(left, top);
  canvas.LineTo(lastX, top);
  canvas.LineTo(lastX, lastY);
  canvas.LineTo(left, lastY);
  canvas.LineTo(left, top);
  canvas.Pen.Mode = pmCopy;
  ViewRect.RectShown = !ViewRect.RectShown;
}

void TLevelView::ShowOutline() {
  if (!ViewRect.RectShown) {
    ToggleRect();
  }
}

void TLevelView::HideOutline() {
  if (ViewRect.RectShown) {
    ToggleRect();
  }
}

void TLevelView::SetFootprint(int x, int y) {
  ViewRect.AnchorX = x;
  ViewRect.AnchorY = y;
  ViewRect.EndX = x + TileSize * EditBuffer.Width - TileSize;
  ViewRect.EndY = y + TileSize * EditBuffer.Height - TileSize;
}

void TLevelView::EndGesture() {
  if (!Gesture) {
    return;
  }
  HideOutline();
  // Taken out first, so that nothing the gesture sets off can reach it again.
  const std::unique_ptr<TGesture> ended = std::move(Gesture);
  MouseMode = mmIdle;
  ended->End();
}

void TLevelView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  PointerInside = true;
  UpdateCursor();
  KeyCol = Clamped(CellOf(x), 0, LevelWidth - 1);
  KeyRow = Clamped(CellOf(y), 0, LevelHeight - 1);
  KeySpanning = false;
  UpdateCursor();
  HideOutline();
  ViewHost.ViewUsed(*this);
  // Alt and the left button pick a cell's code in every tool.
  const bool pick = button == mbLeft && (shift & Qt::AltModifier) != 0;
  if (pick || Tool->Starts(button)) {
    // A second button, or a press while the other view drags, ends that gesture first.
    ViewHost.EndGestures();
    HideOutline();
    Gesture = (pick ? PickTool : *Tool).Press(*this, button, shift, x, y);
    MouseMode = Gesture ? Gesture->Mode() : mmIdle;
  }
  ShowOutline();
  PlacePreview(x, y);
  ShowStatusAt(x, y, shift);
}

void TLevelView::MouseMove(TShiftState shift, int x, int y) {
  if (!Gesture && MouseMode != mmIdle) {
    ViewHost.EndGestures();  // the drag belongs to the other view
  }
  PointerInside = true;
  HideOutline();
  if (Gesture) {
    Gesture->Move(x, y);
  } else {
    Tool->Hover(*this, shift, x, y);
  }
  ShowOutline();
  PlacePreview(x, y);
  ShowStatusAt(x, y, shift);
}

void TLevelView::MouseUp(TShiftState shift, int x, int y) {
  if (Gesture) {
    const std::unique_ptr<TGesture> released = std::move(Gesture);
    MouseMode = mmIdle;
    released->Release(x, y);
  } else if (MouseMode != mmIdle) {
    ViewHost.EndGestures();
  }
  MouseMode = mmIdle;
  PlacePreview(x, y);
  ViewHost.BufferChanged();
  ShowStatusAt(x, y, shift);
}

void TLevelView::WndProc(TMessage& message, const TWndMethod& saved) {
  if (message.Msg == CM_MOUSELEAVE) {
    PointerInside = false;
    HideOutline();
    ViewHost.EndGestures();
    MouseMode = mmIdle;
    PlacePreview(-1, -1);
    ViewHost.ShowStatus("");
  } else if (message.Msg == CM_MOUSEENTER) {
    PointerInside = true;
    ViewHost.EndGestures();
    ShowOutline();
    MouseMode = mmIdle;
  }
  saved(message);
}

void TLevelView::Redraw() {
  const TOutlineOff off(*this);
  DrawCells({0, 0, LevelWidth - 1, LevelHeight - 1});
}

void TLevelView::SetDocument(TLevelDocument& document) {
  EndGesture();
  if (!Selected.Empty()) {
    SetSelection({});
  }
  ClearMarks();
  Doc = &document;
  Redraw();
}

void TLevelView::RedrawCells(const TCellRect& cells) {
  if (cells.Empty()) {
    return;
  }
  const TOutlineOff off(*this);
  DrawCells(cells);
}

// Shown one screen pixel a pixel, the cells are left undrawn in the picture and the paint draws
// them straight into the window's surface: a full-level change then costs one pass over the
// pixels rather than two. The pen is left as drawing them would leave it.
void TLevelView::DrawCells(const TCellRect& cells) {
  const TGridLines grid = SettingsGridLines();
  if (!Image.PaintsDirectly() || !TEditLevel::CanDrawPixels(PaletteCanvas().Image()) ||
      Image.CanvasOver({}).Pen.Mode != pmCopy) {
    Doc->Level().DrawRegion(Canvas(), PaletteCanvas(), cells.Left, cells.Top, cells.Right,
                            cells.Bottom, grid);
    return;
  }
  if (grid.Shown != UndrawnGrid.Shown || grid.Color != UndrawnGrid.Color) {
    Image.Picture();  // what is undrawn yet keeps the grid it was changed under
    UndrawnGrid = grid;
  }
  TEditLevel::PenAfterRegion(Image.CanvasOver({}), cells.Left, cells.Top, cells.Right, cells.Bottom,
                             grid);
  Image.LeaveUndrawn(PixelsOf(cells) & QRect(0, 0, LevelWidth * TileSize, LevelHeight * TileSize));
}

void TLevelView::Rehover(TShiftState shift) {
  if (PointerInside) {
    ShowStatusAt(PointerX, PointerY, shift);
  }
}

void TLevelView::Say(const std::string& text) {
  Said = text;
  ViewHost.ShowStatus(text);
}

void TLevelView::ShowStatusAt(int x, int y, TShiftState shift) {
  PointerX = x;
  PointerY = y;
  if (const std::string said = Gesture ? Gesture->Status() : std::string(); !said.empty()) {
    Say(Doc->Name() + ": " + said);
    return;
  }
  if (MouseMode == mmSelect && Gesture) {
    Say(SelectionStatusText(Doc->Name(), ViewRect.AnchorX, ViewRect.AnchorY, x, y));
    return;
  }
  const int col = CellOf(x);
  const int row = CellOf(y);
  if (x < 0 || y < 0 || col >= LevelWidth || row >= LevelHeight) {
    Say("");
    return;
  }
  ViewHost.CellHovered(*this, col, row);
  // With Alt held a left click picks, whichever tool is chosen.
  TTool& clickTool = (shift & Qt::AltModifier) != 0 ? PickTool : *Tool;
  const std::string action = Gesture ? std::string() : clickTool.Describe(*this, shift, x, y);
  Say(action.empty() ? CellStatusText(Doc->Name(), col, row, Doc->Level().GetCell(col, row))
                     : Doc->Name() + ": " + action);
}
