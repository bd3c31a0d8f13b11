// Stamping, selecting and the outline on the two level views, driven through the real window
// with real mouse, enter and leave events.
#include "EditorFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

// Lets failed comparisons show rectangles as left,top widthxheight.
static std::ostream& operator<<(std::ostream& os, const QRect& r) {
  return os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
static void PrintTo(const QRect& r, std::ostream* os) {
  *os << r;
}

namespace {

// Buffer cell (j, i) shows palette tile first + i * 16 + j, so every cell of a block is distinct.
std::int16_t BufferCode(int j, int i, int first = 1) {
  return TRawLevel::IndexToCode(first + i * 16 + j);
}

void SetBuffer(int width, int height, int firstIndex = 1) {
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      EditBuffer->SetCell(j, i, BufferCode(j, i, firstIndex));
    }
  }
  EditBuffer->SetSize(width, height);
}

// Every cell a different tile, so a copied block tells where it came from.
void FillLevel(TEditLevel& level) {
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      level.SetCell(c, r, TRawLevel::IndexToCode((r * LevelWidth + c) % 474));
    }
  }
}

// One of the two level views and what belongs to it.
struct TViewCase {
  const char* Name;
  TImage* TMainForm::*Image;
  TEditLevel** Level;
  TViewRect TMainForm::*Rect;
  void (TMainForm::*Redraw)();
  TImage* TMainForm::*OtherImage;
  TEditLevel** OtherLevel;
};

const TViewCase EditorCase{"Editor",
                           &TMainForm::imgEditor,
                           &EditorLevel,
                           &TMainForm::EditorRect,
                           &TMainForm::RedrawEditorView,
                           &TMainForm::imgLibrary,
                           &LibraryLevel};
const TViewCase LibraryCase{"Library",
                            &TMainForm::imgLibrary,
                            &LibraryLevel,
                            &TMainForm::LibraryRect,
                            &TMainForm::RedrawLibraryView,
                            &TMainForm::imgEditor,
                            &EditorLevel};

class Pointer : public EditorTest {
 protected:
  // The mouse mode belongs to the program, not to a window: each window a test starts stands for
  // a fresh program start.
  void StartEditor() {
    MouseMode = mmIdle;
    EditorTest::StartEditor();
  }

  // The picture the view must show: a fresh drawing of its level, with the outline of its view
  // rectangle on top exactly when the rectangle says it is shown.
  static QImage Expected(TImage* image, const TEditLevel& level, const TViewRect& rect,
                         const QImage& palette) {
    const QImage fresh = FreshDraw(level, palette);
    return rect.RectShown ? WithOutline(fresh, OutlineOf(rect), image->Canvas().Pen.Color) : fresh;
  }

  // Records every change rectangle the image's canvas reports, and passes it on.
  void WatchChanges(TImage* image) {
    auto previous = image->Canvas().OnChange;
    image->Canvas().OnChange = [this, previous](const TRect& r) {
      Changes.push_back(PixelRect(r.Left, r.Top, r.Right, r.Bottom));
      if (previous) {
        previous(r);
      }
    };
  }

  std::vector<QRect> Changes;
};

class View : public Pointer, public ::testing::WithParamInterface<TViewCase> {
 public:
  TImage* Image() { return Form().*GetParam().Image; }
  TEditLevel& Level() { return **GetParam().Level; }
  TViewRect& Rect() { return Form().*GetParam().Rect; }
  void Redraw() { (Form().*GetParam().Redraw)(); }
  QImage Fresh() { return FreshDraw(Level(), Palette); }
  QImage Picture() { return Image()->Picture(); }
  QImage Outlined(const QRect& outline) { return WithOutline(Fresh(), outline, clBlack); }
  // The other view, which no event of a test on this one may touch.
  void ExpectOtherViewUntouched() {
    EXPECT_FALSE((*GetParam().OtherLevel)->Modified);
    EXPECT_EQ((Form().*GetParam().OtherImage)->Picture(),
              FreshDraw(**GetParam().OtherLevel, Palette));
  }
};

void PrintTo(const TViewCase& view, std::ostream* os) {
  *os << view.Name;
}

