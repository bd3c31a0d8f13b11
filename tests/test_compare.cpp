// The compare in the real window: File > Compare With a file or the saved version, the marks
// over the editor view (on the screen only), the Differences dock, F8 and Shift+F8, Take Theirs
// as one undo step, the marks following edits, and the conflicts of a merge's sidecar beside a
// level opened, resolved side by side until the editor offers to delete the sidecar.
#include "EditorFixture.h"
#include "PlantedLinks.h"
#include "level/TlevelDiffU.h"
#include "mainwindow/TcompareLinkU.h"
#include "mainwindow/TdifferencesDockU.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using TCell = std::pair<int, int>;

std::string FileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<TCell> MarkedCells(const std::bitset<LevelCells>& marks) {
  std::vector<TCell> cells;
  for (int i = 0; i < LevelCells; ++i) {
    if (marks.test(static_cast<std::size_t>(i))) {
      cells.emplace_back(i % LevelWidth, i / LevelWidth);
    }
  }
  return cells;
}

// A level whose every cell holds a code of its own, so that any change shows.
TEditLevel PatternLevel() {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = TRawLevel::IndexToCode(i % 400);
  }
  return level;
}

class CompareWith : public EditorTest {
 protected:
  // Far apart, so that going to each one scrolls the view.
  const std::vector<TCell> Stamped = {{2, 2}, {60, 40}, {120, 85}};
  static constexpr std::int16_t StampCode = 0x3005;

  void StartEditor() {
    EditorTest::StartEditor();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }

  // The editor holding a saved level, with the three cells stamped since.
  void OpenAndStampThree() {
    ASSERT_TRUE(PatternLevel().Save(LevelFile));
    StartEditor();
    Form().OpenFile(LevelFile);
    ASSERT_EQ(EditorLevel->FileName, LevelFile);
    EditBuffer->SetCell(0, 0, StampCode);
    EditBuffer->SetSize(1, 1);
    for (const auto& [col, row] : Stamped) {
      Stamp(col, row);
    }
  }

  static void Stamp(int col, int row) {
    Press(Form().imgEditor, Qt::LeftButton, col * TileSize + 5, row * TileSize + 5);
    Release(Form().imgEditor, Qt::LeftButton, col * TileSize + 5, row * TileSize + 5);
  }

  static TMainForm& Form() { return *MainForm; }
  static QAbstractItemModel& Rows() { return *Form().dckDifferences->grdRows->model(); }
  static QString RowText(int row) {
    QStringList fields;
    for (int column = 0; column < Rows().columnCount(); ++column) {
      fields << Rows().index(row, column).data().toString();
    }
    return fields.join(' ');
  }
  static void F8(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&Form(), Qt::Key_F8, modifiers);
  }
  // The cell the outline selects, and whether the view shows it.
  static TCell SelectedCell() {
    const TViewRect& r = Form().EditorRect;
    EXPECT_EQ(r.AnchorX, r.EndX);
    EXPECT_EQ(r.AnchorY, r.EndY);
    return {r.AnchorX / TileSize, r.AnchorY / TileSize};
  }
  static bool Shown(const TCell& cell) {
    QWidget* viewport = Form().sbxEditor->viewport();
    const QPoint centre = Form().imgEditor->mapTo(
        viewport, QPoint(cell.first * TileSize + 8, cell.second * TileSize + 8));
    return viewport->rect().contains(centre);
  }
  static std::string Bytes() {
    const TWorldFileBytes bytes = EncodeWorldFile(*EditorLevel);
    return std::string(bytes.begin(), bytes.end());
  }

  std::string LevelFile = ProgramDir.File("level.vt1");
};

// The dock is hidden until a compare, so its table and buttons are built then, not at start-up:
// given rows while hidden or shown without any, it has what it would have had from the start.
TEST(DifferencesDockHidden, BuildsItsContentsWhenFirstGivenRowsOrShown) {
  const std::vector<TDifferenceRow> rows{{1, 2, 0x10, 0x20, 0}, {3, 4, 0x30, 0x40, 0}};
  TDifferencesDock given;
  EXPECT_EQ(given.grdRows, nullptr);
  given.ShowRows(rows, false, "Saved", 1);
  ASSERT_NE(given.grdRows, nullptr);
  EXPECT_FALSE(given.isVisible());
  EXPECT_EQ(given.lblSummary->text(), "2 cells differ from Saved");
  EXPECT_EQ(given.grdRows->model()->rowCount(), 2);
  EXPECT_EQ(given.grdRows->currentIndex().row(), 1);
  EXPECT_TRUE(given.btnTakeOurs->isHidden());

  TDifferencesDock shown;
  EXPECT_EQ(shown.lblSummary, nullptr);
  shown.show();
  ASSERT_NE(shown.grdRows, nullptr);
  EXPECT_EQ(shown.grdRows->model()->rowCount(), 0);
  EXPECT_EQ(shown.lblSummary->text(), "");
  shown.hide();
  shown.show();
  EXPECT_EQ(shown.findChildren<QTableView*>().size(), 1);
}

