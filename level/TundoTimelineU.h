// One undo timeline over several levels: Undo takes back the newest step of any of them that
// can still be undone, Redo does again the step undone last that can still be redone. Each level
// keeps its own history and its own Modified; a new step in one drops only that one's redo
// steps. The levels are named afresh for each command, as the ones on screen change.
#pragma once

#include "level/Tdocumentu.h"
#include "level/Thistoryu.h"

#include <vector>

class TUndoTimeline {
 public:
  explicit TUndoTimeline(std::vector<TLevelDocument*> documents);

  // The level Undo (Redo) would act on; none when no level has a step to take back (do again).
  TLevelDocument* UndoTarget() const;
  TLevelDocument* RedoTarget() const;
  // Each acts on its target and returns it, with the cells it changed; none: nothing done.
  TLevelDocument* Undo(TCellRect& cells);
  TLevelDocument* Redo(TCellRect& cells);

 private:
  std::vector<TLevelDocument*> Documents;
};
