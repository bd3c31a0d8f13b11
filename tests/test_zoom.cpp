// Zooming the four views: the steps and the pixel mapping on their own, then the real window,
// whose presses must land on the cell under the pointer and whose screen must show every picture
// pixel as an exact block, at any zoom and any device pixel ratio.
#include "EditorFixture.h"
#include "NearestSampling.h"
#include "platform/TzoomU.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

namespace {

// ---- The maths alone ---------------------------------------------------------------------------

TEST(ZoomSteps, InAndOutWalkTheStepsAndStopAtTheEnds) {
  const struct {
    int From, In, Out;
  } cases[] = {{25, 33, 25},    {33, 50, 25},    {67, 100, 50}, {100, 150, 67}, {150, 200, 100},
               {600, 800, 400}, {800, 800, 600}, {23, 25, 23},  {5, 25, 5},     {120, 150, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomedIn(c.From), c.In) << c.From;
    EXPECT_EQ(ZoomedOut(c.From), c.Out) << c.From;
  }
}

TEST(ZoomSteps, FitIsTheLargestZoomThatHoldsTheWholePicture) {
  const struct {
    QSize Content, Area;
    int Percent;
  } cases[] = {{{2048, 1440}, {2048, 1440}, 100},     {{2048, 1440}, {4096, 4000}, 200},
               {{2048, 1440}, {470, 400}, 22},        {{2048, 1440}, {10, 10}, SmallestZoom},
               {{16, 16}, {4000, 4000}, LargestZoom}, {{256, 480}, {263, 300}, 62}};
  for (const auto& c : cases) {
    const int fit = FitZoom(c.Content, c.Area);
    EXPECT_EQ(fit, c.Percent) << c.Area.width();
    if (fit > SmallestZoom && fit < LargestZoom) {
      EXPECT_LE(ScaledLength(c.Content.width(), fit), c.Area.width());
      EXPECT_LE(ScaledLength(c.Content.height(), fit), c.Area.height());
      EXPECT_TRUE(ScaledLength(c.Content.width(), fit + 1) > c.Area.width() ||
                  ScaledLength(c.Content.height(), fit + 1) > c.Area.height());
    }
  }
}

// The size a view takes at a zoom, by hand: each length times percent / 100, rounded up, so
// that the view reaches past the last picture pixel's share. At 33 % the level is
// 2048 * 0.33 = 675.84 by 1440 * 0.33 = 475.2, so 676 x 476: a view of 675 would end at
// picture pixel 675 / 0.33 = 2045.45 and cut off part of the last column of cells. At 67 %,
// 1372.16 by 964.8 give 1373 x 965. The palette (256 x 480) is 84.48 x 158.4 at 33 % and
// 171.52 x 321.6 at 67 %; one tile is 5.28 and 10.72.
TEST(ZoomSteps, AViewCoversTheWholePictureAt33And67Percent) {
  const struct {
    QSize Picture;
    int Percent;
    QSize View;
  } cases[] = {{{2048, 1440}, 33, {676, 476}}, {{2048, 1440}, 67, {1373, 965}},
               {{256, 480}, 33, {85, 159}},    {{256, 480}, 67, {172, 322}},
               {{16, 16}, 33, {6, 6}},         {{16, 16}, 67, {11, 11}},
               {{2048, 1440}, 25, {512, 360}}, {{2048, 1440}, 150, {3072, 2160}}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledSize(c.Picture, c.Percent), c.View)
        << c.Percent << "% of " << c.Picture.width();
  }
}

// Each device pixel of a level-wide picture shows exactly the picture pixel under its centre
// at each zoom and device pixel ratio, from the rule on its own in whole numbers; some pinned
// by hand. Every tile gets floor(16 s) or ceil(16 s) device pixels, s = zoom x ratio.
TEST(ZoomPixels, EachDevicePixelShowsExactlyThePicturePixelUnderItsCentre) {
  const QImage picture = CoordinateImage(2048, 32);
  const struct {
    int Numerator, Denominator;  // the device pixel ratio
  } ratios[] = {{1, 1}, {2, 1}, {3, 2}};
  for (const int percent : {25, 33, 50, 67, 150, 200, 800}) {
    for (const auto& ratio : ratios) {
      SCOPED_TRACE(percent);
      SCOPED_TRACE(ratio.Numerator * 1.0 / ratio.Denominator);
      const long long source = 100LL * ratio.Denominator;
      const long long device = static_cast<long long>(percent) * ratio.Numerator;
      const QSize size(static_cast<int>(2048 * device / source) + 3,
                       static_cast<int>(32 * device / source) + 2);
      QImage shown(size, QImage::Format_RGB32);
      shown.fill(Qt::white);
      DrawZoomed(shown, shown.rect(), {0, 0}, picture, percent,
                 ratio.Numerator * 1.0 / ratio.Denominator);
      std::vector<int> perTile(128, 0);
      for (int y = 0; y < size.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const long long sy = NearestSource(y, source, device);
        for (int x = 0; x < size.width(); ++x) {
          const long long sx = NearestSource(x, source, device);
          const QRgb expected = sx < 2048 && sy < 32
                                    ? EncodeXY(static_cast<int>(sx), static_cast<int>(sy))
                                    : qRgb(0, 0, 0);
          ASSERT_EQ(row[x], expected) << "device pixel " << x << ", " << y;
          if (y == 0 && sx < 2048) {
            ++perTile[static_cast<std::size_t>(sx / 16)];
          }
        }
      }
      const long long least = 16 * device / source;
      const long long most = (16 * device + source - 1) / source;
      for (std::size_t tile = 0; tile < perTile.size(); ++tile) {
        EXPECT_GE(perTile[tile], least) << "tile " << tile;
        EXPECT_LE(perTile[tile], most) << "tile " << tile;
      }
    }
  }
  // By hand, at a ratio of 1: device pixel d shows floor((d + 0.5) * 100 / percent); at 33 %,
  // 16.5 / 0.33 is 50 exactly, and the last of 676 shows 675.5 / 0.33 = 2046.97; at 67 % the
  // last of 1373 lies past the picture (1372.5 / 0.67 = 2048.5) and the one before shows 2047.
  const struct {
    int Percent, Device, Shown;  // Shown -1: black, past the picture
  } pinned[] = {{25, 0, 2},        {25, 511, 2046},  {33, 0, 1},     {33, 1, 4},
                {33, 16, 50},      {33, 675, 2046},  {67, 0, 0},     {67, 1, 2},
                {67, 2, 3},        {67, 1371, 2047}, {67, 1372, -1}, {150, 2, 1},
                {150, 3071, 2047}, {800, 7, 0},      {800, 8, 1},    {800, 16383, 2047}};
  for (const auto& p : pinned) {
    QImage shown(p.Device + 1, 1, QImage::Format_RGB32);
    DrawZoomed(shown, shown.rect(), {0, 0}, picture, p.Percent, 1.0);
    const QRgb pixel = shown.pixel(p.Device, 0);
    // The first device row shows picture row floor(0.5 * 100 / percent): 2 at 25 %, 1 at 33 %.
    const int row = 50 / p.Percent;
    EXPECT_EQ(pixel, p.Shown < 0 ? qRgb(0, 0, 0) : EncodeXY(p.Shown, row))
        << p.Percent << "% device pixel " << p.Device << " shows " << DecodeX(pixel);
  }
}

// The picture a view shows, device pixel by device pixel, worked out the slow way; `dpr` a
// whole number of halves.
QImage SlowZoom(const QImage& picture, QSize device, int percent, double dpr) {
  QImage out(device, QImage::Format_RGB32);
  const long long halves = std::llround(dpr * 2);
  for (int y = 0; y < device.height(); ++y) {
    for (int x = 0; x < device.width(); ++x) {
      const auto sx = static_cast<int>(NearestSource(x, 200, percent * halves));
      const auto sy = static_cast<int>(NearestSource(y, 200, percent * halves));
      out.setPixel(x, y, picture.rect().contains(sx, sy) ? picture.pixel(sx, sy) : qRgb(0, 0, 0));
    }
  }
  return out;
}

