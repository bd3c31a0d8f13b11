// A level as a document: its edits are steps of its history, and whether it counts as modified
// follows from that history and its saves, loads and news alone.
#include "TempDir.h"
#include "level/Tdocumentu.h"
#include "platform/Tsyscallsu.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Writes `code` into cell (col, row) as one edit of `doc`, left open when `keepOpen`.
void Edit(TLevelDocument& doc, int col, int row, std::int16_t code, bool keepOpen = false) {
  doc.BeginEdit();
  doc.RecordBlock(col, row, 1, 1);
  doc.Level().SetCell(col, row, code);
  if (!keepOpen) {
    doc.EndEdit();
  }
}

bool AllZero(const TEditLevel& level) {
  return std::all_of(std::begin(level.Cells), std::end(level.Cells),
                     [](std::int16_t c) { return c == 0; });
}

TEST(Document, ModifiedFollowsEditsUndoRedoSaveAndNew) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TLevelDocument doc("Editor");
  EXPECT_EQ(doc.Name(), "Editor");
  EXPECT_TRUE(doc.Untitled());
  EXPECT_FALSE(doc.Modified());
  // Each row: an action, then whether the level counts as modified and can be undone.
  const struct {
    const char* Action;
    bool Modified;
    bool CanUndo;
  } rows[] = {{"open edit", true, true},
              {"close edit", true, true},
              {"undo", false, false},
              {"redo", true, true},
              {"save", false, true},
              {"undo", true, false},
              // An edit after undoing past the save leaves the saved state out of reach.
              {"edit", true, true},
              {"undo", true, false},
              {"redo", true, true},
              {"open edit", true, true},
              {"save", false, true},
              {"undo", true, true},
              {"redo", false, true},
              {"new", false, false}};
  for (const auto& row : rows) {
    const std::string action = row.Action;
    if (action == "open edit") {
      Edit(doc, 3, 4, 0x0040, true);
    } else if (action == "close edit") {
      doc.EndEdit();
    } else if (action == "edit") {
      Edit(doc, 5, 6, 0x3001);
    } else if (action == "undo") {
      doc.Undo();
    } else if (action == "redo") {
      doc.Redo();
    } else if (action == "save") {
      ASSERT_TRUE(doc.Save(path));
    } else {
      doc.New();
    }
    EXPECT_EQ(doc.Modified(), row.Modified) << "after " << action;
    EXPECT_EQ(doc.CanUndo(), row.CanUndo) << "after " << action;
    EXPECT_FALSE(doc.Editing() && action != "open edit") << "after " << action;
  }
  EXPECT_TRUE(doc.Untitled());
  EXPECT_TRUE(AllZero(doc.Level()));
}

// A stamp that writes the codes its cells hold still marks its level, as every stamp does, but
// leaves no undo step; Undo of it while it is open takes back only the mark, and the history
// moving, a save or a new level spends the mark. An erase that erased nothing marks nothing.
TEST(Document, AStampThatChangesNothingMarksTheLevelWithoutAStep) {
  TTempDir dir;
  TLevelDocument doc("Editor");
  Edit(doc, 1, 1, 0x0040);
  ASSERT_TRUE(doc.Save(dir.File("level.vt1")));
  const struct {
    const char* Action;
    bool Modified;
    bool CanUndo;
    bool CanRedo;
  } rows[] = {{"same stamp", true, true, false},
              {"undo", true, false, true},
              {"same stamp", true, false, true},
              {"redo", false, true, false},
              {"same stamp", true, true, false},
              {"save", false, true, false},
              {"open same stamp", true, true, false},
              {"undo", false, true, false},
              {"same erase", false, true, false},
              {"same stamp", true, true, false},
              {"new", false, false, false}};
  for (const auto& row : rows) {
    const std::string action = row.Action;
    const std::int16_t code = doc.Level().GetCell(1, 1);
    if (action == "same stamp" || action == "open same stamp") {
      Edit(doc, 1, 1, code, action == "open same stamp");
    } else if (action == "same erase") {
      doc.BeginEdit("Erase", false);
      doc.RecordBlock(1, 1, 1, 1);
      doc.EndEdit();
    } else if (action == "undo") {
      doc.Undo();
    } else if (action == "redo") {
      doc.Redo();
    } else if (action == "save") {
      ASSERT_TRUE(doc.Save(dir.File("level.vt1")));
    } else {
      doc.New();
    }
    EXPECT_EQ(doc.Modified(), row.Modified) << "after " << action;
    EXPECT_EQ(doc.CanUndo(), row.CanUndo) << "after " << action;
    EXPECT_EQ(doc.CanRedo(), row.CanRedo) << "after " << action;
    EXPECT_EQ(doc.History().StepCount(), action == "new" ? 0u : 1u) << "after " << action;
  }
}

