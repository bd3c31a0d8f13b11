// One undo timeline over two levels, in the model alone: interleaved steps, Undo and Redo in
// the order they were made, a new step dropping only its own level's redo steps, an open edit
// counting as the newest step, and one level's undo limit dropping only that level's old steps.
#include "level/Tdocumentu.h"
#include "level/TundoTimelineU.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TLevels {
  TLevelDocument Editor{"Editor"};
  TLevelDocument Library{"Library"};
  TUndoTimeline Timeline() { return TUndoTimeline({&Editor, &Library}); }
  TLevelDocument& Of(char level) { return level == 'E' || level == 'e' ? Editor : Library; }
};

// Stamp number `n` writes code n into cell (n, 0) of its level.
void Stamp(TLevelDocument& document, int n, bool close) {
  document.BeginEdit("Stamp");
  document.RecordBlock(n, 0, 1, 1);
  document.Level().Cells[n] = static_cast<std::int16_t>(n);
  if (close) {
    document.EndEdit();
  }
}

// The stamps a level shows, and a star when it counts as modified: "1,3*".
std::string Shown(const TLevelDocument& document) {
  std::ostringstream out;
  const char* comma = "";
  for (int n = 1; n < 10; ++n) {
    if (document.Level().Cells[n] == n) {
      out << comma << n;
      comma = ",";
    }
  }
  out << (document.Modified() ? "*" : "");
  return out.str();
}

std::string Initial(const TLevelDocument* document) {
  return document == nullptr ? "-" : document->Name().substr(0, 1);
}

// Each word of a script: "E3" stamp 3 into the editor as a closed step, "l4" the same into the
// library left open, "u" Undo, "r" Redo, "E<2" the editor's limit set to what two steps take.
// After every Undo and Redo, the level it acted on ("E", "L", "-"); at the end, both levels.
struct TCase {
  const char* Name;
  const char* Script;
  const char* Targets;
  const char* Editor;
  const char* Library;
};

TEST(UndoTimeline, UndoAndRedoFollowTheOrderTheStepsWereMadeIn) {
  const TCase cases[] = {
      // The reported fault: the second Undo did nothing.
      {"library then editor", "L1 E2 u u", "EL", "", ""},
      {"interleaved, all the way back and forth", "E1 L2 E3 u u u u r r r r", "ELE-ELE-", "1,3*",
       "2*"},
      {"redo the one undone last first", "E1 L2 u u r", "LEE", "1*", ""},
      {"a new step drops only its own level's redo", "E1 L2 u u E3 r r", "LEL-", "3*", "2*"},
      {"a new library step keeps the editor's redo", "E1 E2 u L3 r", "EE", "1,2*", "3*"},
      {"then all of it undone again, newest first", "E1 E2 u L3 r u u u u", "EEELE-", "", ""},
      {"an open edit is the newest step", "E1 l2 u u u", "LE-", "", ""},
      {"redo after undo goes back to the newest", "L1 E2 u r u r", "EEEE", "2*", "1*"},
      {"the editor's limit drops only its oldest", "E<2 E1 L2 E3 E4 u u u u u", "EEL--", "1*", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLevels levels;
    std::string targets;
    std::istringstream script(c.Script);
    for (std::string word; script >> word;) {
      if (word == "u" || word == "r") {
        TUndoTimeline timeline = levels.Timeline();
        const TLevelDocument* expected =
            word == "u" ? timeline.UndoTarget() : timeline.RedoTarget();
        TCellRect cells;
        const TLevelDocument* acted = word == "u" ? timeline.Undo(cells) : timeline.Redo(cells);
        EXPECT_EQ(acted, expected) << "the target named is the one acted on";
        EXPECT_EQ(cells.Empty(), acted == nullptr);
        targets += Initial(acted);
      } else if (word[1] == '<') {
        TLevelDocument probe("probe");
        const std::size_t empty = probe.History().BytesUsed();
        Stamp(probe, 1, true);
        const std::size_t step = probe.History().BytesUsed() - empty;
        levels.Of(word[0]).SetUndoLimit(step * std::size_t(word[2] - '0'));
      } else {
        Stamp(levels.Of(word[0]), word[1] - '0', std::isupper(word[0]) != 0);
      }
    }
    EXPECT_EQ(targets, c.Targets);
    EXPECT_EQ(Shown(levels.Editor), c.Editor);
    EXPECT_EQ(Shown(levels.Library), c.Library);
  }
}

// The levels on screen change between commands (another tab in front): a level left out is
// neither undone nor redone, and what it did keeps its place when it comes back.
TEST(UndoTimeline, OnlyTheLevelsNamedAreReached) {
  TLevelDocument first("Editor");
  TLevelDocument second("Editor");
  TLevelDocument library("Library");
  Stamp(first, 1, true);
  Stamp(library, 2, true);
  Stamp(second, 3, true);
  TCellRect cells;
  EXPECT_EQ(TUndoTimeline({&first, &library}).Undo(cells), &library);
  EXPECT_EQ(TUndoTimeline({&first, &library}).Undo(cells), &first);
  EXPECT_EQ(TUndoTimeline({&first, &library}).Undo(cells), nullptr);
  EXPECT_TRUE(cells.Empty());
  EXPECT_EQ(TUndoTimeline({&second, &library}).UndoTarget(), &second);
  EXPECT_EQ(TUndoTimeline({&second, &library}).RedoTarget(), &library);
  EXPECT_EQ(TUndoTimeline({}).UndoTarget(), nullptr);
  EXPECT_EQ(Shown(second), "3*");
}

}  // namespace