TEST(ZoomPixels, EveryDevicePixelShowsThePicturePixelUnderItsCentre) {
  const QImage picture = MakeTestPalette(48, 40);
  for (const double dpr : {1.0, 2.0, 1.5}) {
    for (const int percent : ZoomSteps) {
      SCOPED_TRACE(percent);
      SCOPED_TRACE(dpr);
      const QSize device(static_cast<int>(std::ceil(ScaledLength(48, percent) * dpr)) + 3,
                         static_cast<int>(std::ceil(ScaledLength(40, percent) * dpr)) + 2);
      const QImage expected = SlowZoom(picture, device, percent, dpr);
      // Whole, and in odd pieces at an offset on a larger surface.
      QImage whole(device, QImage::Format_RGB32);
      DrawZoomed(whole, whole.rect(), {0, 0}, picture, percent, dpr);
      EXPECT_EQ(whole, expected);
      QImage surface(device + QSize(20, 20), QImage::Format_RGB32);
      surface.fill(Qt::white);
      const QPoint origin(7, 5);
      const int xs[] = {0, 5, std::min(42, device.width()), device.width()};
      const int ys[] = {0, 3, std::min(9, device.height()), device.height()};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const QRect piece(QPoint(xs[i], ys[j]), QPoint(xs[i + 1] - 1, ys[j + 1] - 1));
          DrawZoomed(surface, piece.translated(origin), origin, picture, percent, dpr);
        }
      }
      EXPECT_EQ(surface.copy(QRect(origin, device)), expected);
      EXPECT_EQ(surface.pixel(origin.x() - 1, origin.y() - 1), qRgb(255, 255, 255));
      // An area that begins left of and above the view's origin: black there, then the view.
      QImage shifted(device + QSize(9, 4), QImage::Format_RGB32);
      shifted.fill(Qt::white);
      DrawZoomed(shifted, shifted.rect(), {9, 4}, picture, percent, dpr);
      EXPECT_EQ(shifted.copy(QRect(QPoint(9, 4), device)), expected);
      EXPECT_EQ(shifted.pixel(8, 4), qRgb(0, 0, 0));
      EXPECT_EQ(shifted.pixel(9, 3), qRgb(0, 0, 0));
    }
  }
}

