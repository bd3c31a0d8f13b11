// The main window's panes and docks as the window is made small and large again: the level
// views keep a share of the room, a docked panel keeps to a share of the width, and F9 and the
// splitters still place the panes exactly.
#include "EditorFixture.h"
#include "platform/TsplitterU.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QSplitter>

#include <algorithm>
#include <string>

namespace {

TEST(PaneSizes, FollowTheWindowAndKeepTheSecondPaneAShare) {
  const struct {
    std::array<int, 2> Before;
    std::int64_t Room;
    std::array<int, 2> Expected;
  } cases[] = {
      // Growing gives everything to the second pane.
      {{200, 99}, 400, {200, 200}},
      {{0, 0}, 50, {0, 50}},
      // Shrinking takes from the second pane while it keeps a quarter of the room...
      {{200, 99}, 279, {200, 79}},
      {{200, 99}, 267, {200, 67}},
      // ...then from the first.
      {{200, 99}, 192, {144, 48}},
      {{200, 99}, 4, {3, 1}},
      // A second pane made small on purpose keeps its size while the room holds it.
      {{291, 8}, 200, {192, 8}},
      {{291, 8}, 8, {6, 2}},
      // Nothing left, or less than nothing.
      {{200, 99}, 0, {0, 0}},
      {{200, 99}, -5, {0, 0}},
      {{-3, -4}, 10, {0, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaneSizesAfterResize(c.Before, c.Room), c.Expected)
        << c.Before[0] << " + " << c.Before[1] << " into " << c.Room;
  }
}

class Layout : public EditorTest {
 protected:
  void StartWithDocks() {
    WriteSettings("[View]\nCellDock=1\nOverview=1\n");
    StartEditor();
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
    }
  }

  void ResizeTo(int width, int height) {
    Form().resize(width, height);
    Settle();
  }

  std::string Sizes() {
    TMainForm& f = Form();
    return "window " + std::to_string(f.width()) + "x" + std::to_string(f.height()) + ", library " +
           std::to_string(f.sbxLibrary->height()) + ", editor " +
           std::to_string(f.sbxEditor->width()) + "x" + std::to_string(f.sbxEditor->height()) +
           ", palette " + std::to_string(f.sbxPalette->height()) + ", buffer " +
           std::to_string(f.sbxBuffer->height()) + ", left " + std::to_string(f.pnlLeft->width()) +
           ", docks " + std::to_string(f.dckCell->width());
  }

  // What each side's docks may take of the window's width, unless their contents need more.
  void ExpectDocksWithinTheirShare() {
    const QList<QDockWidget*> docks = Form().findChildren<QDockWidget*>();
    const auto docked = [this](QDockWidget* dock, Qt::DockWidgetArea area) {
      return dock->isVisible() && !dock->isFloating() && Form().dockWidgetArea(dock) == area;
    };
    for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
      int needed = Form().width() * 3 / 10;
      for (QDockWidget* dock : docks) {
        if (docked(dock, area)) {
          needed = std::max(needed, dock->minimumSizeHint().width());
        }
      }
      for (QDockWidget* dock : docks) {
        if (docked(dock, area)) {
          EXPECT_LE(dock->width(), needed) << dock->objectName().toStdString() << ": " << Sizes();
        }
      }
    }
  }
};

TEST_F(Layout, AtTheSmallestSizeEveryViewKeepsAShare) {
  StartWithDocks();
  ASSERT_TRUE(Form().dckCell->isVisible());
  ASSERT_TRUE(Form().dckOverview->isVisible());
  ResizeTo(601, 293);
  for (const QSize size : {QSize(601, 293), QSize(1, 1)}) {
    ResizeTo(size.width(), size.height());
    // Two rows of tiles at least, and a quarter of what the column has for its two views.
    const int rightRoom =
        Form().sbxLibrary->height() + Form().pnlEditorTitle->height() + Form().sbxEditor->height();
    EXPECT_GE(Form().sbxEditor->height(), 32) << Sizes();
    EXPECT_GE(Form().sbxEditor->height() + Form().pnlEditorTitle->height(), rightRoom / 4)
        << Sizes();
    EXPECT_GE(Form().sbxBuffer->height(), 32) << Sizes();
    EXPECT_GT(Form().sbxLibrary->height(), Form().sbxEditor->height()) << Sizes();
    EXPECT_GE(Form().sbxEditor->width(), 64) << Sizes();
    ExpectDocksWithinTheirShare();
  }
  // Grown again, the library keeps what it had and the editor takes the rest.
  const int library = Form().sbxLibrary->height();
  ResizeTo(1000, 700);
  EXPECT_EQ(Form().sbxLibrary->height(), library) << Sizes();
  EXPECT_GT(Form().sbxEditor->height(), 300) << Sizes();
}

TEST_F(Layout, AtTheStartDocksLeaveTheEditorItsRoom) {
  StartWithDocks();
  EXPECT_EQ(Form().sbxLibrary->height(), 200);
  EXPECT_EQ(Form().sbxPalette->height(), 200);
  ExpectDocksWithinTheirShare();
  EXPECT_GE(Form().pnlRight->width(), 140) << Sizes();
}

TEST_F(Layout, AWidenedDockGivesWayWhenTheWindowNarrows) {
  StartWithDocks();
  ResizeTo(1200, 700);
  Form().resizeDocks({Form().dckCell}, {700}, Qt::Horizontal);
  Settle();
  ASSERT_GT(Form().dckCell->width(), 600) << Sizes();
  ResizeTo(900, 700);
  ExpectDocksWithinTheirShare();
  EXPECT_GE(Form().pnlRight->width(), 900 / 2) << Sizes();
}

// F9's third height leaves the editor 8 pixels high, and a smaller window keeps that choice.
TEST_F(Layout, TheLibraryHeightsOfF9HoldWithDocksAndAfterAResize) {
  StartWithDocks();
  ResizeTo(700, 500);
  const int h = Form().height() - Form().MainMenu1->height();
  const int heights[] = {10, h / 2, h - 40, h / 2, 10};
  for (const int expected : heights) {
    Key(&Form(), Qt::Key_F9);
    Settle();
    // As far as the splitter holds it: the editor's title strip stays.
    const int largest = Form().spltRight->height() - Form().spltRight->handleWidth() -
                        Form().pnlEditorTitle->height();
    EXPECT_EQ(Form().sbxLibrary->height(), std::min(expected, largest)) << Sizes();
    if (expected == h - 40) {
      const int editor = Form().sbxEditor->height();
      ResizeTo(700, 450);
      EXPECT_EQ(Form().sbxEditor->height(), editor) << Sizes();
      ResizeTo(700, 500);
    }
  }
}

// Dragging a splitter's handle still places the panes where the user puts them.
TEST_F(Layout, ASplitterDraggedStaysWhereItWasPut) {
  StartWithDocks();
  ResizeTo(900, 600);
  QSplitterHandle* handle = Form().spltRight->handle(1);
  const int down = Form().spltRight->height() - 30 - handle->y();
  Press(handle, Qt::LeftButton, 1, 1);
  Move(handle, 1, 1 + down / 2, Qt::LeftButton);
  Move(handle, 1, 1 + down, Qt::LeftButton);
  Release(handle, Qt::LeftButton, 1, 1 + down);
  Settle();
  const int editor = Form().sbxEditor->height() + Form().pnlEditorTitle->height();
  EXPECT_LE(editor, 30) << Sizes();
  ResizeTo(900, 640);
  EXPECT_EQ(Form().sbxEditor->height() + Form().pnlEditorTitle->height(), editor + 40) << Sizes();
}

}  // namespace
