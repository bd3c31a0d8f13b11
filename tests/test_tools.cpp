// The editing tools through the real window: each tool's gesture changes the cells its model
// operation changes, is one undo step named after it, and its undo gives back the cells and the
// pixels; the select tool's selection, move and Edit commands; the picker; skipping code 0; and
// a random run of every tool and command whose history must lead back to the start.
#include "EditorFixture.h"
#include "level/TcellToolsU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/TcellDockU.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every cell a code of its own, with stretches of one code for the fills to follow.
void FillPattern(TEditLevel& level) {
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const bool band = r >= 10 && r < 14;
      level.SetCell(c, r, band ? 0x0040 : TRawLevel::IndexToCode((r * 7 + c) % 474));
    }
  }
}

void SetBuffer(int width, int height, int first) {
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      EditBuffer->SetCell(j, i, TRawLevel::IndexToCode(first + i * 16 + j));
    }
  }
  EditBuffer->Width = width;
  EditBuffer->Height = height;
}

// A buffer of code 0 alone.
void ClearBuffer(int width, int height) {
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      EditBuffer->SetCell(j, i, 0);
    }
  }
  EditBuffer->Width = width;
  EditBuffer->Height = height;
}

bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

int CellPixel(int cell) {
  return cell * 16 + 5;
}

// One level view of the window, by name.
struct TViewSide {
  const char* Name;
  TImage* TMainForm::*Image;
  TEditLevel** Level;
};
const TViewSide Sides[] = {{"Editor", &TMainForm::imgEditor, &EditorLevel},
                           {"Library", &TMainForm::imgLibrary, &LibraryLevel}};

class Tools : public EditorTest {
 protected:
  void StartEditor() {
    EditorTest::StartEditor();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }
  void UseTool(const char* shortcut) {
    QTest::keyClick(&Form(), QKeySequence(QString::fromUtf8(shortcut))[0].key());
  }
  QAction* ToolItem(const char* text) {
    for (QAction* action : Form().mnuToolsItems) {
      if (action->text() == QString::fromUtf8(text)) {
        return action;
      }
    }
    return nullptr;
  }
  static void Click(QWidget* image, int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QPoint at(CellPixel(col), CellPixel(row));
    QTest::mouseClick(image, Qt::LeftButton, modifiers, at);
  }
  static void Drag(QWidget* image, int c1, int r1, int c2, int r2) {
    EditorTest::Press(image, Qt::LeftButton, CellPixel(c1), CellPixel(r1));
    EditorTest::Move(image, CellPixel((c1 + c2) / 2), CellPixel((r1 + r2) / 2), Qt::LeftButton);
    EditorTest::Move(image, CellPixel(c2), CellPixel(r2), Qt::LeftButton);
    EditorTest::Release(image, Qt::LeftButton, CellPixel(c2), CellPixel(r2));
  }
};

TEST_F(Tools, TheToolsMenuAndBarOfferEachToolWithItsShortcutAndOneIsChecked) {
  StartEditor();
  const char* expected[][2] = {{"&Stamp", "B"},          {"&Eraser", "E"}, {"Bucket &Fill", "F"},
                               {"&Rectangle Fill", "R"}, {"S&elect", "S"}, {"&Picker", "I"}};
  ASSERT_EQ(Form().mnuToolsItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    QAction* item = Form().mnuToolsItems[i];
    EXPECT_EQ(item->text().toStdString(), expected[i][0]);
    EXPECT_EQ(item->shortcut().toString().toStdString(), expected[i][1]);
    EXPECT_TRUE(item->toolTip().endsWith(QString("(%1)").arg(expected[i][1])))
        << item->toolTip().toStdString();
    EXPECT_TRUE(Form().tbTools->actions().contains(item));
    EXPECT_EQ(item->isChecked(), i == 0);
  }
  UseTool("F");
  EXPECT_TRUE(ToolItem("Bucket &Fill")->isChecked());
  EXPECT_FALSE(ToolItem("&Stamp")->isChecked());
  UseTool("B");
  EXPECT_TRUE(ToolItem("&Stamp")->isChecked());
}

// Every tool brings its own key; none may take one that another item of the menus has.
TEST_F(Tools, NoTwoItemsOfTheMenusShareAKey) {
  StartEditor();
  std::vector<std::pair<QString, QString>> keys;
  std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
    for (const QAction* action : actions) {
      if (action->menu() != nullptr) {
        collect(action->menu()->actions());
      }
      for (const QKeySequence& key : action->shortcuts()) {
        keys.emplace_back(key.toString(), action->text());
      }
    }
  };
  collect(Form().MainMenu1->actions());
  // The tools' six, Undo's and Redo's three, the zoom's five and the rest.
  EXPECT_GE(keys.size(), 25u);
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    EXPECT_NE(keys[i - 1].first, keys[i].first)
        << keys[i - 1].second.toStdString() << " and " << keys[i].second.toStdString();
  }
}

// Each tool's gesture gives exactly what its operation gives on a copy of the level, as one step
// named after it, whose undo restores cells and pixels, in both views.
TEST_F(Tools, EachToolIsOneNamedStepThatUndoesExactly) {
  struct TCase {
    const char* Name;
    const char* Shortcut;
    const char* Step;
    std::function<void(QWidget*)> Gesture;
    std::function<void(TEditLevel&, TLevelHistory&)> Model;
  };
  const std::vector<TCase> cases = {
      {"eraser drag", "E", "Erase", [](QWidget* v) { Drag(v, 3, 3, 6, 3); },
       [](TEditLevel& l, TLevelHistory& h) {
         for (int c = 3; c <= 6; ++c) {
           TCellTools::Erase(l, h, c, 3, 2, 2);
         }
       }},
      {"bucket fill", "F", "Fill", [](QWidget* v) { Click(v, 20, 11); },
       [](TEditLevel& l, TLevelHistory& h) {
         TCellTools::BucketFill(l, h, *EditBuffer, 20, 11, false);
       }},
      {"fill all of a code", "F", "Fill", [](QWidget* v) { Click(v, 0, 0, Qt::ShiftModifier); },
       [](TEditLevel& l, TLevelHistory& h) {
         TCellTools::FillAllOfCode(l, h, *EditBuffer, 0, 0, false);
       }},
      {"rectangle fill", "R", "Fill Rectangle", [](QWidget* v) { Drag(v, 9, 20, 2, 25); },
       [](TEditLevel& l, TLevelHistory& h) {
         TCellTools::FillRect(l, h, *EditBuffer, 9, 20, 2, 25, false);
       }},
  };
  for (const TViewSide& side : Sides) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(side.Name) + ", " + c.Name);
      StartEditor();
      TEditLevel& level = **side.Level;
      FillPattern(level);
      TImage* image = Form().*side.Image;
      (side.Level == &EditorLevel ? Form().RedrawEditorView() : Form().RedrawLibraryView());
      SetBuffer(2, 2, 100);
      const TEditLevel before = level;
      const QImage pictureBefore = FreshDraw(level, Palette);
      TEditLevel expected = level;
      TLevelHistory scratch;
      scratch.BeginStep();
      c.Model(expected, scratch);
      UseTool(c.Shortcut);
      Enter(image, 1, 1);
      c.Gesture(image);
      Leave(image);
      EXPECT_TRUE(SameCells(level, expected));
      EXPECT_FALSE(SameCells(level, before));
      EXPECT_TRUE(level.Modified);
      EXPECT_EQ(image->Picture(), FreshDraw(level, Palette));
      EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), UndoMenuText(c.Step, side.Name));
      Form().mnuEditUndo->trigger();
      EXPECT_TRUE(SameCells(level, before));
      EXPECT_EQ(image->Picture(), pictureBefore);
      EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
      StopEditor();
    }
  }
}

