#include "platform/Tcanvasu.h"
#include "platform/TsurfaceReserveU.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>

namespace {

int PixelsNotWhite(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      count += row[x] != 0xFFFFFFFFu ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

// Every size asked is given white and 32-bit; a picture as large as a level's, whose rows would
// be a power of two of bytes, gets rows of an odd number of cache lines, so that a column of it
// (the footprint outline's sides) does not fall into a few sets of the caches. Its last pixel can
// be written, and a not-xor column drawn twice leaves it as it was.
TEST(Surfaces, AreWhiteOfTheSizeAskedWithRowsThatDoNotShareCacheSets) {
  struct Case {
    int Width, Height;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{100, 50}, Case{2048, 1440}, Case{2049, 1440},
                       Case{1024, 1024}, Case{3000, 2000}}) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    QImage surface = NewWhiteSurface(c.Width, c.Height);
    ASSERT_EQ(surface.size(), QSize(c.Width, c.Height));
    if (surface.isNull()) {
      continue;
    }
    EXPECT_EQ(surface.format(), QImage::Format_RGB32);
    EXPECT_EQ(PixelsNotWhite(surface), 0);
    EXPECT_GE(surface.bytesPerLine(), qsizetype(c.Width) * 4);
    if (surface.sizeInBytes() >= (qsizetype(2) << 20)) {
      EXPECT_EQ(surface.bytesPerLine() % 64, 0);
      EXPECT_EQ(surface.bytesPerLine() / 64 % 2, 1);
    }
    TCanvas canvas(surface);
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Color = 0x00345678;
    canvas.MoveTo(c.Width - 1, 0);
    canvas.LineTo(c.Width - 1, c.Height);
    EXPECT_EQ(PixelsNotWhite(surface), c.Height);
    canvas.MoveTo(c.Width - 1, 0);
    canvas.LineTo(c.Width - 1, c.Height);
    EXPECT_EQ(PixelsNotWhite(surface), 0);
    EXPECT_EQ(surface.copy(), NewWhiteSurface(c.Width, c.Height));
  }
}

// A reserve gives the surfaces it made for its size, then new ones, and new ones for any other
// size: each white and of the size asked.
TEST(Surfaces, AReserveGivesWhatItMadeThenNewOnes) {
  TSurfaceReserve reserve(2048, 1440, 2);
  for (const QSize size :
       {QSize(2048, 1440), QSize(640, 480), QSize(2048, 1440), QSize(2048, 1440)}) {
    const QImage surface = reserve.Take(size.width(), size.height());
    EXPECT_EQ(surface.size(), size);
    EXPECT_EQ(PixelsNotWhite(surface), 0);
  }
}
