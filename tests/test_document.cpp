// A level as a document: its edits are steps of its history, and whether it counts as modified
// follows from that history and its saves, loads and news alone.
#include "TempDir.h"
#include "level/Tdocumentu.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A change recorded while no edit is open opens one, so the history still holds it.
TEST(Document, NoChangeEscapesTheHistory) {
  TLevelDocument doc("Library");
  doc.RecordBlock(126, 88, 4, 4);
  doc.Level().SetCell(127, 89, 0x1234);
  EXPECT_TRUE(doc.Editing());
  EXPECT_TRUE(doc.Modified());
  const TCellRect undone = doc.Undo();
  EXPECT_EQ(doc.Level().GetCell(127, 89), 0);
  EXPECT_EQ(undone.Left, 126);
  EXPECT_EQ(undone.Bottom, 89);
  EXPECT_FALSE(doc.Modified());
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

}  // namespace
