/*
 * Drives the running editor window with simulated mouse, keyboard, wheel and menu input, then
 * checks what the user would see: level cells, drawn pictures, the Modified flag, the Undo and
 * Redo items and the status bar. The editor is started first, and then a block is put into the
 * shared EditBuffer, directly or by a palette click, for strokes to stamp into EditorLevel or
 * LibraryLevel. Copies of a level or picture taken around a stroke serve as the expected states
 * after undo and redo. Settings are written before the editor starts, and answers for message and
 * file dialogs are queued in Dialogs before the action that asks.
 */
#include "EditorFixture.h"
#include "mainwindow/StatusTextU.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

namespace {

using Undo = EditorTest;

// Fills the buffer with a 2 x 1 block of distinct object codes.
void PickBlock() {
  EditBuffer->SetCell(0, 0, 0x3005);
  EditBuffer->SetCell(1, 0, 0x3006);
  EditBuffer->Width = 2;
  EditBuffer->Height = 1;
}

// A left drag across `cells` cells of row 4, starting at column 3.
void Drag(QWidget* image, int cells) {
  // Cells are 16 pixels square, so this press at (50, 66) falls 2 pixels inside cell (3, 4).
  EditorTest::Press(image, Qt::LeftButton, 3 * 16 + 2, 4 * 16 + 2);
  // The press already covers the first cell, so the moves start at 1; with cells equal to 1 there
  // are none.
  for (int i = 1; i < cells; ++i) {
    EditorTest::Move(image, (3 + i) * 16 + 5, 4 * 16 + 7, Qt::LeftButton);
  }
  // The release lands in the last cell of the stroke: 24 cells end in column 26, at x = 421.
  EditorTest::Release(image, Qt::LeftButton, (3 + cells - 1) * 16 + 5, 4 * 16 + 7);
  // Taking the pointer off the image removes the footprint outline, which would otherwise be part
  // of any picture compared afterwards.
  EditorTest::Leave(image);
}

TEST_F(Undo, ADragIsOneStepAndUndoRestoresCellsAndPixels) {
  StartEditor();
  PickBlock();
  // A copy by value, so the strokes that follow do not change it.
  const TEditLevel before = *EditorLevel;
  const QImage pictureBefore = Form().imgEditor->Picture();
  EXPECT_FALSE(Form().mnuEditUndo->isEnabled());

  Drag(Form().imgEditor, 24);
  const TEditLevel after = *EditorLevel;
  const QImage pictureAfter = Form().imgEditor->Picture();
  EXPECT_NE(pictureAfter, pictureBefore);
  EXPECT_TRUE(Form().mnuEditUndo->isEnabled());
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Stamp in Editor");
  // The 23 moves of this drag add no steps of their own; press to release makes a single one.
  EXPECT_EQ(Form().EditorDocument().History().StepCount(), 1u);

  Form().mnuEditUndo->trigger();
  EXPECT_TRUE(std::equal(std::begin(EditorLevel->Cells), std::end(EditorLevel->Cells),
                         std::begin(before.Cells)));
  EXPECT_EQ(Form().imgEditor->Picture(), pictureBefore);
  // The only step is gone, so the level is back in the state it started from and has nothing to
  // save.
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
  EXPECT_EQ(Form().mnuEditRedo->text(), "&Redo Stamp in Editor");

  Form().mnuEditRedo->trigger();
  EXPECT_TRUE(std::equal(std::begin(EditorLevel->Cells), std::end(EditorLevel->Cells),
                         std::begin(after.Cells)));
  EXPECT_EQ(Form().imgEditor->Picture(), pictureAfter);
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_FALSE(Form().mnuEditRedo->isEnabled());
}

// The undo changes cells while the outline is drawn over them. Once the pointer leaves, the
// picture must match one drawn from scratch; pixels kept from before the undo would show up here
// as remains of the stamp.
TEST_F(Undo, UndoWithTheOutlineShownKeepsThePictureHonest) {
  StartEditor();
  PickBlock();
  Drag(Form().imgEditor, 5);
  Enter(Form().imgEditor);
  Move(Form().imgEditor, 5 * 16, 4 * 16);  // the footprint lies over the stamped cells
  ASSERT_TRUE(Form().EditorRect.RectShown);
  Form().mnuEditUndo->trigger();
  Leave(Form().imgEditor);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
}

TEST_F(Undo, ModifiedFollowsTheHistory) {
  StartEditor();
  PickBlock();
  const std::string path = ProgramDir.File("level.vt1");
  // Each row: an action, then whether the level counts as modified afterwards.
  const struct {
    // Trace by step position: the first save marks position 1, so undo back to 1 is clean, undo to
    // 0 is modified, redo to 1 is clean again and redo to 2 is modified. The second save marks
    // position 2. Undo to 1 followed by a new stamp discards that saved state, so no later undo
    // can reach a clean level, not even at position 0.
    const char* Action;
    bool Modified;
  } rows[] = {{"stamp", true}, {"save", false}, {"stamp", true}, {"undo", false},
              {"undo", true},  {"redo", false}, {"redo", true},  {"save", false},
              {"undo", true},  {"stamp", true}, {"undo", true},  {"undo", true}};
  for (const auto& row : rows) {
    const std::string action = row.Action;
    if (action == "stamp") {
      // Each stamp writes the same codes into the same cells, yet a repeated one must still count
      // as modified: the flag follows the steps, not a comparison of cells.
      Drag(Form().imgEditor, 2);
    } else if (action == "save") {
      // The file answer has to be queued before the click, because the command asks for it while
      // it runs.
      Dialogs->FileAnswers.push_back(ChooseFile(path));
      Form().mnuFileSaveAsClick(nullptr);
    } else if (action == "undo") {
      Form().mnuEditUndo->trigger();
    } else {
      Form().mnuEditRedo->trigger();
    }
    EXPECT_EQ(EditorLevel->Modified, row.Modified) << "after " << action;
  }
}

TEST_F(Undo, EachLevelHasItsOwnHistoryAndNewClearsTheEditors) {
  StartEditor();
  PickBlock();
  Drag(Form().imgEditor, 3);
  const TEditLevel editorAfter = *EditorLevel;
  const TEditLevel libraryBefore = *LibraryLevel;
  Drag(Form().imgLibrary, 4);
  // The library stroke is the newest step, so the item names the library although the editor has a
  // step as well.
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Stamp in Library");
  Form().mnuEditUndo->trigger();
  EXPECT_TRUE(std::equal(std::begin(LibraryLevel->Cells), std::end(LibraryLevel->Cells),
                         std::begin(libraryBefore.Cells)));
  EXPECT_TRUE(std::equal(std::begin(EditorLevel->Cells), std::end(EditorLevel->Cells),
                         std::begin(editorAfter.Cells)));
  EXPECT_FALSE(LibraryLevel->Modified);

  // Answers No to the question about saving the modified editor level, so New goes ahead and
  // discards it.
  Dialogs->MessageAnswers.push_back(mrNo);
  Drag(Form().imgEditor, 2);
  Form().mnuFileNewClick(nullptr);
  EXPECT_EQ(Form().EditorDocument().History().StepCount(), 0u);
  EXPECT_FALSE(Form().EditorDocument().History().CanUndo());
}

// Stamp the library, stamp the editor, then Ctrl+Z twice and Ctrl+Shift+Z twice through the
// window's own shortcuts: one timeline over both levels, each keeping its own Modified, and the
// items naming the level each would act on.
TEST_F(Undo, CtrlZReachesBothLevelsInTheOrderTheStepsWereMade) {
  StartEditor();
  Form().activateWindow();
  // Shortcuts are delivered only to an active window, so without this wait the key presses below
  // could go nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  PickBlock();
  const TEditLevel editorBefore = *EditorLevel;
  const TEditLevel libraryBefore = *LibraryLevel;
  Drag(Form().imgLibrary, 3);
  Drag(Form().imgEditor, 2);
  const TEditLevel editorAfter = *EditorLevel;
  const TEditLevel libraryAfter = *LibraryLevel;
  // Compares cells only; the Modified flag is checked separately in each row below.
  const auto same = [](const TEditLevel& a, const TEditLevel& b) {
    return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
  };
  // If a stroke had changed nothing, the before and after copies would be equal and the checks
  // below could not tell undone from redone.
  ASSERT_FALSE(same(editorBefore, editorAfter));
  ASSERT_FALSE(same(libraryBefore, libraryAfter));
  const auto key = [this](Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(Form().windowHandle(), Qt::Key_Z, modifiers);
    QApplication::processEvents();
  };
  // After each key: what each level holds and whether it is modified, and the items' texts.
  const struct {
    // The editor was stamped last, so the first Ctrl+Z takes its step back and the second the
    // library's. Redo runs the other way: the library step, undone last, returns first.
    Qt::KeyboardModifiers Keys;
    bool EditorStamped, LibraryStamped;
    const char* UndoText;
    const char* RedoText;
  } steps[] = {
      {Qt::ControlModifier, false, true, "&Undo Stamp in Library", "&Redo Stamp in Editor"},
      {Qt::ControlModifier, false, false, "&Undo", "&Redo Stamp in Library"},
      {Qt::ControlModifier | Qt::ShiftModifier, false, true, "&Undo Stamp in Library",
       "&Redo Stamp in Editor"},
      {Qt::ControlModifier | Qt::ShiftModifier, true, true, "&Undo Stamp in Editor", "&Redo"},
  };
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Stamp in Editor");
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    key(steps[i].Keys);
    EXPECT_TRUE(same(*EditorLevel, steps[i].EditorStamped ? editorAfter : editorBefore));
    EXPECT_TRUE(same(*LibraryLevel, steps[i].LibraryStamped ? libraryAfter : libraryBefore));
    EXPECT_EQ(EditorLevel->Modified, steps[i].EditorStamped);
    EXPECT_EQ(LibraryLevel->Modified, steps[i].LibraryStamped);
    EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
    EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
    EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), steps[i].UndoText);
    EXPECT_EQ(Form().mnuEditRedo->text().toStdString(), steps[i].RedoText);
    // A bare "&Undo" or "&Redo" stands for no step to act on, and the item must then be disabled.
    EXPECT_EQ(Form().mnuEditUndo->isEnabled(), std::string(steps[i].UndoText) != "&Undo");
    EXPECT_EQ(Form().mnuEditRedo->isEnabled(), std::string(steps[i].RedoText) != "&Redo");
  }
}

