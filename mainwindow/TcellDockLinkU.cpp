#include "mainwindow/TcellDockLinkU.h"

#include "level/TcellToolsU.h"
#include "mainwindow/TcellDockU.h"
#include "mainwindow/Tlevelviewu.h"

#include <QString>

TCellDockLink::TCellDockLink(TCellDock& dock) : Dock(dock) {
  Dock.OnCodeEdited = [this](std::int16_t code) { CodeEdited(code); };
  Dock.OnBitsEdited = [this](int bits) { BitsEdited(bits); };
  Dock.ShowNoCell();
}

void TCellDockLink::Track(TLevelView& view, int col, int row) {
  // A selection is what the edits are for: the pointer crossing cells, of this view or the
  // other, on its way to the dock must not take the dock elsewhere.
  if (View != nullptr && !View->Selection().Empty()) {
    return;
  }
  View = &view;
  Col = col;
  Row = row;
  Refresh();
}

void TCellDockLink::Refresh() {
  if (View == nullptr) {
    Dock.ShowNoCell();
    return;
  }
  const TCellRect& selection = View->Selection();
  const TCellRect cells = Target();
  Dock.ShowCell(cells.Left, cells.Top, View->Document().Level().GetCell(cells.Left, cells.Top),
                QString::fromStdString(View->Document().Name()));
  Dock.SetSelectionSize(selection.Empty() ? 1
                                          : (selection.Right - selection.Left + 1) *
                                                (selection.Bottom - selection.Top + 1));
}

void TCellDockLink::Forget() {
  View = nullptr;
  Dock.ShowNoCell();
}

void TCellDockLink::CodeEdited(std::int16_t code) {
  if (View == nullptr) {
    return;
  }
  const TCellRect cells = Target();
  View->ChangeAsOneStep("Set Code", [&](TRawLevel& level, TLevelHistory& history) {
    return TCellTools::SetCode(level, history, cells.Left, cells.Top, cells.Right, cells.Bottom,
                               code);
  });
  Refresh();
}

// The selection where there is one, else the cell under the pointer last.
TCellRect TCellDockLink::Target() const {
  return View->Selection().Empty() ? TCellRect{Col, Row, Col, Row} : View->Selection();
}

void TCellDockLink::BitsEdited(int bits) {
  if (View == nullptr) {
    return;
  }
  const TCellRect cells = Target();
  View->ChangeAsOneStep("Set Bits", [&](TRawLevel& level, TLevelHistory& history) {
    return TCellTools::SetLowBits(level, history, cells.Left, cells.Top, cells.Right, cells.Bottom,
                                  bits);
  });
  Refresh();
}