INSTANTIATE_TEST_SUITE_P(BothViews, View, ::testing::Values(EditorCase, LibraryCase),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Start ------------------------------------------------------------------------------------

TEST_P(View, StartsIdleWithBothRectanglesZeroAndTheFirstOutlineOverCellZero) {
  StartEditor();
  EXPECT_EQ(MouseMode, mmIdle);
  for (const TViewRect* r : {&Form().EditorRect, &Form().LibraryRect}) {
    EXPECT_EQ(r->AnchorX, 0);
    EXPECT_EQ(r->AnchorY, 0);
    EXPECT_EQ(r->EndX, 0);
    EXPECT_EQ(r->EndY, 0);
    EXPECT_EQ(r->LastCol, 0);
    EXPECT_EQ(r->LastRow, 0);
    EXPECT_FALSE(r->RectShown);
  }
  EXPECT_EQ(Picture(), Fresh());
  // Entering before any move shows the outline where the rectangle last was: cell (0, 0).
  Enter(Image(), 300, 200);
  EXPECT_TRUE(Rect().RectShown);
  EXPECT_EQ(MouseMode, mmIdle);
  EXPECT_EQ(Picture(), Outlined(PixelRect(0, 0, 16, 16)));
  Leave(Image());
  EXPECT_FALSE(Rect().RectShown);
  EXPECT_EQ(Picture(), Fresh());
}

// ---- Stamping ---------------------------------------------------------------------------------

TEST_P(View, ALeftPressStampsTheBufferAtThePointersCell) {
  const struct {
    int X, Y, Width, Height;
    QRect Cells;    // columns and rows written, both ends included
    QRect Outline;  // in pixels
  } cases[] = {
      {37, 50, 3, 2, QRect(QPoint(2, 3), QPoint(4, 4)), PixelRect(32, 48, 80, 80)},
      // Only what lies in the grid is written; the outline runs past the image's edge.
      {126 * 16 + 3, 88 * 16 + 9, 4, 4, QRect(QPoint(126, 88), QPoint(127, 89)),
       PixelRect(2016, 1408, 2080, 1472)},
      {0, 0, 1, 1, QRect(QPoint(0, 0), QPoint(0, 0)), PixelRect(0, 0, 16, 16)},
      {2047, 1439, 2, 3, QRect(QPoint(127, 89), QPoint(127, 89)),
       PixelRect(2032, 1424, 2064, 1472)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press at " << c.X << "," << c.Y);
    StartEditor();
    SetBuffer(c.Width, c.Height);
    Press(Image(), Qt::LeftButton, c.X, c.Y);
    for (int r = 0; r < LevelHeight; ++r) {
      for (int col = 0; col < LevelWidth; ++col) {
        const std::int16_t expected =
            c.Cells.contains(col, r) ? BufferCode(col - c.Cells.left(), r - c.Cells.top()) : 0;
        ASSERT_EQ(Level().GetCell(col, r), expected) << col << "," << r;
      }
    }
    EXPECT_TRUE(Level().Modified);
    EXPECT_EQ(MouseMode, mmStamp);
    EXPECT_EQ(Rect().AnchorX, c.X);
    EXPECT_EQ(Rect().AnchorY, c.Y);
    EXPECT_EQ(Rect().EndX, c.X + 16 * (c.Width - 1));
    EXPECT_EQ(Rect().EndY, c.Y + 16 * (c.Height - 1));
    // A press leaves the last drag cell alone.
    EXPECT_EQ(Rect().LastCol, 0);
    EXPECT_EQ(Rect().LastRow, 0);
    EXPECT_TRUE(Rect().RectShown);
    // The stamped cells are repainted and the outline inverts exactly its border.
    EXPECT_EQ(Picture(), Outlined(c.Outline));
    EXPECT_EQ(EditBuffer->Width, c.Width);
    ExpectOtherViewUntouched();
    StopEditor();
  }
}

TEST_P(View, ADragStampsOnlyWhenThePointerReachesAnotherCell) {
  StartEditor();
  SetBuffer(1, 1, 10);
  Press(Image(), Qt::LeftButton, 37, 50);
  EXPECT_EQ(Level().GetCell(2, 3), TRawLevel::IndexToCode(10));
  // The first move stamps again at the press cell, which differs from the last drag cell (0, 0).
  SetBuffer(1, 1, 20);
  Move(Image(), 38, 51, Qt::LeftButton);
  EXPECT_EQ(Level().GetCell(2, 3), TRawLevel::IndexToCode(20));
  EXPECT_EQ(Rect().LastCol, 2);
  EXPECT_EQ(Rect().LastRow, 3);
  // Moves within the cell stamp nothing more and only move the outline.
  SetBuffer(1, 1, 30);
  WatchChanges(Image());
  for (const QPoint p : {QPoint(40, 52), QPoint(47, 63), QPoint(32, 48)}) {
    Move(Image(), p.x(), p.y(), Qt::LeftButton);
  }
  EXPECT_EQ(Level().GetCell(2, 3), TRawLevel::IndexToCode(20));
  ASSERT_FALSE(Changes.empty());
  for (const QRect& r : Changes) {
    EXPECT_TRUE(PixelRect(32, 48, 48, 64).contains(r)) << r;
  }
  // The next cell gets one stamp.
  Move(Image(), 48, 48, Qt::LeftButton);
  EXPECT_EQ(Level().GetCell(3, 3), TRawLevel::IndexToCode(30));
  SetBuffer(1, 1, 40);
  Move(Image(), 63, 63, Qt::LeftButton);
  EXPECT_EQ(Level().GetCell(3, 3), TRawLevel::IndexToCode(30));
  EXPECT_EQ(Level().GetCell(2, 3), TRawLevel::IndexToCode(20));
  EXPECT_EQ(Picture(), Outlined(PixelRect(48, 48, 64, 64)));
  Release(Image(), Qt::LeftButton, 63, 63);
  EXPECT_EQ(MouseMode, mmIdle);

  // A new drag pressed in the cell where the last one ended does not stamp on its first move.
  SetBuffer(1, 1, 50);
  Press(Image(), Qt::LeftButton, 50, 50);
  SetBuffer(1, 1, 60);
  Move(Image(), 51, 52, Qt::LeftButton);
  EXPECT_EQ(Level().GetCell(3, 3), TRawLevel::IndexToCode(50));
  EXPECT_EQ(Picture(), Outlined(PixelRect(48, 48, 64, 64)));
  ExpectOtherViewUntouched();
}

// A left press captures the pointer, so a drag goes on with coordinates off the image.
TEST_P(View, ACapturedDragLeftOfTheImageStampsAtColumnZero) {
  const struct {
    int X;
    int Col;        // the pointer's cell, truncating toward zero
    QRect Outline;  // the footprint's cells, from the unclamped pointer
  } cases[] = {
      {8, 0, PixelRect(0, 32, 48, 64)},
      {-8, 0, PixelRect(0, 32, 32, 64)},
      {-20, -1, PixelRect(-16, 32, 16, 64)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "X = " << c.X);
    StartEditor();
    SetBuffer(3, 2);
    Press(Image(), Qt::LeftButton, 40, 40);
    WatchChanges(Image());
    Move(Image(), c.X, 40, Qt::LeftButton);
    EXPECT_EQ(Rect().LastCol, c.Col);
    EXPECT_EQ(Rect().LastRow, 2);
    EXPECT_EQ(Rect().AnchorX, c.X);
    // The press wrote columns 2..4, the move columns 0..2 over it.
    for (int r = 2; r <= 3; ++r) {
      for (int col = 0; col <= 4; ++col) {
        const int j = col <= 2 ? col : col - 2;
        EXPECT_EQ(Level().GetCell(col, r), BufferCode(j, r - 2)) << col << "," << r;
      }
    }
    EXPECT_EQ(Level().GetCell(5, 2), 0);
    EXPECT_EQ(Picture(), Outlined(c.Outline));
    // What was repainted: the old outline, the stamped columns 0..2 and the new outline.
    const QRect stamped = PixelRect(0, 32, 48, 64);
    const QRect oldOutline = PixelRect(32, 32, 80, 64);
    QRect painted;
    for (const QRect& r : Changes) {
      EXPECT_TRUE(stamped.contains(r) || oldOutline.contains(r) || c.Outline.contains(r)) << r;
      if (stamped.contains(r)) {
        painted |= r;
      }
    }
    EXPECT_EQ(painted, stamped);
    StopEditor();
  }
}

// ---- Selecting --------------------------------------------------------------------------------

TEST_P(View, ARightDragSelectsTheSameBlockInEitherDirection) {
  const struct {
    QPoint From, To;
    QRect Cells;
  } cases[] = {
      {{100, 60}, {20, 20}, QRect(QPoint(1, 1), QPoint(6, 3))},
      {{20, 20}, {100, 60}, QRect(QPoint(1, 1), QPoint(6, 3))},
      {{20, 60}, {100, 20}, QRect(QPoint(1, 1), QPoint(6, 3))},
      // A press and release in one cell selects that cell.
      {{37, 50}, {40, 60}, QRect(QPoint(2, 3), QPoint(2, 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.From.x() << "," << c.From.y() << " to " << c.To.x() << "," << c.To.y());
    StartEditor();
    FillLevel(Level());
    Redraw();
    const QImage firstPreview = Form().imgBuffer->Picture();

    Press(Image(), Qt::RightButton, c.From.x(), c.From.y());
    EXPECT_EQ(MouseMode, mmSelect);
    const QPoint start(c.From.x() / 16 * 16, c.From.y() / 16 * 16);
    EXPECT_EQ(Picture(), Outlined(QRect(start, QSize(16, 16))));
    Move(Image(), c.To.x(), c.To.y(), Qt::RightButton);
    const QRect outline(c.Cells.left() * 16, c.Cells.top() * 16, c.Cells.width() * 16,
                        c.Cells.height() * 16);
    EXPECT_EQ(Picture(), Outlined(outline));

    Release(Image(), Qt::RightButton, c.To.x(), c.To.y());
    EXPECT_EQ(MouseMode, mmIdle);
    ASSERT_EQ(EditBuffer->Width, c.Cells.width());
    ASSERT_EQ(EditBuffer->Height, c.Cells.height());
    for (int i = 0; i < EditBuffer->Height; ++i) {
      for (int j = 0; j < EditBuffer->Width; ++j) {
        EXPECT_EQ(EditBuffer->GetCell(j, i),
                  Level().GetCell(c.Cells.left() + j, c.Cells.top() + i));
      }
    }
    EXPECT_FALSE(Level().Modified);
    // No trace of the outline, on the picture or in the preview, until the next move.
    EXPECT_FALSE(Rect().RectShown);
    EXPECT_EQ(Picture(), Fresh());
    const QImage preview = Form().imgBuffer->Picture();
    EXPECT_NE(preview, firstPreview);
    QImage fresh = Fresh();
    const TCanvas clean(fresh);
    Form().ShowBufferPreview(clean, c.Cells.left(), c.Cells.top(), c.Cells.right(),
                             c.Cells.bottom());
    EXPECT_EQ(preview, Form().imgBuffer->Picture());

    // The next move shows the footprint of the new buffer.
    Move(Image(), 200, 100);
    EXPECT_EQ(Picture(), Outlined(QRect(192, 96, c.Cells.width() * 16, c.Cells.height() * 16)));
    ExpectOtherViewUntouched();
    StopEditor();
  }
}

TEST_P(View, ASelectionPastTheEdgesCopiesUpToThem) {
  StartEditor();
  FillLevel(Level());
  Redraw();
  Press(Image(), Qt::RightButton, 2000, 1400);
  // Right presses do not capture, but a move that arrives anyway is taken as it stands.
  Move(Image(), 2100, 1500, Qt::RightButton);
  Release(Image(), Qt::RightButton, 2100, 1500);
  EXPECT_EQ(EditBuffer->Width, 3);
  EXPECT_EQ(EditBuffer->Height, 3);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), Level().GetCell(125, 87));
  EXPECT_EQ(EditBuffer->GetCell(2, 2), Level().GetCell(127, 89));
  EXPECT_EQ(Picture(), Fresh());
  QImage fresh = Fresh();
  const QImage preview = Form().imgBuffer->Picture();
  Form().ShowBufferPreview(TCanvas(fresh), 125, 87, 127, 89);
  EXPECT_EQ(preview, Form().imgBuffer->Picture());
}

// ---- Other buttons and releases ---------------------------------------------------------------

TEST_P(View, AMiddlePressChangesNoModeAndShowsTheOutlineWhereItWas) {
  const struct {
    const char* Setup;
    std::function<void(View&)> Run;
    TMouseMode Mode;
  } cases[] = {
      {"idle after a move", [](View& v) { v.Move(v.Image(), 200, 100); }, mmIdle},
      {"stamping", [](View& v) { v.Press(v.Image(), Qt::LeftButton, 200, 100); }, mmStamp},
      {"selecting",
       [](View& v) {
         v.Press(v.Image(), Qt::RightButton, 200, 100);
         v.Move(v.Image(), 260, 140, Qt::RightButton);
       },
       mmSelect},
      // The outline is off after a selection ends; the press puts it back where it was.
      {"after a selection",
       [](View& v) {
         v.Press(v.Image(), Qt::RightButton, 200, 100);
         v.Release(v.Image(), Qt::RightButton, 260, 140);
       },
       mmIdle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setup);
    StartEditor();
    SetBuffer(2, 2);
    c.Run(*this);
    const TViewRect before = Rect();
    const TEditBuffer buffer = *EditBuffer;
    Press(Image(), Qt::MiddleButton, 400, 300);
    EXPECT_EQ(MouseMode, c.Mode);
    EXPECT_EQ(Rect().AnchorX, before.AnchorX);
    EXPECT_EQ(Rect().AnchorY, before.AnchorY);
    EXPECT_EQ(Rect().EndX, before.EndX);
    EXPECT_EQ(Rect().EndY, before.EndY);
    EXPECT_TRUE(Rect().RectShown);
    EXPECT_EQ(Picture(), Outlined(OutlineOf(before)));
    EXPECT_EQ(EditBuffer->Width, buffer.Width);
    EXPECT_EQ(EditBuffer->Height, buffer.Height);
    StopEditor();
  }
}

TEST_P(View, AReleaseWithoutADragOnlyGoesIdle) {
  StartEditor();
  SetBuffer(2, 3);
  Move(Image(), 200, 100);
  const QImage before = Picture();
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    Release(Image(), button, 200, 100);
    EXPECT_EQ(MouseMode, mmIdle);
    EXPECT_TRUE(Rect().RectShown);
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(EditBuffer->Width, 2);
    EXPECT_EQ(EditBuffer->Height, 3);
    EXPECT_FALSE(Level().Modified);
  }
}

TEST_P(View, TheSecondButtonTakesOverAndTheFirstReleaseEndsTheDrag) {
  StartEditor();
  FillLevel(Level());
  Redraw();
  SetBuffer(1, 1, 7);
  // A left press during a right drag stamps from there on; releasing copies nothing.
  Press(Image(), Qt::RightButton, 20, 20);
  Move(Image(), 100, 60, Qt::RightButton);
  Press(Image(), Qt::LeftButton, 100, 60);
  EXPECT_EQ(MouseMode, mmStamp);
  EXPECT_EQ(Level().GetCell(6, 3), TRawLevel::IndexToCode(7));
  Release(Image(), Qt::RightButton, 100, 60);
  EXPECT_EQ(MouseMode, mmIdle);
  EXPECT_EQ(EditBuffer->Width, 1);
  Release(Image(), Qt::LeftButton, 100, 60);
  EXPECT_EQ(EditBuffer->Width, 1);

  // A right press during a left drag starts a selection, which the first release copies.
  Press(Image(), Qt::LeftButton, 300, 200);
  Press(Image(), Qt::RightButton, 340, 210);
  EXPECT_EQ(MouseMode, mmSelect);
  Release(Image(), Qt::LeftButton, 360, 230);
  EXPECT_EQ(MouseMode, mmIdle);
  EXPECT_EQ(EditBuffer->Width, 2);
  EXPECT_EQ(EditBuffer->Height, 2);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), Level().GetCell(21, 13));
  Release(Image(), Qt::RightButton, 500, 500);
  EXPECT_EQ(EditBuffer->Width, 2);
  EXPECT_EQ(Picture(), Fresh());
}

