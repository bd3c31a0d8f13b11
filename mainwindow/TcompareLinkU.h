// Ties the Differences dock to the editor view: the cells in which the editor level differs
// from another level, or the conflicts a merge left in it (read from the merge's sidecar), are
// listed in the dock and marked over the view, and follow every edit: a cell that becomes equal
// to the other level, or whose conflict is resolved, loses its row and its mark. Taking a side's
// codes is one undo step.
#pragma once

#include "level/TlevelDiffU.h"
#include "level/Tlevelu.h"
#include "mainwindow/TdifferencesDockU.h"

#include <QObject>

#include <bitset>
#include <functional>
#include <string>
#include <vector>

class QWidget;
struct TCellRect;
class TLevelView;

class TCompareLink {
 public:
  // `selectCell` selects one cell of the view, as the Edit menu's selection commands do.
  TCompareLink(TDifferencesDock& dock, TLevelView& view, QWidget& window,
               std::function<void(const TCellRect&)> selectCell,
               std::function<void(const std::string&)> showStatus);
  ~TCompareLink();
  TCompareLink(const TCompareLink&) = delete;
  TCompareLink& operator=(const TCompareLink&) = delete;

  // Lists and marks the cells in which the editor level differs from `other`, which the dock
  // calls `otherName`.
  void CompareWith(const TRawLevel& other, const std::string& otherName);
  // Lists and marks the conflicts of `sidecarFile` that the editor level still holds: those
  // whose cell has ours' code and that were not resolved as ours. When none remain, the user is
  // asked whether to delete the sidecar.
  void ShowConflicts(const std::string& sidecarFile, std::vector<TMergeConflict> conflicts);
  // No more rows, no marks, the dock hidden.
  void Stop();
  bool Active() const { return Mode != TMode::None; }
  bool HasRows() const { return !Rows.empty(); }
  const std::vector<TDifferenceRow>& CurrentRows() const { return Rows; }

  // The level changed: the rows and the marks as it is now.
  void Refresh();
  // To the next (step 1) or previous (step -1) row after the chosen one, round the list: the
  // view scrolls to its cell and selects it.
  void Go(int step);
  // The side's codes into the selection, or when there is none, into the chosen row's cell; one
  // undo step. Ours marks the conflicts as resolved and changes no cell; a comparison has only
  // Theirs, the other level's codes.
  void Take(TTakeSide side);

  // Whether there is a compare and whether it has rows changed.
  std::function<void()> OnStateChanged;

 private:
  enum class TMode { None, Compare, Conflicts };

  void Choose(int row);
  void OfferToDeleteSidecar();
  std::vector<TDifferenceRow> DifferingRows() const;
  std::vector<TDifferenceRow> ConflictRows() const;

  TDifferencesDock& Dock;
  TLevelView& View;
  QWidget& Window;
  std::function<void(const TCellRect&)> SelectCell;
  std::function<void(const std::string&)> ShowStatus;
  TMode Mode = TMode::None;
  TRawLevel Other;
  std::string OtherName;
  std::string SidecarFile;
  std::vector<TMergeConflict> Conflicts;
  // The conflicts' cells that the user resolved as ours.
  std::bitset<LevelCells> KeptOurs;
  std::vector<TDifferenceRow> Rows;
  // The chosen row's cell index, kept while its row comes and goes; -1 before any.
  int ChosenCell = -1;
  bool OfferPending = false;
  // The offer waits for the edit that resolved the last conflict to end; it goes with the link.
  QObject OfferContext;
};
