// The level views' scroll bars are drawn in bands, so that Qt keeps their fills on the GUI
// thread: every pixel must be what the application's style draws for the same bar at once, and
// the views must have that style.
#include "mainwindow/TscrollBarStyleU.h"
#include "mainwindow/TviewZoomU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QToolBar>

#include <string>

namespace {

struct TBarCase {
  const char* Name;
  Qt::Orientation Orientation;
  int Length;       // along the bar
  int Value;        // of 0..1000, a page of 100
  bool Down;        // the slider held
  qreal Ratio = 1;  // device pixels a pixel, as on a screen scaled by that much
};

// Lengths about the bands and off them, the slider at the ends, in the middle, on a band's edge;
// both ways, on screens scaled by whole and fractional ratios.
const TBarCase BarCases[] = {
    {"TallAtTheTop", Qt::Vertical, 2041, 0, false},
    {"TallInTheMiddle", Qt::Vertical, 2041, 500, false},
    {"TallAtTheEndHeld", Qt::Vertical, 2041, 1000, true},
    {"OneBandExactly", Qt::Vertical, TScrollBarStyle::BandRows, 300, false},
    {"OneRowPastABand", Qt::Vertical, TScrollBarStyle::BandRows + 1, 300, false},
    {"ShortNoBands", Qt::Vertical, 40, 700, false},
    {"WideInTheMiddle", Qt::Horizontal, 3723, 500, false},
    {"WideHeld", Qt::Horizontal, 3723, 250, true},
    {"Narrow", Qt::Horizontal, 300, 999, false},
    {"OneBandWide", Qt::Horizontal, TScrollBarStyle::BandColumns, 500, false},
    {"OneColumnPastABand", Qt::Horizontal, TScrollBarStyle::BandColumns + 1, 0, true},
    {"WideScaledTwice", Qt::Horizontal, 1861, 640, false, 2},
    {"WideScaledByOneAndAHalf", Qt::Horizontal, 2482, 1000, true, 1.5},
    {"TallScaledTwice", Qt::Vertical, 1020, 500, false, 2},
    {"TallScaledByOneAndAHalf", Qt::Vertical, 1361, 800, true, 1.5},
};

class ScrollBarStyleCases : public ::testing::TestWithParam<TBarCase> {};

QImage Drawn(const TBarCase& c, QStyle* style) {
  QScrollBar bar(c.Orientation);
  if (style != nullptr) {
    bar.setStyle(style);
  }
  bar.setRange(0, 1000);
  bar.setPageStep(100);
  bar.setValue(c.Value);
  bar.setSliderDown(c.Down);
  // As thick as the style makes it.
  const QSize hint = bar.sizeHint();
  const int thickness = c.Orientation == Qt::Vertical ? hint.width() : hint.height();
  bar.resize(c.Orientation == Qt::Vertical ? QSize(thickness, c.Length)
                                           : QSize(c.Length, thickness));
  // Drawn as into a window's backing store: over an image that already holds pixels.
  QImage image((QSizeF(bar.size()) * c.Ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(c.Ratio);
  image.fill(QColor(40, 90, 160));
  bar.render(&image);
  return image;
}

TEST_P(ScrollBarStyleCases, DrawsEveryPixelAsTheApplicationsStyle) {
  const QImage own = Drawn(GetParam(), nullptr);
  const QImage banded = Drawn(GetParam(), &TScrollBarStyle::Shared());
  ASSERT_FALSE(own.isNull());
  ASSERT_EQ(own.size(), banded.size());
  ASSERT_EQ(own.format(), banded.format());
  int differing = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      differing += own.pixel(x, y) != banded.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << own.width() << " x " << own.height();
  EXPECT_GT(own.pixelColor(0, 0).alpha(), 0) << "nothing drawn";
}

INSTANTIATE_TEST_SUITE_P(ScrollBarStyle, ScrollBarStyleCases, ::testing::ValuesIn(BarCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ScrollBarStyle, AZoomedViewsScrollBarsHaveIt) {
  TScrollBox box;
  TImage image;
  QLabel title;
  TViewZoom zoom(box, image, title, [] { return false; });
  EXPECT_EQ(box.verticalScrollBar()->style(), &TScrollBarStyle::Shared());
  EXPECT_EQ(box.horizontalScrollBar()->style(), &TScrollBarStyle::Shared());
  EXPECT_STREQ(TScrollBarStyle::Shared().baseStyle()->name().toUtf8().constData(),
               QApplication::style()->name().toUtf8().constData());
}

struct TToolBarCase {
  const char* Name;
  int Width;
  qreal Ratio = 1;
};

// The editor's first window, widths about a band and off it, a 4K window; scaled screens.
const TToolBarCase ToolBarCases[] = {
    {"FirstWindow", 600},
    {"OneBandExactly", TScrollBarStyle::ToolBarBandColumns},
    {"OneColumnPastABand", TScrollBarStyle::ToolBarBandColumns + 1},
    {"Wide", 3840},
    {"ScaledTwice", 611, 2},
    {"ScaledByOneAndAHalf", 1001, 1.5},
};

class ToolBarStyleCases : public ::testing::TestWithParam<TToolBarCase> {};

// A main window's tool bar with a few buttons, as the editor has it, drawn as into a window's
// backing store.
QImage DrawnToolBar(const TToolBarCase& c, QStyle* style) {
  QMainWindow window;
  auto* bar = new QToolBar(QStringLiteral("Tools"), &window);
  if (style != nullptr) {
    bar->setStyle(style);
  }
  for (const char* text : {"A", "B", "C"}) {
    bar->addAction(QString::fromLatin1(text));
  }
  window.addToolBar(Qt::TopToolBarArea, bar);
  window.resize(c.Width, 100);
  window.layout()->activate();
  QImage image((QSizeF(bar->size()) * c.Ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(c.Ratio);
  image.fill(QColor(40, 90, 160));
  bar->render(&image);
  return image;
}

TEST_P(ToolBarStyleCases, DrawsEveryPixelAsTheApplicationsStyle) {
  const QImage own = DrawnToolBar(GetParam(), nullptr);
  const QImage banded = DrawnToolBar(GetParam(), &TScrollBarStyle::Shared());
  ASSERT_FALSE(own.isNull());
  ASSERT_EQ(own.size(), banded.size());
  int differing = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      differing += own.pixel(x, y) != banded.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << own.width() << " x " << own.height();
  int drawn = 0;
  for (int x = 0; x < own.width(); ++x) {
    drawn += own.pixel(x, 0) != QColor(40, 90, 160).rgb() ? 1 : 0;
  }
  EXPECT_EQ(drawn, own.width()) << "the top line not drawn across";
}

INSTANTIATE_TEST_SUITE_P(ToolBarStyle, ToolBarStyleCases, ::testing::ValuesIn(ToolBarCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