// The steps that lost a designer's work: a click, then a drag with Ctrl+Z pressed while the
// button is still held, the drag going on over new cells, and Ctrl+Z once more. The undo ends the
// drag as one step; the cells the pointer crosses afterwards are left alone until a new press.
TEST_F(Undo, CtrlZDuringADragEndsItAndNothingIsLeftUnsavedWithoutAPrompt) {
  StartEditor();
  Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  QWidget* view = Form().imgEditor;
  // Drawn while the level is still blank; the picture after the last undo is compared with it.
  const QImage empty = FreshDraw(*EditorLevel, Palette);
  // Column 5 of row 2 in a palette 16 tiles wide: 2 * 16 + 5 = 37.
  Press(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);  // palette index 37
  Release(Form().imgPalette, Qt::LeftButton, 5 * 16 + 3, 2 * 16 + 3);
  const std::int16_t tile = TRawLevel::IndexToCode(37);
  Enter(view, 10, 10);

  Press(view, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);  // the click: cell (2, 2)
  Release(view, Qt::LeftButton, 2 * 16 + 4, 2 * 16 + 4);
  Press(view, Qt::LeftButton, 5 * 16 + 4, 5 * 16 + 4);  // the drag: cells (5..7, 5)
  Move(view, 6 * 16 + 4, 5 * 16 + 4, Qt::LeftButton);
  Move(view, 7 * 16 + 4, 5 * 16 + 4, Qt::LeftButton);
  // The cells are written during the drag, before the release, so the undo below meets an edit
  // that is still open.
  ASSERT_EQ(EditorLevel->GetCell(7, 5), tile);

  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
  // The mode must be idle although no release has been sent; otherwise the moves that follow would
  // go on stamping.
  EXPECT_EQ(MouseMode, mmIdle);
  EXPECT_FALSE(Form().EditorDocument().Editing());
  for (int col = 5; col <= 7; ++col) {
    EXPECT_EQ(EditorLevel->GetCell(col, 5), 0) << "column " << col;
  }
  // The click was a closed step of its own, so undoing the drag leaves it in place, and the level
  // stays modified because of it.
  EXPECT_EQ(EditorLevel->GetCell(2, 2), tile);
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_FALSE(Form().EditorRect.RectShown);

  // Still held, the button stamps nothing more; the outline follows the pointer again.
  Move(view, 9 * 16 + 4, 5 * 16 + 4, Qt::LeftButton);
  Move(view, 10 * 16 + 4, 6 * 16 + 4, Qt::LeftButton);
  Release(view, Qt::LeftButton, 10 * 16 + 4, 6 * 16 + 4);
  EXPECT_EQ(EditorLevel->GetCell(9, 5), 0);
  EXPECT_EQ(EditorLevel->GetCell(10, 6), 0);
  EXPECT_TRUE(Form().EditorRect.RectShown);

  // Leaving now asks about the click that is still there.
  Dialogs->MessageAnswers = {mrCancel};
  // Cancel in the save question keeps the window open, so close() reports false.
  EXPECT_FALSE(Form().close());
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"message Editor: Save changes to Editor level?"}));

  // The second undo takes back the click, the last step left, and the level is blank and
  // unmodified again.
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
  Leave(view);
  EXPECT_EQ(Form().imgEditor->Picture(), empty);
  EXPECT_TRUE(std::all_of(std::begin(EditorLevel->Cells), std::end(EditorLevel->Cells),
                          [](std::int16_t code) { return code == 0; }));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_TRUE(Form().close());
  // Still the one question from the first attempt: closing an unmodified level asks nothing.
  EXPECT_EQ(Dialogs->Asked.size(), 1u);
}