// A gesture that changes no cell leaves no step behind and the level unmodified, however it
// ends, so that leaving the editor asks nothing: the buffer is all code 0 over empty cells.
TEST_F(Tools, AGestureThatChangesNothingIsNoStep) {
  // An eraser drag over empty cells, ended by `end` with the left button still held.
  const auto eraseEndedBy = [](std::function<void(QWidget*)> end) {
    return [end](QWidget* v) {
      Press(v, Qt::LeftButton, CellPixel(3), CellPixel(3));
      Move(v, CellPixel(6), CellPixel(4), Qt::LeftButton);
      end(v);
    };
  };
  const struct {
    const char* Name;
    const char* Shortcut;
    std::function<void(QWidget*)> Gesture;
  } cases[] = {
      {"fill", "F", [](QWidget* v) { Click(v, 4, 4); }},
      {"fill all of a code", "F", [](QWidget* v) { Click(v, 4, 4, Qt::ShiftModifier); }},
      {"rectangle fill", "R", [](QWidget* v) { Drag(v, 2, 2, 9, 6); }},
      {"eraser click", "E", [](QWidget* v) { Click(v, 4, 4); }},
      {"eraser drag", "E", [](QWidget* v) { Drag(v, 3, 3, 20, 9); }},
      {"eraser drag ended by a second button", "E", eraseEndedBy([](QWidget* v) {
         Press(v, Qt::RightButton, CellPixel(7), CellPixel(4));
         Release(v, Qt::RightButton, CellPixel(7), CellPixel(4));
         Release(v, Qt::LeftButton, CellPixel(7), CellPixel(4));
       })},
      {"eraser drag ended by leaving", "E", eraseEndedBy([](QWidget* v) { Leave(v); })},
      {"eraser drag ended by another tool", "E",
       eraseEndedBy([](QWidget* v) { QTest::keyClick(v->window(), Qt::Key_S); })},
  };
  for (const TViewSide& side : Sides) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(side.Name) + ", " + c.Name);
      StartEditor();
      Dialogs->Asked.clear();
      (*side.Level)->SetCell(60, 50, 0x3001);  // work elsewhere, which the gesture must keep
      (side.Level == &EditorLevel ? Form().RedrawEditorView() : Form().RedrawLibraryView());
      ClearBuffer(3, 2);
      const TEditLevel before = **side.Level;
      TImage* image = Form().*side.Image;
      UseTool(c.Shortcut);
      Enter(image, 1, 1);
      c.Gesture(image);
      Leave(image);
      EXPECT_EQ(MouseMode, mmIdle);
      EXPECT_TRUE(SameCells(**side.Level, before));
      EXPECT_FALSE((*side.Level)->Modified);
      EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
      EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), "&Undo");
      EXPECT_TRUE(Form().lblStatusModified->isHidden());
      EXPECT_TRUE(Form().close());
      EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{});
      StopEditor();
    }
  }
}

// Over a cell, each tool says what a click there would do; the stamp keeps the cell's own text.
TEST_F(Tools, TheStatusBarSaysWhatEachToolWillDo) {
  StartEditor();
  FillPattern(*EditorLevel);
  SetBuffer(2, 3, 3);
  const std::string cell = CellStatusText("Editor", 5, 12, EditorLevel->GetCell(5, 12));
  struct TCase {
    const char* Shortcut;
    std::string Expected;
  };
  for (const TCase& c : {TCase{"B", cell}, TCase{"E", "Editor: Erase 2 x 3 cells"},
                         TCase{"F", "Editor: Fill 512 cells of code 0x0040"},
                         TCase{"R", "Editor: Fill a rectangle with the 2 x 3 buffer"},
                         TCase{"I",
                               "Editor: Pick code 0x0040, background tile 2 (a right click "
                               "picks in any tool)"},
                         TCase{"S", "Editor: Select cells"}}) {
    UseTool(c.Shortcut);
    Move(Form().imgEditor, CellPixel(5), CellPixel(12));
    EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), c.Expected) << c.Shortcut;
  }
  Press(Form().imgEditor, Qt::LeftButton, CellPixel(4), CellPixel(11));
  Move(Form().imgEditor, CellPixel(7), CellPixel(12), Qt::LeftButton);
  Release(Form().imgEditor, Qt::LeftButton, CellPixel(7), CellPixel(12));
  Move(Form().imgEditor, CellPixel(5), CellPixel(12));
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), "Editor: Move 4 x 2 cells");
}

