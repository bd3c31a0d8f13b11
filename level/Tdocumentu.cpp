#include "level/Tdocumentu.h"

#include <utility>

TLevelDocument::TLevelDocument(std::string name) : DocumentName(std::move(name)) {}

bool TLevelDocument::Untitled() const {
  return EditLevel.FileName == TEditLevel().FileName;
}

void TLevelDocument::SetDetached(bool detached) {
  FileDetached = detached;
  UpdateModified();
}

void TLevelDocument::BeginEdit(std::string action, bool marksUnchanged) {
  EndEdit();
  EditAction = action;
  EditMarksUnchanged = marksUnchanged;
  EditBegunAt = TimelineNow();
  LevelHistory.BeginStep(std::move(action));
  UpdateModified();
}

void TLevelDocument::RecordBlock(int col, int row, int width, int height) {
  if (!Editing()) {
    BeginEdit();
  }
  LevelHistory.RecordBlock(EditLevel, col, row, width, height);
}

void TLevelDocument::EndEdit(bool marksUnchanged) {
  if (Editing()) {
    CloseEdit(marksUnchanged);
    UpdateModified();
  }
}

bool TLevelDocument::CloseEdit(bool marksUnchanged) {
  if (LevelHistory.EndStep(EditLevel)) {
    ForgetMark();
    return true;
  }
  UnchangedMark = UnchangedMark || (marksUnchanged && EditMarksUnchanged);
  return false;
}

std::string TLevelDocument::UndoName() const {
  return Editing() ? EditAction : LevelHistory.UndoName();
}

std::string TLevelDocument::RedoName() const {
  return Editing() ? std::string() : LevelHistory.RedoName();
}

std::uint64_t TLevelDocument::UndoTime() const {
  return Editing() ? EditBegunAt : LevelHistory.UndoTime();
}

std::uint64_t TLevelDocument::RedoTime() const {
  return Editing() ? 0 : LevelHistory.RedoTime();
}

TCellRect TLevelDocument::Undo() {
  const bool editing = Editing();
  const bool markedBefore = UnchangedMark;
  if (editing && !CloseEdit(true) && EditMarksUnchanged) {
    // The open edit is what Undo takes back, and it changed nothing but its level's mark.
    UnchangedMark = markedBefore;
    UpdateModified();
    return {};
  }
  TCellRect cells;
  if (LevelHistory.CanUndo()) {
    cells = LevelHistory.Undo(EditLevel);
    ForgetMark();
  }
  UpdateModified();
  return cells;
}

TCellRect TLevelDocument::Redo() {
  EndEdit();
  TCellRect cells;
  if (LevelHistory.CanRedo()) {
    cells = LevelHistory.Redo(EditLevel);
    ForgetMark();
  }
  UpdateModified();
  return cells;
}

std::string TLevelDocument::TakeHistoryNotice() {
  if (!LevelHistory.TakeDroppedNotice()) {
    return {};
  }
  return "Oldest undo steps dropped to stay within " + std::to_string(LevelHistory.Limit() >> 20) +
         " MB";
}

void TLevelDocument::New() {
  EditLevel.New();
  LevelHistory.Clear();
  ForgetMark();
  FileDetached = false;
  Suggestion.clear();
  UpdateModified();
}

bool TLevelDocument::Load(const std::string& fileName) {
  EndEdit();
  if (!EditLevel.Load(fileName)) {
    return false;
  }
  LevelHistory.Clear();
  ForgetMark();
  FileDetached = false;
  Suggestion.clear();
  UpdateModified();
  return true;
}

bool TLevelDocument::Save(const std::string& fileName, const TFileIdentity* onlyOver) {
  EndEdit();
  if (!(onlyOver != nullptr ? EditLevel.SaveOver(fileName, *onlyOver) : EditLevel.Save(fileName))) {
    return false;
  }
  LevelHistory.MarkSaved();
  ForgetMark();
  FileDetached = false;
  Suggestion.clear();
  UpdateModified();
  return true;
}

// An open edit counts as a change as soon as it starts, the way a stamp marks its level at once,
// and a stamp that changed nothing keeps that mark; a level whose file is gone has nothing on disk
// that equals it; otherwise the level differs from its file exactly when the history is away from
// the saved state.
void TLevelDocument::UpdateModified() {
  EditLevel.Modified =
      FileDetached || LevelHistory.Recording() || UnchangedMark || !LevelHistory.AtSavedState();
}