// ---- Status bar -----------------------------------------------------------------------------

using StatusBar = EditorTest;

TEST_F(StatusBar, TellsWhatLiesUnderThePointer) {
  StartEditor();
  EditorLevel->SetCell(2, 3, 0x04A0);
  EditorLevel->SetCell(4, 3, 0x3012);
  // The value does not fit a positive 16-bit integer and is stored as a negative number, but the
  // status text must still show the four digits 8000.
  EditorLevel->SetCell(6, 3, static_cast<std::int16_t>(0x8000));
  const struct {
    // The points lie at different places within their cells: (33, 49) just inside (2, 3), (73, 63)
    // on the bottom pixel row of (4, 3), and (96, 48) on the first pixel of (6, 3).
    int X, Y;
    const char* Text;
  } cases[] = {{2 * 16 + 1, 3 * 16 + 1, "Editor (2, 3): 0x04A0 background tile 37"},
               {4 * 16 + 9, 3 * 16 + 15, "Editor (4, 3): 0x3012 object 402"},
               {6 * 16, 3 * 16, "Editor (6, 3): 0x8000 no tile"}};
  for (const auto& c : cases) {
    Move(Form().imgEditor, c.X, c.Y);
    EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), c.Text);
  }
  // 50 / 16 = 3 and 40 / 16 = 2, giving index 2 * 16 + 3 = 35; its code is 35 * 32 = 0x0460.
  Move(Form().imgPalette, 50, 40);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(),
            "Palette index 35: a click puts code 0x0460 into the buffer");
  // Evaluated left to right, this is column 15 at x = 240 and row 29 at y = 464. The code expected
  // for this index is 0, not 32 times the index.
  Move(Form().imgPalette, 479 % 16 * 16, 479 / 16 * 16);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(),
            "Palette index 479: a click puts code 0x0000 into the buffer");
}

