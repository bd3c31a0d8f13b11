// One level the editor works on: the level itself, its undo history, and whether it differs
// from the file it was last loaded from or saved to. Every edit of a document's cells happens
// inside one of its history's steps, so nothing it shows is ever outside the history, and its
// Modified flag is worked out here and nowhere else.
#pragma once

#include "level/Thistoryu.h"
#include "level/Tlevelu.h"

#include <string>

class TLevelDocument {
 public:
  // `name` is what the user calls this level: "Editor", "Library".
  explicit TLevelDocument(std::string name);

  const std::string& Name() const { return DocumentName; }
  TEditLevel& Level() { return EditLevel; }
  const TEditLevel& Level() const { return EditLevel; }
  const TLevelHistory& History() const { return LevelHistory; }
  const std::string& FileName() const { return EditLevel.FileName; }
  bool Modified() const { return EditLevel.Modified; }
  bool Untitled() const;
  // Why the last Load or Save failed, for the user.
  const std::string& LastError() const { return EditLevel.LastError; }

  // An edit: open a step, record each block before it is overwritten, then end the step. A
  // block recorded while no step is open opens one, so that no change can escape the history.
  void BeginEdit();
  void RecordBlock(int col, int row, int width, int height);
  void EndEdit();
  bool Editing() const { return LevelHistory.Recording(); }

  // An open edit can be undone: Undo closes it first.
  bool CanUndo() const { return Editing() || LevelHistory.CanUndo(); }
  bool CanRedo() const { return !Editing() && LevelHistory.CanRedo(); }
  // Each closes an open edit first and returns the cells it changed.
  TCellRect Undo();
  TCellRect Redo();

  // An empty, untitled level with no history.
  void New();
  // A level that now equals its file: the history starts again from it. A failure changes
  // nothing.
  bool Load(const std::string& fileName);
  // The saved state moves to the present one; a failure changes nothing.
  bool Save(const std::string& fileName);

 private:
  void UpdateModified();

  std::string DocumentName;
  TEditLevel EditLevel;
  TLevelHistory LevelHistory;
};