TEST(ZoomPixels, ThePointerAndTheRepaintFollowTheSameMapping) {
  for (const int percent : {25, 33, 67, 100, 150, 300, 800}) {
    for (const double dpr : {1.0, 2.0}) {
      for (int pixel = 0; pixel < 40; ++pixel) {
        const QRect screen = ScreenRectOf(QRect(pixel, 0, 1, 1), percent, dpr);
        // Every logical pixel whose device pixels show `pixel` is inside the repainted area.
        for (int x = 0; x < 400; ++x) {
          for (int sub = 0; sub < static_cast<int>(dpr); ++sub) {
            const double centre = x + (sub + 0.5) / dpr;
            if (PictureCoordinate(centre, percent) == pixel) {
              EXPECT_TRUE(x >= screen.left() && x <= screen.right())
                  << percent << "% pixel " << pixel << " x " << x;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(ScreenRectOf(QRect(3, 4, 16, 2), 100, 1.0), QRect(3, 4, 16, 2));
  EXPECT_EQ(ScreenRectOf(QRect(3, 4, 16, 2), 200, 1.0), QRect(6, 8, 32, 4));
  EXPECT_EQ(PictureRectOf(QRect(6, 8, 32, 4), 200), QRect(3, 4, 16, 2));
  EXPECT_EQ(PictureCoordinate(-0.5, 300), -1);
  EXPECT_EQ(PictureCoordinate(5.99, 300), 1);
}

TEST(ZoomPixels, ScrollingAboutAPointKeepsItInPlace) {
  // Picture point 150 lies at viewport 50 with the view scrolled by 100 at 100 %.
  EXPECT_EQ(ScrollKeepingPoint(100, 50, 100, 200), 250);
  EXPECT_EQ(ScrollKeepingPoint(250, 50, 200, 100), 100);
  EXPECT_EQ(ScrollKeepingPoint(0, 0, 100, 800), 0);
}

// ---- The real window ---------------------------------------------------------------------------

class Zoom : public EditorTest {
 protected:
  TViewZoom& Editor() { return Form().ZoomOf(TZoomView::Editor); }
  QScrollBar& HBar() { return *Form().sbxEditor->horizontalScrollBar(); }
  QScrollBar& VBar() { return *Form().sbxEditor->verticalScrollBar(); }

  void Start() {
    StartEditor();
    Form().resize(900, 700);
    QApplication::processEvents();
    // The pointer over the menu bar's empty end, over no view, so that the zoom items act on the
    // view used last; a real window system has the pointer anywhere.
    QMenuBar& bar = *Form().MainMenu1;
    QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() - 2, bar.height() / 2)));
    // The keys' shortcuts need the window active, which a window system without a manager
    // does not make it by itself.
    Form().activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(&Form(), 2000));
    QApplication::processEvents();
  }

  // Scrolls the editor so that picture pixel `pixel` lies near the viewport's top left.
  void ScrollTo(QPoint pixel) {
    const QPoint at = Form().imgEditor->ScreenOf(pixel);
    HBar().setValue(at.x() - 10);
    VBar().setValue(at.y() - 10);
    QApplication::processEvents();
  }

  // A press and release of the left button at a point of the editor's viewport, delivered to
  // the window as the window system would, so that Qt finds the widget under it.
  void ClickViewport(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* viewport = Form().sbxEditor->viewport();
    QWindow* window = Form().windowHandle();
    const QPoint inWindow = viewport->mapTo(&Form(), at);
    QTest::mousePress(window, Qt::LeftButton, keys, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, keys, inWindow);
    QApplication::processEvents();
  }

  // The window's pixels as the screen has them, device pixels.
  QImage GrabWindow() {
    QApplication::processEvents();
    return Form()
        .screen()
        ->grabWindow(Form().winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  void Wheel(QWidget* target, QPoint at, int delta, Qt::KeyboardModifiers keys) {
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
  }
};

TEST_F(Zoom, APressLandsOnTheCellUnderThePointerAtEveryZoom) {
  Start();
  const std::int16_t code = TRawLevel::IndexToCode(77);
  EditBuffer->SetCell(0, 0, code);
  EditBuffer->SetSize(1, 1);
  // The view's sizes by hand, 2048 x 1440 times the zoom rounded up (the maths test says why).
  const struct {
    int Percent, Col, Row;
    QSize View;
  } cases[] = {{25, 100, 80, {512, 360}},
               {67, 60, 50, {1373, 965}},
               {200, 37, 21, {4096, 2880}},
               {800, 120, 85, {16384, 11520}},
               {33, 5, 7, {676, 476}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Percent);
    Editor().ZoomAbout(c.Percent, QPointF());
    ASSERT_EQ(Editor().Zoom(), c.Percent);
    ASSERT_EQ(Form().imgEditor->size(), c.View);
    ScrollTo({c.Col * 16, c.Row * 16});
    // The middle of the cell, worked out from the scroll bars and the zoom alone.
    const double z = c.Percent / 100.0;
    const QPoint at(static_cast<int>((c.Col * 16 + 8) * z) - HBar().value(),
                    static_cast<int>((c.Row * 16 + 8) * z) - VBar().value());
    ASSERT_TRUE(Form().sbxEditor->viewport()->rect().contains(at));
    ASSERT_NE(EditorLevel->GetCell(c.Col, c.Row), code);
    ClickViewport(at);
    EXPECT_EQ(EditorLevel->GetCell(c.Col, c.Row), code);
    // That cell alone.
    EXPECT_EQ(EditorLevel->GetCell(c.Col - 1, c.Row), 0);
    EXPECT_EQ(EditorLevel->GetCell(c.Col, c.Row - 1), 0);
    // The outline goes round the cell on the picture, as at 100 %.
    EXPECT_EQ(Form().EditorRect.AnchorX / 16, c.Col);
    EXPECT_EQ(Form().EditorRect.AnchorY / 16, c.Row);
  }
}

// Each picture pixel of a cell becomes a block of exactly zoom x device pixel ratio screen pixels.
void ExpectCellShownScaled(const QImage& shown, QPoint cellTopLeft, const QImage& tile, int k) {
  int wrong = 0;
  for (int y = 0; y < 16 * k; ++y) {
    for (int x = 0; x < 16 * k; ++x) {
      if (shown.pixel(cellTopLeft.x() + x, cellTopLeft.y() + y) != tile.pixel(x / k, y / k)) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "block " << k;
}

class ZoomPixels : public Zoom, public ::testing::WithParamInterface<int> {};

TEST_P(ZoomPixels, ACellOnTheScreenIsItsTileScaledExactly) {
  const int percent = GetParam();
  Start();
  const int col = 20;
  const int row = 12;
  EditorLevel->SetCell(col, row, TRawLevel::IndexToCode(123));
  EditorLevel->SetCell(col + 1, row, TRawLevel::IndexToCode(200));
  Form().RedrawEditorView();
  // The editor's viewport near the screen's top left, so that the screen holds the two cells
  // even at 800 % on two device pixels a pixel.
  Form().move(0, 0);
  Form().SetLeftPanelWidth(10);
  Form().SetLibraryHeight(10);
  Editor().ZoomAbout(percent, QPointF());
  ScrollTo({col * 16, row * 16});
  const qreal dpr = Form().devicePixelRatioF();
  const int k = static_cast<int>(percent / 100.0 * dpr);
  ASSERT_EQ(k * 100, static_cast<int>(percent * dpr)) << "a whole block size";
  // The two cells as the screen has them, in device pixels.
  const int side = 16 * percent / 100;
  const QPoint cell =
      Form().imgEditor->mapTo(&Form(), Form().imgEditor->ScreenOf({col * 16, row * 16}));
  QApplication::processEvents();
  const QImage shown = Form()
                           .screen()
                           ->grabWindow(Form().winId(), cell.x(), cell.y(), 2 * side, side)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(2 * 16 * k, 16 * k));
  ExpectCellShownScaled(shown, QPoint(0, 0), PaletteTile(Palette, 123), k);
  // No seam to the next tile.
  ExpectCellShownScaled(shown, QPoint(16 * k, 0), PaletteTile(Palette, 200), k);
  // A grab of the view alone, drawn on another kind of surface, shows the same.
  const QImage grabbed = Form().imgEditor->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ExpectCellShownScaled(grabbed, QPoint(col * 16 * k, row * 16 * k), PaletteTile(Palette, 123), k);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomPixels, ::testing::Values(100, 200, 300, 800));

TEST_F(Zoom, TheGridAndTheOutlineScaleWithTheTiles) {
  WriteSettings("[Grid]\r\nDrawGrid=1\r\nGridColor=255\r\n");
  Start();
  Editor().ZoomAbout(300, QPointF());
  ScrollTo({0, 0});
  QApplication::processEvents();
  const QImage shown = Form().imgEditor->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = Form().imgEditor->Picture();
  const int k = static_cast<int>(3 * Form().devicePixelRatioF());
  int wrong = 0;
  for (int y = 0; y < 64 * k; ++y) {
    for (int x = 0; x < 64 * k; ++x) {
      wrong += shown.pixel(x, y) != picture.pixel(x / k, y / k) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Zoomed out, most picture pixels fall between the screen's; the outline must not.
TEST_F(Zoom, ZoomedOutTheOutlineGoesAllRoundItsCellsOnTheScreen) {
  Start();
  if (Form().mnuViewStampPreview->isChecked()) {
    Form().mnuViewStampPreview->trigger();
  }
  TImage* image = Form().imgEditor;
  const qreal dpr = Form().devicePixelRatioF();
  const auto grab = [image] {
    return image->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  for (const int percent : {25, 33, 50, 67}) {
    SCOPED_TRACE(percent);
    Editor().ZoomAbout(percent, QPointF());
    ScrollTo({30 * 16, 20 * 16});
    const QPoint at = image->ScreenOf({31 * 16 + 8, 21 * 16 + 8});
    Enter(image, at.x(), at.y());
    Move(image, at.x(), at.y());
    ASSERT_TRUE(Form().EditorRect.RectShown);
    const QImage shown = grab();
    Leave(image);
    const QImage bare = grab();
    const QRect screen = ScreenRectOf(QRect(31 * 16, 21 * 16, 16, 16), percent, dpr);
    // Every screen pixel of the rectangle's border shows something of the outline.
    const auto differs = [&](int x, int y) {
      for (int v = 0; v < static_cast<int>(dpr); ++v) {
        for (int u = 0; u < static_cast<int>(dpr); ++u) {
          const QPoint p(static_cast<int>(x * dpr) + u, static_cast<int>(y * dpr) + v);
          if (shown.pixel(p) != bare.pixel(p)) {
            return true;
          }
        }
      }
      return false;
    };
    int missing = 0;
    for (int x = screen.left(); x <= screen.right(); ++x) {
      missing += (differs(x, screen.top()) ? 0 : 1) + (differs(x, screen.bottom()) ? 0 : 1);
    }
    for (int y = screen.top(); y <= screen.bottom(); ++y) {
      missing += (differs(screen.left(), y) ? 0 : 1) + (differs(screen.right(), y) ? 0 : 1);
    }
    EXPECT_EQ(missing, 0);
    // And nothing beyond it.
    int outside = 0;
    const QRect device(screen.topLeft() * dpr, screen.size() * dpr);
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        outside += !device.contains(x, y) && shown.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
  }
}

// Zoomed out, the picture's grid falls between the screen's pixels; the screen draws its own on
// the last device column and row of every cell, and nothing else is added.
TEST_F(Zoom, ZoomedOutTheGridStillEndsEveryCell) {
  WriteSettings("[Grid]\r\nDrawGrid=1\r\nGridColor=255\r\n");
  Start();
  TImage* image = Form().imgEditor;
  const qreal dpr = Form().devicePixelRatioF();
  const QRgb grid = qRgb(255, 0, 0);
  for (const int percent : {25, 33, 50, 67}) {
    SCOPED_TRACE(percent);
    Editor().ZoomAbout(percent, QPointF());
    ScrollTo({30 * 16, 20 * 16});
    const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    for (int row = 21; row < 25; ++row) {
      for (int col = 31; col < 35; ++col) {
        const QRect cell = DeviceRectOf(QRect(col * 16, row * 16, 16, 16), percent, dpr);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
          for (int x = cell.left(); x <= cell.right(); ++x) {
            // The picture's own grid shows where a device pixel shows a pixel of it: the last
            // column but its first pixel, the last row but its first pixel.
            const int px = PictureCoordinate((x + 0.5) / dpr, percent) % 16;
            const int py = PictureCoordinate((y + 0.5) / dpr, percent) % 16;
            const bool pictureGrid = (px == 15 && py != 0) || (py == 15 && px != 0);
            const bool line = x == cell.right() || y == cell.bottom() || pictureGrid;
            wrong += (shown.pixel(x, y) == grid) != line ? 1 : 0;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(Zoom, ZoomingAboutThePointerKeepsTheCellUnderIt) {
  Start();
  // The pointer over the middle of cell (25, 17).
  QWidget* viewport = Form().sbxEditor->viewport();
  const QPoint at(123, 87);
  HBar().setValue(25 * 16 + 8 - at.x());
  VBar().setValue(17 * 16 + 8 - at.y());
  const auto pictureUnder = [&] {
    return Form().imgEditor->PictureAt(QPointF(Form().imgEditor->mapFrom(viewport, at)) +
                                       QPointF(0.5, 0.5));
  };
  const QPoint before = pictureUnder();
  ASSERT_EQ(before, QPoint(25 * 16 + 8, 17 * 16 + 8));
  for (const int turn : {120, 120, 120, 120, 120, 120, -120, -120, -120, -120, -120, -120, -120}) {
    const int from = Editor().Zoom();
    Wheel(viewport, at, turn, Qt::ControlModifier);
    EXPECT_EQ(Editor().Zoom(), turn > 0 ? ZoomedIn(from) : ZoomedOut(from));
    const QPoint now = pictureUnder();
    EXPECT_EQ(now.x() / 16, 25) << Editor().Zoom();
    EXPECT_EQ(now.y() / 16, 17) << Editor().Zoom();
    // Within a screen pixel of where it was.
    EXPECT_LE(std::abs(now.x() - before.x()) * Editor().Zoom(), 100 + Editor().Zoom());
    EXPECT_LE(std::abs(now.y() - before.y()) * Editor().Zoom(), 100 + Editor().Zoom());
  }
  EXPECT_EQ(Editor().Zoom(), 67);
  // Half a notch, twice, is one step.
  Wheel(viewport, at, 60, Qt::ControlModifier);
  EXPECT_EQ(Editor().Zoom(), 67);
  Wheel(viewport, at, 60, Qt::ControlModifier);
  EXPECT_EQ(Editor().Zoom(), 100);
}

TEST_F(Zoom, MenuItemsActOnTheViewUsedLastAndTheTitleShowsTheZoom) {
  Start();
  EXPECT_EQ(Form().pnlEditorTitle->text().toStdString(), "Editor - " + EditorLevel->FileName);
  Form().mnuViewZoomIn->trigger();
  EXPECT_EQ(Editor().Zoom(), 150);
  Form().mnuViewZoomIn->trigger();
  EXPECT_EQ(Form().pnlEditorTitle->text().toStdString(),
            "Editor - " + EditorLevel->FileName + " - 200%");
  // A press in the library makes it the one the items act on.
  Press(Form().imgLibrary, Qt::RightButton, 5, 5);
  Release(Form().imgLibrary, Qt::RightButton, 5, 5);
  Form().mnuViewZoomOut->trigger();
  EXPECT_EQ(Form().ZoomOf(TZoomView::Library).Zoom(), 67);
  EXPECT_EQ(Form().pnlLibraryTitle->text(), QStringLiteral("Library - 67%"));
  Form().mnuViewActualSize->trigger();
  EXPECT_EQ(Form().pnlLibraryTitle->text(), QStringLiteral("Library"));
  EXPECT_EQ(Editor().Zoom(), 200);
  // The shortcuts are the usual ones.
  EXPECT_EQ(Form().mnuViewZoomIn->shortcut(), QKeySequence(QKeySequence::ZoomIn));
  EXPECT_EQ(Form().mnuViewZoomOut->shortcut(), QKeySequence(QKeySequence::ZoomOut));
  EXPECT_EQ(Form().mnuViewActualSize->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
  EXPECT_EQ(Form().mnuViewShowGrid->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  EXPECT_EQ(Form().mnuViewLibraryHeight->shortcut(), QKeySequence(Qt::Key_F9));
  // Ctrl+- through the window's shortcut map reaches the library, used last.
  QTest::keyClick(Form().windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Library).Zoom(), 67);
  // The pointer resting over another view does not make it the one the items act on.
  QCursor::setPos(Form().sbxPalette->viewport()->mapToGlobal(QPoint(20, 20)));
  QApplication::processEvents();
  Form().mnuViewZoomIn->trigger();
  EXPECT_EQ(Form().ZoomOf(TZoomView::Palette).Zoom(), 100);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Library).Zoom(), 100);
}

// ---- The active view --------------------------------------------------------------------------

// The view whose title strip is highlighted on the screen, read from the strips' own pixels; -1
// when none is, -2 when more than one is.
int HighlightedStrip(TMainForm& form) {
  QLabel* strips[] = {form.pnlPaletteTitle, form.pnlBufferTitle, form.pnlLibraryTitle,
                      form.pnlEditorTitle};
  int found = -1;
  for (int i = 0; i < 4; ++i) {
    const QImage shown = strips[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb corner = shown.pixel(1, 1);
    const QRgb highlight = strips[i]->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb plain = ColorToRgb(clInactiveCaption);
    if (corner == highlight) {
      found = found == -1 ? i : -2;
    } else {
      EXPECT_EQ(corner, plain) << "strip " << i << " is neither plain nor highlighted";
    }
  }
  return found;
}

int Index(TZoomView view) {
  return static_cast<int>(view);
}

// The window as it starts: the editor active and holding the keyboard, its strip alone
// highlighted, in the style's colours for its text too.
TEST_F(Zoom, TheEditorIsActiveAtStartAndItsStripAloneIsHighlighted) {
  Start();
  EXPECT_EQ(Form().ActiveViewTracker().View(), TZoomView::Editor);
  EXPECT_EQ(HighlightedStrip(Form()), Index(TZoomView::Editor));
  const QPalette strip = Form().pnlEditorTitle->palette();
  EXPECT_EQ(strip.color(QPalette::WindowText),
            strip.color(QPalette::Active, QPalette::HighlightedText));
  EXPECT_NE(strip.color(QPalette::Window), strip.color(QPalette::WindowText));
  // The scroll box, not the level's picture: Space and Return stamp only once the user has
  // chosen a cell with the keyboard.
  EXPECT_EQ(QApplication::focusWidget(), Form().sbxEditor);
}

// A dark theme chosen while the editor runs: the active strip takes that theme's pair, on the
// screen, and so does the next view made active.
TEST_F(Zoom, TheHighlightFollowsAChangeOfTheme) {
  Start();
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  dark.setColor(QPalette::HighlightedText, QColor(0xf0, 0xf0, 0xf0));
  dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
  ASSERT_NE(dark.color(QPalette::Highlight), light.color(QPalette::Highlight));
  struct TRestore {
    QPalette Palette;
    ~TRestore() { QApplication::setPalette(Palette); }
  } restore{light};
  QApplication::setPalette(dark);
  QApplication::processEvents();
  const auto expectHighlighted = [this, &dark](TZoomView view, QLabel* strip) {
    EXPECT_EQ(HighlightedStrip(Form()), Index(view));
    const QImage shown = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(1, 1), dark.color(QPalette::Highlight).rgb());
    EXPECT_EQ(strip->palette().color(QPalette::WindowText), dark.color(QPalette::HighlightedText));
  };
  expectHighlighted(TZoomView::Editor, Form().pnlEditorTitle);
  Press(Form().imgLibrary, Qt::RightButton, 5, 5);
  Release(Form().imgLibrary, Qt::RightButton, 5, 5);
  expectHighlighted(TZoomView::Library, Form().pnlLibraryTitle);
}

// Tab and Shift+Tab, as the window system delivers them, move the keyboard from view to view,
// and the highlight goes with it: at every step exactly one strip is highlighted, the one of the
// view that has the focus, and the zoom keys act on that view.
TEST_F(Zoom, TabMovesTheHighlightWithTheFocus) {
  Start();
  const auto viewWithFocus = [this]() -> int {
    QWidget* focus = QApplication::focusWidget();
    const QWidget* boxes[] = {Form().sbxPalette, Form().sbxBuffer, Form().sbxLibrary,
                              Form().sbxEditor};
    for (int i = 0; i < 4; ++i) {
      if (focus == boxes[i] || boxes[i]->isAncestorOf(focus)) {
        return i;
      }
    }
    return -1;
  };
  std::vector<int> visited;
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(Form().windowHandle(), Qt::Key_Tab);
    QApplication::processEvents();
    const int focused = viewWithFocus();
    if (focused < 0) {
      continue;  // a control outside the views: the highlight stays where it was
    }
    SCOPED_TRACE(i);
    EXPECT_EQ(Index(Form().ActiveViewTracker().View()), focused);
    EXPECT_EQ(HighlightedStrip(Form()), focused);
    if (visited.empty() || visited.back() != focused) {
      visited.push_back(focused);
    }
  }
  // Every view is reached with the keyboard.
  for (int view = 0; view < 4; ++view) {
    EXPECT_NE(std::find(visited.begin(), visited.end(), view), visited.end()) << "view " << view;
  }
  // Back once, to wherever the focus came from, and Ctrl+0 and Ctrl++ act there.
  QTest::keyClick(Form().windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
  QApplication::processEvents();
  const int back = viewWithFocus();
  ASSERT_GE(back, 0);
  EXPECT_EQ(HighlightedStrip(Form()), back);
  QTest::keyClick(Form().windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
  for (int view = 0; view < 4; ++view) {
    EXPECT_EQ(Form().ZoomOf(static_cast<TZoomView>(view)).Zoom(), view == back ? 150 : 100)
        << "view " << view;
  }
}

// Tab and Shift+Tab into and out of a level view, from its picture or its box, leave every view
// where the user scrolled it: the keyboard moving on is no reason to bring the level's middle
// into sight.
TEST_F(Zoom, TabLeavesEveryViewWhereItWasScrolled) {
  Start();
  const std::vector<TScrollBox*> boxes = {Form().sbxPalette, Form().sbxBuffer, Form().sbxLibrary,
                                          Form().sbxEditor};
  ScrollTo(QPoint(3 * 16, 2 * 16));
  Form().sbxLibrary->horizontalScrollBar()->setValue(5 * 16);
  Form().sbxLibrary->verticalScrollBar()->setValue(16);
  Form().sbxPalette->verticalScrollBar()->setValue(32);
  QApplication::processEvents();
  const auto places = [&] {
    std::vector<std::pair<int, int>> at;
    for (TScrollBox* box : boxes) {
      at.emplace_back(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
    }
    return at;
  };
  const std::vector<std::pair<int, int>> before = places();
  ASSERT_NE(before[3], std::make_pair(0, 0));
  ASSERT_NE(before[2], std::make_pair(0, 0));
  for (TImage* picture : {Form().imgLibrary, Form().imgEditor}) {
    // The view takes the keyboard, as a click through the window gives it.
    const QPoint inWindow = picture->parentWidget()->mapTo(&Form(), QPoint(30, 30));
    QTest::mousePress(Form().windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    QTest::mouseRelease(Form().windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus != nullptr && (focus == picture || focus->isAncestorOf(picture)));
    for (const Qt::KeyboardModifier way : {Qt::NoModifier, Qt::ShiftModifier}) {
      for (int i = 0; i < 12; ++i) {
        QTest::keyClick(Form().windowHandle(), Qt::Key_Tab, way);
        QApplication::processEvents();
        EXPECT_EQ(places(), before) << (way == Qt::NoModifier ? "Tab " : "Shift+Tab ") << i;
      }
    }
  }
}

// A press, or the wheel without Ctrl, makes a view active and gives it the keyboard when another
// view had it; Ctrl and the wheel zoom the view under the pointer and make it active as well.
TEST_F(Zoom, ThePointerMakesAViewActive) {
  Start();
  const struct {
    const char* How;
    TZoomView View;
  } cases[] = {{"press", TZoomView::Palette},
               {"wheel", TZoomView::Library},
               {"ctrl-wheel", TZoomView::Buffer},
               {"press", TZoomView::Editor},
               {"wheel", TZoomView::Palette}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.How) + " in view " + std::to_string(Index(c.View)));
    TViewZoom& zoom = Form().ZoomOf(c.View);
    const int before = zoom.Zoom();
    const std::string how = c.How;
    if (how == "press") {
      Press(&zoom.View(), Qt::RightButton, 5, 5);
      Release(&zoom.View(), Qt::RightButton, 5, 5);
    } else {
      Wheel(zoom.Box().viewport(), QPoint(10, 10), -120,
            how == "wheel" ? Qt::NoModifier : Qt::ControlModifier);
    }
    EXPECT_EQ(Form().ActiveViewTracker().View(), c.View);
    EXPECT_EQ(HighlightedStrip(Form()), Index(c.View));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == &zoom.Box() || zoom.Box().isAncestorOf(focus));
    EXPECT_EQ(zoom.Zoom(), how == "ctrl-wheel" ? ZoomedOut(before) : before);
  }
}

// View > Fit chosen with the mouse: the menu drops down over the palette, yet the view that
// fits is the active one, whichever that is.
TEST_F(Zoom, FitChosenWithTheMouseActsOnTheActiveViewWhateverLiesUnderTheMenu) {
  Start();
  for (const TZoomView active : {TZoomView::Editor, TZoomView::Library}) {
    SCOPED_TRACE(Index(active));
    for (int view = 0; view < 4; ++view) {
      Form().ZoomOf(static_cast<TZoomView>(view)).ZoomAbout(ActualSize, QPointF());
    }
    TViewZoom& target = Form().ZoomOf(active);
    Press(&target.View(), Qt::RightButton, 5, 5);
    Release(&target.View(), Qt::RightButton, 5, 5);
    ASSERT_EQ(Form().ActiveViewTracker().View(), active);

    QMenuBar& bar = *Form().MainMenu1;
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.actionGeometry(Form().mnuView->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form().mnuView->isVisible(); }, 2000));
    QMenu& menu = *Form().mnuView;
    const QPoint item = menu.actionGeometry(Form().mnuViewFit).center();
    const QPoint global = menu.mapToGlobal(item);
    QCursor::setPos(global);
    QTest::mouseMove(&menu, item);
    QApplication::processEvents();
    // The fault needs the item to lie over another view than the active one.
    QWidget* palette = Form().sbxPalette->viewport();
    ASSERT_TRUE(palette->rect().contains(palette->mapFromGlobal(global)));
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, item);
    QApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());

    const QSize area = target.Box().maximumViewportSize();
    EXPECT_EQ(target.Zoom(), FitZoom(target.View().UnzoomedSize(), area));
    EXPECT_NE(target.Zoom(), ActualSize);
    for (int view = 0; view < 4; ++view) {
      if (static_cast<TZoomView>(view) != active) {
        EXPECT_EQ(Form().ZoomOf(static_cast<TZoomView>(view)).Zoom(), ActualSize) << view;
      }
    }
  }
}

TEST_F(Zoom, FitShowsTheWholeLevel) {
  Start();
  for (const QSize size : {QSize(900, 700), QSize(1800, 1400), QSize(3000, 2200)}) {
    Form().resize(size);
    QApplication::processEvents();
    Form().mnuViewFit->trigger();
    QApplication::processEvents();
    const QSize area = Form().sbxEditor->viewport()->size();
    EXPECT_LE(Form().imgEditor->width(), area.width()) << size.width();
    EXPECT_LE(Form().imgEditor->height(), area.height()) << size.width();
    const int fit = Editor().Zoom();
    EXPECT_TRUE(ScaledLength(2048, fit + 1) > area.width() ||
                ScaledLength(1440, fit + 1) > area.height());
    EXPECT_EQ(HBar().maximum(), 0);
    EXPECT_EQ(VBar().maximum(), 0);
  }
}

TEST_F(Zoom, MiddleAndSpaceDragsScrollAndTheWheelScrollsBothWays) {
  Start();
  Editor().ZoomAbout(200, QPointF());
  ScrollTo({400, 400});
  QWidget* image = Form().imgEditor;
  const TEditLevel before = *EditorLevel;
  const QPoint start(HBar().value(), VBar().value());
  const QPoint from = image->mapFrom(Form().sbxEditor->viewport(), QPoint(200, 150));
  Press(image, Qt::MiddleButton, from.x(), from.y());
  Move(image, from.x() - 30, from.y() - 20, Qt::MiddleButton);
  EXPECT_EQ(QPoint(HBar().value(), VBar().value()), start + QPoint(30, 20));
  Release(image, Qt::MiddleButton, from.x() - 30, from.y() - 20);
  EXPECT_TRUE(std::equal(std::begin(before.Cells), std::end(before.Cells), EditorLevel->Cells));

  // Space and a left drag: the view moves and nothing is stamped.
  const QPoint mid(HBar().value(), VBar().value());
  const QPoint from2 = image->mapFrom(Form().sbxEditor->viewport(), QPoint(200, 150));
  EditBuffer->SetCell(0, 0, TRawLevel::IndexToCode(9));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(Form().sbxEditor, &space);
  Press(image, Qt::LeftButton, from2.x(), from2.y());
  Move(image, from2.x() + 40, from2.y() + 10, Qt::LeftButton);
  Release(image, Qt::LeftButton, from2.x() + 40, from2.y() + 10);
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(Form().sbxEditor, &spaceUp);
  EXPECT_EQ(QPoint(HBar().value(), VBar().value()), mid - QPoint(40, 10));
  EXPECT_TRUE(std::equal(std::begin(before.Cells), std::end(before.Cells), EditorLevel->Cells));
  EXPECT_EQ(MouseMode, mmIdle);

  // The wheel alone scrolls down, with Shift sideways.
  QWidget* viewport = Form().sbxEditor->viewport();
  const QPoint still(HBar().value(), VBar().value());
  Wheel(viewport, QPoint(100, 100), -120, Qt::NoModifier);
  EXPECT_EQ(HBar().value(), still.x());
  EXPECT_GT(VBar().value(), still.y());
  const int down = VBar().value();
  Wheel(viewport, QPoint(100, 100), -120, Qt::ShiftModifier);
  EXPECT_GT(HBar().value(), still.x());
  EXPECT_EQ(VBar().value(), down);
  EXPECT_EQ(Editor().Zoom(), 200);

  // Space let go while another window had the keys: the next left press edits again.
  QApplication::sendEvent(Form().sbxEditor, &space);
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&Form(), &deactivate);
  const QPoint at = image->mapFrom(viewport, QPoint(200, 150));
  Enter(image, at.x(), at.y());
  Move(image, at.x(), at.y());
  Press(image, Qt::LeftButton, at.x(), at.y());
  Release(image, Qt::LeftButton, at.x(), at.y());
  const QPoint pixel = Form().imgEditor->PictureAt(QPointF(at));
  EXPECT_EQ(EditorLevel->GetCell(pixel.x() / 16, pixel.y() / 16), TRawLevel::IndexToCode(9));
}

TEST_F(Zoom, ShowGridSetsTheSettingAndRedrawsBothViews) {
  Start();
  ASSERT_FALSE(Settings->DrawGrid);
  EditorLevel->SetCell(3, 3, TRawLevel::IndexToCode(5));
  Form().mnuViewShowGrid->trigger();
  EXPECT_TRUE(Settings->DrawGrid);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  EXPECT_EQ(Form().imgLibrary->Picture(), FreshDraw(*LibraryLevel, Palette));
  EXPECT_EQ(Form().imgEditor->Picture().pixel(15, 5), ColorToRgb(Settings->GridColor));
  Form().mnuViewShowGrid->trigger();
  EXPECT_FALSE(Settings->DrawGrid);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  // The menu shows what the settings dialog left.
  Settings->DrawGrid = true;
  emit Form().mnuView->aboutToShow();
  EXPECT_TRUE(Form().mnuViewShowGrid->isChecked());
}

TEST_F(Zoom, CycleLibraryHeightIsTheF9Cycle) {
  Start();
  const auto cycle = [this](bool menu) {
    LibraryHeightStep = 0;
    Form().SetLibraryHeight(133);
    QApplication::processEvents();
    std::vector<int> heights;
    for (int i = 0; i < 4; ++i) {
      if (menu && i % 2 == 0) {
        Form().mnuViewLibraryHeight->trigger();
      } else {
        Key(Form().sbxEditor, Qt::Key_F9);
      }
      QApplication::processEvents();
      heights.push_back(Form().sbxLibrary->height());
    }
    return heights;
  };
  const std::vector<int> keys = cycle(false);
  EXPECT_EQ(cycle(true), keys);
  EXPECT_EQ(keys[0], 10);
  EXPECT_GT(keys[2], keys[1]);
}

// The file's text without its [Zoom] section.
std::string WithoutZoom(const std::string& text) {
  return std::regex_replace(text, std::regex("\\[Zoom\\]\r\n(([^\\[\r][^\r]*)?\r\n)*"), "");
}

TEST_F(Zoom, TheZoomOfEachViewIsRememberedInASectionOfItsOwn) {
  const std::string start =
      "[General]\r\nRememberWindowPositions=1\r\n[Grid]\r\nDrawGrid=0\r\nGridColor=$808080\r\n";
  WriteSettings(start);
  Start();
  StopEditor();
  const std::string plain = ReadSettings();
  EXPECT_EQ(plain.find("[Zoom]"), std::string::npos) << "nobody zoomed";

  WriteSettings(start);
  Start();
  Form().ZoomOf(TZoomView::Palette).ZoomAbout(200, QPointF());
  Form().ZoomOf(TZoomView::Buffer).ZoomAbout(50, QPointF());
  Form().ZoomOf(TZoomView::Editor).ZoomAbout(300, QPointF());
  StopEditor();
  const std::string zoomed = ReadSettings();
  EXPECT_NE(zoomed.find("[Zoom]\r\nPalette=200\r\nBuffer=50\r\nEditor=300\r\n"), std::string::npos)
      << zoomed;
  EXPECT_EQ(WithoutZoom(zoomed), plain);

  Start();
  EXPECT_EQ(Form().ZoomOf(TZoomView::Palette).Zoom(), 200);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Buffer).Zoom(), 50);
  EXPECT_EQ(Form().ZoomOf(TZoomView::Library).Zoom(), 100);
  EXPECT_EQ(Editor().Zoom(), 300);
  EXPECT_EQ(Form().imgPalette->size(), QSize(512, 960));
  EXPECT_EQ(Form().pnlPaletteTitle->text(), QStringLiteral("Tile Palette - 200%"));
  EXPECT_TRUE(Form().pnlEditorTitle->text().endsWith(" - 300%"));
  Form().ZoomOf(TZoomView::Editor).ZoomAbout(100, QPointF());
  StopEditor();
  EXPECT_NE(ReadSettings().find("Editor=100\r\n"), std::string::npos);
}

TEST_F(Zoom, ZoomsThatNoViewCanShowAreTakenAs100) {
  WriteSettings("[Zoom]\r\nPalette=0\r\nBuffer=-50\r\nLibrary=100000\r\nEditor=abc\r\n");
  Start();
  for (int i = 0; i < ZoomViewCount; ++i) {
    EXPECT_EQ(Form().ZoomOf(static_cast<TZoomView>(i)).Zoom(), 100) << i;
  }
  EXPECT_EQ(Form().imgEditor->size(), QSize(2048, 1440));
}

// What the view repaints, one region per paint.
class TPaintLog : public QObject {
 public:
  QRegion Painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      Painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

TEST_F(Zoom, AStampRepaintsOnlyItsCellsOnTheScreen) {
  Start();
  EditBuffer->SetCell(0, 0, TRawLevel::IndexToCode(33));
  EditBuffer->SetSize(1, 1);
  for (const int percent : {300, 67}) {
    SCOPED_TRACE(percent);
    Editor().ZoomAbout(percent, QPointF());
    ScrollTo({30 * 16, 20 * 16});
    TImage* image = Form().imgEditor;
    const QPoint at = image->ScreenOf({31 * 16 + 8, 21 * 16 + 8}) + QPoint(1, 1);
    Enter(image, at.x(), at.y());
    Move(image, at.x(), at.y());
    QApplication::processEvents();
    TPaintLog log;
    image->installEventFilter(&log);
    Press(image, Qt::LeftButton, at.x(), at.y());
    QApplication::processEvents();
    image->removeEventFilter(&log);
    Release(image, Qt::LeftButton, at.x(), at.y());
    const QRect cell =
        ScreenRectOf(QRect(31 * 16, 21 * 16, 16, 16), percent, Form().devicePixelRatioF());
    EXPECT_FALSE(log.Painted.isEmpty());
    EXPECT_TRUE(QRegion(cell).contains(log.Painted.boundingRect()))
        << log.Painted.boundingRect().x() << "," << log.Painted.boundingRect().y() << " "
        << log.Painted.boundingRect().width();
  }
}

// ---- Cells drawn straight into the window's surface ---------------------------------------------

// The level as a view shows it, drawn cell by cell through the canvas: each tile, then the grid
// along the cell's bottom and right edge, inside it.
QImage ReferenceDrawing(const TRawLevel& level, const QImage& palette, const TGridLines& grid) {
  QImage picture(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  QImage tiles = palette.convertToFormat(QImage::Format_RGB32);
  TCanvas canvas(picture);
  const TCanvas source(tiles);
  canvas.Pen.Color = grid.Color;
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      const int index = TRawLevel::CodeToIndex(level.GetCell(col, row));
      const TRect cell{col * 16, row * 16, col * 16 + 16, row * 16 + 16};
      const TRect tile{index % 16 * 16, index / 16 * 16, index % 16 * 16 + 16,
                       index / 16 * 16 + 16};
      canvas.CopyRect(cell, source, tile);
      if (grid.Shown) {
        canvas.MoveTo(cell.Left + 1, cell.Bottom - 1);
        canvas.LineTo(cell.Right - 1, cell.Bottom - 1);
        canvas.LineTo(cell.Right - 1, cell.Top);
      }
    }
  }
  return picture;
}

class UndrawnCells : public Zoom, public ::testing::WithParamInterface<bool> {
 protected:
  // The device pixels of the editor's viewport on the screen that differ from `reference` as the
  // view shows it at its zoom; zero also needs the viewport to show some of the level.
  int WrongOnScreen(const QImage& reference) {
    QApplication::processEvents();
    const QImage screen =
        Form().screen()->grabWindow(Form().winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = Form().devicePixelRatioF();
    TImage& image = *Form().imgEditor;
    QWidget& viewport = *Form().sbxEditor->viewport();
    // What of the viewport lies on the screen: twice as large, the window may not fit on it.
    const QRect onScreen(Form().mapFromGlobal(Form().screen()->geometry().topLeft()),
                         Form().screen()->geometry().size());
    const QRect shown = QRect(viewport.mapTo(&Form(), QPoint(0, 0)), viewport.size()) & onScreen;
    const QPoint origin = image.mapTo(&Form(), QPoint(0, 0));
    const int k = static_cast<int>(image.Zoom() / 100.0 * dpr);
    EXPECT_EQ(k * 100, static_cast<int>(image.Zoom() * dpr)) << "a whole block size";
    const QRect device(shown.topLeft() * dpr, shown.size() * dpr);
    int wrong = 0;
    int compared = 0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
      for (int x = device.left(); x <= device.right(); ++x) {
        const QPoint pixel((x - int(origin.x() * dpr)) / k, (y - int(origin.y() * dpr)) / k);
        if (!reference.rect().contains(pixel) || !screen.rect().contains(x, y)) {
          continue;
        }
        ++compared;
        wrong += screen.pixel(x, y) != reference.pixel(pixel) ? 1 : 0;
      }
    }
    EXPECT_GT(compared, 10000);
    return wrong;
  }
};

// A whole level stamped at 100 % is drawn straight into the window's surface and left undrawn in
// the view's picture; whatever shows it next (the screen after a zoom there and back, a scroll,
// a grab onto another surface, the picture itself) shows every cell as it now is. At two device
// pixels a pixel the picture is drawn as before.
TEST_P(UndrawnCells, AStampedLevelShowsTheSameWhicheverWayItIsShown) {
  const TGridLines grid{GetParam(), 0x0000FF};
  WriteSettings(grid.Shown ? "[Grid]\r\nDrawGrid=1\r\nGridColor=255\r\n" : "");
  Start();
  Form().move(0, 0);
  std::uint32_t noise = 7;
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      noise = noise * 1103515245u + 12345u;
      EditBuffer->SetCell(col, row, TRawLevel::IndexToCode(int(noise >> 16) % 474));
    }
  }
  EditBuffer->SetSize(LevelWidth, LevelHeight);
  TImage* image = Form().imgEditor;
  // A press and release on the cell, with the outline off after, so that the picture holds the
  // cells alone.
  const auto stampAt = [&](int col) {
    const QPoint at = image->ScreenOf({col * 16 + 8, 8});
    Enter(image, at.x(), at.y());
    Move(image, at.x(), at.y());
    Press(image, Qt::LeftButton, at.x(), at.y());
    Release(image, Qt::LeftButton, at.x(), at.y());
    Leave(image);
    QApplication::processEvents();
  };
  ScrollTo({0, 0});
  stampAt(0);
  ASSERT_EQ(EditorLevel->GetCell(5, 5), EditBuffer->GetCell(5, 5));
  const bool direct = Form().devicePixelRatioF() == 1.0;
  EXPECT_EQ(image->HasUndrawn(), direct);
  QImage reference = ReferenceDrawing(*EditorLevel, Palette, grid);
  EXPECT_EQ(WrongOnScreen(reference), 0) << "as stamped";
  Editor().ZoomAbout(200, QPointF());
  EXPECT_EQ(WrongOnScreen(reference), 0) << "at 200 %";
  Editor().ZoomAbout(100, QPointF());
  EXPECT_EQ(WrongOnScreen(reference), 0) << "back at 100 %";
  // A column further: every cell changes and is left undrawn again; then scrolled to the middle.
  ScrollTo({0, 0});
  stampAt(1);
  ASSERT_EQ(EditorLevel->GetCell(6, 5), EditBuffer->GetCell(5, 5));
  EXPECT_EQ(image->HasUndrawn(), direct);
  reference = ReferenceDrawing(*EditorLevel, Palette, grid);
  ScrollTo({60 * 16, 40 * 16});
  EXPECT_EQ(WrongOnScreen(reference), 0) << "scrolled";
  const QImage grabbed = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(grabbed.scaled(reference.size()) == reference) << "a grab of the view";
  EXPECT_TRUE(image->Picture() == reference) << "the picture itself";
  EXPECT_FALSE(image->HasUndrawn());
}

INSTANTIATE_TEST_SUITE_P(Grid, UndrawnCells, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GridOn" : "GridOff"; });

// ---- The overview ------------------------------------------------------------------------------

// Each pixel the rounded average of the block of picture pixels it stands for.
QImage Averaged(const QImage& picture, QSize size) {
  QImage out(size, QImage::Format_RGB32);
  const int across = picture.width() / size.width();
  const int down = picture.height() / size.height();
  const int count = across * down;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      int red = 0;
      int green = 0;
      int blue = 0;
      for (int v = 0; v < down; ++v) {
        for (int u = 0; u < across; ++u) {
          const QRgb p = picture.pixel(x * across + u, y * down + v);
          red += qRed(p);
          green += qGreen(p);
          blue += qBlue(p);
        }
      }
      const auto mean = [count](int sum) { return (sum + count / 2) / count; };
      out.setPixel(x, y, qRgb(mean(red), mean(green), mean(blue)));
    }
  }
  return out;
}

class Overview : public Zoom {
 protected:
  TLevelOverview& Pane() { return *Form().Overview; }

  // Shown at a size whose every pixel stands for a whole block of picture pixels: 8 x 8, or
  // 4 x 4 at two device pixels a pixel.
  void ShowOverview() {
    Form().mnuViewOverview->trigger();
    ASSERT_TRUE(Form().dckOverview->isVisible());
    // Docked at the left, where even the small screen of two device pixels a pixel holds it.
    Form().move(0, 0);
    Form().addDockWidget(Qt::LeftDockWidgetArea, Form().dckOverview);
    Pane().setFixedSize(256, 180);
    QApplication::processEvents();
  }

  qreal Ratio() { return Form().devicePixelRatioF(); }

  // The overview's scaled picture as the screen has it, device pixels.
  QImage Shown() {
    QApplication::processEvents();
    const QRect shown = Pane().ShownPicture().toAlignedRect();
    const QPoint at = Pane().mapTo(&Form(), shown.topLeft());
    return Form()
        .screen()
        ->grabWindow(Form().winId(), at.x(), at.y(), shown.width(), shown.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Device pixels of `shown` that differ from the level's fresh picture scaled down, leaving
  // out those within two pixels of the visible part's frame.
  int Mismatches(const QImage& shown) {
    const QImage expected = Averaged(FreshDraw(*EditorLevel, Palette), shown.size());
    const QPointF origin = Pane().ShownPicture().topLeft();
    const QRectF frame = Pane().OverviewOf(QRectF(Pane().VisiblePart())).translated(-origin);
    const QRectF outer = frame.adjusted(-2, -2, 2, 2);
    const QRectF inner = frame.adjusted(2, 2, -2, -2);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QPointF at((x + 0.5) / Ratio(), (y + 0.5) / Ratio());
        const bool onFrame = outer.contains(at) && !inner.contains(at);
        wrong += !onFrame && shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
      }
    }
    return wrong;
  }

  // The device pixels of the overview's picture that show `picture`.
  QRect DeviceRectOf(const QRect& picture) {
    const QRectF r =
        Pane().OverviewOf(QRectF(picture)).translated(-Pane().ShownPicture().topLeft());
    return QRectF(r.topLeft() * Ratio(), r.size() * Ratio()).toAlignedRect();
  }
};

TEST_F(Overview, ItShowsTheWholeLevelScaledDownAndFollowsEveryEdit) {
  Start();
  ShowOverview();
  EXPECT_NE(ReadSettings().find("[View]\nOverview=1\n"), std::string::npos) << ReadSettings();
  Editor().ZoomAbout(200, QPointF());
  ScrollTo({40 * 16, 30 * 16});
  const QImage before = Shown();
  ASSERT_EQ(before.size(), (QSize(256, 180) * Ratio()));
  EXPECT_EQ(Mismatches(before), 0);

  // A stamp through the window at 200 %, the pointer gone again so that no outline is left.
  EditBuffer->SetCell(0, 0, TRawLevel::IndexToCode(300));
  EditBuffer->SetSize(1, 1);
  const QPoint at = Form().imgEditor->ScreenOf({45 * 16 + 8, 33 * 16 + 8}) -
                    QPoint(HBar().value(), VBar().value());
  ClickViewport(at);
  Leave(Form().imgEditor);
  ASSERT_EQ(EditorLevel->GetCell(45, 33), TRawLevel::IndexToCode(300));
  const QRect cell = DeviceRectOf(QRect(45 * 16, 33 * 16, 16, 16));
  const QImage stamped = Shown();
  EXPECT_EQ(Mismatches(stamped), 0);
  EXPECT_NE(stamped.copy(cell), before.copy(cell));

  // Undone, and a whole level opened anew.
  Form().mnuEditUndo->trigger();
  const QImage undone = Shown();
  EXPECT_EQ(Mismatches(undone), 0);
  EXPECT_EQ(undone.copy(cell), before.copy(cell));
  for (int i = 0; i < 128 * 90; ++i) {
    EditorLevel->Cells[i] = TRawLevel::IndexToCode(i % 400);
  }
  Form().RedrawEditorView();
  EXPECT_EQ(Mismatches(Shown()), 0);
}

TEST_F(Overview, TheFrameIsTheVisiblePartAndDraggingItScrollsTheView) {
  Start();
  ShowOverview();
  Editor().ZoomAbout(200, QPointF());
  ScrollTo({40 * 16, 30 * 16});
  const QSize viewport = Form().sbxEditor->viewport()->size();
  const QRect visible = Pane().VisiblePart();
  EXPECT_EQ(visible, PictureRectOf(QRect(QPoint(HBar().value(), VBar().value()), viewport), 200));
  EXPECT_EQ(visible.topLeft(), QPoint(HBar().value() / 2, VBar().value() / 2));

  // Held inside the frame and moved by 10 x 6 overview pixels, 80 x 48 picture pixels.
  const QPoint grip = Pane().OverviewOf(QRectF(visible)).center().toPoint();
  Press(&Pane(), Qt::LeftButton, grip.x(), grip.y());
  Move(&Pane(), grip.x() + 10, grip.y() + 6, Qt::LeftButton);
  Release(&Pane(), Qt::LeftButton, grip.x() + 10, grip.y() + 6);
  const QPoint moved = Pane().VisiblePart().topLeft() - visible.topLeft();
  EXPECT_LE(std::abs(moved.x() - 80), 1) << moved.x();
  EXPECT_LE(std::abs(moved.y() - 48), 1) << moved.y();
  EXPECT_EQ(Editor().Zoom(), 200);

  // The screen shows the frame where it went: white just inside, black just outside.
  const QImage shown = Shown();
  const QRect frame = DeviceRectOf(Pane().VisiblePart());
  const auto hasAround = [&](QPoint p, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (shown.valid(p + QPoint(dx, dy)) && shown.pixel(p + QPoint(dx, dy)) == colour) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(hasAround(frame.topLeft(), qRgb(255, 255, 255)));
  EXPECT_TRUE(hasAround(frame.topLeft() - QPoint(2, 2) * Ratio() / 2, qRgb(0, 0, 0)));

  // A press beside the frame centres the view there.
  const QPointF middle = Pane().OverviewOf(QRectF(1024, 720, 0, 0)).topLeft();
  Press(&Pane(), Qt::LeftButton, static_cast<int>(middle.x()), static_cast<int>(middle.y()));
  Release(&Pane(), Qt::LeftButton, static_cast<int>(middle.x()), static_cast<int>(middle.y()));
  const QPoint centre = Pane().VisiblePart().center();
  EXPECT_LE(std::abs(centre.x() - 1024), 9) << centre.x();
  EXPECT_LE(std::abs(centre.y() - 720), 9) << centre.y();
}

}  // namespace