TEST_F(CompareWith, TheSavedVersionAfterThreeStampsShowsThreeMarksOnTheScreenOnly) {
  OpenAndStampThree();
  const QImage picture = Form().imgEditor->Picture().copy();
  const std::string file = FileBytes(LevelFile);
  EXPECT_FALSE(Form().dckDifferences->isVisible());
  EXPECT_FALSE(Form().mnuFileNextDifference->isEnabled());

  Form().mnuFileCompareSaved->trigger();
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), Stamped);
  EXPECT_TRUE(Form().dckDifferences->isVisible());
  EXPECT_EQ(Form().dckDifferences->lblSummary->text(), "3 cells differ from Saved");
  ASSERT_EQ(Rows().rowCount(), 3);
  const TEditLevel saved = PatternLevel();
  for (int i = 0; i < 3; ++i) {
    const auto [col, row] = Stamped[static_cast<std::size_t>(i)];
    EXPECT_EQ(RowText(i),
              QString("%1,%2 0x3005 %3")
                  .arg(col)
                  .arg(row)
                  .arg(QString::fromStdString(TLevelDiff::Hex(saved.GetCell(col, row)))));
  }
  EXPECT_EQ(Rows().headerData(2, Qt::Horizontal).toString(), "Saved");
  EXPECT_TRUE(Form().mnuFileNextDifference->isEnabled());

  // The marks are drawn over the picture on the screen; the picture and the file stay as they were.
  EXPECT_EQ(Form().imgEditor->Picture(), picture);
  EXPECT_EQ(FileBytes(LevelFile), file);
  const QImage screen =
      Form().imgEditor->grab(QRect(2 * TileSize, 2 * TileSize, TileSize, TileSize)).toImage();
  EXPECT_EQ(screen.pixelColor(2, 8), QColor(255, 0, 255));
  const QImage plain =
      Form().imgEditor->grab(QRect(3 * TileSize, 2 * TileSize, TileSize, TileSize)).toImage();
  EXPECT_EQ(plain.convertToFormat(QImage::Format_RGB32),
            picture.copy(3 * TileSize, 2 * TileSize, TileSize, TileSize));
}

// Zoomed out, where a frame would be thinner than a screen pixel, the marked cells are tinted;
// once the compare ends the screen shows the bare picture again.
TEST_F(CompareWith, ZoomedOutTheMarksStillShowAndGoWithTheCompare) {
  OpenAndStampThree();
  Leave(Form().imgEditor);
  Form().ZoomOf(TZoomView::Editor).ZoomTo(50);
  const QRect marked(TileSize, TileSize, TileSize / 2, TileSize / 2);  // cell 2,2 at 50 %
  const QRect unmarked(2 * TileSize, TileSize, TileSize / 2, TileSize / 2);
  const auto screen = [](const QRect& r) { return Form().imgEditor->grab(r).toImage(); };
  const QImage bareMarked = screen(marked);
  const QImage bareUnmarked = screen(unmarked);
  Form().mnuFileCompareSaved->trigger();
  EXPECT_NE(screen(marked), bareMarked);
  EXPECT_EQ(screen(unmarked), bareUnmarked);
  Form().mnuFileStopComparing->trigger();
  EXPECT_EQ(screen(marked), bareMarked);
}

TEST_F(CompareWith, F8AndShiftF8VisitEachDifferenceRoundTheList) {
  OpenAndStampThree();
  Form().mnuFileCompareSaved->trigger();
  const std::vector<TCell> forward = {Stamped[0], Stamped[1], Stamped[2], Stamped[0]};
  for (const TCell& expected : forward) {
    F8();
    EXPECT_EQ(SelectedCell(), expected);
    EXPECT_TRUE(Shown(expected)) << expected.first << "," << expected.second;
    EXPECT_EQ(Form().dckDifferences->grdRows->currentIndex().row(),
              std::find(Stamped.begin(), Stamped.end(), expected) - Stamped.begin());
  }
  const std::vector<TCell> backward = {Stamped[2], Stamped[1], Stamped[0], Stamped[2]};
  for (const TCell& expected : backward) {
    F8(Qt::ShiftModifier);
    EXPECT_EQ(SelectedCell(), expected);
    EXPECT_TRUE(Shown(expected)) << expected.first << "," << expected.second;
  }
  // A row clicked in the dock is gone to as well.
  QTableView* grid = Form().dckDifferences->grdRows;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(1, 0)).center());
  EXPECT_EQ(SelectedCell(), Stamped[1]);
}