// ---- Entering and leaving ---------------------------------------------------------------------

TEST_P(View, LeavingTakesTheOutlineOffAndEndsAnyDrag) {
  StartEditor();
  SetBuffer(2, 2);
  Move(Image(), 100, 50);
  Leave(Image());
  EXPECT_FALSE(Rect().RectShown);
  EXPECT_EQ(Picture(), Fresh());
  Enter(Image(), 5, 5);
  EXPECT_TRUE(Rect().RectShown);
  EXPECT_EQ(Picture(), Outlined(PixelRect(96, 48, 128, 80)));

  // A selection dragged off the view copies nothing.
  Press(Image(), Qt::RightButton, 100, 50);
  Move(Image(), 300, 120, Qt::RightButton);
  Leave(Image());
  EXPECT_EQ(MouseMode, mmIdle);
  EXPECT_EQ(Picture(), Fresh());
  Release(Image(), Qt::RightButton, 300, 120);
  EXPECT_EQ(EditBuffer->Width, 2);

  // Stamping stops at the leave, even with the button still held on coming back.
  Press(Image(), Qt::LeftButton, 100, 50);
  EXPECT_EQ(MouseMode, mmStamp);
  Leave(Image());
  EXPECT_EQ(MouseMode, mmIdle);
  Enter(Image(), 300, 120);
  EXPECT_EQ(MouseMode, mmIdle);
  Move(Image(), 300, 120, Qt::LeftButton);
  EXPECT_EQ(Level().GetCell(18, 7), 0);
  EXPECT_EQ(Picture(), Outlined(PixelRect(288, 112, 320, 144)));
  Leave(Image());
  EXPECT_EQ(Picture(), Fresh());

  // Coming over a view ends a drag as well, one in this view or one in the other.
  for (TImage* dragged : {Image(), Form().*GetParam().OtherImage}) {
    Press(dragged, Qt::RightButton, 100, 50);
    Move(dragged, 200, 90, Qt::RightButton);
    Enter(Image(), 200, 90);
    EXPECT_EQ(MouseMode, mmIdle);
    EXPECT_TRUE(Rect().RectShown);
    Release(dragged, Qt::RightButton, 200, 90);
    EXPECT_EQ(EditBuffer->Width, 2);
  }
}