// Past its undo limit a level drops its oldest steps and says so once; it stays modified when
// undone as far as it can go, since the saved state went with the dropped steps.
TEST(Document, DroppedUndoStepsKeepTheLevelModifiedAndAreToldOnce) {
  TTempDir dir;
  TLevelDocument doc("Editor");
  ASSERT_TRUE(doc.Save(dir.File("level.vt1")));
  doc.SetUndoLimit(std::size_t(1) << 20);
  int told = 0;
  for (int s = 0; s < 20; ++s) {  // each changes every cell: about 67 KB a step
    doc.BeginEdit();
    doc.RecordBlock(0, 0, LevelWidth, LevelHeight);
    std::fill(std::begin(doc.Level().Cells), std::end(doc.Level().Cells),
              static_cast<std::int16_t>(s + 1));
    doc.EndEdit();
    const std::string notice = doc.TakeHistoryNotice();
    if (!notice.empty()) {
      EXPECT_EQ(notice, "Oldest undo steps dropped to stay within 1 MB");
      ++told;
    }
  }
  EXPECT_EQ(told, 1);
  EXPECT_LT(doc.History().StepCount(), 20u);
  EXPECT_LE(doc.History().BytesUsed(), (std::size_t(1) << 20) + sizeof(TLevelHistory));
  while (doc.CanUndo()) {
    doc.Undo();
  }
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.Level().GetCell(0, 0), static_cast<std::int16_t>(20 - doc.History().StepCount()));
  EXPECT_TRUE(doc.Undo().Empty());
  doc.New();
  EXPECT_EQ(doc.TakeHistoryNotice(), "");
}

// A change recorded while no edit is open opens one, so the history still holds it.
TEST(Document, NoChangeEscapesTheHistory) {
  TLevelDocument doc("Library");
  doc.RecordBlock(126, 88, 4, 4);
  doc.Level().SetCell(127, 89, 0x1234);
  EXPECT_TRUE(doc.Editing());
  EXPECT_TRUE(doc.Modified());
  const TCellRect undone = doc.Undo();
  EXPECT_EQ(doc.Level().GetCell(127, 89), 0);
  // Only the cell that changed is kept, and redrawn.
  EXPECT_EQ(undone.Left, 127);
  EXPECT_EQ(undone.Top, 89);
  EXPECT_EQ(undone.Right, 127);
  EXPECT_EQ(undone.Bottom, 89);
  EXPECT_FALSE(doc.Modified());
}

