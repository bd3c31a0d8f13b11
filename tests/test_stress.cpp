// A long run of seeded random pointer events on the real window: presses, drags and releases
// of all three buttons on both level views, palette picks, the pointer leaving and coming back.
// A model of the editing rules, replayed from the same events, must end with the same levels
// and the same buffer, and both pictures must equal a fresh drawing of their levels.
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Columns = 128;
constexpr int Rows = 90;
constexpr int CellPixels = 16;
constexpr int ViewWidth = Columns * CellPixels;
constexpr int ViewHeight = Rows * CellPixels;

// ---- The model: two grids, a buffer and the pointer's mode, nothing else. ------------------

using TGrid = std::vector<std::int16_t>;  // row after row, Columns x Rows

int Limit(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

// The model's own clock for the one timeline both levels' steps lie on: later each call.
std::uint64_t ModelNow() {
  static std::uint64_t clock = 0;
  return ++clock;
}

// One undo step: the whole grid before and after it, and when it was last done and undone.
struct TModelStep {
  TGrid Before;
  TGrid After;
  std::uint64_t DoneAt = 0;
  std::uint64_t UndoneAt = 0;
};

struct TModelView {
  TGrid Cells = TGrid(Columns * Rows, 0);
  int AnchorX = 0;
  int AnchorY = 0;
  int LastCol = 0;
  int LastRow = 0;
  bool Modified = false;
  // The history: steps before Position are done; the saved state is at SavedPosition while
  // SavedReachable; an open step keeps the grid from before it.
  std::vector<TModelStep> Steps;
  std::size_t Position = 0;
  std::size_t SavedPosition = 0;
  bool SavedReachable = true;
  bool StepOpen = false;
  std::uint64_t OpenAt = 0;
  TGrid OpenBefore;
  // A stamp that changed no cell left no step but marks the level, until the history moves, a
  // save or a new level.
  bool Marked = false;
  // What the level's file holds (the library's at start, the editor's after a save).
  TGrid SavedCells = TGrid(Columns * Rows, 0);
  bool Untitled = true;

  bool AtSaved() const { return SavedReachable && SavedPosition == Position; }
  void UpdateModified() { Modified = StepOpen || Marked || !AtSaved(); }
  void OpenStep() {
    OpenBefore = Cells;
    StepOpen = true;
    OpenAt = ModelNow();
    UpdateModified();
  }
  void CloseStep() {
    if (!StepOpen) {
      return;
    }
    StepOpen = false;
    if (Cells == OpenBefore) {
      Marked = true;
      UpdateModified();
      return;
    }
    Marked = false;
    Steps.resize(Position);
    if (SavedPosition > Position) {
      SavedReachable = false;
    }
    Steps.push_back({OpenBefore, Cells, ModelNow(), 0});
    ++Position;
    UpdateModified();
  }
  bool CanUndo() const { return StepOpen || Position > 0; }
  bool CanRedo() const { return !StepOpen && Position < Steps.size(); }
  // Where the step Undo and Redo would take stands on the timeline; 0: none.
  std::uint64_t UndoTime() const {
    return StepOpen ? OpenAt : Position > 0 ? Steps[Position - 1].DoneAt : 0;
  }
  std::uint64_t RedoTime() const { return CanRedo() ? Steps[Position].UndoneAt : 0; }
  void Undo() {
    if (StepOpen && Cells == OpenBefore) {  // only the open stamp's mark is taken back
      StepOpen = false;
      UpdateModified();
      return;
    }
    CloseStep();
    if (Position > 0) {
      Cells = Steps[--Position].Before;
      Steps[Position].UndoneAt = ModelNow();
      Marked = false;
    }
    UpdateModified();
  }
  void Redo() {
    CloseStep();
    if (Position < Steps.size()) {
      Steps[Position].DoneAt = ModelNow();
      Cells = Steps[Position++].After;
      Marked = false;
    }
    UpdateModified();
  }
  void MarkSaved() {
    SavedPosition = Position;
    SavedReachable = true;
    Marked = false;
    SavedCells = Cells;
    Untitled = false;
    UpdateModified();
  }
  void Clear() {
    Cells.assign(Columns * Rows, 0);
    Steps.clear();
    Position = SavedPosition = 0;
    SavedReachable = true;
    StepOpen = false;
    Marked = false;
    SavedCells = Cells;
    Untitled = true;
    UpdateModified();
  }
};

enum TModelMode { Idle, Selecting, Stamping };

class TEditingModel {
 public:
  std::array<TModelView, 2> Views;  // the editor's, then the library's
  TGrid Buffer = TGrid(Columns * Rows, 0);
  int BufferWidth = 1;
  int BufferHeight = 1;
  TModelMode Mode = Idle;

  // Anything but the gesture's own events ends it: its step closes with what it stamped.
  void EndGesture() {
    for (int view = 0; view < 2; ++view) {
      if (Views[view].StepOpen) {
        Views[view].CloseStep();
      }
    }
    Mode = Idle;
  }
  void Press(int view, Qt::MouseButton button, int x, int y) {
    TModelView& v = Views[view];
    if (button == Qt::LeftButton) {
      EndGesture();
      Mode = Stamping;
      v.OpenStep();
      Stamp(v, x / CellPixels, y / CellPixels);
    } else if (button == Qt::RightButton) {
      EndGesture();
      Mode = Selecting;
      v.AnchorX = x;
      v.AnchorY = y;
    }
  }
  void Move(int view, int x, int y) {
    TModelView& v = Views[view];
    const int col = x / CellPixels;
    const int row = y / CellPixels;
    if (Mode == Stamping && (col != v.LastCol || row != v.LastRow)) {
      Stamp(v, col, row);
      v.LastCol = col;
      v.LastRow = row;
    }
  }
  void Release(int view, int x, int y) {
    if (Mode == Selecting) {
      const TModelView& v = Views[view];
      const int c1 = Limit(std::min(v.AnchorX, x) / CellPixels, 0, Columns - 1);
      const int c2 = Limit(std::max(v.AnchorX, x) / CellPixels, 0, Columns - 1);
      const int r1 = Limit(std::min(v.AnchorY, y) / CellPixels, 0, Rows - 1);
      const int r2 = Limit(std::max(v.AnchorY, y) / CellPixels, 0, Rows - 1);
      BufferWidth = c2 - c1 + 1;
      BufferHeight = r2 - r1 + 1;
      for (int r = 0; r < BufferHeight; ++r) {
        for (int c = 0; c < BufferWidth; ++c) {
          Buffer[r * Columns + c] = v.Cells[(r1 + r) * Columns + c1 + c];
        }
      }
    }
    EndGesture();
  }
  void EnterOrLeave() { EndGesture(); }
  // Undo takes back the newest step of either level, Redo does again the one undone last.
  bool UndoEnabled() const { return Latest(&TModelView::UndoTime) >= 0; }
  bool RedoEnabled() const { return Latest(&TModelView::RedoTime) >= 0; }
  void Undo() {
    EndGesture();
    if (const int view = Latest(&TModelView::UndoTime); view >= 0) {
      Views[view].Undo();
    }
  }
  void Redo() {
    EndGesture();
    if (const int view = Latest(&TModelView::RedoTime); view >= 0) {
      Views[view].Redo();
    }
  }
  // The view whose `time` is the latest; -1 when neither has one.
  int Latest(std::uint64_t (TModelView::*time)() const) const {
    const std::uint64_t editor = (Views[0].*time)();
    const std::uint64_t library = (Views[1].*time)();
    if (editor == 0 && library == 0) {
      return -1;
    }
    return editor > library ? 0 : 1;
  }
  void PickPalette(int x, int y) {
    const int index = (y / CellPixels) * 16 + x / CellPixels;
    std::int16_t code = 0;
    if (index < 384) {
      code = static_cast<std::int16_t>(index * 32);
    } else if (index < 474) {
      code = static_cast<std::int16_t>(0x3000 + index - 384);
    }
    Buffer[0] = code;
    BufferWidth = 1;
    BufferHeight = 1;
  }

 private:
  void Stamp(TModelView& v, int col, int row) {
    const int c = Limit(col, 0, Columns - 1);
    const int r = Limit(row, 0, Rows - 1);
    for (int i = 0; i < BufferHeight && r + i < Rows; ++i) {
      for (int j = 0; j < BufferWidth && c + j < Columns; ++j) {
        v.Cells[(r + i) * Columns + c + j] = Buffer[i * Columns + j];
      }
    }
    v.UpdateModified();
  }
};

// ---- The run. -----------------------------------------------------------------------------

struct TStressCase {
  const char* Name;
  bool Grid;
  unsigned Seed;
  // Commands among the pointer events, and every invariant checked after every event.
  bool Commands = false;
  int Events = 100000;
};

void PrintTo(const TStressCase& c, std::ostream* os) {
  *os << c.Name << ", seed " << c.Seed;
}

class PointerStress : public EditorTest, public ::testing::WithParamInterface<TStressCase> {
 protected:
  static constexpr int CheckEvery = 10000;
  static constexpr int PaintEvery = 50;

  std::mt19937 Random;
  TEditingModel Model;
  // Where the pointer is: over a level view (0 editor, 1 library) or nowhere (-1).
  int Over = -1;
  int X = 0;
  int Y = 0;
  bool LeftHeld = false;
  bool RightHeld = false;
  bool MiddleHeld = false;
  int Sent = 0;
  std::size_t ExpectedQuestions = 0;
  std::array<int, 6> Counts{};         // presses, moves, releases, enters, leaves, palette picks
  std::array<int, 4> CommandCounts{};  // undo, redo, new, save

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
  QWidget* View(int view) {
    return view == 0 ? static_cast<QWidget*>(Form().imgEditor)
                     : static_cast<QWidget*>(Form().imgLibrary);
  }

  void SetUpLibrary() {
    TEditLevel library;
    for (int i = 0; i < LevelCells; ++i) {
      library.Cells[i] = Between(0, 3) == 0 ? static_cast<std::int16_t>(Between(-32768, 32767))
                                            : TRawLevel::IndexToCode(Between(0, 479));
    }
    ASSERT_TRUE(library.Save(ProgramDir.File("library.vt0")));
    Model.Views[1].Cells.assign(library.Cells, library.Cells + LevelCells);
  }

  // ---- Events, each sent to the window and replayed on the model. ----

  void SendPress(Qt::MouseButton button) {
    Press(View(Over), button, X, Y);
    Model.Press(Over, button, X, Y);
    (button == Qt::LeftButton    ? LeftHeld
     : button == Qt::RightButton ? RightHeld
                                 : MiddleHeld) = true;
    ++Counts[0];
    ++Sent;
  }
  void SendMove() {
    Qt::MouseButtons held;
    held.setFlag(Qt::LeftButton, LeftHeld);
    held.setFlag(Qt::RightButton, RightHeld);
    held.setFlag(Qt::MiddleButton, MiddleHeld);
    Move(View(Over), X, Y, held);
    Model.Move(Over, X, Y);
    ++Counts[1];
    ++Sent;
  }
  void SendRelease(Qt::MouseButton button) {
    Release(View(Over), button, X, Y);
    Model.Release(Over, X, Y);
    (button == Qt::LeftButton    ? LeftHeld
     : button == Qt::RightButton ? RightHeld
                                 : MiddleHeld) = false;
    ++Counts[2];
    ++Sent;
  }
  void SendEnter(int view) {
    Over = view;
    X = Between(0, ViewWidth - 1);
    Y = Between(0, ViewHeight - 1);
    Enter(View(view), X, Y);
    Model.EnterOrLeave();
    ++Counts[3];
    ++Sent;
  }
  void SendLeave() {
    Leave(View(Over));
    Model.EnterOrLeave();
    Over = -1;
    ++Counts[4];
    ++Sent;
  }
  void ReleaseAll() {
    if (LeftHeld) {
      SendRelease(Qt::LeftButton);
    }
    if (RightHeld) {
      SendRelease(Qt::RightButton);
    }
    if (MiddleHeld) {
      SendRelease(Qt::MiddleButton);
    }
  }
  void PickFromPalette() {
    const int x = Between(0, 255);
    const int y = Between(0, 479);
    Press(Form().imgPalette, Qt::LeftButton, x, y);
    Release(Form().imgPalette, Qt::LeftButton, x, y);
    Model.PickPalette(x, y);
    ++Counts[5];
    Sent += 2;
  }

  // ---- Commands, by their shortcuts, in the middle of whatever the pointer is doing. ----

  std::string SavePath() const { return ProgramDir.File("stress.vt1"); }

  // Answers the save dialog of an untitled level; the model follows the save.
  void ExpectSave() {
    TModelView& editor = Model.Views[0];
    if (editor.Untitled) {
      Dialogs->FileAnswers.push_back(ChooseFile(SavePath()));
      ++ExpectedQuestions;
    }
    editor.CloseStep();
    editor.MarkSaved();
  }
  void SendUndoRedo(bool redo) {
    const bool enabled = redo ? Model.RedoEnabled() : Model.UndoEnabled();
    QTest::keyClick(&Form(), Qt::Key_Z,
                    redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    if (enabled) {
      redo ? Model.Redo() : Model.Undo();
    }
    ++CommandCounts[redo ? 1 : 0];
  }
  // New asks exactly when the editor level has unsaved changes; each answer is taken in turn.
  void SendNew() {
    Model.EndGesture();
    TModelView& editor = Model.Views[0];
    bool clear = true;
    if (editor.Modified) {
      const int answer = std::array<int, 3>{mrYes, mrNo, mrCancel}[Between(0, 2)];
      Dialogs->MessageAnswers.push_back(answer);
      ++ExpectedQuestions;
      if (answer == mrYes) {
        ExpectSave();
      }
      clear = answer != mrCancel;
    }
    QTest::keyClick(&Form(), Qt::Key_N, Qt::ControlModifier);
    if (clear) {
      editor.Clear();
    }
    ++CommandCounts[2];
  }
  void SendSave() {
    Model.EndGesture();
    ExpectSave();
    QTest::keyClick(&Form(), Qt::Key_S, Qt::ControlModifier);
    ++CommandCounts[3];
  }
  void SendCommand() {
    const int roll = Between(0, 9);
    if (roll < 4) {
      SendUndoRedo(false);
    } else if (roll < 7) {
      SendUndoRedo(true);
    } else if (roll < 9) {
      SendSave();
    } else {
      SendNew();
    }
    ++Sent;
  }

  // The next pointer position: a short step, now and then a jump. A captured left drag may go
  // off the view; a selection stays within a few cells of its anchor, so that stamps stay of
  // moderate size.
  void Step() {
    if (Between(0, 49) == 0) {
      X = Between(0, ViewWidth - 1);
      Y = Between(0, ViewHeight - 1);
    } else {
      X += Between(-24, 24);
      Y += Between(-24, 24);
    }
    if (LeftHeld) {
      X = Limit(X, -40, ViewWidth + 40);
      Y = Limit(Y, -40, ViewHeight + 40);
      return;
    }
    if (Model.Mode == Selecting) {
      const TModelView& v = Model.Views[Over];
      X = Limit(X, v.AnchorX - 8 * CellPixels, v.AnchorX + 8 * CellPixels);
      Y = Limit(Y, v.AnchorY - 8 * CellPixels, v.AnchorY + 8 * CellPixels);
    }
    X = Limit(X, 0, ViewWidth - 1);
    Y = Limit(Y, 0, ViewHeight - 1);
  }

  void OneEvent() {
    const int roll = Between(0, 99);
    if (GetParam().Commands && Between(0, 19) == 0) {
      SendCommand();
    } else if (roll < 70) {
      Step();
      SendMove();
    } else if (roll < 80) {
      const int kind = Between(0, 19);
      SendPress(kind < 10 ? Qt::LeftButton : kind < 17 ? Qt::RightButton : Qt::MiddleButton);
    } else if (roll < 90) {
      const int kind = Between(0, 9);
      SendRelease(kind < 4 && LeftHeld     ? Qt::LeftButton
                  : kind < 8 && RightHeld  ? Qt::RightButton
                  : kind < 9 && MiddleHeld ? Qt::MiddleButton
                  : LeftHeld               ? Qt::LeftButton
                  : RightHeld              ? Qt::RightButton
                                           : Qt::MiddleButton);
    } else if (roll < 94) {
      // Over to the other view; a crossing while a button is held ends at the next idle moment
      // anyway, so the buttons come up first.
      ReleaseAll();
      const int other = 1 - Over;
      SendLeave();
      SendEnter(other);
    } else if (roll < 97) {
      ReleaseAll();
      const int back = Between(0, 1);
      SendLeave();
      PickFromPalette();
      SendEnter(back);
    } else {
      // Off the view and back, buttons still held: the drag ends there.
      const int view = Over;
      SendLeave();
      SendEnter(view);
    }
  }

  // The picture equals a fresh drawing of the level, with the outline on top where the view
  // rectangle says it is shown. The drawing goes onto a surface kept for the whole run, as a new
  // 2048 x 1440 image for every event would cost more than the events themselves.
  bool PictureIsFresh(int view, const TEditLevel& level, TImage& image, const TViewRect& rect) {
    QImage& surface = FreshSurfaces[view];
    if (surface.isNull()) {
      surface = QImage(ViewWidth, ViewHeight, QImage::Format_RGB32);
      PaletteSurface = Palette.convertToFormat(QImage::Format_RGB32);
    }
    TCanvas dest(surface);
    const TCanvas from(PaletteSurface);
    level.Draw(dest, from);
    if (rect.RectShown) {
      surface = WithOutline(std::move(surface), OutlineOf(rect), image.Canvas().Pen.Color);
    }
    return image.Picture() == surface;
  }
  std::array<QImage, 2> FreshSurfaces;
  QImage PaletteSurface;

  // After every event: the levels are the model's, Modified is the model's and never clear while
  // a level differs from its file, each saved file holds what was saved, exactly the expected
  // questions were asked, and each picture is a fresh drawing of its level with the outline
  // where its rectangle says.
  void CheckInvariants() {
    SCOPED_TRACE("after " + std::to_string(Sent) + " events");
    const TEditLevel* levels[] = {EditorLevel, LibraryLevel};
    TImage* images[] = {Form().imgEditor, Form().imgLibrary};
    const TViewRect* rects[] = {&Form().EditorRect, &Form().LibraryRect};
    for (int view = 0; view < 2; ++view) {
      const TEditLevel& level = *levels[view];
      const TModelView& model = Model.Views[view];
      ASSERT_TRUE(std::equal(level.Cells, level.Cells + LevelCells, model.Cells.begin()))
          << "level " << view << " differs from the model";
      ASSERT_EQ(level.Modified, model.Modified) << "level " << view;
      if (!std::equal(level.Cells, level.Cells + LevelCells, model.SavedCells.begin())) {
        ASSERT_TRUE(level.Modified) << "level " << view << " differs from its file";
      }
      ASSERT_TRUE(PictureIsFresh(view, level, *images[view], *rects[view])) << "picture " << view;
    }
    ASSERT_EQ(Dialogs->Asked.size(), ExpectedQuestions);
    if (!Model.Views[0].Untitled) {
      const TGrid& saved = Model.Views[0].SavedCells;
      TEditLevel file;
      ASSERT_TRUE(file.Load(SavePath()));
      ASSERT_TRUE(std::equal(file.Cells, file.Cells + LevelCells, saved.begin()));
    }
  }

  // Both views idle and without an outline, so that their pictures can be compared.
  void CheckAgainstModel(const char* when) {
    SCOPED_TRACE(std::string(when) + ", after " + std::to_string(Sent) + " events");
    const TEditLevel* levels[] = {EditorLevel, LibraryLevel};
    for (int view = 0; view < 2; ++view) {
      const TEditLevel& level = *levels[view];
      EXPECT_TRUE(
          std::equal(level.Cells, level.Cells + LevelCells, Model.Views[view].Cells.begin()))
          << (view == 0 ? "editor" : "library") << " level differs from the model";
      EXPECT_EQ(level.Modified, Model.Views[view].Modified);
      const QImage& picture =
          view == 0 ? Form().imgEditor->Picture() : Form().imgLibrary->Picture();
      EXPECT_TRUE(picture == FreshDraw(level, Palette))
          << (view == 0 ? "editor" : "library") << " picture differs from a fresh drawing";
    }
    ASSERT_EQ(EditBuffer->Width, Model.BufferWidth);
    ASSERT_EQ(EditBuffer->Height, Model.BufferHeight);
    for (int r = 0; r < Model.BufferHeight; ++r) {
      for (int c = 0; c < Model.BufferWidth; ++c) {
        ASSERT_EQ(EditBuffer->GetCell(c, r), Model.Buffer[r * Columns + c])
            << "buffer cell " << c << ", " << r;
      }
    }
  }

  void CheckPoint(const char* when) {
    ReleaseAll();
    const int view = Over;
    SendLeave();
    // The other view may still show its outline from when the pointer was last there.
    Leave(View(1 - view));
    Model.EnterOrLeave();
    CheckAgainstModel(when);
    SendEnter(view);
  }
};

TEST_P(PointerStress, LevelsAndPicturesFollowTheModel) {
  const TStressCase& c = GetParam();
  Random.seed(c.Seed);
  WriteSettings(c.Grid ? "[Grid]\nDrawGrid=1\nGridColor=4227327\n" : "[Grid]\nDrawGrid=0\n");
  SetUpLibrary();
  StartEditor();
  ASSERT_EQ(Settings->DrawGrid, c.Grid);
  if (c.Commands) {
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    Model.Views[1].SavedCells = Model.Views[1].Cells;
    Model.Views[1].Untitled = false;
  }
  SendEnter(0);
  for (int nextCheck = CheckEvery, nextPaint = PaintEvery; Sent < c.Events;) {
    OneEvent();
    if (c.Commands) {
      CheckInvariants();
      if (HasFatalFailure()) {
        return;
      }
    }
    if (Sent >= nextPaint) {
      // The window paints between bursts of input, as it does under a real event loop; the
      // requested repaints would otherwise pile up without end.
      nextPaint += PaintEvery;
      QApplication::processEvents();
    }
    if (Sent >= nextCheck && Sent < c.Events) {
      nextCheck += CheckEvery;
      CheckPoint("at a check point");
      if (HasFatalFailure()) {
        return;
      }
    }
  }
  CheckPoint("at the end");
  std::cout << "[ figures  ] seed " << c.Seed << ", grid " << (c.Grid ? "on" : "off") << ": "
            << Sent << " events: " << Counts[0] << " presses, " << Counts[1] << " moves, "
            << Counts[2] << " releases, " << Counts[3] << " enters, " << Counts[4] << " leaves, "
            << Counts[5] << " palette picks; " << CommandCounts[0] << " undos, " << CommandCounts[1]
            << " redos, " << CommandCounts[2] << " news, " << CommandCounts[3] << " saves"
            << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Seeded, PointerStress,
                         ::testing::Values(TStressCase{"GridOff", false, 1234567u},
                                           TStressCase{"GridOn", true, 7654321u},
                                           TStressCase{"Commands", false, 2468013u, true, 1500},
                                           TStressCase{"CommandsGrid", true, 1357924u, true, 1500}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