TEST_F(CompareWith, TakeTheirsIsOneStepAndUndoIsByteIdentical) {
  OpenAndStampThree();
  Form().mnuFileCompareSaved->trigger();
  const std::string before = Bytes();
  // The picture without the outline, which the pointer's leaving takes off.
  const auto bare = [] {
    Leave(Form().imgEditor);
    return Form().imgEditor->Picture().copy();
  };
  const QImage picture = bare();
  const std::size_t steps = Form().EditorDocument().History().StepCount();

  // Into the current difference.
  F8();
  Form().dckDifferences->btnTakeTheirs->click();
  EXPECT_EQ(EditorLevel->GetCell(2, 2), PatternLevel().GetCell(2, 2));
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), (std::vector<TCell>{Stamped[1], Stamped[2]}));
  EXPECT_EQ(Form().EditorDocument().History().StepCount(), steps + 1);
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Take Theirs in Editor");
  Form().mnuEditUndo->trigger();
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(bare(), picture);
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), Stamped);

  // Into the selection: the whole level becomes the saved one, in one step.
  Form().mnuEditSelectAll->trigger();
  Form().dckDifferences->btnTakeTheirs->click();
  EXPECT_EQ(Bytes(), FileBytes(LevelFile));
  EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty());
  EXPECT_FALSE(Form().mnuFileNextDifference->isEnabled());
  Form().mnuEditUndo->trigger();
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(bare(), picture);
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), Stamped);
}

TEST_F(CompareWith, AFileChosenInTheDialogAndTheMarksFollowEdits) {
  TEditLevel other = PatternLevel();
  other.SetCell(10, 10, 0x3007);
  other.SetCell(11, 10, 0x3008);
  const std::string otherFile = ProgramDir.File("other.vt2");
  ASSERT_TRUE(other.Save(otherFile));
  ASSERT_TRUE(PatternLevel().Save(LevelFile));
  StartEditor();
  Form().OpenFile(LevelFile);

  Dialogs->FileAnswers.push_back(ChooseFile(otherFile));
  Form().mnuFileCompare->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"file Compare With"});
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), (std::vector<TCell>{{10, 10}, {11, 10}}));
  EXPECT_EQ(Rows().headerData(2, Qt::Horizontal).toString(), "other.vt2");

  // Stamping the other level's code makes the cell equal: it loses its mark.
  EditBuffer->SetCell(0, 0, 0x3007);
  EditBuffer->SetSize(1, 1);
  Stamp(10, 10);
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), (std::vector<TCell>{{11, 10}}));
  // Stamping it where the levels were equal makes a new difference.
  Stamp(20, 30);
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), (std::vector<TCell>{{11, 10}, {20, 30}}));
  EXPECT_EQ(Rows().rowCount(), 2);
  Form().mnuEditUndo->trigger();
  Form().mnuEditUndo->trigger();
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), (std::vector<TCell>{{10, 10}, {11, 10}}));
}

// Stop Comparing, closing the dock and a new level each end the compare.
TEST_F(CompareWith, EachWayToEndTheCompareTakesTheMarksAndTheDock) {
  const std::pair<const char*, std::function<void()>> ends[] = {
      {"Stop Comparing", [] { Form().mnuFileStopComparing->trigger(); }},
      {"the dock closed", [] { Form().dckDifferences->close(); }},
      {"New", [] { Form().mnuFileNew->trigger(); }},
      {"Open", [this] { Form().OpenFile(LevelFile); }},
  };
  for (const auto& [name, end] : ends) {
    OpenAndStampThree();
    Form().mnuFileCompareSaved->trigger();
    ASSERT_TRUE(Form().mnuFileStopComparing->isEnabled());
    Dialogs->MessageAnswers = {mrNo};  // the unsaved stamps, for New and Open
    end();
    Dialogs->MessageAnswers.clear();
    EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty()) << name;
    EXPECT_FALSE(Form().dckDifferences->isVisible()) << name;
    EXPECT_FALSE(Form().mnuFileStopComparing->isEnabled()) << name;
    EXPECT_FALSE(Form().mnuFileNextDifference->isEnabled()) << name;
    StopEditor();
  }
}

