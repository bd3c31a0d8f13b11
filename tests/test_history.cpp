#include "level/Thistoryu.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Stamps `block` x `block` cells of `code` at (col, row), recording them as a stamp would.
void Stamp(TLevelHistory& history, TRawLevel& level, int col, int row, int block,
           std::int16_t code) {
  history.RecordBlock(level, col, row, block, block);
  for (int r = std::max(row, 0); r < std::min(row + block, LevelHeight); ++r) {
    for (int c = std::max(col, 0); c < std::min(col + block, LevelWidth); ++c) {
      level.SetCell(c, r, code);
    }
  }
}

// Every cell a code of its own: cell i holds i * step.
TEditLevel Numbered(int step) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(i * step);
  }
  return level;
}

bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

TEST(LevelHistory, OneStepUndoesAndRedoesAWholeDrag) {
  TEditLevel level = Numbered(7);
  const TEditLevel before = level;
  TLevelHistory history;
  history.BeginStep();
  // A drag over overlapping cells: each cell must come back to its code before the first stamp.
  for (int col = 10; col < 20; ++col) {
    Stamp(history, level, col, 5, 3, static_cast<std::int16_t>(0x3000 + col));
  }
  history.EndStep(level);
  const TEditLevel after = level;
  EXPECT_EQ(history.StepCount(), 1u);

  const TCellRect undone = history.Undo(level);
  EXPECT_TRUE(SameCells(level, before));
  EXPECT_EQ(undone.Left, 10);
  EXPECT_EQ(undone.Right, 21);
  EXPECT_EQ(undone.Top, 5);
  EXPECT_EQ(undone.Bottom, 7);
  EXPECT_FALSE(history.CanUndo());

  history.Redo(level);
  EXPECT_TRUE(SameCells(level, after));
  EXPECT_FALSE(history.CanRedo());
}

// Once a step has every cell, later stamps of the drag record nothing more, and the next step
// starts afresh from the codes the first one left.
TEST(LevelHistory, AWholeLevelDragKeepsTheCodesOfItsFirstTouchAndTheNextStepItsOwn) {
  TEditLevel level = Numbered(3);
  const TEditLevel before = level;
  TLevelHistory history;
  history.BeginStep();
  for (std::int16_t code = 0x3001; code <= 0x3004; ++code) {
    Stamp(history, level, 0, 0, LevelWidth, code);
  }
  EXPECT_TRUE(history.EndStep(level));
  const TEditLevel first = level;
  history.BeginStep();
  Stamp(history, level, 0, 0, LevelWidth, 0x3005);
  Stamp(history, level, 3, 2, 4, 0x3006);
  EXPECT_TRUE(history.EndStep(level));
  const TEditLevel second = level;

  EXPECT_EQ(history.Undo(level).Bottom, LevelHeight - 1);
  EXPECT_TRUE(SameCells(level, first));
  history.Undo(level);
  EXPECT_TRUE(SameCells(level, before));
  history.Redo(level);
  history.Redo(level);
  EXPECT_TRUE(SameCells(level, second));
}

TEST(LevelHistory, SavedStateFollowsUndoRedoAndIsLostWhenOverwritten) {
  TEditLevel level;
  TLevelHistory history;
  EXPECT_TRUE(history.AtSavedState());
  const auto step = [&](std::int16_t code) {
    history.BeginStep();
    Stamp(history, level, 0, 0, 1, code);
    history.EndStep(level);
  };
  step(1);
  EXPECT_FALSE(history.AtSavedState());
  history.MarkSaved();
  step(2);
  EXPECT_FALSE(history.AtSavedState());
  history.Undo(level);
  EXPECT_TRUE(history.AtSavedState());
  history.Undo(level);
  EXPECT_FALSE(history.AtSavedState());
  // A new step from here throws away the redo branch that held the saved state.
  step(3);
  EXPECT_FALSE(history.AtSavedState());
  history.Undo(level);
  EXPECT_FALSE(history.AtSavedState());
  history.Clear();
  EXPECT_TRUE(history.AtSavedState());
  EXPECT_FALSE(history.CanUndo());
}

TEST(LevelHistory, RecordsOnlyInsideTheGridAndOnlyWhileAStepIsOpen) {
  TEditLevel level;
  TLevelHistory history;
  Stamp(history, level, 0, 0, 4, 9);  // no step open: not recorded
  history.EndStep(level);
  EXPECT_EQ(history.StepCount(), 0u);
  history.BeginStep();
  Stamp(history, level, 126, 88, 5, 4);
  history.EndStep(level);
  const TCellRect cells = history.Undo(level);
  EXPECT_EQ(cells.Left, 126);
  EXPECT_EQ(cells.Right, 127);
  EXPECT_EQ(cells.Top, 88);
  EXPECT_EQ(cells.Bottom, 89);
  EXPECT_EQ(level.GetCell(127, 89), 0);
  EXPECT_EQ(level.GetCell(0, 0), 9);  // the unrecorded stamp is not part of any step
}

TEST(LevelHistory, AFullLevelDragCostsAFewHundredKilobytesAtMost) {
  TEditLevel level;
  TLevelHistory history;
  history.BeginStep();
  for (int i = 0; i < 50; ++i) {
    Stamp(history, level, i % 3, i % 2, 128, static_cast<std::int16_t>(i));
  }
  history.EndStep(level);
  EXPECT_LT(history.BytesUsed(), 300u * 1024);
}