TEST_F(StatusBar, ShowsTheSelectionAndTheBufferSize) {
  StartEditor();
  EXPECT_EQ(Form().lblStatusBuffer->text(), "Buffer 1 x 1");
  // The selection counts both end cells: (40, 40) is in cell (2, 2) and (100, 70) in cell (6, 4),
  // which makes 5 x 3. The status shows the size during the drag, and the buffer takes it on
  // release.
  Press(Form().imgLibrary, Qt::RightButton, 40, 40);
  Move(Form().imgLibrary, 100, 70, Qt::RightButton);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), "Library: selecting 5 x 3 cells");
  Release(Form().imgLibrary, Qt::RightButton, 100, 70);
  EXPECT_EQ(Form().lblStatusBuffer->text(), "Buffer 5 x 3");
}

// The wheel moves the level under a pointer that stays put; the status then names the cell that
// is under the pointer now, not the one it was over before.
TEST_F(StatusBar, NamesTheCellUnderThePointerAfterAWheelScroll) {
  StartEditor();
  for (int row = 0; row < LevelHeight; ++row) {
    // Every row gets its own tile, so the status text tells which row it was made from.
    EditorLevel->SetCell(1, row, TRawLevel::IndexToCode(row));
  }
  QWidget* viewport = Form().sbxEditor->viewport();
  QScrollBar* bar = Form().sbxEditor->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The real cursor is placed as well as the simulated move, because no mouse move follows the
  // wheel event and the pointer's position has to be found without one.
  QCursor::setPos(Form().imgEditor->mapToGlobal(QPoint(20, 20)));
  Move(Form().imgEditor, 20, 20);
  ASSERT_EQ(Form().StatusBar1->currentMessage().toStdString(),
            "Editor (1, 1): 0x0020 background tile 1");

  const QPointF at = viewport->mapFromGlobal(QCursor::pos()).toPointF();
  // An angle delta of -120 is one notch of an ordinary wheel, turned to scroll down.
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  ASSERT_GT(bar->value(), 0);
  // The pointer stays 20 pixels below the top of the view, so the scroll offset is added to find
  // the row: an offset of 60 would give 80 / 16 = 5.
  const int row = (20 + bar->value()) / 16;
  // If the scroll were too short to reach another row, the old text would still be right and the
  // check below would prove nothing.
  ASSERT_NE(row, 1);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(),
            "Editor (1, " + std::to_string(row) + "): " + Hex4(TRawLevel::IndexToCode(row)) + " " +
                DescribeCode(TRawLevel::IndexToCode(row)));
}