// The status bar says what the state is now, whatever changed it: a drag, a modifier key, a
// command or a tool key, without a move of the pointer after it.
TEST_F(Tools, TheStatusBarFollowsEveryChangeOfWhatItDescribes) {
  StartEditor();
  FillPattern(*EditorLevel);
  EditorLevel->SetCell(20, 30, 0x0040);  // the band's code once more, away from the band
  Form().RedrawEditorView();
  SetBuffer(1, 1, 3);
  QWidget* view = Form().imgEditor;
  const auto status = [this] { return Form().StatusBar1->currentMessage().toStdString(); };
  const auto fillText = [](bool wholeLevel, int col = 5, int row = 12) {
    return "Editor: " + TCellTools::DescribeFill(TCellTools::PreviewFill(
                            *EditorLevel, *EditBuffer, col, row, wholeLevel, false));
  };
  const auto paste = [this](const char* text) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    QTest::keyClick(&Form(), Qt::Key_V, Qt::ControlModifier);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Do;
    std::function<std::string()> Expected;
  };
  const TCase cases[] = {
      {"a 6 x 4 selection dragged to move it",
       [&] {
         UseTool("S");
         Drag(view, 2, 2, 7, 5);
         Press(view, Qt::LeftButton, CellPixel(3), CellPixel(3));
         Move(view, CellPixel(4), CellPixel(4), Qt::LeftButton);
       },
       [] { return std::string("Editor: moving 6 x 4 cells"); }},
      {"the move released", [&] { Release(view, Qt::LeftButton, CellPixel(4), CellPixel(4)); },
       [] { return std::string("Editor: Move 6 x 4 cells"); }},
      {"Delete over the selection",
       [&] {
         Move(view, CellPixel(40), CellPixel(40));
         QTest::keyClick(&Form(), Qt::Key_Delete);
       },
       [] { return std::string("Editor: Select cells"); }},
      {"a tool key", [&] { UseTool("F"); }, [&] { return fillText(false, 40, 40); }},
      {"Bucket Fill over the band", [&] { Move(view, CellPixel(5), CellPixel(12)); },
       [&] { return fillText(false); }},
      {"Shift pressed without a move",
       [&] { QTest::keyPress(&Form(), Qt::Key_Shift, Qt::ShiftModifier); },
       [&] { return fillText(true); }},
      {"Shift released without a move",
       [&] { QTest::keyRelease(&Form(), Qt::Key_Shift, Qt::NoModifier); },
       [&] { return fillText(false); }},
      // Alt+click picks in every tool, unless the window manager takes it.
      {"Alt pressed without a move",
       [&] { QTest::keyPress(&Form(), Qt::Key_Alt, Qt::AltModifier); },
       [] {
         return "Editor: " + PickNoteStatusText(EditorLevel->GetCell(5, 12), TPickBy::AltClick);
       }},
      // Alt released alone opens the menu bar, which Esc closes again.
      {"Alt released",
       [&] {
         QTest::keyRelease(&Form(), Qt::Key_Alt, Qt::NoModifier);
         if (QWidget* menu = QApplication::focusWidget(); menu == Form().MainMenu1) {
           QTest::keyClick(menu, Qt::Key_Escape);
         }
         Move(view, CellPixel(5), CellPixel(12));
       },
       [&] { return fillText(false); }},
      {"a paste that fails", [&] { paste("no codes here"); },
       [] {
         return std::string(
             "The clipboard's text is no block of tile codes: row 1, code 1 is not a "
             "hexadecimal code");
       }},
      {"a paste that works", [&] { paste("0x0800,0x0800"); }, [] { return PasteStatusText(2, 1); }},
      {"a tool key after the paste", [&] { UseTool("I"); },
       [] {
         return "Editor: " + PickNoteStatusText(EditorLevel->GetCell(5, 12), TPickBy::PickerTool);
       }},
      {"Cut",
       [&] {
         UseTool("S");
         Move(view, CellPixel(5), CellPixel(12));
         Form().mnuEditSelectAll->trigger();
         paste("zz");
         QTest::keyClick(&Form(), Qt::Key_X, Qt::ControlModifier);
       },
       [] { return std::string("Editor: Move 128 x 90 cells"); }},
      {"Undo", [&] { Form().mnuEditUndo->trigger(); },
       [] { return std::string("Editor: Move 128 x 90 cells"); }},
  };
  Enter(view, 1, 1);
  for (const TCase& c : cases) {
    c.Do();
    EXPECT_EQ(status(), c.Expected()) << c.Name;
  }
  EXPECT_EQ(EditBuffer->Width, LevelWidth) << "the cut level is the buffer";
  EXPECT_EQ(EditorLevel->GetCell(5, 12), 0x0040) << "the cut is undone";
  Leave(view);
}

TEST_F(Tools, ThePickerAndAltClickMakeTheCellTheBuffer) {
  StartEditor();
  FillPattern(*LibraryLevel);
  LibraryLevel->SetCell(7, 8, static_cast<std::int16_t>(0x0465));  // low bits set
  Form().RedrawLibraryView();
  for (const bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt+click in the stamp tool" : "the picker");
    UseTool(alt ? "B" : "I");
    SetBuffer(3, 3, 1);
    Click(Form().imgLibrary, 7, 8, alt ? Qt::AltModifier : Qt::NoModifier);
    EXPECT_EQ(EditBuffer->Width, 1);
    EXPECT_EQ(EditBuffer->Height, 1);
    EXPECT_EQ(EditBuffer->GetCell(0, 0), 0x0465);
    EXPECT_FALSE(LibraryLevel->Modified);
    EXPECT_EQ(Form().lblStatusBuffer->text(), "Buffer 1 x 1");
    // The preview shows the tile of the cell (the test palette's red tells the tile).
    EXPECT_EQ(qRed(Form().imgBuffer->Picture().pixel(128, 128)),
              qRed(PaletteTile(Palette, TRawLevel::CodeToIndex(0x0465)).pixel(8, 8)));
  }
}

