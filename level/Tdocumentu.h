// One level the editor works on: the level itself, its undo history, and whether it differs
// from the file it was last loaded from or saved to. Every edit of a document's cells happens
// inside one of its history's steps, so nothing it shows is ever outside the history, and its
// Modified flag is worked out here and nowhere else.
#pragma once

#include "level/Thistoryu.h"
#include "level/Tlevelu.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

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
  // The file as the last Load read it or the last Save wrote it.
  const TFileIdentity& DiskIdentity() const { return EditLevel.FileIdentity; }
  // The level's file is gone, or holds what the user chose not to take: the level counts as
  // modified until it is loaded or saved again (or the file comes back as it was).
  bool Detached() const { return FileDetached; }
  void SetDetached(bool detached);
  // A name the level may be saved under but is not yet the level's own (a recovered level whose
  // file has changed since): Save As proposes it. New, Load and Save forget it.
  const std::string& SuggestedFileName() const { return Suggestion; }
  void SuggestFileName(std::string fileName) { Suggestion = std::move(fileName); }
  // Why the last Load or Save failed, for the user.
  const std::string& LastError() const { return EditLevel.LastError; }

  // An edit: open a step named after what it does, record each block before it is overwritten,
  // then end the step. A block recorded while no step is open opens one, so that no change can
  // escape the history. An edit that changed no cell leaves no step; with `marksUnchanged` it
  // still marks its level modified (a stamp marks its level even when it wrote the codes that
  // were there), until the history moves or the level is saved, loaded or made new. The edit's
  // own BeginEdit decides that for every close, so that one ended by a new edit, an Undo or a
  // Save marks nothing either; EndEdit's `marksUnchanged` can only take the mark away as well.
  void BeginEdit(std::string action = "Stamp", bool marksUnchanged = true);
  void RecordBlock(int col, int row, int width, int height);
  void EndEdit(bool marksUnchanged = true);
  bool Editing() const { return LevelHistory.Recording(); }
  // Runs a tool's operation, `operation(level, history)` returning the cells it changed, inside
  // the open edit, or in one of its own named `action` when none is open. The tools record only
  // the cells they change, so an edit of its own that recorded none is dropped.
  template <class TOperation>
  TCellRect Change(const std::string& action, TOperation&& operation) {
    if (!Editing()) {
      BeginEdit(action, false);
    }
    return operation(EditLevel, LevelHistory);
  }

  // An open edit can be undone: Undo closes it first.
  bool CanUndo() const { return Editing() || LevelHistory.CanUndo(); }
  bool CanRedo() const { return !Editing() && LevelHistory.CanRedo(); }
  // What Undo and Redo would act on: "Fill", "Stamp"; empty when nothing.
  std::string UndoName() const;
  std::string RedoName() const;
  // Each closes an open edit first and returns the cells it changed. Undo of an open edit that
  // changed no cell takes back only its mark.
  TCellRect Undo();
  TCellRect Redo();
  // Where the step Undo would take back and the one Redo would do again stand on the timeline
  // the levels on screen share (TimelineNow); 0 when there is none. An open edit is the
  // newest step there is.
  std::uint64_t UndoTime() const;
  std::uint64_t RedoTime() const;

  // The most this level's undo steps may take; past it the oldest are dropped.
  void SetUndoLimit(std::size_t bytes) { LevelHistory.SetLimit(bytes); }
  // What to tell the user, once, after the first undo steps were dropped since the history began;
  // empty otherwise.
  std::string TakeHistoryNotice();

  // An empty, untitled level with no history.
  void New();
  // A level that now equals its file: the history starts again from it. A failure changes
  // nothing.
  bool Load(const std::string& fileName);
  // The saved state moves to the present one; a failure changes nothing. With `onlyOver`, only
  // over that file (TEditLevel::SaveOver).
  bool Save(const std::string& fileName, const TFileIdentity* onlyOver = nullptr);

 private:
  void UpdateModified();

  std::string DocumentName;
  TEditLevel EditLevel;
  TLevelHistory LevelHistory;
  // Closes the open edit; true when it left a step.
  bool CloseEdit(bool marksUnchanged);
  // The history moved, or the level now equals a file: an unchanged edit's mark is spent.
  void ForgetMark() { UnchangedMark = false; }

  // The name of the open edit's step, and whether it marks the level when it changed no cell.
  std::string EditAction;
  bool EditMarksUnchanged = true;
  std::uint64_t EditBegunAt = 0;
  // An edit that changed no cell marked the level.
  bool UnchangedMark = false;
  bool FileDetached = false;
  std::string Suggestion;
};
