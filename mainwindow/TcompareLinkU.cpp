/*
 * Keeps one list of cells, a comparison's differences or a merge's open conflicts, in step between
 * the level, the marks over the view and the dock. CompareWith and ShowConflicts stop what ran
 * before, set the mode and call Refresh, which rebuilds the rows from the level as it is now.
 * Choices and takes come back from the dock through callbacks and end in another Refresh. When a
 * merge's list runs empty, a queued call offers to delete its sidecar.
 */
#include "mainwindow/TcompareLinkU.h"

#include "level/TcellToolsU.h"
#include "mainwindow/Tlevelviewu.h"
#include "platform/Dialogsu.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Cells are numbered along the rows, so index order is reading order: column 0 of row 1 has index
// LevelWidth, right after the last cell of row 0.
int IndexOf(int col, int row) {
  return row * LevelWidth + col;
}

// All four edges belong to the rectangle, so one with Left equal to Right is one column wide, not
// empty.
bool Contains(const TCellRect& cells, int col, int row) {
  return col >= cells.Left && col <= cells.Right && row >= cells.Top && row <= cells.Bottom;
}

}  // namespace

TCompareLink::TCompareLink(TDifferencesDock& dock, TLevelView& view, QWidget& window,
                           std::function<void(const TCellRect&)> selectCell,
                           std::function<void(const std::string&)> showStatus)
    : Dock(dock),
      View(view),
      Window(window),
      SelectCell(std::move(selectCell)),
      ShowStatus(std::move(showStatus)) {
  Dock.OnRowChosen = [this](int row) { Choose(row); };
  Dock.OnTake = [this](TTakeSide side) { Take(side); };
  Dock.OnClosed = [this] { Stop(); };
}

// The dock may outlive the link as the window goes.
TCompareLink::~TCompareLink() {
  // The callbacks capture this link, so a click in the dock after the link has gone would
  // otherwise reach a destroyed object.
  Dock.OnRowChosen = nullptr;
  Dock.OnTake = nullptr;
  Dock.OnClosed = nullptr;
}

void TCompareLink::CompareWith(const TRawLevel& other, const std::string& otherName) {
  // Must come before the new state is set, since Stop clears the mode, the conflicts and the
  // chosen cell.
  Stop();
  std::copy(std::begin(other.Cells), std::end(other.Cells), std::begin(Other.Cells));
  OtherName = otherName;
  Mode = TMode::Compare;
  Dock.setWindowTitle("Differences");
  Dock.show();
  Refresh();
}

void TCompareLink::ShowConflicts(const std::string& sidecarFile,
                                 std::vector<TMergeConflict> conflicts) {
  Stop();
  SidecarFile = sidecarFile;
  Conflicts = std::move(conflicts);
  Mode = TMode::Conflicts;
  Dock.setWindowTitle("Merge Conflicts");
  Dock.show();
  Refresh();
}

void TCompareLink::Stop() {
  // Read before the mode is reset, so that stopping when nothing is active, as a first compare
  // does, tells no one of a change.
  const bool wasActive = Active();
  Mode = TMode::None;
  Rows.clear();
  Conflicts.clear();
  KeptOurs.reset();
  SidecarFile.clear();
  ChosenCell = -1;
  View.ClearMarks();
  Dock.hide();
  if (wasActive && OnStateChanged) {
    OnStateChanged();
  }
}

std::vector<TDifferenceRow> TCompareLink::DifferingRows() const {
  std::vector<TDifferenceRow> rows;
  for (const TCellDifference& d : TLevelDiff::Compare(View.Document().Level(), Other)) {
    // The editor's code goes in as Ours and the other level's as Theirs. A comparison has no base,
    // so 0 fills that field and the table shows no column for it.
    rows.push_back({d.Col, d.Row, d.Before, d.After, 0});
  }
  return rows;
}

std::vector<TDifferenceRow> TCompareLink::ConflictRows() const {
  const TRawLevel& level = View.Document().Level();
  std::vector<TDifferenceRow> rows;
  for (const TMergeConflict& c : Conflicts) {
    // A conflict is open while its cell holds ours' code and the user has not kept it. With ours
    // 0x10 and theirs 0x20, taking theirs drops the row, and undoing that brings it back. Keeping
    // ours changes no code, so only KeptOurs can tell it from an open conflict.
    if (level.GetCell(c.Col, c.Row) == c.Ours && !KeptOurs.test(IndexOf(c.Col, c.Row))) {
      rows.push_back({c.Col, c.Row, c.Ours, c.Theirs, c.Base});
    }
  }
  // The sidecar may list them in any order; the keys go through them as the rows of the level.
  std::sort(rows.begin(), rows.end(), [](const TDifferenceRow& a, const TDifferenceRow& b) {
    return IndexOf(a.Col, a.Row) < IndexOf(b.Col, b.Row);
  });
  return rows;
}