// A step keeps the cells whose code changed and nothing of those written with the code they
// held: its memory grows with what changed, and a step that changed nothing is none.
TEST(LevelHistory, AStepKeepsOnlyTheCellsWhoseCodeChanged) {
  for (const int changed : {0, 1, 100, LevelCells}) {
    SCOPED_TRACE(changed);
    TEditLevel level;
    TLevelHistory history;
    const std::size_t empty = history.BytesUsed();
    history.BeginStep();
    history.RecordBlock(level, 0, 0, LevelWidth, LevelHeight);  // the whole level recorded
    for (int i = 0; i < changed; ++i) {
      level.Cells[i] = 0x0040;
    }
    EXPECT_EQ(history.EndStep(level), changed > 0);
    EXPECT_EQ(history.StepCount(), changed > 0 ? 1u : 0u);
    EXPECT_EQ(history.CanUndo(), changed > 0);
    const std::size_t step = changed > 0 ? sizeof(THistoryStep) : 0;
    EXPECT_EQ(history.BytesUsed() - empty, step + std::size_t(changed) * sizeof(TCellChange));
    if (changed > 0) {
      const TCellRect cells = history.Undo(level);
      EXPECT_EQ(cells.Left, 0);
      EXPECT_EQ(cells.Top, 0);
      EXPECT_EQ(cells.Bottom, (changed - 1) / LevelWidth);
      EXPECT_EQ(level.Cells[changed - 1], 0);
    }
  }
}

// Past its limit the history drops its oldest steps: their cells stay as they are, Undo stops
// cleanly at the oldest step kept, a saved state among the dropped ones is out of reach and
// one among those kept is still found, and the drop is told once.
TEST(LevelHistory, PastItsLimitTheOldestStepsGoFirst) {
  constexpr int cellsPerStep = 100;
  TEditLevel level;
  TLevelHistory history;
  history.SetLimit(3 * (sizeof(THistoryStep) + cellsPerStep * sizeof(TCellChange)));
  history.MarkSaved();  // the empty level counts as saved
  const auto step = [&](int s) {
    history.BeginStep();
    history.RecordBlock(level, 0, s, cellsPerStep, 1);
    for (int c = 0; c < cellsPerStep; ++c) {
      level.SetCell(c, s, static_cast<std::int16_t>(s + 1));
    }
    history.EndStep(level);
  };
  for (int s = 0; s < 3; ++s) {
    step(s);
  }
  EXPECT_EQ(history.StepCount(), 3u);
  EXPECT_FALSE(history.TakeDroppedNotice());
  step(3);
  history.MarkSaved();  // after four steps; the fifth drops two steps, this stays reachable
  step(4);
  EXPECT_EQ(history.StepCount(), 3u);
  EXPECT_LE(history.BytesUsed(), sizeof history + history.Limit());
  EXPECT_TRUE(history.TakeDroppedNotice());
  EXPECT_FALSE(history.TakeDroppedNotice()) << "told once";
  EXPECT_FALSE(history.AtSavedState());
  history.Undo(level);
  EXPECT_TRUE(history.AtSavedState());
  history.Undo(level);
  history.Undo(level);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.AtSavedState()) << "the empty level's state was dropped";
  const TEditLevel oldest = level;
  EXPECT_TRUE(history.Undo(level).Empty());
  EXPECT_TRUE(SameCells(level, oldest));
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(level.GetCell(cellsPerStep - 1, s), s < 2 ? s + 1 : 0) << "row " << s;
  }
  for (int s = 0; s < 3; ++s) {
    history.Redo(level);
  }
  EXPECT_EQ(level.GetCell(0, 4), 5);
  EXPECT_FALSE(history.CanRedo());
  history.Clear();
  step(5);
  step(6);
  step(7);
  step(8);
  EXPECT_TRUE(history.TakeDroppedNotice()) << "told again after a new start";
}

TEST(LevelHistory, RandomStepsUndoneAllTheWayRestoreTheStart) {
  std::mt19937 random(42);
  TEditLevel level;
  for (auto& code : level.Cells) {
    code = static_cast<std::int16_t>(random());
  }
  const TEditLevel start = level;
  TLevelHistory history;
  std::vector<TEditLevel> states{level};
  for (int s = 0; s < 40; ++s) {
    history.BeginStep();
    for (int k = 0; k < 1 + static_cast<int>(random() % 5); ++k) {
      Stamp(history, level, static_cast<int>(random() % 140) - 6,
            static_cast<int>(random() % 100) - 5, 1 + static_cast<int>(random() % 20),
            static_cast<std::int16_t>(random()));
    }
    history.EndStep(level);
    states.push_back(level);
  }
  for (int s = 40; s > 0; --s) {
    history.Undo(level);
    ASSERT_TRUE(SameCells(level, states[s - 1])) << s;
  }
  EXPECT_TRUE(SameCells(level, start));
  for (int s = 1; s <= 40; ++s) {
    history.Redo(level);
    ASSERT_TRUE(SameCells(level, states[s])) << s;
  }
}

}  // namespace