TEST_F(Pointer, ThePaletteAndPreviewHooksLeaveModeAndOutlinesAlone) {
  StartEditor();
  Press(Form().imgEditor, Qt::RightButton, 100, 50);
  Move(Form().imgEditor, 140, 80, Qt::RightButton);
  const QImage before = Form().imgEditor->Picture();
  for (TImage* image : {Form().imgPalette, Form().imgBuffer}) {
    Enter(image, 3, 3);
    Leave(image);
  }
  EXPECT_EQ(MouseMode, mmSelect);
  EXPECT_TRUE(Form().EditorRect.RectShown);
  EXPECT_FALSE(Form().LibraryRect.RectShown);
  EXPECT_EQ(Form().imgEditor->Picture(), before);
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
}

// Painting reaches each image's own handling through its hook: what the image shows on screen is
// its picture.
TEST_F(Pointer, EveryHookPassesPaintingOn) {
  WriteSettings("[View]\nStampPreview=0\n");  // the preview paints over the picture on purpose
  StartEditor();
  Move(Form().imgEditor, 100, 50);
  for (TImage* image : {Form().imgPalette, Form().imgBuffer, Form().imgLibrary, Form().imgEditor}) {
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, image->Picture()) << image->objectName().toStdString();
  }
}

TEST_F(Pointer, AfterCloseTheHooksNoLongerReachTheWindow) {
  // Closing the window asks the close query first, which ends the selection in progress like
  // any other command; FormClose on its own only takes the hooks away.
  const struct {
    const char* How;
    std::function<void(TMainForm&)> Close;
    TMouseMode ModeAfter;
  } cases[] = {
      {"FormClose",
       [](TMainForm& form) {
         TCloseAction action = caFree;
         form.FormClose(&form, action);
       },
       mmSelect},
      {"closing the window", [](TMainForm& form) { EXPECT_TRUE(form.close()); }, mmIdle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.How);
    StartEditor();
    Move(Form().imgEditor, 100, 50);
    Press(Form().imgLibrary, Qt::RightButton, 40, 40);
    ASSERT_TRUE(Form().EditorRect.RectShown);
    c.Close(Form());
    EXPECT_TRUE(Dialogs->Asked.empty());
    EXPECT_EQ(MouseMode, c.ModeAfter);
    const bool libraryOutline = Form().LibraryRect.RectShown;
    EXPECT_EQ(libraryOutline, c.ModeAfter == mmSelect);
    const QImage editor = Form().imgEditor->Picture();
    const QImage library = Form().imgLibrary->Picture();
    Leave(Form().imgEditor);
    Leave(Form().imgLibrary);
    EXPECT_TRUE(Form().EditorRect.RectShown);
    EXPECT_EQ(Form().LibraryRect.RectShown, libraryOutline);
    EXPECT_EQ(MouseMode, c.ModeAfter);
    EXPECT_EQ(Form().imgEditor->Picture(), editor);
    EXPECT_EQ(Form().imgLibrary->Picture(), library);
    Release(Form().imgLibrary, Qt::RightButton, 40, 40);
    Enter(Form().imgLibrary);
    EXPECT_FALSE(Form().LibraryRect.RectShown);
    EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
    // The images' own handling is back in place: presses still reach their handlers.
    Press(Form().imgEditor, Qt::LeftButton, 100, 50);
    EXPECT_EQ(MouseMode, mmStamp);
    StopEditor();
  }
}