void TCompareLink::Refresh() {
  if (!Active()) {
    return;
  }
  Rows = Mode == TMode::Compare ? DifferingRows() : ConflictRows();
  std::bitset<LevelCells> marks;
  int chosenRow = -1;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const int index = IndexOf(Rows[i].Col, Rows[i].Row);
    marks.set(index);
    if (index == ChosenCell) {
      chosenRow = static_cast<int>(i);
    }
  }
  // When the chosen cell has no row the view is given -1, but ChosenCell itself stays, so Go can
  // still step on from that place.
  View.SetMarks(marks, chosenRow >= 0 ? ChosenCell : -1);
  Dock.ShowRows(Rows, Mode == TMode::Conflicts, OtherName, chosenRow);
  // Several refreshes may come before the queued call runs; OfferPending lets only the first of
  // them queue it.
  if (Mode == TMode::Conflicts && Rows.empty() && !OfferPending) {
    OfferPending = true;
    QTimer::singleShot(0, &OfferContext, [this] { OfferToDeleteSidecar(); });
  }
  if (OnStateChanged) {
    OnStateChanged();
  }
}

void TCompareLink::Go(int step) {
  if (Rows.empty()) {
    return;
  }
  const auto index = [this](std::size_t i) { return IndexOf(Rows[i].Col, Rows[i].Row); };
  const int count = static_cast<int>(Rows.size());
  // The starting value is the wrap-around, used when no row lies beyond the chosen cell. With rows
  // at cells 5, 9 and 20 and 9 chosen, step 1 finds 20; from 20 it finds nothing and goes to 5.
  // This needs Rows in index order.
  int row = step > 0 ? 0 : count - 1;
  if (ChosenCell >= 0) {
    for (int i = 0; i < count; ++i) {
      const int candidate = step > 0 ? i : count - 1 - i;
      const int cell = index(static_cast<std::size_t>(candidate));
      if (step > 0 ? cell > ChosenCell : cell < ChosenCell) {
        row = candidate;
        break;
      }
    }
  }
  Choose(row);
}

void TCompareLink::Choose(int row) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) {
    return;
  }
  const TDifferenceRow& chosen = Rows[static_cast<std::size_t>(row)];
  ChosenCell = IndexOf(chosen.Col, chosen.Row);
  View.ShowCell(chosen.Col, chosen.Row);
  SelectCell({chosen.Col, chosen.Row, chosen.Col, chosen.Row});
  Refresh();
}

void TCompareLink::Take(TTakeSide side) {
  if (!Active() || (Mode == TMode::Compare && side != TTakeSide::Theirs)) {
    return;
  }
  TCellRect target = View.Selection();
  if (target.Empty()) {
    if (ChosenCell < 0) {
      return;
    }
    target = {ChosenCell % LevelWidth, ChosenCell / LevelWidth, ChosenCell % LevelWidth,
              ChosenCell / LevelWidth};
  }
  // The side's value is the index here, so the order must match that of TTakeSide.
  static const char* const names[] = {"Take Ours", "Take Theirs", "Take Base"};
  View.ChangeAsOneStep(
      names[static_cast<int>(side)], [&](TRawLevel& level, TLevelHistory& history) {
        TCellRect changed;
        const auto set = [&](int col, int row, std::int16_t code) {
          if (!TCellTools::SetCode(level, history, col, row, code).Empty()) {
            changed.Include(col, row);
          }
        };
        if (Mode == TMode::Compare) {
          for (int r = target.Top; r <= target.Bottom; ++r) {
            for (int c = target.Left; c <= target.Right; ++c) {
              set(c, r, Other.GetCell(c, r));
            }
          }
          return changed;
        }
        // Going through Rows rather than Conflicts leaves conflicts that are already resolved
        // alone, even inside the selection.
        for (const TDifferenceRow& row : Rows) {
          if (!Contains(target, row.Col, row.Row)) {
            continue;
          }
          if (side == TTakeSide::Ours) {
            KeptOurs.set(IndexOf(row.Col, row.Row));
          } else {
            set(row.Col, row.Row, side == TTakeSide::Theirs ? row.Theirs : row.Base);
          }
        }
        return changed;
      });
  // Taking ours changes KeptOurs and no cell, so this call is what removes its rows.
  Refresh();
}

void TCompareLink::OfferToDeleteSidecar() {
  OfferPending = false;
  // Checked again because an undo or a new compare may have come between the queuing and this
  // call.
  if (Mode != TMode::Conflicts || !Rows.empty()) {
    return;
  }
  // Copied because Stop clears SidecarFile before the file is deleted.
  const std::string sidecar = SidecarFile;
  const bool remove =
      MessageBoxYesNo(&Window, "No conflict of the merge remains. Delete \"" + sidecar + "\"?",
                      View.Document().Name()) == mrYes;
  Stop();
  if (!remove) {
    return;
  }
  // The name alone goes; whatever took its place since the sidecar was read, if not a file, stays.
  std::error_code error;
  if (std::filesystem::symlink_status(sidecar, error).type() !=
          std::filesystem::file_type::regular ||
      !std::filesystem::remove(sidecar, error)) {
    ShowStatus("Cannot delete \"" + sidecar + "\"" +
               (error ? ": " + error.message() : std::string(": it is not a file")));
  }
}