TEST_F(Tools, SelectMoveCopyCutDeleteAndDrop) {
  StartEditor();
  FillPattern(*EditorLevel);
  Form().RedrawEditorView();
  QWidget* view = Form().imgEditor;
  const TEditLevel original = *EditorLevel;
  UseTool("S");
  Enter(view, 1, 1);
  Drag(view, 4, 2, 6, 3);  // 3 x 2 cells
  EXPECT_TRUE(Form().EditorRect.RectShown);
  EXPECT_EQ(OutlineOf(Form().EditorRect), PixelRect(64, 32, 112, 64));
  Move(view, CellPixel(30), CellPixel(30));  // the outline stays on the selection
  EXPECT_EQ(OutlineOf(Form().EditorRect), PixelRect(64, 32, 112, 64));

  QTest::keyClick(&Form(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(EditBuffer->Width, 3);
  EXPECT_EQ(EditBuffer->Height, 2);
  EXPECT_EQ(EditBuffer->GetCell(2, 1), original.GetCell(6, 3));
  EXPECT_FALSE(EditorLevel->Modified);

  // A drag inside the selection moves it, the cells it leaves becoming code 0: one step.
  Drag(view, 5, 2, 8, 5);
  TEditLevel moved = original;
  TLevelHistory scratch;
  scratch.BeginStep();
  TCellTools::MoveBlock(moved, scratch, 4, 2, 6, 3, 3, 3, false);
  EXPECT_TRUE(SameCells(*EditorLevel, moved));
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Move in Editor");
  EXPECT_EQ(OutlineOf(Form().EditorRect), PixelRect(112, 80, 160, 112));

  QTest::keyClick(&Form(), Qt::Key_Delete);
  for (int r = 5; r <= 6; ++r) {
    for (int c = 7; c <= 9; ++c) {
      EXPECT_EQ(EditorLevel->GetCell(c, r), 0) << c << "," << r;
    }
  }
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Delete in Editor");
  Form().mnuEditUndo->trigger();
  Form().mnuEditUndo->trigger();
  EXPECT_TRUE(SameCells(*EditorLevel, original));

  QTest::keyClick(&Form(), Qt::Key_Escape);
  EXPECT_FALSE(Form().EditorRect.RectShown);
  Leave(view);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));

  // Select All, then Cut: everything goes to the buffer and the level is empty.
  Enter(view, 1, 1);
  QTest::keyClick(&Form(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&Form(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(EditBuffer->Width, LevelWidth);
  EXPECT_EQ(EditBuffer->Height, LevelHeight);
  EXPECT_EQ(EditBuffer->GetCell(127, 89), original.GetCell(127, 89));
  EXPECT_TRUE(std::all_of(std::begin(EditorLevel->Cells), std::end(EditorLevel->Cells),
                          [](std::int16_t code) { return code == 0; }));
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Cut in Editor");
}

// Cut, Copy and Delete take a selection: they can be chosen exactly while a view has one, from
// the menu and from their keys alike.
TEST_F(Tools, CutCopyAndDeleteCanBeChosenOnlyWithASelection) {
  StartEditor();
  FillPattern(*EditorLevel);
  const TEditLevel original = *EditorLevel;
  const auto expectEnabled = [this](bool enabled, const char* when) {
    for (QAction* item : {Form().mnuEditCut, Form().mnuEditCopy, Form().mnuEditDelete}) {
      EXPECT_EQ(item->isEnabled(), enabled) << item->text().toStdString() << " " << when;
    }
  };
  expectEnabled(false, "at start");
  QTest::keyClick(&Form(), Qt::Key_Delete);
  QTest::keyClick(&Form(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(SameCells(*EditorLevel, original));
  EXPECT_FALSE(Form().mnuEditUndo->isEnabled()) << "no step made by the keys";
  UseTool("S");
  for (const TViewSide& side : Sides) {
    SCOPED_TRACE(side.Name);
    QWidget* view = Form().*side.Image;
    Enter(view, 1, 1);
    Drag(view, 2, 2, 4, 4);
    expectEnabled(true, "with a selection");
    QTest::keyClick(&Form(), Qt::Key_Escape);
    expectEnabled(false, "after Select None");
    Leave(view);
  }
  Form().mnuEditSelectAll->trigger();
  expectEnabled(true, "after Select All");
  UseTool("B");
  expectEnabled(false, "after another tool dropped the selection");
}

// Both level views hold a selection; every Edit command acts on the active one alone, however
// it became active: a drag, Tab, the wheel, or last among the level views while the palette or
// the buffer is active (the Edit menu has nothing to do in those two).
TEST_F(Tools, EveryEditCommandActsOnTheActiveLevelViewAlone) {
  StartEditor();
  FillPattern(*EditorLevel);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      LibraryLevel->SetCell(c, r, TRawLevel::IndexToCode((r * 5 + c + 100) % 474));
    }
  }
  // Of different sizes, so that the buffer tells whose block it holds.
  const TCellRect editorCells{2, 2, 4, 4};
  const TCellRect libraryCells{6, 6, 9, 7};
  const auto selectIn = [this](TImage* image, const TCellRect& cells) {
    Enter(image, 1, 1);
    Drag(image, cells.Left, cells.Top, cells.Right, cells.Bottom);
    Leave(image);
  };
  const auto tabTo = [this](QWidget* box) {
    for (int i = 0; i < 12 && !box->isAncestorOf(QApplication::focusWidget()) &&
                    QApplication::focusWidget() != box;
         ++i) {
      QTest::keyClick(Form().windowHandle(), Qt::Key_Tab);
      QApplication::processEvents();
    }
    ASSERT_TRUE(QApplication::focusWidget() == box ||
                box->isAncestorOf(QApplication::focusWidget()));
  };
  const auto wheelIn = [](QWidget* box) {
    QWidget* viewport = static_cast<QAbstractScrollArea*>(box)->viewport();
    QWheelEvent event(QPointF(10, 10), QPointF(viewport->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
  };
  struct TActivation {
    const char* Name;
    // The target's selection is made after the other's, so that its drag makes it active.
    bool TargetLast;
    std::function<void(QWidget* targetBox)> Do;
  };
  const TActivation activations[] = {
      {"a drag in it", true, [](QWidget*) {}},
      {"Tab to it", false, [&](QWidget* box) { tabTo(box); }},
      {"a wheel turn in it", false, [&](QWidget* box) { wheelIn(box); }},
      {"then a wheel turn in the palette", true, [&](QWidget*) { wheelIn(Form().sbxPalette); }},
      {"then a wheel turn in the buffer", true, [&](QWidget*) { wheelIn(Form().sbxBuffer); }},
  };
  const char* const commands[] = {"Copy", "Cut", "Delete", "Select All", "Select None"};
  for (const bool libraryTarget : {false, true}) {
    const TViewSide& target = Sides[libraryTarget ? 1 : 0];
    const TViewSide& other = Sides[libraryTarget ? 0 : 1];
    const TCellRect& cells = libraryTarget ? libraryCells : editorCells;
    const TCellRect& otherCells = libraryTarget ? editorCells : libraryCells;
    QWidget* targetBox =
        libraryTarget ? static_cast<QWidget*>(Form().sbxLibrary) : Form().sbxEditor;
    QWidget* otherBox = libraryTarget ? static_cast<QWidget*>(Form().sbxEditor) : Form().sbxLibrary;
    for (const TActivation& activation : activations) {
      for (const std::string command : commands) {
        SCOPED_TRACE(std::string(target.Name) + ", " + activation.Name + ", " + command);
        // Another tool drops both selections, so that each drag starts a new one.
        UseTool("B");
        UseTool("S");
        if (activation.TargetLast) {
          selectIn(Form().*other.Image, otherCells);
          selectIn(Form().*target.Image, cells);
        } else {
          selectIn(Form().*target.Image, cells);
          selectIn(Form().*other.Image, otherCells);
        }
        activation.Do(targetBox);
        const TEditLevel before = **target.Level;
        const TEditLevel otherBefore = **other.Level;
        SetBuffer(1, 1, 3);
        const auto expectBufferOf = [&](const TCellRect& block, const TEditLevel& level) {
          EXPECT_EQ(EditBuffer->Width, block.Right - block.Left + 1);
          EXPECT_EQ(EditBuffer->Height, block.Bottom - block.Top + 1);
          EXPECT_EQ(EditBuffer->GetCell(0, 0), level.GetCell(block.Left, block.Top));
        };
        const auto expectCleared = [&] {
          for (int r = 0; r < LevelHeight; ++r) {
            for (int c = 0; c < LevelWidth; ++c) {
              const bool inside =
                  c >= cells.Left && c <= cells.Right && r >= cells.Top && r <= cells.Bottom;
              ASSERT_EQ((*target.Level)->GetCell(c, r), inside ? 0 : before.GetCell(c, r))
                  << c << ", " << r;
            }
          }
        };
        if (command == "Copy") {
          Form().mnuEditCopy->trigger();
          expectBufferOf(cells, before);
          EXPECT_TRUE(SameCells(**target.Level, before));
        } else if (command == "Cut") {
          Form().mnuEditCut->trigger();
          expectBufferOf(cells, before);
          expectCleared();
          Form().mnuEditUndo->trigger();
        } else if (command == "Delete") {
          Form().mnuEditDelete->trigger();
          expectCleared();
          Form().mnuEditUndo->trigger();
        } else if (command == "Select All") {
          Form().mnuEditSelectAll->trigger();
          Form().mnuEditCopy->trigger();
          expectBufferOf({0, 0, LevelWidth - 1, LevelHeight - 1}, before);
        } else {
          Form().mnuEditDeselect->trigger();
          EXPECT_FALSE(Form().mnuEditCopy->isEnabled());
          // The other level's selection is still there for its own commands.
          tabTo(otherBox);
          Form().mnuEditCopy->trigger();
          expectBufferOf(otherCells, otherBefore);
        }
        EXPECT_TRUE(SameCells(**target.Level, before)) << "after Undo";
        EXPECT_TRUE(SameCells(**other.Level, otherBefore)) << "the other level";
      }
    }
  }
}

TEST_F(Tools, AClickOutsideTheSelectionDropsIt) {
  StartEditor();
  UseTool("S");
  QWidget* view = Form().imgLibrary;
  Enter(view, 1, 1);
  Drag(view, 2, 2, 4, 4);
  Click(view, 40, 40);
  Leave(view);
  QTest::keyClick(&Form(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(EditBuffer->Width, 1) << "nothing selected, nothing copied";
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
}

// With Skip Code 0 on, the buffer's empty cells leave what is under them; the choice is
// remembered in a section of its own, the eleven keys left as they were.
TEST_F(Tools, SkipCodeZeroKeepsWhatIsUnderTheBufferAndIsRemembered) {
  const std::string settings = "[General]\nDrawGrid=0\n";
  WriteSettings(settings);
  StartEditor();
  FillPattern(*EditorLevel);
  const std::int16_t under = EditorLevel->GetCell(11, 21);
  SetBuffer(2, 1, 5);
  EditBuffer->SetCell(1, 0, 0);
  Form().mnuToolsSkipZero->trigger();
  ASSERT_TRUE(Form().mnuToolsSkipZero->isChecked());
  Click(Form().imgEditor, 10, 21);
  EXPECT_EQ(EditorLevel->GetCell(10, 21), TRawLevel::IndexToCode(5));
  EXPECT_EQ(EditorLevel->GetCell(11, 21), under);
  EXPECT_EQ(ReadSettings(), settings + "[Tools]\nSkipZero=1\n");
  StopEditor();
  StartEditor();
  EXPECT_TRUE(Form().mnuToolsSkipZero->isChecked());
}

// A stamp changes what PasteInto would (or, skipping code 0, only the buffer's other cells), and
// the picture then shows exactly the level: over cells partly the same, on the grid's edges, and
// where nothing changes at all.
TEST_F(Tools, AStampChangesAndRedrawsExactlyTheCellsItsBlockChanges) {
  const struct {
    const char* Name;
    bool SkipZero;
    int Col, Row;
  } cases[] = {
      {"inside", false, 20, 30},
      {"inside, skipping 0", true, 20, 30},
      {"over the right and bottom edges", false, LevelWidth - 2, LevelHeight - 1},
      {"over the edges, skipping 0", true, LevelWidth - 1, LevelHeight - 2},
      {"onto the same block again", false, 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartEditor();
    FillPattern(*EditorLevel);
    Form().RedrawEditorView();
    SetBuffer(4, 3, 100);
    EditBuffer->SetCell(1, 1, 0);
    // One column of the buffer already lies there, and one cell of code 0 lies over code 0.
    for (int i = 0; i < 3; ++i) {
      EditorLevel->SetCell(std::min(c.Col + 2, LevelWidth - 1),
                           std::min(c.Row + i, LevelHeight - 1), EditBuffer->GetCell(2, i));
    }
    Form().RedrawEditorView();
    if (c.SkipZero) {
      Form().mnuToolsSkipZero->trigger();
    }
    TEditLevel expected = *EditorLevel;
    for (int i = 0; i < 3 && c.Row + i < LevelHeight; ++i) {
      for (int j = 0; j < 4 && c.Col + j < LevelWidth; ++j) {
        if (!c.SkipZero || EditBuffer->GetCell(j, i) != 0) {
          expected.SetCell(c.Col + j, c.Row + i, EditBuffer->GetCell(j, i));
        }
      }
    }
    QWidget* view = Form().imgEditor;
    Enter(view, 1, 1);
    Click(view, c.Col, c.Row);
    if (std::string(c.Name) == "onto the same block again") {
      Click(view, c.Col, c.Row);
    }
    Leave(view);
    EXPECT_TRUE(SameCells(*EditorLevel, expected));
    EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
    EXPECT_TRUE(Form().EditorDocument().CanUndo());
    StopEditor();
  }
}

TEST_F(Tools, TheToolBarCanBeHiddenAndStaysSo) {
  StartEditor();
  EXPECT_TRUE(Form().tbTools->isVisible());
  Form().mnuViewToolBar->trigger();
  EXPECT_FALSE(Form().tbTools->isVisible());
  StopEditor();
  EXPECT_NE(ReadSettings().find("[View]\nToolBar=0\n"), std::string::npos) << ReadSettings();
  StartEditor();
  EXPECT_FALSE(Form().tbTools->isVisible());
  EXPECT_FALSE(Form().mnuViewToolBar->isChecked());
}

// Every tool and command at random, in both views: the pictures always show their levels, and
// the history leads back to the start and forward to the end.
TEST_F(Tools, RandomToolsAndCommandsKeepPicturesAndHistoryTrue) {
  std::mt19937 random(424242);
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  StartEditor();
  FillPattern(*EditorLevel);
  FillPattern(*LibraryLevel);
  Form().RedrawEditorView();
  Form().RedrawLibraryView();
  const TEditLevel startEditor = *EditorLevel;
  const char* shortcuts[] = {"B", "E", "F", "R", "S", "I"};
  for (int step = 0; step < 400; ++step) {
    const TViewSide& side = Sides[between(0, 1)];
    QWidget* view = Form().*side.Image;
    Enter(view, 1, 1);
    const int roll = between(0, 9);
    if (roll < 2) {
      UseTool(shortcuts[between(0, 5)]);
    } else if (roll < 6) {
      Drag(view, between(0, 127), between(0, 89), between(0, 127), between(0, 89));
    } else if (roll < 7) {
      Click(view, between(0, 127), between(0, 89),
            between(0, 3) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
    } else if (roll < 8) {
      const Qt::Key keys[] = {Qt::Key_C, Qt::Key_X, Qt::Key_A, Qt::Key_V};
      QTest::keyClick(&Form(), keys[between(0, 3)], Qt::ControlModifier);
    } else if (roll < 9) {
      QTest::keyClick(&Form(), between(0, 1) ? Qt::Key_Delete : Qt::Key_Escape);
    } else {
      SetBuffer(between(1, 4), between(1, 3), between(0, 300));
    }
    Leave(view);
    ASSERT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette)) << "step " << step;
    ASSERT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette)) << "step " << step;
  }
  // Back through the editor's whole history: its first state comes back, unmodified.
  const TEditLevel endEditor = *EditorLevel;
  Form().EditorDocument().EndEdit();
  while (Form().EditorDocument().CanUndo()) {
    Form().EditorDocument().Undo();
  }
  EXPECT_TRUE(SameCells(*EditorLevel, startEditor));
  EXPECT_FALSE(Form().EditorDocument().Modified());
  while (Form().EditorDocument().CanRedo()) {
    Form().EditorDocument().Redo();
  }
  EXPECT_TRUE(SameCells(*EditorLevel, endEditor));
}

// What the view shows on the screen: its picture, with the overlays on top.
QImage Shown(QWidget* image) {
  return image->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The stamp preview shows the buffer half transparent inside the footprint, on the screen only;
// the picture and the outline stay as they are.
TEST_F(Tools, TheStampPreviewIsOnTheScreenOnly) {
  StartEditor();
  SetBuffer(2, 1, 40);
  QWidget* view = Form().imgEditor;
  Enter(view, 1, 1);
  Move(view, CellPixel(3), CellPixel(4));
  const QImage shown = Shown(view);
  const QImage picture = Form().imgEditor->Picture();
  EXPECT_EQ(picture, WithOutline(FreshDraw(*EditorLevel, Palette), PixelRect(48, 64, 80, 80),
                                 Form().imgEditor->Canvas().Pen.Color));
  // Inside the footprint: halfway between the picture and the buffer's tile.
  const QRgb under = picture.pixel(3 * 16 + 8, 4 * 16 + 8);
  const QRgb tile = PaletteTile(Palette, 40).pixel(8, 8);
  const QRgb seen = shown.pixel(3 * 16 + 8, 4 * 16 + 8);
  EXPECT_NEAR(qRed(seen), (qRed(under) + qRed(tile)) / 2, 1);
  EXPECT_NEAR(qBlue(seen), (qBlue(under) + qBlue(tile)) / 2, 1);
  // The outline's pixels and everything outside the footprint are the picture's.
  EXPECT_EQ(shown.pixel(48, 64), picture.pixel(48, 64));
  EXPECT_EQ(shown.copy(0, 0, 48, 1440), picture.copy(0, 0, 48, 1440));
  EXPECT_EQ(shown.copy(80, 0, 1968, 1440), picture.copy(80, 0, 1968, 1440));

  // Off, and while another tool is active, the screen shows the picture alone.
  Form().mnuViewStampPreview->trigger();
  EXPECT_EQ(Shown(view), Form().imgEditor->Picture());
  Form().mnuViewStampPreview->trigger();
  UseTool("F");
  Move(view, CellPixel(5), CellPixel(5));
  EXPECT_EQ(Shown(view), Form().imgEditor->Picture());
  Leave(view);
}

// Show Code Bits puts the number of a background code's low bits over its cell, and nothing
// over cells without them, on the screen only.
TEST_F(Tools, CodeBitsAreShownOverTheirCells) {
  WriteSettings("[View]\nStampPreview=0\n");
  StartEditor();
  EditorLevel->SetCell(2, 2, 0x0045);  // tile 2, bits 5
  EditorLevel->SetCell(4, 2, 0x0040);  // tile 2, no bits
  EditorLevel->SetCell(6, 2, 0x3005);  // an object: its low bits are its tile
  Form().RedrawEditorView();
  QWidget* view = Form().imgEditor;
  EXPECT_EQ(Shown(view), Form().imgEditor->Picture());
  Form().mnuViewCodeBits->trigger();
  const QImage shown = Shown(view);
  const QImage picture = Form().imgEditor->Picture();
  EXPECT_NE(shown.copy(32, 32, 16, 16), picture.copy(32, 32, 16, 16));
  EXPECT_EQ(shown.copy(64, 32, 16, 16), picture.copy(64, 32, 16, 16));
  EXPECT_EQ(shown.copy(96, 32, 16, 16), picture.copy(96, 32, 16, 16));
  EXPECT_EQ(picture, FreshDraw(*EditorLevel, Palette));
  Form().mnuViewCodeBits->trigger();
  EXPECT_EQ(Shown(view), Form().imgEditor->Picture());
}

// A Cell dock remembered as shown is up from the start, its fields built, and follows the
// pointer like one opened from the menu.
TEST_F(Tools, ACellDockRememberedShownIsUpFromTheStart) {
  WriteSettings("[View]\nCellDock=1\n");
  StartEditor();
  TCellDock& dock = *Form().dckCell;
  ASSERT_TRUE(dock.isVisible());
  ASSERT_NE(dock.edtCode, nullptr);
  EXPECT_TRUE(Form().mnuViewCellDock->isChecked());
  EXPECT_EQ(dock.lblCell->text(), "none");
  EditorLevel->SetCell(5, 6, 0x0123);
  Form().RedrawEditorView();
  QWidget* view = Form().imgEditor;
  Enter(view, 1, 1);
  Move(view, CellPixel(5), CellPixel(6));
  EXPECT_EQ(dock.lblCell->text(), "(5, 6) in Editor");
  EXPECT_EQ(dock.edtCode->text().toUpper().toStdString(), "0123");
  Leave(view);
}

// The Cell dock shows the cell under the pointer; its bit and code edits change that cell, or
// every cell of the selection for the bits, each as one step.
TEST_F(Tools, TheCellDockShowsAndSetsCodesUndoably) {
  StartEditor();
  EXPECT_FALSE(Form().dckCell->isVisible());
  Form().mnuViewCellDock->trigger();
  ASSERT_TRUE(Form().dckCell->isVisible());
  for (int c = 2; c <= 4; ++c) {
    EditorLevel->SetCell(c, 3, 0x0465);  // tile 35, bits 5
  }
  Form().RedrawEditorView();
  QWidget* view = Form().imgEditor;
  Enter(view, 1, 1);
  Move(view, CellPixel(2), CellPixel(3));
  TCellDock& dock = *Form().dckCell;
  EXPECT_EQ(dock.edtCode->text().toUpper().toStdString(), "0465");
  EXPECT_TRUE(dock.chkBits[0]->isChecked());
  EXPECT_FALSE(dock.chkBits[1]->isChecked());

  dock.chkBits[0]->click();  // bits 5 -> 4
  EXPECT_EQ(EditorLevel->GetCell(2, 3), 0x0464);
  EXPECT_EQ(EditorLevel->GetCell(3, 3), 0x0465);
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Set Bits in Editor");
  EXPECT_EQ(Form().imgEditor->Picture(),
            WithOutline(FreshDraw(*EditorLevel, Palette), OutlineOf(Form().EditorRect),
                        Form().imgEditor->Canvas().Pen.Color));
  Form().mnuEditUndo->trigger();
  EXPECT_EQ(EditorLevel->GetCell(2, 3), 0x0465);
  EXPECT_TRUE(dock.chkBits[0]->isChecked()) << "the dock follows the undo";

  dock.edtCode->selectAll();
  QTest::keyClicks(dock.edtCode, "3012");
  QTest::keyClick(dock.edtCode, Qt::Key_Return);
  EXPECT_EQ(EditorLevel->GetCell(2, 3), 0x3012);
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Set Code in Editor");
  Form().mnuEditUndo->trigger();

  // With a selection the bits go to every selected background cell.
  UseTool("S");
  Drag(view, 2, 3, 4, 3);
  dock.chkBits[1]->click();  // bits 5 -> 7
  for (int c = 2; c <= 4; ++c) {
    EXPECT_EQ(EditorLevel->GetCell(c, 3), 0x0467) << c;
  }
  Form().mnuEditUndo->trigger();
  for (int c = 2; c <= 4; ++c) {
    EXPECT_EQ(EditorLevel->GetCell(c, 3), 0x0465) << c;
  }
  EXPECT_FALSE(EditorLevel->Modified);
  Leave(view);
}

// With a selection the dock keeps to it wherever the pointer goes on its way to the dock, says
// which level it is in, and a typed code, like the bits, goes to every selected cell; Ctrl+Z in
// its fields takes back the level's step, as Edit > Undo does.
TEST_F(Tools, TheCellDockEditsTheWholeSelectionWhereverThePointerGoes) {
  StartEditor();
  Form().mnuViewCellDock->trigger();
  TCellDock& dock = *Form().dckCell;
  ASSERT_TRUE(dock.isVisible());
  for (int c = 2; c <= 4; ++c) {
    EditorLevel->SetCell(c, 3, 0x0465);
  }
  Form().RedrawEditorView();
  const TEditLevel library = *LibraryLevel;
  QWidget* editor = Form().imgEditor;
  QWidget* libraryView = Form().imgLibrary;
  Enter(libraryView, 1, 1);
  Move(libraryView, CellPixel(63), CellPixel(6));
  EXPECT_EQ(dock.lblCell->text(), "(63, 6) in Library");
  Leave(libraryView);
  UseTool("S");
  Enter(editor, 1, 1);
  Drag(editor, 2, 3, 4, 3);
  // On the way to the dock: other cells of the editor, then the library.
  Move(editor, CellPixel(9), CellPixel(9));
  Leave(editor);
  Enter(libraryView, 1, 1);
  Move(libraryView, CellPixel(63), CellPixel(6));
  Leave(libraryView);
  EXPECT_EQ(dock.lblCell->text(), "(2, 3) in Editor");
  EXPECT_EQ(dock.lblSelection->text(), "applies to 3 cells");

  struct TField {
    const char* Name;
    std::function<void()> Edit;
    QWidget* Focus;
    std::int16_t Edited;
  };
  const TField fields[] = {
      {"the code",
       [&] {
         dock.edtCode->setFocus();
         dock.edtCode->selectAll();
         QTest::keyClicks(dock.edtCode, "0801");
         QTest::keyClick(dock.edtCode, Qt::Key_Return);
       },
       dock.edtCode, 0x0801},
      {"the value",
       [&] {
         dock.spnBits->setFocus();
         dock.spnBits->setValue(7);
       },
       dock.spnBits, 0x0467},
  };
  for (const TField& field : fields) {
    SCOPED_TRACE(field.Name);
    field.Edit();
    for (int c = 2; c <= 4; ++c) {
      EXPECT_EQ(EditorLevel->GetCell(c, 3), field.Edited) << c;
    }
    EXPECT_TRUE(SameCells(*LibraryLevel, library));
    ASSERT_TRUE(field.Focus->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    for (int c = 2; c <= 4; ++c) {
      EXPECT_EQ(EditorLevel->GetCell(c, 3), 0x0465) << c;
    }
    EXPECT_FALSE(EditorLevel->Modified);
    EXPECT_EQ(dock.edtCode->text().toStdString(), "0465") << "the dock follows the undo";
  }
}

// A Cell dock edit in the middle of a drag closes what the drag did so far as a step of its
// own, which Undo takes back like any other, and an eraser drag that erased nothing leaves no
// step; the drag goes on as a step of its own after the edit.
TEST_F(Tools, ACellDockEditDuringADragKeepsWhatTheDragDid) {
  const struct {
    const char* Name;
    const char* Shortcut;
    bool Filled;  // the cells under the drag hold codes
    std::vector<std::string> Undos;
  } cases[] = {
      {"stamp drag", "B", false, {"Stamp", "Set Code", "Stamp"}},
      {"eraser drag", "E", true, {"Erase", "Set Code", "Erase"}},
      {"eraser drag over empty cells", "E", false, {"Set Code"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartEditor();
    if (c.Filled) {
      FillPattern(*EditorLevel);
      Form().RedrawEditorView();
    }
    const TEditLevel before = *EditorLevel;
    if (!Form().dckCell->isVisible()) {  // the dock's state is remembered from the last case
      Form().mnuViewCellDock->trigger();
    }
    ASSERT_TRUE(Form().dckCell->isVisible());
    SetBuffer(1, 1, 9);
    UseTool(c.Shortcut);
    QWidget* view = Form().imgEditor;
    Enter(view, 1, 1);
    Press(view, Qt::LeftButton, CellPixel(3), CellPixel(30));
    Move(view, CellPixel(4), CellPixel(30), Qt::LeftButton);
    Move(view, CellPixel(5), CellPixel(30), Qt::LeftButton);
    TCellDock& dock = *Form().dckCell;
    ASSERT_EQ(dock.lblCell->text(), "(5, 30) in Editor");
    dock.edtCode->selectAll();
    QTest::keyClicks(dock.edtCode, "3012");
    QTest::keyClick(dock.edtCode, Qt::Key_Return);
    EXPECT_EQ(EditorLevel->GetCell(5, 30), 0x3012);
    Move(view, CellPixel(6), CellPixel(30), Qt::LeftButton);
    Move(view, CellPixel(7), CellPixel(30), Qt::LeftButton);
    Release(view, Qt::LeftButton, CellPixel(7), CellPixel(30));
    Leave(view);
    EXPECT_FALSE(SameCells(*EditorLevel, before));
    for (auto step = c.Undos.rbegin(); step != c.Undos.rend(); ++step) {
      EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), UndoMenuText(*step, "Editor"));
      Form().mnuEditUndo->trigger();
    }
    EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
    EXPECT_TRUE(SameCells(*EditorLevel, before));
    EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
    EXPECT_FALSE(EditorLevel->Modified);
    StopEditor();
  }
}

}  // namespace

namespace {

// Closing a dialog with Escape gives the keyboard back to the main window, also without a
// window manager (the X11 run of these tests has none): its shortcuts work at once, no click
// needed.
TEST_F(Tools, ClosingADialogGivesTheKeyboardBackToTheWindow) {
  StartEditor();
  // As its own modal loop would, the form takes the keyboard while it is up.
  Dialogs->OnModalForm = [](QDialog& form) {
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 5000));
    QTest::keyClick(&form, Qt::Key_Escape);
  };
  for (QAction* item : {Form().About1, Form().mnuFileSettings}) {
    SCOPED_TRACE(item->text().toStdString());
    const bool grid = Settings->DrawGrid;
    item->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &Form(); }, 5000));
    QTest::keyClick(&Form(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_NE(Settings->DrawGrid, grid) << "Ctrl+G reached the window";
  }
}

}  // namespace

namespace {

class KeyboardCursor : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    StartEditor();
    FillPattern(*EditorLevel);
    Form().RedrawEditorView();
    View = Form().imgEditor;
    View->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return View->hasFocus(); }, 5000));
  }
  void Keys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) {
      QTest::keyClick(View, key, modifiers);
    }
  }
  std::string Status() { return Form().StatusBar1->currentMessage().toStdString(); }
  QWidget* View = nullptr;
};

