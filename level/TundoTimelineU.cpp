/*
 * Chooses which of several levels an undo or redo falls on, by comparing the times the levels give
 * for their next step. The target is looked up anew on every call and no state but the list is
 * kept, so the choice follows the histories as they change.
 */
#include "level/TundoTimelineU.h"

#include <cstdint>
#include <utility>

namespace {

// The document whose `time` is the latest; a time of 0 means it has nothing to offer.
template <class TTime>
TLevelDocument* Latest(const std::vector<TLevelDocument*>& documents, TTime time) {
  TLevelDocument* latest = nullptr;
  std::uint64_t best = 0;
  for (TLevelDocument* document : documents) {
    const std::uint64_t at = document != nullptr ? time(*document) : 0;
    // Strictly later, so of equal times the first listed wins: 0, 7, 7 picks the second document.
    if (at > best) {
      best = at;
      latest = document;
    }
  }
  return latest;
}

}  // namespace

TUndoTimeline::TUndoTimeline(std::vector<TLevelDocument*> documents)
    : Documents(std::move(documents)) {}

TLevelDocument* TUndoTimeline::UndoTarget() const {
  return Latest(Documents, [](const TLevelDocument& d) { return d.UndoTime(); });
}

TLevelDocument* TUndoTimeline::RedoTarget() const {
  return Latest(Documents, [](const TLevelDocument& d) { return d.RedoTime(); });
}

TLevelDocument* TUndoTimeline::Undo(TCellRect& cells) {
  TLevelDocument* target = UndoTarget();
  // Reset even when nothing is undone, so no old rectangle lingers.
  cells = target != nullptr ? target->Undo() : TCellRect();
  return target;
}

TLevelDocument* TUndoTimeline::Redo(TCellRect& cells) {
  TLevelDocument* target = RedoTarget();
  cells = target != nullptr ? target->Redo() : TCellRect();
  return target;
}