// ---- Cursor -----------------------------------------------------------------------------------

TEST_F(Pointer, TheImagesShowAHandAndEveryOtherControlKeepsItsCursor) {
  StartEditor();
  const auto expectOwnCursors = [this] {
    for (TImage* image : {Form().imgPalette, Form().imgLibrary, Form().imgEditor}) {
      EXPECT_TRUE(image->testAttribute(Qt::WA_SetCursor));
      EXPECT_EQ(image->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Form().spltLeftRight->handle(1)->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(Form().spltLeft->handle(1)->cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(Form().spltRight->handle(1)->cursor().shape(), Qt::SplitVCursor);
    const QWidget* plain[] = {Form().imgBuffer,
                              Form().pnlPaletteTitle,
                              Form().pnlBufferTitle,
                              Form().pnlLibraryTitle,
                              Form().pnlEditorTitle,
                              Form().sbxEditor->horizontalScrollBar(),
                              Form().sbxLibrary->verticalScrollBar(),
                              Form().StatusBar1};
    for (const QWidget* widget : plain) {
      EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor) << widget->objectName().toStdString();
    }
  };
  expectOwnCursors();
  for (TImage* image : {Form().imgEditor, Form().imgPalette, Form().imgLibrary, Form().imgBuffer}) {
    Enter(image, 4, 4);
    Move(image, 5, 5);
    Leave(image);
  }
  expectOwnCursors();
}

// ---- Repainting -------------------------------------------------------------------------------

// Collects the areas an image repaints on screen.
class TPaintRecorder : public QObject {
 public:
  std::vector<QRect> Painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      Painted.push_back(static_cast<QPaintEvent*>(event)->rect());
    }
    return false;
  }
};

