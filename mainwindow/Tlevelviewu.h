// Pointer editing on one level view: the outline, the press, move and release of the pointer,
// the pointer coming and going, and the one gesture in progress. This object alone starts and
// ends gestures on its view; anyone else ends one through EndGesture().
#pragma once

#include "level/Tdocumentu.h"
#include "level/Thistoryu.h"
#include "mainwindow/TviewOverlayU.h"
#include "mainwindow/tools/Tgestureu.h"
#include "platform/Timageu.h"

#include <bitset>
#include <memory>
#include <string>

class QPainter;
class QRect;
class TCanvas;

// What a level view asks of the window around it.
class TViewHost {
 public:
  virtual ~TViewHost() = default;
  // Shows cells x1..x2, y1..y2 of `source` (a level view's picture or the palette) as the buffer.
  virtual void ShowBufferPreview(const TCanvas& source, int x1, int y1, int x2, int y2) = 0;
  virtual void BufferChanged() = 0;
  // A status bar message; an empty text clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  // The document's history changed or an edit of it began.
  virtual void LevelEdited(TLevelDocument& document) = 0;
  // Ends the gesture of every level view; a view asks for this before it starts one of its own.
  virtual void EndGestures() = 0;
  // A press in the view: the Edit menu's selection commands act on the view used last.
  virtual void ViewUsed(TLevelView& view) = 0;
  // The pointer is over cell (col, row) of the view.
  virtual void CellHovered(TLevelView& view, int col, int row) = 0;
  // The view's selection was set or dropped.
  virtual void SelectionChanged() = 0;
  // Shift and the arrow keys spanned `cells` in the view: they become its selection.
  virtual void SelectByKeys(TLevelView& view, const TCellRect& cells) = 0;
};

class TLevelView {
 public:
  TLevelView(TLevelDocument& document, TImage& image, TImage& palette, TViewRect& rect,
             TEditBuffer& buffer, TViewHost& host, TTool& tool, TTool& pickTool,
             const TToolOptions& options);
  ~TLevelView();
  TLevelView(const TLevelView&) = delete;
  // The overlays changed: repaint what they cover.
  void OverlaysChanged();
  TLevelView& operator=(const TLevelView&) = delete;

  TLevelDocument& Document() { return *Doc; }
  // The view shows another level from now on (another tab's): a gesture in progress ends, the
  // selection, the marks and the keyboard's cursor go, and the picture is drawn again.
  void SetDocument(TLevelDocument& document);
  TEditBuffer& Buffer() { return EditBuffer; }
  TViewRect& Rect() { return ViewRect; }
  TViewHost& Host() { return ViewHost; }
  const TToolOptions& Options() const { return ToolOptions; }
  TCanvas& Canvas();
  const TCanvas& PaletteCanvas() const;

  // The active tool of this view; a gesture of the previous one is ended first.
  void SetTool(TTool& tool);

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseMove(TShiftState shift, int x, int y);
  void MouseUp(TShiftState shift, int x, int y);
  // The keyboard's cell cursor, shown while the view has the focus: an arrow moves it (with
  // Shift it spans a selection from where Shift began), the view scrolling to keep it in sight
  // and the status bar naming its cell; Return or Space applies the active tool there, as a
  // click would. False for a key it leaves to others.
  bool KeyPress(int key, Qt::KeyboardModifiers modifiers);
  void ApplyAtCursor();
  // The view got or lost the keyboard; the cursor shows once the keyboard is used on it (Tab,
  // an arrow), not for a click, as a focus ring shows only to the keyboard's user.
  void FocusChanged(bool in, Qt::FocusReason reason);
  int CursorCol() const { return KeyCol; }
  int CursorRow() const { return KeyRow; }
  // Watches the pointer come and go, then hands the message to `saved`.
  void WndProc(TMessage& message, const TWndMethod& saved);

  // The cells the outline goes round: from its anchor's to its end's, both included.
  TCellRect OutlineCells() const;
  // Draws the outline in not-xor mode and flips RectShown.
  void ToggleRect();
  void ShowOutline();
  void HideOutline();
  // Ends the gesture in progress, if any: what it did stays done and is one undo step, the
  // outline comes off, the mouse mode is idle. Stamping resumes only with a new press.
  void EndGesture();
  bool InGesture() const { return Gesture != nullptr; }