// The limit on each level's undo steps comes from [Undo] LimitMB; past it the oldest steps go,
// the status bar says so once, and the level stays modified however far it is undone.
TEST_F(Undo, PastTheLimitInTheSettingsTheOldestStepsGoAndTheStatusBarSaysSo) {
  WriteSettings("[Undo]\nLimitMB=1\n");
  StartEditor();
  EXPECT_EQ(Form().EditorDocument().History().Limit(), std::size_t(1) << 20);
  EditBuffer->Width = LevelWidth;
  EditBuffer->Height = LevelHeight;
  std::vector<std::string> told;
  // Messages are collected as they appear, since a later one may replace the notice before the
  // test could read it.
  QObject::connect(Form().StatusBar1, &QStatusBar::messageChanged, Form().StatusBar1,
                   [&told](const QString& text) {
                     if (text.startsWith(QStringLiteral("Oldest"))) {
                       told.push_back(text.toStdString());
                     }
                   });
  // Twenty steps of 67 KB come to about 1340 KB, more than the 1024 KB allowed, so roughly 15 can
  // stay.
  constexpr int steps = 20;  // each changes every cell: about 67 KB
  for (int s = 1; s <= steps; ++s) {
    for (int row = 0; row < LevelHeight; ++row) {
      for (int col = 0; col < LevelWidth; ++col) {
        // Step s fills the level with tile s, so any cell shows which step the level stands at.
        EditBuffer->SetCell(col, row, TRawLevel::IndexToCode(s));
      }
    }
    // A block as large as the level, pressed down in cell (0, 0), covers every cell with one
    // click.
    EditorTest::Press(Form().imgEditor, Qt::LeftButton, 2, 2);
    EditorTest::Release(Form().imgEditor, Qt::LeftButton, 2, 2);
  }
  EditorTest::Leave(Form().imgEditor);
  // Several steps are dropped, one stroke after another, but the notice must appear just once.
  EXPECT_EQ(told, std::vector<std::string>{"Oldest undo steps dropped to stay within 1 MB"});
  const std::size_t kept = Form().EditorDocument().History().StepCount();
  EXPECT_LT(kept, std::size_t(steps));
  EXPECT_GT(kept, 10u);
  for (std::size_t i = 0; i < kept; ++i) {
    ASSERT_TRUE(Form().mnuEditUndo->isEnabled());
    Form().mnuEditUndo->trigger();
  }
  EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
  // Undoing all the kept steps stops at the newest dropped one: with 15 of 20 kept, the level
  // shows tile 5, not its blank start.
  EXPECT_EQ(EditorLevel->GetCell(127, 89), TRawLevel::IndexToCode(int(steps - kept)));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
}

// A limit the settings do not hold, or one outside 1..65536 MB, is the default 256 MB.
TEST_F(Undo, AMissingOrUnusableLimitIsTheDefault) {
  // 0 and 65537 lie just outside the accepted range at either end; the others include a word and a
  // negative number.
  for (const char* settings : {"", "[Undo]\nLimitMB=0\n", "[Undo]\nLimitMB=65537\n",
                               "[Undo]\nLimitMB=many\n", "[Undo]\nLimitMB=-5\n"}) {
    SCOPED_TRACE(settings);
    WriteSettings(settings);
    // The editor is started and stopped for each setting, so every limit is read by a fresh start
    // and none carries over.
    StartEditor();
    EXPECT_EQ(Form().EditorDocument().History().Limit(), DefaultUndoLimitBytes);
    EXPECT_EQ(Form().LibraryDocument().History().Limit(), DefaultUndoLimitBytes);
    StopEditor();
  }
}

}  // namespace