TEST_F(Pointer, AStampRepaintsOnlyTheStampedCellsAndTheOutline) {
  StartEditor();
  TImage* image = Form().imgEditor;
  SetBuffer(3, 2);
  Move(image, 37, 50);
  QApplication::processEvents();
  WatchChanges(image);
  TPaintRecorder recorder;
  image->installEventFilter(&recorder);

  Press(image, Qt::LeftButton, 37, 50);
  Move(image, 53, 50, Qt::LeftButton);
  QApplication::processEvents();
  image->removeEventFilter(&recorder);

  // The first stamp's cells are those of the outline that was shown; the move's lie one column
  // to the right.
  const QRect first = PixelRect(32, 48, 80, 80);
  const QRect second = PixelRect(48, 48, 96, 80);
  ASSERT_FALSE(Changes.empty());
  for (const QRect& r : Changes) {
    EXPECT_TRUE(first.contains(r) || second.contains(r)) << r;
  }
  ASSERT_FALSE(recorder.Painted.empty());
  for (const QRect& r : recorder.Painted) {
    EXPECT_TRUE((first | second).contains(r)) << r;
  }
  EXPECT_EQ(image->Picture(), WithOutline(FreshDraw(*EditorLevel, Palette), second, clBlack));
}

TEST_F(Pointer, RepaintingAWholeViewKeepsTheOutlineTrue) {
  StartEditor();
  SetBuffer(2, 2);
  Move(Form().imgEditor, 100, 50);
  Move(Form().imgLibrary, 30, 30);
  Settings->DrawGrid = true;
  Settings->GridColor = 0x00FF00;
  Form().RedrawEditorView();
  Form().RedrawLibraryView();
  // The outline is back on, drawn with the pen the grid left behind.
  EXPECT_TRUE(Form().EditorRect.RectShown);
  EXPECT_EQ(Form().imgEditor->Canvas().Pen.Color, 0x00FF00);
  EXPECT_EQ(Form().imgEditor->Picture(),
            WithOutline(FreshDraw(*EditorLevel, Palette), PixelRect(96, 48, 128, 80), 0x00FF00));
  Leave(Form().imgEditor);
  Leave(Form().imgLibrary);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
}