  // Repaint the whole level or some cells of it from the model, keeping the outline true.
  void Redraw();
  void RedrawCells(const TCellRect& cells);
  // For gestures, whose outline is already off: paints the cells, no more.
  void DrawCells(const TCellRect& cells);
  // The outline as the buffer's footprint with its top-left cell under (x, y).
  void SetFootprint(int x, int y);
  // The status bar names what lies under the pointer at (x, y): the cell, the selection being
  // spanned, or what the tool would do there.
  void ShowStatusAt(int x, int y, TShiftState shift = 0);
  // Something the pointer's place tells changed without a move (a modifier key, the tool, the
  // cells): the status bar says it again. The outline stays where it is until the next move,
  // as after any command. Nothing while the pointer is off the view.
  void Rehover(TShiftState shift);
  // The text the view last put on the status bar.
  const std::string& LastStatus() const { return Said; }

  // The cells marked over the picture (those that differ from another level), with the current
  // one (a cell index, or -1) framed more strongly; none by default.
  void SetMarks(const std::bitset<LevelCells>& marks, int current);
  void ClearMarks() { SetMarks({}, -1); }
  const std::bitset<LevelCells>& Marks() const { return MarkedCells; }
  // Scrolls the view so that the cell is shown.
  void ShowCell(int col, int row);

  // The selected cells, kept between gestures (the select tool's); empty when none.
  const TCellRect& Selection() const { return Selected; }
  void SetSelection(const TCellRect& cells);
  // The outline around cells (c1, r1)-(c2, r2).
  void SetOutlineCells(const TCellRect& cells);
  // Runs a tool's operation on the document as one step named `action` and paints what it
  // changed; steps that change nothing are dropped.
  template <class TOperation>
  void ChangeAsOneStep(const std::string& action, TOperation&& operation) {
    Doc->BeginEdit(action);
    const TCellRect changed = Doc->Change(action, operation);
    Doc->EndEdit(false);
    RedrawCells(changed);
    ViewHost.LevelEdited(*Doc);
  }

 private:
  TLevelDocument* Doc;
  TImage& Image;
  TImage& Palette;
  TViewRect& ViewRect;
  TEditBuffer& EditBuffer;
  TViewHost& ViewHost;
  TTool* Tool;
  // What Alt and the left button do in every tool: the picker's click.
  TTool& PickTool;
  const TToolOptions& ToolOptions;
  TCellRect Selected;
  std::unique_ptr<TGesture> Gesture;
  // Where the pointer was last seen over the view, in picture pixels, and whether it still is.
  bool PointerInside = false;
  int PointerX = 0;
  int PointerY = 0;
  std::string Said;
  int KeyCol = 0;
  int KeyRow = 0;
  bool CursorShown = false;
  // Where Shift and the arrows began their selection, while they still span it.
  bool KeySpanning = false;
  int SpanCol = 0;
  int SpanRow = 0;

  void MoveCursor(int dc, int dr, bool span);
  // Repaints the cursor's cell if the cursor shows.
  void UpdateCursor();
  void PaintCursor(QPainter& painter) const;

  void Say(const std::string& text);
  // Where the stamp preview lies; empty when none is shown.
  TCellRect PreviewCells;
  TStampPreview Preview;
  std::bitset<LevelCells> MarkedCells;
  int CurrentMark = -1;
  // The grid lines of the cells the picture leaves undrawn.
  TGridLines UndrawnGrid;

  void PaintOverlay(QPainter& painter, const QRect& exposed);
  // The picture pixels the outline goes over: its first to its last column and row.
  QRect OutlinePixels() const;
  // Below 100 % the picture's one-pixel outline may fall between the screen's pixels; the
  // screen then gets a line of its own there.
  void PaintScreenOutline(QPainter& painter) const;
  void PaintScreenGrid(QPainter& painter, const QRect& exposed) const;
  void PlacePreview(int x, int y);
};

// Pixel to cell, truncating toward zero as the whole editor does.
inline int CellOf(int pixel) {
  return pixel / TileSize;
}
// `value` brought into low..high.
int Clamped(int value, int low, int high);
