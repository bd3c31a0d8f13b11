/*
 * Keeps a level's undo steps as lists of changed cells and replays them in either direction. The
 * caller opens a step, records cells before overwriting them, and EndStep compares the recorded
 * codes with the level to build the step. Position splits Steps into done and redoable ones, and
 * SavedPosition marks the file's state on the same scale. Whatever adds or removes a step has to
 * keep StepBytes and both positions in line.
 */
#include "level/Thistoryu.h"

#include <algorithm>
#include <atomic>
#include <utility>

std::uint64_t TimelineNow() {
  static std::atomic<std::uint64_t> clock{0};
  // The first reading is 1, which leaves 0 free to mean that there is no step.
  return ++clock;
}

void TCellRect::Include(int col, int row) {
  // The empty rectangle's 0 and -1 are no real edges: taking the minimum with them would stretch a
  // first cell at (5, 3) back to column 0.
  if (Empty()) {
    Left = Right = col;
    Top = Bottom = row;
    return;
  }
  Left = std::min(Left, col);
  Right = std::max(Right, col);
  Top = std::min(Top, row);
  Bottom = std::max(Bottom, row);
}

namespace {

std::size_t BytesOf(const THistoryStep& step) {
  // Capacity is what the vector really holds. Changes is not resized once its step is in Steps, so
  // the amount subtracted at a drop equals the amount added.
  return sizeof step + step.Changes.capacity() * sizeof(TCellChange);
}

}  // namespace

// Records of a step still open are discarded here, so that step must be ended first, as
// TLevelDocument::BeginEdit does.
void TLevelHistory::BeginStep(std::string name) {
  CurrentName = std::move(name);
  Recorded.clear();
  Seen.reset();
  InStep = true;
}

void TLevelHistory::RecordBlock(const TRawLevel& level, int col, int row, int width, int height) {
  // Once the step has touched every cell, a drag of a large block has nothing left to record.
  if (!InStep || Recorded.size() == std::size_t(LevelCells)) {
    return;
  }
  // Clips to the grid: col -2 with width 5 covers columns 0 to 2.
  const int right = std::min(col + width, LevelWidth);
  const int bottom = std::min(row + height, LevelHeight);
  for (int r = std::max(row, 0); r < bottom; ++r) {
    for (int c = std::max(col, 0); c < right; ++c) {
      RecordOnGrid(level, c, r);
    }
  }
}

void TLevelHistory::RecordCell(const TRawLevel& level, int col, int row) {
  if (InStep && col >= 0 && col < LevelWidth && row >= 0 && row < LevelHeight) {
    RecordOnGrid(level, col, row);
  }
}

void TLevelHistory::RecordOnGrid(const TRawLevel& level, int col, int row) {
  const int index = row * LevelWidth + col;
  // A later touch in the same step would see a code the step itself wrote, so only the first one
  // counts.
  if (Seen[index]) {
    return;
  }
  Seen[index] = true;
  // The 0 only fills the place of the new code, which ChangedCells reads from the level when the
  // step ends.
  Recorded.push_back({static_cast<std::uint16_t>(index), level.Cells[index], 0});
}

THistoryStep TLevelHistory::ChangedCells(const TRawLevel& level) const {
  THistoryStep step;
  step.Name = CurrentName;
  const auto changed = [&level](const TCellChange& cell) {
    return level.Cells[cell.Index] != cell.Old;
  };
  // Counting first reserves the room in one go, since BytesOf charges for capacity.
  step.Changes.reserve(std::size_t(std::count_if(Recorded.begin(), Recorded.end(), changed)));
  for (const TCellChange& cell : Recorded) {
    if (changed(cell)) {
      step.Changes.push_back({cell.Index, cell.Old, level.Cells[cell.Index]});
      step.Bounds.Include(cell.Index % LevelWidth, cell.Index / LevelWidth);
    }
  }
  return step;
}

bool TLevelHistory::EndStep(const TRawLevel& level) {
  if (!InStep) {
    return false;
  }
  InStep = false;
  THistoryStep step = ChangedCells(level);
  Recorded.clear();
  // Leaving before DropRedoSteps means an edit without effect does not cost the user the redo
  // steps.
  if (step.Changes.empty()) {
    return false;
  }
  // Redo steps must go before the push, so that the new step lands right at Position; the limit is
  // applied last, when the new step's bytes are counted.
  DropRedoSteps();
  step.DoneAt = TimelineNow();
  StepBytes += BytesOf(step);
  Steps.push_back(std::move(step));
  ++Position;
  DropOldestBeyondLimit();
  return true;
}

// A new step replaces whatever could have been redone; a saved state among those is gone.
void TLevelHistory::DropRedoSteps() {
  while (Steps.size() > Position) {
    StepBytes -= BytesOf(Steps.back());
    Steps.pop_back();
  }
  // Saved at 5, undone to 3, then a new step: Position may reach 5 again, but with other cells, so
  // the number alone must not count as saved.
  if (SavedPosition > Position) {
    SavedReachable = false;
  }
}

void TLevelHistory::DropOldestBeyondLimit() {
  // Only done steps go, so that what can be redone stays as it was.
  while (StepBytes > LimitBytes && Steps.size() > 1 && Position > 0) {
    StepBytes -= BytesOf(Steps.front());
    Steps.pop_front();
    --Position;
    // Position 0 is the state before the dropped step, which can no longer be reached; a later one
    // moves down with the steps.
    if (SavedPosition == 0) {
      SavedReachable = false;
    } else {
      --SavedPosition;
    }
    DroppedNoticePending = DroppedNoticePending || !DroppedSince;
    DroppedSince = true;
  }
}

void TLevelHistory::SetLimit(std::size_t bytes) {
  LimitBytes = bytes == 0 ? DefaultUndoLimitBytes : bytes;
  DropOldestBeyondLimit();
}

bool TLevelHistory::TakeDroppedNotice() {
  return std::exchange(DroppedNoticePending, false);
}

std::string TLevelHistory::UndoName() const {
  return CanUndo() ? Steps[Position - 1].Name : std::string();
}

std::string TLevelHistory::RedoName() const {
  return CanRedo() ? Steps[Position].Name : std::string();
}

TCellRect TLevelHistory::Undo(TRawLevel& level) {
  if (!CanUndo()) {
    return {};
  }
  // Position is one past the last done step, so it is lowered before it serves as the index.
  THistoryStep& step = Steps[--Position];
  step.UndoneAt = TimelineNow();
  // Backwards, so that the oldest code of a cell wins even if it were recorded twice.
  for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change) {
    level.Cells[change->Index] = change->Old;
  }
  return step.Bounds;
}

TCellRect TLevelHistory::Redo(TRawLevel& level) {
  if (!CanRedo()) {
    return {};
  }
  THistoryStep& step = Steps[Position++];
  step.DoneAt = TimelineNow();
  for (const TCellChange& change : step.Changes) {
    level.Cells[change.Index] = change.New;
  }
  return step.Bounds;
}

void TLevelHistory::Clear() {
  // The byte limit survives, and Seen may stay as it is because BeginStep resets it.
  Steps.clear();
  StepBytes = 0;
  Position = 0;
  SavedPosition = 0;
  SavedReachable = true;
  DroppedNoticePending = false;
  DroppedSince = false;
  InStep = false;
  Recorded.clear();
}

void TLevelHistory::MarkSaved() {
  SavedPosition = Position;
  SavedReachable = true;
}
