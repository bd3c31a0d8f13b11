// The tools' icons: a drawing at every size, each unlike the others, the same on every run,
// visible on a light and on a dark toolbar, and boxes on whole pixels even at 24 pixels.
#include "mainwindow/tools/TeditToolsU.h"
#include "mainwindow/tools/ToolIconsU.h"
#include "mainwindow/tools/TselectToolU.h"
#include "mainwindow/tools/TtoolBoxU.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <functional>
#include <future>
#include <string>

namespace {

// The tools whose icons are checked: every tool the tool box offers.
const TToolBox Box;

std::string NameOf(const TTool& tool) {
  return QString::fromUtf8(tool.Text()).remove('&').toStdString();
}

// How many pixels of the image pass the test.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& test) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// The pixels that are more drawing than background.
int DrawnPixels(const QImage& icon) {
  return CountPixels(icon, [](QColor c) { return c.alpha() >= 128; });
}

// How many pixels of the icon, drawn on a toolbar of the colour given, stand out from it: their
// lightness differs from the toolbar's by at least a quarter of the scale.
int PixelsStandingOut(const QImage& icon, QColor toolbar) {
  QImage shown(icon.size(), QImage::Format_RGB32);
  shown.fill(toolbar);
  QPainter painter(&shown);
  painter.drawImage(0, 0, icon);
  painter.end();
  return CountPixels(
      shown, [toolbar](QColor c) { return std::abs(qGray(c.rgb()) - qGray(toolbar.rgb())) >= 64; });
}

// Both ways to an icon: drawn on the spot, and from the drawings the window has made on a helper
// thread while it is built.
TEST(ToolIcons, EachHasADrawingAtEverySize) {
  const TToolDrawings ahead =
      std::async(std::launch::async, [] { return DrawToolIcons(Box.All()); }).get();
  ASSERT_EQ(ahead.size(), Box.All().size());
  for (std::size_t i = 0; i < Box.All().size(); ++i) {
    const TTool& which = *Box.All()[i];
    for (const bool madeAhead : {false, true}) {
      const QIcon icon = madeAhead ? ToolIcon(ahead[i]) : ToolIcon(which);
      ASSERT_FALSE(icon.isNull()) << NameOf(which);
      for (const int size : ToolIconSizes) {
        SCOPED_TRACE(std::string(NameOf(which)) + " at " + std::to_string(size) +
                     (madeAhead ? ", drawn ahead" : ""));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // The drawing covers a good part of its square, and leaves some of it free.
        const int drawn = DrawnPixels(image);
        EXPECT_GT(drawn, size * size / 5);
        EXPECT_LT(drawn, size * size);
        // The icon shows the drawing itself, not a rescaled one.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
                  DrawToolIcon(which, size).convertToFormat(QImage::Format_ARGB32));
      }
    }
  }
}

TEST(ToolIcons, AllDifferFromEachOtherAtEverySize) {
  for (const int size : ToolIconSizes) {
    for (std::size_t a = 0; a < Box.All().size(); ++a) {
      for (std::size_t b = a + 1; b < Box.All().size(); ++b) {
        const QImage first = DrawToolIcon(*Box.All()[a], size);
        const QImage second = DrawToolIcon(*Box.All()[b], size);
        // Not only different somewhere: different in a good many pixels.
        int differing = 0;
        for (int y = 0; y < size; ++y) {
          for (int x = 0; x < size; ++x) {
            differing += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
          }
        }
        EXPECT_GT(differing, size * size / 8)
            << NameOf(*Box.All()[a]) << " and " << NameOf(*Box.All()[b]) << " at " << size;
      }
    }
  }
}

TEST(ToolIcons, AreTheSameOnEveryDrawing) {
  for (const auto& tool : Box.All()) {
    const TTool& which = *tool;
    for (const int size : ToolIconSizes) {
      EXPECT_EQ(DrawToolIcon(which, size), DrawToolIcon(which, size)) << NameOf(which);
    }
  }
}

TEST(ToolIcons, StandOutOnLightAndOnDarkToolbars) {
  for (const auto& tool : Box.All()) {
    const TTool& which = *tool;
    for (const int size : ToolIconSizes) {
      SCOPED_TRACE(std::string(NameOf(which)) + " at " + std::to_string(size));
      const QImage image = DrawToolIcon(which, size);
      const int drawn = DrawnPixels(image);
      // Its outline on a light toolbar, its fills on a dark one: a good share of the drawing either
      // way.
      EXPECT_GE(PixelsStandingOut(image, QColor(0xf0, 0xf0, 0xf0)), drawn * 2 / 5);
      EXPECT_GE(PixelsStandingOut(image, QColor(0x2d, 0x2d, 0x30)), drawn * 2 / 5);
    }
  }
}

TEST(ToolIcons, BoxesFallOnWholePixelsAtEverySize) {
  for (const TTool* which : {static_cast<const TTool*>(&Box.Find<TRectangleFillTool>()),
                             static_cast<const TTool*>(&Box.Find<TSelectTool>())}) {
    for (const int size : ToolIconSizes) {
      const int blurred =
          CountPixels(DrawToolIcon(*which, size), [](QColor c) { return c.alpha() % 255 != 0; });
      EXPECT_EQ(blurred, 0) << NameOf(*which) << " at " << size;
    }
  }
}

}  // namespace