// A new edit begun while one is open closes that one as a step of its own, which Undo takes
// back; an open edit that changed no cell leaves none, whatever closes it.
TEST(Document, AnEditBegunDuringAnotherKeepsTheOtherAsItsOwnStep) {
  TTempDir dir;
  enum TCloser { NewEdit, ItsEnd, Save };
  const struct {
    const char* Name;
    bool KeepEmpty;
    bool Records;  // the open edit changes a cell
    TCloser Closer;
    std::size_t Steps;  // that the open edit leaves
  } cases[] = {
      {"a stamp closed by a new edit", true, true, NewEdit, 1},
      {"an erase closed by a new edit", false, true, NewEdit, 1},
      {"an empty stamp closed by a new edit", true, false, NewEdit, 0},
      {"an empty erase closed by a new edit", false, false, NewEdit, 0},
      {"an empty erase closed by its end", false, false, ItsEnd, 0},
      {"an empty erase closed by a save", false, false, Save, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TLevelDocument doc("Editor");
    Edit(doc, 1, 1, 0x0040);  // a step before, which Undo must reach again
    doc.BeginEdit("Open", c.KeepEmpty);
    if (c.Records) {
      doc.RecordBlock(3, 4, 1, 1);
      doc.Level().SetCell(3, 4, 0x3001);
    }
    if (c.Closer == NewEdit) {
      Edit(doc, 9, 9, 5);
    } else if (c.Closer == ItsEnd) {
      doc.EndEdit();
    } else {
      ASSERT_TRUE(doc.Save(dir.File("level.vt1")));
    }
    EXPECT_FALSE(doc.Editing());
    const std::size_t newEdits = c.Closer == NewEdit ? 1 : 0;
    EXPECT_EQ(doc.History().StepCount(), 1 + c.Steps + newEdits);
    if (newEdits == 1) {
      EXPECT_EQ(doc.UndoName(), "Stamp");
      doc.Undo();
      EXPECT_EQ(doc.Level().GetCell(9, 9), 0);
    }
    if (c.Steps == 1) {
      EXPECT_EQ(doc.UndoName(), "Open");
      doc.Undo();
    }
    EXPECT_EQ(doc.Level().GetCell(3, 4), 0) << "the open edit's cells are undone";
    EXPECT_EQ(doc.UndoName(), "Stamp");
    doc.Undo();
    EXPECT_TRUE(AllZero(doc.Level()));
    EXPECT_FALSE(doc.CanUndo());
  }
}

TEST(Document, SaveDuringAnEditClosesItAndWritesItsCells) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TLevelDocument doc("Editor");
  Edit(doc, 7, 8, 0x0123, true);
  ASSERT_TRUE(doc.Save(path));
  EXPECT_FALSE(doc.Editing());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.FileName(), path);
  TEditLevel file;
  ASSERT_TRUE(file.Load(path));
  EXPECT_EQ(file.GetCell(7, 8), 0x0123);
  doc.Undo();
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.Level().GetCell(7, 8), 0);
}

TEST(Document, AFailedSaveOrLoadChangesNothing) {
  TTempDir dir;
  const std::string blocked = dir.File("file") + "/level.vt1";  // a file where a folder should be
  WriteBytes(dir.File("file"), {1});
  TLevelDocument doc("Editor");
  Edit(doc, 1, 1, 0x0020);
  EXPECT_FALSE(doc.Save(blocked));
  EXPECT_EQ(doc.LastError(), "Not a directory");
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.Untitled());

  EXPECT_FALSE(doc.Load(dir.File("missing.vt1")));
  EXPECT_EQ(doc.LastError(), "No such file or directory");
  EXPECT_EQ(doc.Level().GetCell(1, 1), 0x0020);
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(doc.CanUndo());
}

TEST(Document, ALoadedLevelEqualsItsFileWithAFreshHistory) {
  TTempDir dir;
  const std::string path = dir.File("level.vt2");
  TEditLevel file;
  file.SetCell(4, 4, 0x3005);
  ASSERT_TRUE(file.Save(path));
  TLevelDocument doc("Editor");
  Edit(doc, 1, 1, 0x0020);
  ASSERT_TRUE(doc.Load(path));
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.FileName(), path);
  EXPECT_EQ(doc.Level().GetCell(4, 4), 0x3005);
  EXPECT_EQ(doc.Level().GetCell(1, 1), 0);
}

// The file a document was loaded from or saved to is known by its identity; a save or load
// through a link keeps seeing the link's file as its own.
TEST(Document, KnowsItsFileByWhatWasLoadedOrSavedLast) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  const auto replaced = [](const TLevelDocument& doc) {
    return ReplacedSince(doc.FileName(), doc.DiskIdentity());
  };
  TLevelDocument doc("Editor");
  ASSERT_TRUE(doc.Save(path));
  EXPECT_EQ(doc.DiskIdentity(), FileIdentityOf(path));
  EXPECT_FALSE(replaced(doc));
  TLevelDocument other("Editor");
  ASSERT_TRUE(other.Load(path));
  EXPECT_EQ(other.DiskIdentity(), doc.DiskIdentity());
  // Another editor's save replaces the file: this one sees it changed, the saver does not.
  Edit(other, 1, 1, 0x0020);
  ASSERT_TRUE(other.Save(path));
  EXPECT_TRUE(replaced(doc));
  EXPECT_FALSE(replaced(other));
  ASSERT_TRUE(doc.Load(path));
  EXPECT_FALSE(replaced(doc));

  std::filesystem::create_symlink("level.vt1", dir.File("link.vt1"));
  ASSERT_TRUE(doc.Load(dir.File("link.vt1")));
  EXPECT_FALSE(replaced(doc));
  ASSERT_TRUE(doc.Save(dir.File("link.vt1")));
  EXPECT_FALSE(replaced(doc));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.vt1")));
  doc.New();
  EXPECT_EQ(doc.DiskIdentity(), TFileIdentity());
}