TEST_F(CompareWith, ALevelThatCannotBeReadIsReportedAndNothingChanges) {
  StartEditor();
  const std::string shortFile = ProgramDir.File("short.vt1");
  std::ofstream(shortFile, std::ios::binary) << "too short";
  Dialogs->FileAnswers.push_back(ChooseFile(shortFile));
  Dialogs->ErrorsExpected = true;
  Form().mnuFileCompare->trigger();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(Dialogs->Errors[0].rfind("Cannot compare with \"" + shortFile + "\": ", 0), 0u)
      << Dialogs->Errors[0];
  EXPECT_FALSE(Form().dckDifferences->isVisible());
  EXPECT_FALSE(Form().mnuFileStopComparing->isEnabled());
  // Untitled, the level has no saved version.
  EXPECT_FALSE(Form().mnuFileCompareSaved->isEnabled());
}

// ---- A merge's sidecar ------------------------------------------------------------------------

class MergeConflicts : public CompareWith {
 protected:
  // A merge of two sides that changed three cells differently and one cell alike, written as a
  // merge driver writes it: the level and its sidecar.
  void WriteConflictedMerge() {
    const TEditLevel base = PatternLevel();
    TEditLevel ours = base;
    TEditLevel theirs = base;
    for (const auto& [col, row] : Conflicted) {
      ours.SetCell(col, row, 0x3010);
      theirs.SetCell(col, row, 0x3020);
    }
    ours.SetCell(50, 50, 0x3030);
    theirs.SetCell(51, 50, 0x3031);
    TEditLevel merged;
    Conflicts = TLevelDiff::Merge(base, ours, theirs, merged);
    ASSERT_EQ(Conflicts.size(), 3u);
    ASSERT_TRUE(merged.Save(LevelFile));
    std::string error;
    ASSERT_TRUE(TMergeSidecar::Write(Sidecar, Conflicts, error)) << error;
  }

  // Through File > Open, as the user opens it.
  void OpenMerged() {
    WriteConflictedMerge();
    StartEditor();
    Dialogs->FileAnswers.push_back(ChooseFile(LevelFile));
    Form().mnuFileOpen->trigger();
    Dialogs->Asked.clear();
  }

  const std::vector<TCell> Conflicted = {{5, 6}, {70, 20}, {100, 88}};
  std::vector<TMergeConflict> Conflicts;
  std::string Sidecar = TMergeSidecar::NameFor(LevelFile);
};

TEST_F(MergeConflicts, OpeningTheLevelShowsItsConflicts) {
  OpenMerged();
  EXPECT_TRUE(Form().dckDifferences->isVisible());
  EXPECT_EQ(Form().dckDifferences->windowTitle(), "Merge Conflicts");
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), Conflicted);
  ASSERT_EQ(Rows().rowCount(), 3);
  ASSERT_EQ(Rows().columnCount(), 4);
  for (int i = 0; i < 3; ++i) {
    const TMergeConflict& c = Conflicts[static_cast<std::size_t>(i)];
    EXPECT_EQ(RowText(i), QString("%1,%2 %3 0x3010 0x3020")
                              .arg(c.Col)
                              .arg(c.Row)
                              .arg(QString::fromStdString(TLevelDiff::Hex(c.Base))));
  }
  for (QPushButton* button :
       {Form().dckDifferences->btnTakeOurs, Form().dckDifferences->btnTakeTheirs,
        Form().dckDifferences->btnTakeBase}) {
    EXPECT_TRUE(button->isVisibleTo(Form().dckDifferences)) << button->text().toStdString();
  }
  // The level is what the merge wrote, unmodified.
  EXPECT_FALSE(EditorLevel->Modified);
}