// The arrows move the cursor, the status bar naming its cell as for the pointer; Return stamps
// there and Space, released, too.
TEST_F(KeyboardCursor, StampsWithoutTheMouse) {
  SetBuffer(2, 1, 5);
  Keys(Qt::Key_Right, 3);
  Keys(Qt::Key_Down, 2);
  EXPECT_EQ(Status(), CellStatusText("Editor", 3, 2, EditorLevel->GetCell(3, 2)));
  // The cursor shows on the screen, inside the cell's edge; the picture is left alone.
  const QImage screen = View->grab().toImage();
  EXPECT_EQ(screen.pixel(3 * 16 + 1, 2 * 16 + 1), QColor(Qt::yellow).rgb());
  EXPECT_EQ(Form().imgEditor->Picture(),
            WithOutline(FreshDraw(*EditorLevel, Palette), OutlineOf(Form().EditorRect),
                        Form().imgEditor->Canvas().Pen.Color));
  QTest::keyClick(View, Qt::Key_Return);
  EXPECT_EQ(EditorLevel->GetCell(3, 2), EditBuffer->GetCell(0, 0));
  EXPECT_EQ(EditorLevel->GetCell(4, 2), EditBuffer->GetCell(1, 0));
  Keys(Qt::Key_Down, 1);
  Keys(Qt::Key_Left, 5);  // stops at the grid's edge
  QTest::keyClick(View, Qt::Key_Space);
  EXPECT_EQ(EditorLevel->GetCell(0, 3), EditBuffer->GetCell(0, 0));
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Stamp in Editor");
  EXPECT_EQ(Form().imgEditor->Picture(),
            WithOutline(FreshDraw(*EditorLevel, Palette), OutlineOf(Form().EditorRect),
                        Form().imgEditor->Canvas().Pen.Color));
}