// A save only over the file it knows refuses another editor's file, and changes nothing then;
// the check holds even when the other save lands while this one is writing.
TEST(Document, ASaveOnlyOverItsOwnFileLeavesAnotherEditorsFile) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TLevelDocument doc("Editor");
  ASSERT_TRUE(doc.Save(path));
  TLevelDocument other("Editor");
  ASSERT_TRUE(other.Load(path));
  Edit(other, 1, 1, 0x0020);
  Edit(doc, 2, 2, 0x0040);
  const TFileIdentity mine = doc.DiskIdentity();
  ASSERT_TRUE(other.Save(path));

  EXPECT_FALSE(doc.Save(path, &mine));
  EXPECT_EQ(doc.LastError(), "has changed on disk");
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.DiskIdentity(), mine);
  EXPECT_EQ(ReadBytes(path)[2 * (LevelWidth + 1)], 0x20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // Another program replaces the file while this save writes its temporary file. (Another
  // editor's save could not: it waits for the lock this save holds.)
  const TFileIdentity theirs = other.DiskIdentity();
  TSyscalls calls = TSyscalls::Real();
  bool landed = false;
  calls.Fsync = [&](int fd) {
    if (!landed) {
      landed = true;
      TEditLevel third;
      third.SetCell(3, 3, 0x0060);
      const TWorldFileBytes bytes = EncodeWorldFile(third);
      WriteBytes(dir.File("third"), {bytes.begin(), bytes.end()});
      EXPECT_EQ(::rename(dir.File("third").c_str(), path.c_str()), 0);
    }
    return ::fsync(fd);
  };
  {
    const TSyscallsOverride seam(calls);
    EXPECT_FALSE(doc.Save(path, &theirs));
  }
  EXPECT_TRUE(landed);
  EXPECT_EQ(ReadBytes(path)[2 * (3 * LevelWidth + 3)], 0x60);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  // Over the file it was told of, or where nothing is, it saves.
  const TFileIdentity now = FileIdentityOf(path);
  ASSERT_TRUE(doc.Save(path, &now));
  EXPECT_FALSE(doc.Modified());
  std::filesystem::remove(path);
  ASSERT_TRUE(doc.Save(path, &now));
  EXPECT_EQ(ReadBytes(path)[2 * (2 * LevelWidth + 2)], 0x40);
}

// A level whose file went away counts as modified whatever its history says, until a load, a
// save or a new level, or until it is told the file is back.
TEST(Document, ADetachedLevelCountsAsModifiedUntilItHasAFileAgain) {
  TTempDir dir;
  const std::string path = dir.File("level.vt1");
  TLevelDocument doc("Editor");
  ASSERT_TRUE(doc.Save(path));
  const struct {
    const char* Action;
    bool Modified;
    bool Detached;
  } rows[] = {{"detach", true, true},   {"edit", true, true},   {"undo", true, true},
              {"attach", false, false}, {"detach", true, true}, {"save", false, false},
              {"detach", true, true},   {"load", false, false}, {"detach", true, true},
              {"new", false, false}};
  for (const auto& row : rows) {
    const std::string action = row.Action;
    if (action == "detach" || action == "attach") {
      doc.SetDetached(action == "detach");
    } else if (action == "edit") {
      Edit(doc, 2, 2, 0x0040);
    } else if (action == "undo") {
      doc.Undo();
    } else if (action == "save") {
      ASSERT_TRUE(doc.Save(path));
    } else if (action == "load") {
      ASSERT_TRUE(doc.Load(path));
    } else {
      doc.New();
    }
    EXPECT_EQ(doc.Modified(), row.Modified) << action;
    EXPECT_EQ(doc.Detached(), row.Detached) << action;
  }
}

}  // namespace