// Each conflict resolved by another side; Undo brings one back; when none remain, the offer to
// delete the sidecar, answered each way.
TEST_F(MergeConflicts, ResolvedConflictByConflictThenTheOfferToDeleteTheSidecar) {
  for (const int answer : {mrNo, mrYes}) {
    OpenMerged();
    F8();
    Form().dckDifferences->btnTakeTheirs->click();
    EXPECT_EQ(EditorLevel->GetCell(5, 6), 0x3020);
    EXPECT_EQ(MarkedCells(Form().EditorMarks()),
              (std::vector<TCell>{Conflicted[1], Conflicted[2]}));
    Form().mnuEditUndo->trigger();
    EXPECT_EQ(MarkedCells(Form().EditorMarks()), Conflicted);
    Form().mnuEditRedo->trigger();

    F8();
    EXPECT_EQ(SelectedCell(), Conflicted[1]);
    Form().dckDifferences->btnTakeBase->click();
    EXPECT_EQ(EditorLevel->GetCell(70, 20), PatternLevel().GetCell(70, 20));
    F8();
    EXPECT_EQ(SelectedCell(), Conflicted[2]);
    QApplication::processEvents();
    EXPECT_TRUE(Dialogs->Asked.empty());

    Dialogs->MessageAnswers = {answer};
    Form().dckDifferences->btnTakeOurs->click();
    EXPECT_EQ(EditorLevel->GetCell(100, 88), 0x3010);
    QApplication::processEvents();
    EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"message Editor: No conflict of the merge "
                                                       "remains. Delete \"" +
                                                       Sidecar + "\"?"});
    EXPECT_EQ(std::filesystem::exists(Sidecar), answer == mrNo);
    EXPECT_FALSE(Form().dckDifferences->isVisible());
    EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty());
    Dialogs->Asked.clear();
    StopEditor();
  }
}

// Take Theirs into a selection resolves every conflict in it, as one step.
TEST_F(MergeConflicts, TakingASideIntoTheSelection) {
  OpenMerged();
  Form().mnuEditSelectAll->trigger();
  Dialogs->MessageAnswers = {mrNo};
  Form().dckDifferences->btnTakeTheirs->click();
  for (const auto& [col, row] : Conflicted) {
    EXPECT_EQ(EditorLevel->GetCell(col, row), 0x3020);
  }
  // Only the conflicts: the cells the merge took from one side stay.
  EXPECT_EQ(EditorLevel->GetCell(50, 50), 0x3030);
  EXPECT_EQ(EditorLevel->GetCell(51, 50), 0x3031);
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Take Theirs in Editor");
  QApplication::processEvents();
  EXPECT_EQ(Dialogs->Asked.size(), 1u);
}

TEST_F(MergeConflicts, ADamagedSidecarIsSaidAndTheLevelStillOpens) {
  WriteConflictedMerge();
  std::ofstream(Sidecar, std::ios::binary | std::ios::trunc) << "mapwright-merge 1\n5,6 0x1\n";
  StartEditor();
  Form().OpenFile(LevelFile);
  EXPECT_EQ(EditorLevel->FileName, LevelFile);
  EXPECT_FALSE(Form().dckDifferences->isVisible());
  EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty());
  EXPECT_TRUE(Form().StatusBar1->currentMessage().startsWith(
      QString::fromStdString("The merge's conflicts cannot be shown: \"" + Sidecar + "\" line 2")))
      << Form().StatusBar1->currentMessage().toStdString();
}

// In a folder everyone may write to, a sidecar another user put beside our level is not taken:
// its conflicts would be theirs to choose.
TEST_F(MergeConflicts, ASidecarAnotherUserPutInASharedFolderIsNotShown) {
  SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
  const std::string shared = SharedFolder(ProgramDir, "shared");
  LevelFile = shared + "/level.vt1";
  Sidecar = TMergeSidecar::NameFor(LevelFile);
  WriteConflictedMerge();
  ASSERT_EQ(::chown(Sidecar.c_str(), OtherUser, OtherUser), 0);
  StartEditor();
  Form().OpenFile(LevelFile);
  EXPECT_EQ(EditorLevel->FileName, LevelFile);
  EXPECT_FALSE(Form().dckDifferences->isVisible());
  EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty());
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(),
            "The merge's conflicts are not shown: \"" + Sidecar +
                "\" belongs to another user, in a folder everyone may write to");
  // Ours there is shown.
  ASSERT_EQ(::chown(Sidecar.c_str(), ::geteuid(), ::getegid()), 0);
  Form().OpenFile(LevelFile);
  EXPECT_EQ(MarkedCells(Form().EditorMarks()), Conflicted);
}

// Without a sidecar, opening a level shows nothing new.
TEST_F(MergeConflicts, WithoutASidecarNothingIsShown) {
  ASSERT_TRUE(PatternLevel().Save(LevelFile));
  StartEditor();
  Form().OpenFile(LevelFile);
  QApplication::processEvents();
  EXPECT_FALSE(Form().dckDifferences->isVisible());
  EXPECT_TRUE(MarkedCells(Form().EditorMarks()).empty());
  EXPECT_FALSE(Form().mnuFileNextDifference->isEnabled());
  EXPECT_TRUE(Dialogs->Asked.empty());
}

}  // namespace
