// Ties the Cell dock to the level views: it shows the cell under the pointer, or, while a view
// has a selection, the first cell of it wherever the pointer goes; its edits, the code and the
// data bits alike, change that cell or every cell of the selection as one undo step.
#pragma once

#include <cstdint>

class TCellDock;
struct TCellRect;
class TLevelView;

class TCellDockLink {
 public:
  explicit TCellDockLink(TCellDock& dock);
  TCellDockLink(const TCellDockLink&) = delete;
  TCellDockLink& operator=(const TCellDockLink&) = delete;

  // The pointer is over cell (col, row) of `view`.
  void Track(TLevelView& view, int col, int row);
  // The level or the selection changed: the dock shows the cell's code as it is now.
  void Refresh();
  // The view goes away; the dock shows no cell.
  void Forget();

 private:
  // What the dock shows and edits; needs a view.
  TCellRect Target() const;
  void CodeEdited(std::int16_t code);
  void BitsEdited(int bits);

  TCellDock& Dock;
  TLevelView* View = nullptr;
  int Col = 0;
  int Row = 0;
};