TEST_F(KeyboardCursor, FillsWithoutTheMouse) {
  SetBuffer(1, 1, 9);
  UseTool("F");
  Keys(Qt::Key_Down, 11);
  Keys(Qt::Key_Right, 7);
  EXPECT_EQ(Status(), "Editor: " + TCellTools::DescribeFill(TCellTools::PreviewFill(
                                       *EditorLevel, *EditBuffer, 7, 11, false, false)));
  QTest::keyClick(View, Qt::Key_Return);
  for (int r = 10; r < 14; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      ASSERT_EQ(EditorLevel->GetCell(c, r), EditBuffer->GetCell(0, 0)) << c << "," << r;
    }
  }
  EXPECT_EQ(Form().mnuEditUndo->text(), "&Undo Fill in Editor");
}

// Shift and the arrows span a selection from where the cursor was, in the select tool, which
// Copy then takes; far arrows scroll the view along.
TEST_F(KeyboardCursor, SelectsAndScrollsWithoutTheMouse) {
  const TEditLevel original = *EditorLevel;
  Keys(Qt::Key_Right, 4);
  Keys(Qt::Key_Down, 2);
  Keys(Qt::Key_Right, 2, Qt::ShiftModifier);
  Keys(Qt::Key_Down, 1, Qt::ShiftModifier);
  EXPECT_TRUE(Form().mnuToolsItems[4]->isChecked()) << "the select tool";
  EXPECT_TRUE(Form().mnuEditCopy->isEnabled());
  QTest::keyClick(&Form(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(EditBuffer->Width, 3);
  EXPECT_EQ(EditBuffer->Height, 2);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), original.GetCell(4, 2));
  EXPECT_EQ(EditBuffer->GetCell(2, 1), original.GetCell(6, 3));

  QScrollBar* across = Form().sbxEditor->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the level is wider than its view";
  EXPECT_EQ(across->value(), 0);
  Keys(Qt::Key_Right, 100);
  EXPECT_GT(across->value(), 0);
  const QRect cell(106 * 16 + 8, 3 * 16 + 8, 1, 1);
  const QPoint onViewport = Form().imgEditor->mapTo(Form().sbxEditor->viewport(), cell.topLeft());
  EXPECT_TRUE(Form().sbxEditor->viewport()->rect().contains(onViewport));
  EXPECT_EQ(Status(), "Editor: Select cells");
}

}  // namespace
