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

void TLevelDocument::BeginEdit(std::string action, bool keepEmpty) {
  EndEdit();
  EditAction = action;
  EditKeepsEmpty = keepEmpty;
  LevelHistory.BeginStep(std::move(action));
  UpdateModified();
}

void TLevelDocument::RecordBlock(int col, int row, int width, int height) {
  if (!Editing()) {
    BeginEdit();
  }
  LevelHistory.RecordBlock(EditLevel, col, row, width, height);
}

void TLevelDocument::EndEdit(bool keepEmpty) {
  if (!Editing()) {
    return;
  }
  LevelHistory.EndStep(EditLevel, keepEmpty && EditKeepsEmpty);
  UpdateModified();
}

std::string TLevelDocument::UndoName() const {
  return Editing() ? EditAction : LevelHistory.UndoName();
}

std::string TLevelDocument::RedoName() const {
  return Editing() ? std::string() : LevelHistory.RedoName();
}

TCellRect TLevelDocument::Undo() {
  EndEdit();
  const TCellRect cells = LevelHistory.Undo(EditLevel);
  UpdateModified();
  return cells;
}

TCellRect TLevelDocument::Redo() {
  EndEdit();
  const TCellRect cells = LevelHistory.Redo(EditLevel);
  UpdateModified();
  return cells;
}

void TLevelDocument::New() {
  EditLevel.New();
  LevelHistory.Clear();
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
  FileDetached = false;
  Suggestion.clear();
  UpdateModified();
  return true;
}

// An open edit counts as a change as soon as it starts, the way a stamp marks its level at once;
// a level whose file is gone has nothing on disk that equals it; otherwise the level differs
// from its file exactly when the history is away from the saved state.
void TLevelDocument::UpdateModified() {
  EditLevel.Modified = FileDetached || LevelHistory.Recording() || !LevelHistory.AtSavedState();
}
