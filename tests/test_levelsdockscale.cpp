// The Levels dock's thumbnails on screens of more device pixels to a logical one: drawn at the
// screen's pixels, and drawn again when the dock goes to a screen of another density. Each test
// is run by its own entry in the test list, in the display it needs (twice the pixels on every
// screen, or two screens of different densities), and says so when run in another.
#include "EditorFixture.h"
#include "LevelsDockSupport.h"

#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

class LevelsDockScaled : public TDockInAWindow {
 protected:
  void SetUp() override {
    WriteLevel(Folder.File("a.vt1"), PatternLevel(1));
    WriteLevel(Folder.File("b.vt1"), PatternLevel(2));
    AddDock();
  }

  void ShowFolder() {
    Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    Dock->SetPalette(Palette);
    Dock->ShowFolder(Folder.Path().string());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->Listings() > 0 && Dock->Settled(); }, 10000));
  }

  QImage ThumbnailOf(int row) {
    return Dock->List()->item(row)->data(Qt::DecorationRole).value<QImage>();
  }

  // Whether both rows show their level at `scale` pixels a cell.
  bool DrawnAt(int scale) {
    return Dock->Settled() && Dock->Scale() == scale &&
           ThumbnailOf(0) == ReferenceThumbnail(PatternLevel(1), Palette, scale) &&
           ThumbnailOf(1) == ReferenceThumbnail(PatternLevel(2), Palette, scale) &&
           ThumbnailOf(1).devicePixelRatio() == scale;
  }
};

// Where `part` lies pixel for pixel in `whole`, searching the rectangle `within`.
std::optional<QPoint> Find(const QImage& whole, const QImage& part, const QRect& within) {
  const QImage a = whole.convertToFormat(QImage::Format_RGB32);
  const QImage b = part.convertToFormat(QImage::Format_RGB32);
  for (int top = within.top(); top + b.height() <= std::min(within.bottom() + 1, a.height());
       ++top) {
    for (int left = within.left(); left + b.width() <= std::min(within.right() + 1, a.width());
         ++left) {
      bool same = true;
      for (int y = 0; same && y < b.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(top + y)) + left;
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        same = std::equal(lineB, lineB + b.width(), lineA);
      }
      if (same) {
        return QPoint(left, top);
      }
    }
  }
  return std::nullopt;
}

// Run as test_levelsdockscale_scale2, with QT_SCALE_FACTOR=2.
TEST_F(LevelsDockScaled, AtTwoDevicePixelsEachCellIsTwoByTwoOfItsTilesQuarters) {
  ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "needs a display of two device pixels to a "
                                              "logical one: QT_SCALE_FACTOR=2";
  ShowFolder();
  ASSERT_EQ(Dock->devicePixelRatioF(), 2.0);
  EXPECT_TRUE(DrawnAt(2));
  EXPECT_EQ(ThumbnailOf(0).size(), QSize(2 * LevelWidth, 2 * LevelHeight));
  // On screen, pixel for pixel: not blown up from one pixel a cell.
  QListWidget* list = Dock->List();
  const QImage shot = list->viewport()->grab().toImage();
  ASSERT_EQ(shot.devicePixelRatio(), 2.0);
  for (int row = 0; row < 2; ++row) {
    const QRect item = list->visualItemRect(list->item(row));
    const QRect pixels(item.topLeft() * 2, item.size() * 2);
    EXPECT_TRUE(Find(shot, ReferenceThumbnail(PatternLevel(row + 1), Palette, 2), pixels))
        << "row " << row;
  }
}

// Run as test_levelsdockscale_screens, on two screens of one and two device pixels to a logical
// one. The dock follows its window to the other screen, and floating, its own.
TEST_F(LevelsDockScaled, OnAScreenOfAnotherDensityTheThumbnailsAreDrawnAgain) {
  QScreen* plain = nullptr;
  QScreen* dense = nullptr;
  for (QScreen* screen : QGuiApplication::screens()) {
    (screen->devicePixelRatio() == 1.0 ? plain : dense) = screen;
  }
  ASSERT_TRUE(plain != nullptr && dense != nullptr && dense->devicePixelRatio() == 2.0)
      << "needs two screens, of one and two device pixels to a logical one "
         "(tests/two_screens.json)";
  Window.setScreen(plain);
  ShowFolder();
  ASSERT_TRUE(DrawnAt(1));
  struct TMove {
    const char* What;
    bool Floating;
    QScreen* Screen;
  };
  for (const TMove& move :
       {TMove{"the window to the dense screen", false, dense},
        TMove{"the window back", false, plain}, TMove{"floating, to the dense screen", true, dense},
        TMove{"floating, back", true, plain}}) {
    SCOPED_TRACE(move.What);
    if (Dock->isFloating() != move.Floating) {
      Dock->setFloating(move.Floating);
      ASSERT_TRUE(QTest::qWaitFor([this] { return Dock->windowHandle() != nullptr; }, 5000));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Dock->window()));
    }
    const int drawn = Dock->ThumbnailsDrawn();
    Dock->window()->windowHandle()->setScreen(move.Screen);
    const int scale = move.Screen == dense ? 2 : 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return DrawnAt(scale); }, 10000));
    EXPECT_EQ(Dock->ThumbnailsDrawn(), drawn + 2);
  }
}

}  // namespace
