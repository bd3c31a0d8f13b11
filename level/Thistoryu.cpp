#include "level/Thistoryu.h"

#include <algorithm>
#include <utility>

void TCellRect::Include(int col, int row) {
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

void TLevelHistory::BeginStep(std::string name) {
  Current = THistoryStep();
  Current.Name = std::move(name);
  Seen.reset();
  InStep = true;
}

void TLevelHistory::RecordBlock(const TRawLevel& level, int col, int row, int width, int height) {
  if (!InStep) {
    return;
  }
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
  if (Seen[index]) {
    return;
  }
  Seen[index] = true;
  Current.Changes.push_back({static_cast<std::uint16_t>(index), level.Cells[index], 0});
  Current.Bounds.Include(col, row);
}

void TLevelHistory::EndStep(const TRawLevel& level, bool keepEmpty) {
  if (!InStep) {
    return;
  }
  InStep = false;
  if (!keepEmpty && Current.Changes.empty()) {
    Current = THistoryStep();
    return;
  }
  for (TCellChange& change : Current.Changes) {
    change.New = level.Cells[change.Index];
  }
  Current.Changes.shrink_to_fit();
  // A new step replaces whatever could have been redone; a saved state among those is gone.
  Steps.resize(Position);
  if (SavedPosition > Position) {
    SavedReachable = false;
  }
  Steps.push_back(std::move(Current));
  Current = THistoryStep();
  ++Position;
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
  const THistoryStep& step = Steps[--Position];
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
  const THistoryStep& step = Steps[Position++];
  for (const TCellChange& change : step.Changes) {
    level.Cells[change.Index] = change.New;
  }
  return step.Bounds;
}

void TLevelHistory::Clear() {
  Steps.clear();
  Position = 0;
  SavedPosition = 0;
  SavedReachable = true;
  InStep = false;
  Current = THistoryStep();
}

void TLevelHistory::MarkSaved() {
  SavedPosition = Position;
  SavedReachable = true;
}

std::size_t TLevelHistory::BytesUsed() const {
  std::size_t bytes = sizeof *this;
  for (const THistoryStep& step : Steps) {
    bytes += sizeof step + step.Changes.capacity() * sizeof(TCellChange);
  }
  return bytes;
}