// ---- The picture stays honest -----------------------------------------------------------------

// Random presses of all three buttons, moves on and off the images, releases, enters, leaves,
// palette picks and whole-view repaints with the grid switched: at every check the picture of
// each view is a fresh drawing of its level, with the outline exactly when the view says so,
// and once the pointer has left both views it is the fresh drawing itself.
TEST_F(Pointer, RandomEventsNeverLeaveATraceOnThePictures) {
  StartEditor();
  struct TTarget {
    const char* Name;
    TImage* Image;
    TEditLevel* Level;
    TViewRect* Rect;
  };
  const TTarget targets[] = {
      {"editor", Form().imgEditor, EditorLevel, &Form().EditorRect},
      {"library", Form().imgLibrary, LibraryLevel, &Form().LibraryRect},
  };
  FillLevel(*LibraryLevel);
  Form().RedrawLibraryView();

  std::mt19937 random(0x5eed2);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::deque<std::string> log;
  const auto note = [&](std::string text) {
    log.push_back(std::move(text));
    if (log.size() > 30) {
      log.pop_front();
    }
  };
  const auto history = [&] {
    std::string text;
    for (const std::string& line : log) {
      text += line + "\n";
    }
    return text;
  };
  int outlinedChecks = 0;
  int selections = 0;
  const auto check = [&](int step) {
    for (const TTarget& t : targets) {
      outlinedChecks += t.Rect->RectShown;
      const QImage expected = Expected(t.Image, *t.Level, *t.Rect, Palette);
      ASSERT_EQ(t.Image->Picture(), expected)
          << t.Name << " after event " << step << ", last events:\n"
          << history();
    }
  };

  const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
  int view = 0;
  QPoint at(100, 100);
  Qt::MouseButtons held;
  constexpr int Events = 3000;
  for (int step = 0; step < Events; ++step) {
    if (uniform(0, 9) == 0) {
      view = 1 - view;
    }
    const TTarget& t = targets[view];
    const int kind = uniform(0, 99);
    // Mostly small steps, sometimes a jump anywhere on the image, sometimes off it.
    const int where = uniform(0, 9);
    if (where < 6) {
      at += QPoint(uniform(-40, 40), uniform(-40, 40));
      at = QPoint(std::clamp(at.x(), -60, 2100), std::clamp(at.y(), -60, 1500));
    } else if (where < 9) {
      at = QPoint(uniform(0, 2047), uniform(0, 1439));
    } else {
      at = QPoint(uniform(0, 1) ? uniform(-300, -1) : uniform(2048, 2400), uniform(-300, 1800));
    }
    std::ostringstream text;
    text << step << " " << t.Name << " ";
    if (kind < 45) {
      text << "move " << at.x() << "," << at.y();
      Move(t.Image, at.x(), at.y(), held);
    } else if (kind < 60) {
      const Qt::MouseButton button = buttons[uniform(0, 2)];
      text << "press " << button << " " << at.x() << "," << at.y();
      held |= button;
      Press(t.Image, button, at.x(), at.y());
    } else if (kind < 75) {
      const Qt::MouseButton button = buttons[uniform(0, 2)];
      text << "release " << button << " " << at.x() << "," << at.y();
      held &= ~button;
      selections += MouseMode == mmSelect;
      Release(t.Image, button, at.x(), at.y());
    } else if (kind < 84) {
      text << "enter";
      Enter(t.Image, std::max(at.x(), 0), std::max(at.y(), 0));
    } else if (kind < 93) {
      text << "leave";
      Leave(t.Image);
    } else if (kind < 97) {
      const int index = uniform(0, 479);
      text << "pick " << index;
      Press(Form().imgPalette, Qt::LeftButton, (index % 16) * 16 + 3, (index / 16) * 16 + 3);
      Release(Form().imgPalette, Qt::LeftButton, (index % 16) * 16 + 3, (index / 16) * 16 + 3);
    } else {
      Settings->DrawGrid = !Settings->DrawGrid;
      Settings->GridColor = static_cast<TColor>(random() & 0xFFFFFF);
      text << "grid " << Settings->DrawGrid << " colour " << Settings->GridColor;
      Form().RedrawEditorView();
      Form().RedrawLibraryView();
    }
    note(text.str());
    if (step % 40 == 0) {
      check(step);
      if (HasFatalFailure()) {
        return;
      }
    }
  }
  check(Events);
  for (const TTarget& t : targets) {
    Leave(t.Image);
  }
  for (const TTarget& t : targets) {
    EXPECT_FALSE(t.Rect->RectShown) << t.Name;
    EXPECT_EQ(t.Image->Picture(), FreshDraw(*t.Level, Palette)) << t.Name;
  }
  // The run did stamp and select in both views, or it proved little.
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_TRUE(LibraryLevel->Modified);
  EXPECT_GT(selections, 20);
  EXPECT_GT(outlinedChecks, 20);
}

}  // namespace
