// The undo history of one level: each step is one stamping gesture and keeps only the cells whose
// code it changed, with their codes before and after. The steps of a level take at most a set
// number of bytes: past it the oldest go.
#pragma once

#include "level/Tlevelu.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct TCellChange {
  std::uint16_t Index;  // r * LevelWidth + c
  std::int16_t Old;
  std::int16_t New;
};

// Cells from (Left, Top) to (Right, Bottom), both included; empty when Right < Left.
struct TCellRect {
  int Left = 0;
  int Top = 0;
  int Right = -1;
  int Bottom = -1;
  bool Empty() const { return Right < Left || Bottom < Top; }
  void Include(int col, int row);
};

struct THistoryStep {
  std::vector<TCellChange> Changes;
  TCellRect Bounds;
  // What the user calls the step: "Stamp", "Fill", "Move".
  std::string Name;
  // When the step was last done (or redone) and last undone, by TimelineNow(): the levels on
  // screen share one timeline, and these say where the step stands on it.
  std::uint64_t DoneAt = 0;
  std::uint64_t UndoneAt = 0;
};

// The clock every level's history reads: each call returns a later time than the one before,
// whichever level asks, so that steps of different levels can be put in the order they were made.
std::uint64_t TimelineNow();

// What a level's steps may take unless the user chose otherwise.
inline constexpr std::size_t DefaultUndoLimitBytes = std::size_t(256) << 20;

class TLevelHistory {
 public:
  // Opens a step; cells recorded until EndStep belong to it.
  void BeginStep(std::string name = "Stamp");
  // Remembers the present codes of the cells a stamp is about to overwrite (clipped to the
  // grid); a cell keeps the code it had when the step first touched it.
  void RecordBlock(const TRawLevel& level, int col, int row, int width, int height);
  // The same for one cell, for the tools that change scattered cells (fills, moves); a cell off
  // the grid is ignored.
  void RecordCell(const TRawLevel& level, int col, int row);
  // Closes the open step, taking the cells' present codes as its result, and keeps only the cells
  // whose code changed. A step that changed none is dropped. True when a step was added; does
  // nothing when no step is open.
  bool EndStep(const TRawLevel& level);
  bool Recording() const { return InStep; }

  bool CanUndo() const { return Position > 0; }
  bool CanRedo() const { return Position < Steps.size(); }
  // The names of the steps Undo and Redo would take back or do again; empty when none.
  std::string UndoName() const;
  std::string RedoName() const;
  // Each returns the cells it changed.
  TCellRect Undo(TRawLevel& level);
  TCellRect Redo(TRawLevel& level);
  // When the step Undo would take back was done, and when the step Redo would do again was
  // undone; 0 when there is none.
  std::uint64_t UndoTime() const { return CanUndo() ? Steps[Position - 1].DoneAt : 0; }
  std::uint64_t RedoTime() const { return CanRedo() ? Steps[Position].UndoneAt : 0; }

  // Forgets every step; the level as it is counts as saved.
  void Clear();
  void MarkSaved();
  bool AtSavedState() const { return SavedReachable && SavedPosition == Position; }

  std::size_t StepCount() const { return Steps.size(); }
  std::size_t BytesUsed() const { return sizeof *this + StepBytes; }
  // The most the steps may take (0: DefaultUndoLimitBytes); the oldest done steps are dropped
  // until they fit, the newest one always stays. A saved state among the dropped ones is out of
  // reach from then on.
  void SetLimit(std::size_t bytes);
  std::size_t Limit() const { return LimitBytes; }
  // True once after the first steps were dropped since the history was last cleared.
  bool TakeDroppedNotice();

 private:
  std::deque<THistoryStep> Steps;
  std::size_t Position = 0;  // steps before this are done, the rest can be redone
  std::size_t SavedPosition = 0;
  bool SavedReachable = true;

  std::size_t StepBytes = 0;  // of every step in Steps
  std::size_t LimitBytes = DefaultUndoLimitBytes;
  bool DroppedNoticePending = false;
  bool DroppedSince = false;  // steps were dropped since the last Clear

  bool InStep = false;
  std::string CurrentName;
  // The cells the open step touched, with their codes before it; kept between steps so that
  // a drag over the whole level does not grow it again each time.
  std::vector<TCellChange> Recorded;
  std::bitset<LevelCells> Seen;

  // The cell must be on the grid.
  void RecordOnGrid(const TRawLevel& level, int col, int row);
  // `Recorded`'s cells whose code changed, as a step sized to them; none changed gives no cells.
  THistoryStep ChangedCells(const TRawLevel& level) const;
  void DropRedoSteps();
  void DropOldestBeyondLimit();
};
