/*
 * Checks canvas drawing, pixel store selection and bitmap loading by comparing results with
 * references worked out independently, pixel by pixel or value by value. A typical drawing test
 * builds a picture, keeps a deep copy, draws through a TCanvas that works directly on the picture,
 * then compares it with what Expected derives from the copy by a per-pixel rule. Stretches start
 * from coordinate pictures, whose colours decode back to the source column and row, so sampling
 * can be checked exactly. Change reports are collected through the OnChange callback, which fires
 * while the drawing call runs. The loading tests write real files into a temporary folder owned by
 * their fixture and look at the picture or the error text that comes back.
 */
#include "platform/Tcanvasu.h"

#include "NearestSampling.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The alpha byte is set because QImage::pixel reports an RGB32 pixel as opaque, and the tests
// compare whole QRgb values, alpha included.
constexpr QRgb Black = 0xFF000000u;

// Every pixel a different colour, so that a moved or lost pixel shows.
QImage NoiseImage(int width, int height) {
  // Red carries x and green carries y, so up to 256 x 256 no two pixels are alike. Pixel (1, 2),
  // for example, becomes (1, 2, 33), its blue being 7 + 26.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 13 + (x >> 8) * 31) & 0xFF));
    }
  }
  return image;
}

// The first pixel where the pictures differ, or "" when they are equal.
std::string Difference(const QImage& actual, const QImage& expected) {
  // Sizes come first because the loops run over the actual picture and would otherwise read
  // outside a smaller expected one. The answer is text rather than a bool so that a failed
  // comparison with "" prints the place and both colours.
  if (actual.size() != expected.size()) {
    return "sizes differ";
  }
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
               "): " + QColor(actual.pixel(x, y)).name().toStdString() + " instead of " +
               QColor(expected.pixel(x, y)).name().toStdString();
      }
    }
  }
  return "";
}

// Applies `rule` to every pixel of a copy of `image`: the reference a drawing is compared with.
QImage Expected(const QImage& image, const std::function<QRgb(int x, int y, QRgb old)>& rule) {
  // The rule is given the pixel of the untouched input, not of the result being built, so its
  // answers don't depend on the order of the loops. Callers whose rule uses `old` must therefore
  // pass a copy made before drawing; QImage::copy is deep, so later painting doesn't reach it.
  QImage result = image.copy();
  for (int y = 0; y < result.height(); ++y) {
    for (int x = 0; x < result.width(); ++x) {
      result.setPixel(x, y, rule(x, y, image.pixel(x, y)));
    }
  }
  return result;
}

// With this mode a black pen inverts, since ~(p ^ 0) is ~p, and a white one leaves the pixel
// alone, since ~(p ^ 0xFFFFFF) is p within the 24 colour bits. Applying the same colour twice
// gives p back, which the tests that draw twice rely on. The mask drops the inverted alpha and the
// OR makes the pixel opaque again.
QRgb NotXorOf(QRgb pixel, TColor color) {
  return 0xFF000000u | (~(pixel ^ ColorToRgb(color)) & 0xFFFFFFu);
}

// The range is half-open, as the rectangles are: `end` itself is outside, and a range with end <=
// first holds nothing. The parameters are wide so that differences of extreme int coordinates can
// be passed without being cut.
bool Inside(long long v, long long first, long long end) {
  return v >= first && v < end;
}

std::vector<TRect> ChangesOf(TCanvas& canvas, const std::function<void()>& draw) {
  std::vector<TRect> changes;
  // The callback refers to the local vector, so it has to be taken off again before this function
  // returns; a later drawing on the same canvas would otherwise write into a destroyed vector. Any
  // callback set earlier is lost.
  canvas.OnChange = [&changes](const TRect& r) { changes.push_back(r); };
  draw();
  canvas.OnChange = nullptr;
  return changes;
}

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// ---- Colours and defaults ----------------------------------------------------------------------

TEST(CanvasColor, ConvertsBothWaysWithRedInTheLowByte) {
  struct Case {
    TColor Color;
    QRgb Rgb;
  };
  // TColor keeps red in the low byte while QRgb keeps it above green and blue, so 0x123456 means
  // red 0x56, green 0x34, blue 0x12. Navy and maroon would change places if a conversion forgot to
  // swap the bytes; black, white and grey read the same either way and can't show that.
  const Case cases[] = {{clBlack, qRgb(0, 0, 0)},        {clNavy, qRgb(0, 0, 128)},
                        {clMaroon, qRgb(128, 0, 0)},     {clWhite, qRgb(255, 255, 255)},
                        {0x808080, qRgb(128, 128, 128)}, {0x123456, qRgb(0x56, 0x34, 0x12)}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToRgb(c.Color), c.Rgb) << std::hex << c.Color;
    EXPECT_EQ(RgbToColor(c.Rgb), c.Color) << std::hex << c.Rgb;
  }
}

// The last check compares addresses: the canvas works on the caller's picture instead of a copy,
// so the picture has to outlive the canvas. The image is left unfilled because no pixel of it is
// read.
TEST(CanvasDefaults, BlackCopyPenSolidWhiteBrush) {
  QImage image(4, 3, QImage::Format_RGB32);
  TCanvas canvas(image);
  EXPECT_EQ(canvas.Pen.Color, clBlack);
  EXPECT_EQ(canvas.Pen.Mode, pmCopy);
  EXPECT_EQ(canvas.Brush.Color, clWhite);
  EXPECT_EQ(canvas.Brush.Style, bsSolid);
  EXPECT_EQ(canvas.PenPos().X, 0);
  EXPECT_EQ(canvas.PenPos().Y, 0);
  EXPECT_EQ(canvas.Width(), 4);
  EXPECT_EQ(canvas.Height(), 3);
  EXPECT_EQ(&canvas.Image(), &image);
}

TEST(CanvasPixel, ReadsColoursAndMinusOneOffThePicture) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  image.setPixel(3, 2, qRgb(0x10, 0x20, 0x30));
  const TCanvas canvas(image);
  EXPECT_EQ(canvas.Pixel(0, 0), 0x030201);
  EXPECT_EQ(canvas.Pixel(3, 2), 0x302010);
  // The picture is 4 x 3, so (4, 0) and (0, 3) are the first positions past its right and bottom
  // edges. The last pair would go wrong in a bounds check that did arithmetic on the coordinates.
  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}}) {
    EXPECT_EQ(canvas.Pixel(x, y), -1) << x << "," << y;
  }
}

// ---- CopyRect ----------------------------------------------------------------------------------

TEST(CanvasCopyRect, SameSizeCopiesClipsAndReadsBlackPastTheSource) {
  struct Case {
    TRect Dest;
    TRect Source;
  };
  // Source and destination have equal sizes in each case, so the right source pixel is a plain
  // shift with no scaling. In the case spanning INT_MIN to INT_MAX on both sides the shift is
  // zero, and the 40 x 30 picture ends up as the top-left part of the 64 x 48 palette.
  const Case cases[] = {
      {{5, 7, 21, 23}, {16, 32, 32, 48}},      // one tile, all inside
      {{-6, -3, 10, 13}, {0, 0, 16, 16}},      // past the top-left of the destination
      {{30, 25, 46, 41}, {0, 0, 16, 16}},      // past the bottom-right of the destination
      {{2, 2, 18, 18}, {52, 40, 68, 56}},      // source past the right and bottom: black there
      {{2, 2, 18, 18}, {-8, -4, 8, 12}},       // source past the left and top
      {{0, 0, 40, 30}, {100, 100, 140, 130}},  // source wholly outside: all black
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
      {{INT_MAX - 4, 0, INT_MAX, 4}, {0, 0, 4, 4}},  // wholly outside the destination
  };
  QImage palette = NoiseImage(64, 48);
  const TCanvas source(palette);
  for (const Case& c : cases) {
    QImage image = CoordinateImage(40, 30);
    const QImage before = image.copy();
    TCanvas canvas(image);
    canvas.CopyRect(c.Dest, source, c.Source);
    const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
      if (!Inside(x, c.Dest.Left, c.Dest.Right) || !Inside(y, c.Dest.Top, c.Dest.Bottom)) {
        return old;
      }
      // Widened before subtracting, because x - INT_MIN doesn't fit an int. For {2, 2, 18, 18}
      // taken from {-8, -4, 8, 12}, column 2 maps to -8 and is black, while column 10 maps to 0,
      // the first palette column.
      const long long sx = x - (long long)c.Dest.Left + c.Source.Left;
      const long long sy = y - (long long)c.Dest.Top + c.Source.Top;
      return Inside(sx, 0, palette.width()) && Inside(sy, 0, palette.height())
                 ? palette.pixel(int(sx), int(sy))
                 : Black;
    });
    EXPECT_EQ(Difference(image, expected), "")
        << c.Dest.Left << "," << c.Dest.Top << " from " << c.Source.Left << "," << c.Source.Top;
  }
}

// ---- Pixel stores and the copy to a window's surface -------------------------------------------

// Streaming stores only for a picture larger than the last-level cache, unless forced; a forced
// choice holds while its override lives and the one before comes back after it.
TEST(PixelStores, StreamOnlyPastTheCacheUnlessForced) {
  // The limit is strict: a picture exactly as large as the cache still uses cached stores, and one
  // byte more switches to streaming.
  constexpr std::size_t mb = std::size_t(1) << 20;
  const struct {
    std::size_t Bytes, Cache;
    TPixelStores Stores;
  } cases[] = {{12 * mb, 32 * mb, TPixelStores::Cached},
               {32 * mb, 32 * mb, TPixelStores::Cached},
               {32 * mb + 1, 32 * mb, TPixelStores::Streaming},
               {12 * mb, 8 * mb, TPixelStores::Streaming},
               {0, 8 * mb, TPixelStores::Cached}};
  for (const auto& c : cases) {
    EXPECT_EQ(PixelStoresFor(c.Bytes, c.Cache), c.Stores) << c.Bytes << " in " << c.Cache;
  }
  const std::size_t cache = LastLevelCacheBytes();
  // Holds on any machine, also where the kernel lists no caches and the exact comparison further
  // down is skipped.
  EXPECT_GE(cache, std::size_t(64) << 10);
  // Where the kernel lists the first CPU's caches, the largest of the highest level, as its
  // files say it.
  int level = 0;
  std::size_t listed = 0;
  // Walks index0, index1 and so on until a folder is missing or its numbers can't be read. Where
  // there is no such listing the first round already stops, `listed` stays 0 and only the lower
  // bound above has been checked.
  for (int index = 0;; ++index) {
    const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
    std::ifstream levelFile(folder + "/level");
    std::ifstream sizeFile(folder + "/size");
    int number = 0;
    std::size_t amount = 0;
    char unit = 0;
    if (!(levelFile >> number) || !(sizeFile >> amount >> unit) || (unit != 'K' && unit != 'M')) {
      break;
    }
    const std::size_t bytes = amount << (unit == 'K' ? 10 : 20);
    // A higher level replaces the size even if it is smaller; within one level the larger size
    // wins, as when a data and an instruction cache share level 1. The shift above turns 512K into
    // 512 << 10 = 524288 bytes.
    if (number > level || (number == level && bytes > listed)) {
      level = number;
      listed = bytes;
    }
  }
  if (listed > 0) {
    EXPECT_EQ(cache, listed);
  }
  // Without a second argument the decision has to use the same size that LastLevelCacheBytes
  // returned, hence the pair of checks at the limit and one byte over it.
  EXPECT_EQ(PixelStoresFor(cache + 1), TPixelStores::Streaming);
  EXPECT_EQ(PixelStoresFor(cache), TPixelStores::Cached);
  {
    // The overrides are named locals, so each lasts until its block closes; an unnamed temporary
    // would be gone at the end of its own statement. The sizes asked about are ones that would get
    // the opposite answer if nothing were forced: one byte for streaming, four times the cache for
    // cached.
    const TPixelStoresOverride streaming(TPixelStores::Streaming);
    EXPECT_EQ(PixelStoresFor(1), TPixelStores::Streaming);
    {
      const TPixelStoresOverride cached(TPixelStores::Cached);
      EXPECT_EQ(PixelStoresFor(cache * 4), TPixelStores::Cached);
    }
    EXPECT_EQ(PixelStoresFor(1), TPixelStores::Streaming);
  }
  EXPECT_EQ(PixelStoresFor(cache + 1), TPixelStores::Streaming);
  EXPECT_EQ(PixelStoresFor(1), TPixelStores::Cached);
}

TEST(PixelStores, ReadsCacheSizesAsTheKernelWritesThem) {
  // A number without a unit counts bytes. Zero is the answer for text that gives no usable size:
  // empty, no digits, an unknown unit, a negative number, or digits too large to hold. A listed
  // "0K" is therefore indistinguishable from unreadable text.
  const struct {
    const char* Text;
    std::size_t Bytes;
  } cases[] = {{"32768K", std::size_t(32) << 20},
               {"512K", std::size_t(512) << 10},
               {"8M", std::size_t(8) << 20},
               {"65536", 65536},
               {"", 0},
               {"K", 0},
               {"12X", 0},
               {"-4K", 0},
               {"0K", 0},
               {"99999999999999999999K", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCacheSize(c.Text), c.Bytes) << '"' << c.Text << '"';
  }
}

// The paint's copy of a picture to a window's surface gives the same pixels with either stores:
// rectangles of every width at every alignment, at an offset, the rest of the surface untouched.
TEST(CanvasSurfaceCopy, EachStoreCopiesThePictureIntoTheRegionAlone) {
  const QImage picture = NoiseImage(61, 37);
  const QPoint offset(3, 2);
  QRegion target;
  // The left edge moves 5 pixels each time, so it runs through 4, 9, 14, 19 and on to 44 and meets
  // each remainder modulo 4. The rectangles are two rows high and start three rows apart, so they
  // never touch and the region keeps them separate.
  for (int width = 1; width <= 9; ++width) {
    target += QRect(offset.x() + width * 5 - 4, offset.y() + width * 3, width, 2);
  }
  // A long block with an odd start and width, then the full first row of the picture. The target
  // stays within the picture moved by the offset, x from 3 to 63 and y from 2 to 38, which the
  // rule above needs because it reads the picture at x - 3, y - 2.
  target += QRect(offset.x() + 1, offset.y() + 30, 57, 5);
  target += QRect(offset, QSize(61, 1));
  const QImage before = CoordinateImage(70, 45);
  const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
    return target.contains(QPoint(x, y)) ? picture.pixel(x - offset.x(), y - offset.y()) : old;
  });
  for (const TPixelStores stores : {TPixelStores::Cached, TPixelStores::Streaming}) {
    SCOPED_TRACE(stores == TPixelStores::Cached ? "cached" : "streaming");
    // The picture takes 61 * 37 * 4 = 9028 bytes, far below the cache size, so without forcing it
    // the streaming path wouldn't run here.
    const TPixelStoresOverride forced(stores);
    // A fresh surface for each round, so that pixels copied by the first kind of stores can't hide
    // ones that the second leaves out.
    QImage surface = before.copy();
    CopyRowsToSurface(surface, picture, target, offset);
    EXPECT_EQ(Difference(surface, expected), "");
  }
}

TEST(CanvasCopyRect, EmptyOrReversedRectanglesCopyNothing) {
  // In order: no width, no height, left and right exchanged, top and bottom exchanged.
  const TRect rects[] = {{4, 4, 4, 8}, {4, 4, 8, 4}, {8, 4, 4, 8}, {4, 8, 8, 4}};
  QImage palette = NoiseImage(16, 16);
  const TCanvas source(palette);
  for (const TRect& r : rects) {
    // Round 0 uses the odd rectangle as the destination, round 1 as the source, each time against
    // a proper 4 x 4 partner. Neither may change a pixel or call OnChange.
    for (int side = 0; side < 2; ++side) {
      QImage image = CoordinateImage(16, 16);
      const QImage before = image.copy();
      TCanvas canvas(image);
      const auto changes = ChangesOf(canvas, [&] {
        canvas.CopyRect(side == 0 ? r : TRect{0, 0, 4, 4}, source,
                        side == 0 ? TRect{0, 0, 4, 4} : r);
      });
      EXPECT_EQ(Difference(image, before), "");
      EXPECT_TRUE(changes.empty());
    }
  }
}

TEST(CanvasCopyRect, OverlappingCopyWithinOnePictureReadsTheOldPixels) {
  QImage image = NoiseImage(40, 30);
  const QImage before = image.copy();
  TCanvas canvas(image);
  // The target lies 3 right and 2 down of its source in the same picture. A plain copy from the
  // top left would spoil its own input: pixel (3, 2) first receives (0, 0), and (6, 4), which
  // needs the old (3, 2), would get that instead. The expected picture therefore reads from the
  // copy made beforehand.
  canvas.CopyRect({3, 2, 35, 26}, canvas, {0, 0, 32, 24});
  const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
    return Inside(x, 3, 35) && Inside(y, 2, 26) ? before.pixel(x - 3, y - 2) : old;
  });
  EXPECT_EQ(Difference(image, expected), "");
}

// Which source column and row every destination pixel of a stretch came from.
struct TStretchMap {
  // Indexed from the destination's edge: Columns[i] is the source x shown at dest.Left + i, and
  // Rows[i] the source y shown at dest.Top + i.
  std::vector<int> Columns;
  std::vector<int> Rows;
};

// Reads the maps from a stretched coordinate picture, checking that every pixel came from the
// one source column of its destination column and the one source row of its destination row.
TStretchMap ReadStretch(const QImage& image, const TRect& dest) {
  TStretchMap map;
  // The top row alone gives the columns and the left column alone the rows; the double loop below
  // then holds the remaining pixels to them. `dest` must not be empty and must lie inside the
  // picture, since it isn't clipped here, and the source must have been a coordinate picture or
  // the decoded numbers mean nothing.
  for (int x = dest.Left; x < dest.Right; ++x) {
    map.Columns.push_back(DecodeX(image.pixel(x, dest.Top)));
  }
  for (int y = dest.Top; y < dest.Bottom; ++y) {
    map.Rows.push_back(DecodeY(image.pixel(dest.Left, y)));
  }
  for (int y = dest.Top; y < dest.Bottom; ++y) {
    for (int x = dest.Left; x < dest.Right; ++x) {
      const QRgb pixel = image.pixel(x, y);
      EXPECT_EQ(DecodeX(pixel), map.Columns[size_t(x - dest.Left)]) << x << "," << y;
      EXPECT_EQ(DecodeY(pixel), map.Rows[size_t(y - dest.Top)]) << x << "," << y;
    }
  }
  return map;
}

// Destination pixel i of n shows exactly the source pixel under its centre, counted from
// `first`.
void ExpectNearest(const std::vector<int>& map, int first, int sourceSize) {
  // The destination size is taken from the map itself, so the map has to cover the whole stretch,
  // not a clipped part. A failed ASSERT only leaves this helper; the calling test carries on with
  // its other checks.
  const long long n = static_cast<long long>(map.size());
  for (long long i = 0; i < n; ++i) {
    ASSERT_EQ(map[size_t(i)], first + NearestSource(i, sourceSize, n)) << "pixel " << i;
  }
}

// Centre sampling fixes which source pixel is doubled. Place 8 of 17 has its centre at 8.5 * 16 /
// 17 = 8 exactly and place 9 at 9.5 * 16 / 17 = 8.94, so both show source pixel 8, here column 56
// and row 40.
TEST(CanvasCopyRect, EnlargesOneTileTo17PixelsRepeatingOneColumnAndRow) {
  QImage palette = CoordinateImage(256, 480);
  const TCanvas source(palette);
  QImage preview(256, 256, QImage::Format_RGB32);
  preview.fill(qRgb(9, 9, 9));
  TCanvas canvas(preview);
  const TRect dest{119, 119, 136, 136};
  canvas.CopyRect(dest, source, {48, 32, 64, 48});
  const TStretchMap map = ReadStretch(preview, dest);
  for (const auto& [values, first] : {std::pair{map.Columns, 48}, {map.Rows, 32}}) {
    ASSERT_EQ(values.size(), 17u);
    EXPECT_EQ(values.front(), first);
    EXPECT_EQ(values.back(), first + 15);
    // Monotonic over 16 values in 17 places, ends fixed: each shown, exactly one twice.
    ExpectNearest(values, first, 16);
    for (size_t i = 1; i < values.size(); ++i) {
      EXPECT_LE(values[i] - values[i - 1], 1) << "source pixel skipped at " << i;
    }
  }
  // Pixels touching the 17 x 17 square on its left, right and bottom keep the fill colour, so the
  // stretch stays within its half-open rectangle.
  EXPECT_EQ(preview.pixel(118, 119), qRgb(9, 9, 9));
  EXPECT_EQ(preview.pixel(136, 135), qRgb(9, 9, 9));
  EXPECT_EQ(preview.pixel(119, 136), qRgb(9, 9, 9));
}

TEST(CanvasCopyRect, ShrinksAWholeLevelTo256By180) {
  QImage level = CoordinateImage(2048, 1440);
  const TCanvas source(level);
  QImage preview(256, 256, QImage::Format_RGB32);
  preview.fill(qRgb(9, 9, 9));
  TCanvas canvas(preview);
  // Both axes shrink by exactly 8: 2048 / 256 and 1440 / 180. Destination pixel i has its centre
  // at source position 8 * i + 4, inside block i, which the division by 8 below confirms. Rows 38
  // to 217 are painted, so rows 37 and 218 must keep the fill.
  const TRect dest{0, 38, 256, 218};
  canvas.CopyRect(dest, source, {0, 0, 2048, 1440});
  const TStretchMap map = ReadStretch(preview, dest);
  ExpectNearest(map.Columns, 0, 2048);
  ExpectNearest(map.Rows, 0, 1440);
  for (int i = 0; i < 256; ++i) {
    // Every destination pixel stands for an 8 x 8 block and shows a pixel of it.
    EXPECT_EQ(map.Columns[size_t(i)] / 8, i);
  }
  for (int i = 0; i < 180; ++i) {
    EXPECT_EQ(map.Rows[size_t(i)] / 8, i);
  }
  EXPECT_EQ(preview.pixel(0, 37), qRgb(9, 9, 9));
  EXPECT_EQ(preview.pixel(255, 218), qRgb(9, 9, 9));
}

// A stretch of 25 tiles (400 x 100 pixels) to each zoom's share: every destination pixel shows
// exactly the source pixel under its centre, a few of them pinned by hand, and every tile gets
// the same number of columns up to one, so that tiles stay sharp and even.
TEST(CanvasCopyRect, StretchesToEachZoomShowingThePixelUnderEachCentre) {
  QImage picture = CoordinateImage(400, 100);
  const TCanvas source(picture);
  const struct {
    int Percent;
    // Destination column -> source column, from floor((d + 0.5) * 100 / percent) by hand:
    // at 33 %, 16.5 / 0.33 = 50 exactly, and the last column 131 shows 131.5 / 0.33 = 398.48.
    std::vector<std::pair<int, int>> Pinned;
  } cases[] = {
      {25, {{0, 2}, {1, 6}, {99, 398}}},
      {33, {{0, 1}, {1, 4}, {16, 50}, {131, 398}}},
      {50, {{0, 1}, {1, 3}, {199, 399}}},
      {67, {{0, 0}, {1, 2}, {2, 3}, {267, 399}}},
      {150, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {599, 399}}},
      {200, {{0, 0}, {1, 0}, {2, 1}, {799, 399}}},
      {800, {{7, 0}, {8, 1}, {3199, 399}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Percent);
    // 400 * percent / 100 is 4 * percent and 100 * percent / 100 is percent, so both sizes are
    // whole numbers and no rounding of the picture's size enters the comparison.
    const int width = 4 * c.Percent;
    const int height = c.Percent;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(9, 9, 9));
    TCanvas canvas(image);
    canvas.CopyRect({0, 0, width, height}, source, {0, 0, 400, 100});
    const TStretchMap map = ReadStretch(image, {0, 0, width, height});
    ExpectNearest(map.Columns, 0, 400);
    ExpectNearest(map.Rows, 0, 100);
    for (const auto& [destination, shown] : c.Pinned) {
      EXPECT_EQ(map.Columns[size_t(destination)], shown) << "column " << destination;
    }
    // Counts how many destination columns fall to each of the 25 tiles of 16 source columns.
    std::vector<int> perTile(25, 0);
    for (const int column : map.Columns) {
      ++perTile[size_t(column / 16)];
    }
    // At 33 percent a tile should get 16 * 132 / 400 = 5.28 columns, so 5 or 6 are allowed. At 25
    // percent the share is exactly 4, both bounds are 4, and each tile must get just that.
    const int least = 16 * width / 400;         // floor(16 s)
    const int most = (16 * width + 399) / 400;  // ceil(16 s)
    for (size_t tile = 0; tile < perTile.size(); ++tile) {
      EXPECT_GE(perTile[tile], least) << "tile " << tile;
      EXPECT_LE(perTile[tile], most) << "tile " << tile;
    }
  }
}

TEST(CanvasCopyRect, StretchClipsToTheDestinationAndReadsBlackPastTheSource) {
  QImage palette = CoordinateImage(32, 32);
  const TCanvas source(palette);
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(qRgb(9, 9, 9));
  TCanvas canvas(image);
  // Twice the size, the source running 8 pixels past the picture's right edge.
  canvas.CopyRect({-10, 20, 70, 36}, source, {-8, 0, 32, 8});
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const QRgb pixel = image.pixel(x, y);
      // The destination is 16 rows high, from 20 to 35, and wider than the picture on both sides,
      // so outside these rows nothing may change while inside them each column is painted.
      if (y < 20 || y >= 36) {
        ASSERT_EQ(pixel, qRgb(9, 9, 9)) << x << "," << y;
        continue;
      }
      // Worked out for the unclipped rectangle: the left edge stays at -10 although painting
      // starts at 0. Column 0 gives -8 + 5 = -3 and is black, column 5 gives -1, and column 6 is
      // the first to show source column 0. Since x + 10 isn't negative, the division rounds down.
      const int sourceX = -8 + (x + 10) / 2;  // exact: every source pixel doubled
      if (sourceX < 0) {
        ASSERT_EQ(pixel, Black) << x << "," << y;
      } else {
        ASSERT_EQ(pixel, EncodeXY(sourceX, (y - 20) / 2)) << x << "," << y;
      }
    }
  }
}

TEST(CanvasCopyRect, StretchSurvivesExtremeCoordinates) {
  QImage palette = CoordinateImage(16, 16);
  const TCanvas source(palette);
  QImage image = NoiseImage(20, 20);
  TCanvas canvas(image);
  canvas.CopyRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, source, {0, 0, 16, 16});
  // The middle of a 2^32-wide copy of a 16-wide source: source pixel 8 covers it.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(image.pixel(x, y), EncodeXY(8, 8)) << x << "," << y;
    }
  }
  // Now each destination pixel stands for about 214.7 million source pixels. Pixels 9 and 10, the
  // nearest to the source's origin, have their centres about 107 million before and after it, so
  // none hits the 16 x 16 palette and the result is black.
  canvas.CopyRect({0, 0, 20, 20}, source, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(image.pixel(x, y), Black) << x << "," << y;
    }
  }
}

// ---- Lines -------------------------------------------------------------------------------------

struct TLineCase {
  TPoint From;
  TPoint To;
};

// The pixels a line painted in copy mode with a colour the picture does not hold.
std::vector<TPoint> DrawnPixels(const QImage& image, QRgb color) {
  // The list is in reading order, top row first, not in the order in which the line was drawn.
  std::vector<TPoint> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == color) {
        pixels.push_back({x, y});
      }
    }
  }
  return pixels;
}

// Draws on a fresh black picture in white, so that the painted pixels can be told apart by colour.
// It also checks in passing that the pen ends at the line's target even when the line is clipped,
// lies off the picture or has no length.
QImage DrawLine(const TLineCase& c, int width, int height, TPenMode mode = pmCopy) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Black);
  TCanvas canvas(image);
  canvas.Pen.Color = clWhite;
  canvas.Pen.Mode = mode;
  canvas.MoveTo(c.From.X, c.From.Y);
  canvas.LineTo(c.To.X, c.To.Y);
  EXPECT_EQ(canvas.PenPos().X, c.To.X);
  EXPECT_EQ(canvas.PenPos().Y, c.To.Y);
  return image;
}

TEST(CanvasLine, StraightLinesCoverTheStartButNotTheEnd) {
  struct Case {
    TLineCase Line;
    TRect Painted;
  };
  // Painted areas are half-open, so leaving out the end point shifts them with the direction: from
  // 9 to 2 the columns 3 to 9 are painted, written as 3 and 10. Going up from row 12 to row 0 in a
  // picture 12 rows high, the start is off the picture and the end is excluded, leaving rows 1 to
  // 11.
  const Case cases[] = {
      {{{2, 5}, {9, 5}}, {2, 5, 9, 6}},   // to the right
      {{{9, 5}, {2, 5}}, {3, 5, 10, 6}},  // to the left
      {{{4, 1}, {4, 8}}, {4, 1, 5, 8}},   // down
      {{{4, 8}, {4, 1}}, {4, 2, 5, 9}},   // up
      {{{3, 3}, {3, 3}}, {0, 0, 0, 0}},   // zero length: nothing
      {{{3, 3}, {4, 3}}, {3, 3, 4, 4}},   // one pixel
      {{{-50, 7}, {INT_MAX, 7}}, {0, 7, 16, 8}},
      {{{INT_MAX, 7}, {INT_MIN, 7}}, {0, 7, 16, 8}},
      {{{6, INT_MIN}, {6, INT_MAX}}, {6, 0, 7, 12}},
      {{{6, 12}, {6, 0}}, {6, 1, 7, 12}},   // up from just below the picture
      {{{-1, 3}, {-1, 9}}, {0, 0, 0, 0}},   // beside the picture
      {{{0, 12}, {16, 12}}, {0, 0, 0, 0}},  // below the picture
  };
  for (const Case& c : cases) {
    const QImage image = DrawLine(c.Line, 16, 12);
    // The drawn picture serves here only for its size; the rule ignores the old pixel, so nothing
    // is compared with itself.
    const QImage expected = Expected(image, [&](int x, int y, QRgb) {
      return Inside(x, c.Painted.Left, c.Painted.Right) &&
                     Inside(y, c.Painted.Top, c.Painted.Bottom)
                 ? qRgb(255, 255, 255)
                 : Black;
    });
    EXPECT_EQ(Difference(image, expected), "")
        << c.Line.From.X << "," << c.Line.From.Y << " -> " << c.Line.To.X << "," << c.Line.To.Y;
  }
}

// One pixel per step along the longer axis, start included and end excluded, each within half a
// pixel of the ideal line and next to the previous one.
void ExpectBresenham(const TLineCase& c, const std::vector<TPoint>& pixels, int width, int height) {
  // Computed in long long because a line from INT_MIN to INT_MAX is 2^32 - 1 long, too much for an
  // int.
  const long long dx = (long long)c.To.X - c.From.X;
  const long long dy = (long long)c.To.Y - c.From.Y;
  // On an exact diagonal either axis would do, and the tie goes to x.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long majorLength = xMajor ? dx : dy;
  const long long minorLength = xMajor ? dy : dx;
  std::vector<int> seenMajor;
  for (const TPoint& p : pixels) {
    const long long major = xMajor ? p.X - (long long)c.From.X : p.Y - (long long)c.From.Y;
    const long long minor = xMajor ? p.Y - (long long)c.From.Y : p.X - (long long)c.From.X;
    // Step count from the start, in the line's direction.
    ASSERT_GE(major * (majorLength > 0 ? 1 : -1), 0);
    // The end point is one full length away from the start, so "less than" is what excludes it.
    // For a line of no length any pixel fails here and the function returns before the division
    // below.
    ASSERT_LT(major * (majorLength > 0 ? 1 : -1), std::llabs(majorLength));
    // From (30, 9) to (1, 1) the lengths are -29 and -8. At x = 20 the major offset is -10 and the
    // ideal minor one -10 * -8 / -29 = -2.76, so y = 6, an offset of -3, passes with 0.24 to
    // spare. Half a pixel is allowed either way, so exact ties may be rounded up or down; the tiny
    // extra covers the division's rounding.
    const long double ideal = (long double)major * minorLength / (long double)majorLength;
    EXPECT_LE(std::fabs((long double)minor - ideal), 0.5L + 1e-9L) << p.X << "," << p.Y;
    seenMajor.push_back(int(xMajor ? p.X : p.Y));
  }
  // Sorting puts equal major coordinates side by side, which reading order doesn't guarantee, so
  // the neighbour search finds two pixels painted for the same step.
  std::sort(seenMajor.begin(), seenMajor.end());
  EXPECT_EQ(std::adjacent_find(seenMajor.begin(), seenMajor.end()), seenMajor.end())
      << "two pixels in one step";
  // Where the line lies well inside the picture, no step is missing.
  long long expectedCount = 0;
  const long long majorStart = xMajor ? c.From.X : c.From.Y;
  const long long minorStart = xMajor ? c.From.Y : c.From.X;
  const int majorLimit = xMajor ? width : height;
  const int minorLimit = xMajor ? height : width;
  for (int m = 0; m < majorLimit; ++m) {
    // The distance of picture position m from the start, counted in the line's direction; negative
    // or past the length means that the line doesn't reach m. As the step already carries the
    // direction, the interpolation below divides by the absolute length.
    const long long step = (m - majorStart) * (majorLength > 0 ? 1 : -1);
    if (step < 0 || step >= std::llabs(majorLength)) {
      continue;
    }
    const long double minor =
        minorStart + (long double)step * minorLength / (long double)std::llabs(majorLength);
    // Only steps whose pixel lies on the picture however it is rounded are counted: in a picture
    // 24 high the ideal must lie between 0.5 and 22.5. Lines that graze the edge may paint more,
    // so the count is a lower limit and not an exact number.
    if (minor > 0.5L && minor < minorLimit - 1.5L) {
      ++expectedCount;
    }
  }
  EXPECT_GE((long long)pixels.size(), expectedCount);
}

TEST(CanvasLine, SlantedLinesAreBresenhamLinesWithoutTheEndPoint) {
  // Slopes come in both directions because a line and its reverse exclude different ends. The far
  // lines cross the picture at places that show lost precision: from (INT_MAX, 10) to (INT_MIN,
  // 12) the ideal is just under row 11 there, and the last case meets row 0 at -1000000 + 2000000
  // * 2000032 / 4000000 = 16.
  const TLineCase cases[] = {
      {{1, 1}, {30, 9}},
      {{30, 9}, {1, 1}},
      {{1, 20}, {30, 3}},
      {{30, 3}, {1, 20}},
      {{2, 1}, {9, 22}},
      {{9, 22}, {2, 1}},
      {{9, 1}, {2, 22}},
      {{2, 22}, {9, 1}},
      {{0, 0}, {23, 23}},
      {{5, 5}, {6, 6}},
      {{4, 4}, {7, 5}},
      {{-300, -100}, {300, 100}},
      {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
      {{INT_MAX, 10}, {INT_MIN, 12}},
      {{-1000000, 2000000}, {1000032, -2000000}},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.From.X) + "," + std::to_string(c.From.Y) + " -> " +
                 std::to_string(c.To.X) + "," + std::to_string(c.To.Y));
    const QImage image = DrawLine(c, 32, 24);
    const std::vector<TPoint> pixels = DrawnPixels(image, qRgb(255, 255, 255));
    ExpectBresenham(c, pixels, 32, 24);
    const bool startOnPicture = image.valid(c.From.X, c.From.Y);
    if (startOnPicture) {
      // Checked on its own because the count above ignores steps close to the edge, where several
      // of these lines begin.
      EXPECT_EQ(image.pixel(c.From.X, c.From.Y), qRgb(255, 255, 255));
    }
    if (image.valid(c.To.X, c.To.Y)) {
      EXPECT_EQ(image.pixel(c.To.X, c.To.Y), Black);
    }
  }
}

TEST(CanvasLine, AFullDiagonalFromMinToMaxIsTheMainDiagonal) {
  // ExpectBresenham tolerates half a pixel; with both lengths equal there is only one right
  // answer, so this test compares the whole picture.
  const QImage image = DrawLine({{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, 32, 24);
  const QImage expected =
      Expected(image, [](int x, int y, QRgb) { return x == y ? qRgb(255, 255, 255) : Black; });
  EXPECT_EQ(Difference(image, expected), "");
}

TEST(CanvasLine, NotXorLinesDrawnTwiceRestoreThePicture) {
  const TLineCase cases[] = {
      {{-5, 3}, {40, 3}}, {{7, 30}, {7, -2}}, {{-4, -9}, {35, 20}}, {{31, 0}, {0, 23}}};
  for (const TLineCase& c : cases) {
    QImage image = NoiseImage(32, 24);
    const QImage before = image.copy();
    TCanvas canvas(image);
    canvas.Pen = {0x3366CC, pmNotXor};
    canvas.MoveTo(c.From.X, c.From.Y);
    canvas.LineTo(c.To.X, c.To.Y);
    // Guards the final comparison: a line that painted nothing would also leave the picture
    // unchanged after two rounds. The second MoveTo is needed because LineTo has left the pen at
    // the far end.
    EXPECT_NE(Difference(image, before), "");
    canvas.MoveTo(c.From.X, c.From.Y);
    canvas.LineTo(c.To.X, c.To.Y);
    EXPECT_EQ(Difference(image, before), "");
  }
}

TEST(CanvasLine, ConsecutiveLinesShareTheCornerOnce) {
  // The grid's two strokes: along the bottom row to the right, then up the right column.
  QImage image = NoiseImage(16, 16);
  const QImage before = image.copy();
  TCanvas canvas(image);
  canvas.Pen = {0x00FF00, pmNotXor};
  // The first stroke paints x from 1 to 14 and the second y from 15 up to 1, so the corner (15,
  // 15) belongs to the second alone. If both painted it, the two changes would cancel and leave a
  // gap in the outline.
  canvas.MoveTo(1, 15);
  canvas.LineTo(15, 15);
  canvas.LineTo(15, 0);
  const QImage expected = Expected(before, [](int x, int y, QRgb old) {
    const bool onGrid = (y == 15 && x >= 1) || (x == 15 && y >= 1);
    return onGrid ? NotXorOf(old, 0x00FF00) : old;
  });
  EXPECT_EQ(Difference(image, expected), "");
}

// ---- Rectangles --------------------------------------------------------------------------------

bool OnBorder(int x, int y, const TRect& r) {
  // Tells only whether the pixel is on one of the four edge lines, however far they are extended:
  // (3, 100) counts for {3, 2, 20, 15}. Callers have to test InRect as well. The casts keep the
  // subtraction from overflowing at INT_MIN.
  return x == r.Left || y == r.Top || x == (long long)r.Right - 1 || y == (long long)r.Bottom - 1;
}
bool InRect(int x, int y, const TRect& r) {
  return Inside(x, r.Left, r.Right) && Inside(y, r.Top, r.Bottom);
}
bool IsHatch(int x, int y) {
  // Two sets of diagonals, 8 apart, counted from the picture's origin and not from the rectangle's
  // corner. (3, 5) is on one through its sum 8 and (3, 11) on the other through its difference -8;
  // a negative multiple of 8 also leaves remainder 0.
  return (x + y) % 8 == 0 || (x - y) % 8 == 0;
}

// Chosen for a 32 x 24 picture. A width of one pixel, or a size of 2 x 2, is all outline; {-1, -1,
// 33, 25} puts the outline just off the picture, so only the filling shows; {INT_MIN, 4, 12,
// INT_MAX} leaves just its top row 4 and right column 11 visible. The last two miss the picture
// altogether.
const TRect RectangleCases[] = {
    {3, 2, 20, 15},
    {-4, -3, 10, 9},
    {25, 18, 40, 30},
    {-5, 5, 40, 8},
    {5, 0, 6, 24},
    {7, 7, 9, 9},
    {10, 10, 11, 11},
    {0, 0, 32, 24},
    {-1, -1, 33, 25},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {INT_MIN, 4, 12, INT_MAX},
    {30, 20, 40, 30},
    {32, 0, 40, 10},
    {INT_MAX - 1, 0, INT_MAX, 5},
};

TEST(CanvasRectangle, CopyModeOutlinesWithThePenAndFillsWithTheBrush) {
  for (const TRect& r : RectangleCases) {
    QImage image = NoiseImage(32, 24);
    const QImage before = image.copy();
    TCanvas canvas(image);
    // 0x0000FF is red, as TColor has red in the low byte, so the outline is expected as qRgb(255,
    // 0, 0). Green reads the same in both orders.
    canvas.Pen.Color = 0x0000FF;
    canvas.Brush.Color = 0x00FF00;
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
      if (!InRect(x, y, r)) {
        return old;
      }
      return OnBorder(x, y, r) ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
    });
    EXPECT_EQ(Difference(image, expected), "")
        << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

TEST(CanvasRectangle, NotXorWithAWhiteBrushShowsOnlyTheOutlineAndTwiceRestores) {
  for (const TColor pen : {clBlack, TColor(0x808080), TColor(0x1F3A5C)}) {
    for (const TRect& r : RectangleCases) {
      SCOPED_TRACE(std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                   std::to_string(r.Right) + "," + std::to_string(r.Bottom));
      QImage image = NoiseImage(32, 24);
      const QImage before = image.copy();
      TCanvas canvas(image);
      // The brush stays at its default solid white, which leaves pixels as they are in this mode,
      // so only the outline shows. Each outline pixel must be painted exactly once: a corner drawn
      // by two sides would cancel itself and appear untouched.
      canvas.Pen = {pen, pmNotXor};
      canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
      const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
        return InRect(x, y, r) && OnBorder(x, y, r) ? NotXorOf(old, pen) : old;
      });
      EXPECT_EQ(Difference(image, expected), "");
      canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
      EXPECT_EQ(Difference(image, before), "");
    }
  }
}

TEST(CanvasRectangle, NotXorAppliesToTheBrushToo) {
  QImage image = NoiseImage(32, 24);
  const QImage before = image.copy();
  TCanvas canvas(image);
  // The reverse of the test above: the white pen is the part that leaves no trace, so any change
  // inside must come from the brush being combined rather than copied.
  canvas.Pen = {clWhite, pmNotXor};
  canvas.Brush.Color = 0x445566;
  canvas.Rectangle(2, 3, 20, 17);
  const TRect r{2, 3, 20, 17};
  const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
    if (!InRect(x, y, r)) {
      return old;
    }
    return OnBorder(x, y, r) ? old : NotXorOf(old, 0x445566);
  });
  EXPECT_EQ(Difference(image, expected), "");
}

TEST(CanvasRectangle, DiagCrossBrushPaintsOnlyItsHatchLines) {
  // The second and third rectangles don't start at multiples of 8, so a pattern counted from the
  // rectangle's own corner would miss the expected lines. The pen is still the default black in
  // copy mode, hence the black outline around the hatch.
  for (const TRect& r : {TRect{0, 0, 32, 24}, TRect{5, 3, 27, 21}, TRect{-7, -2, 13, 40}}) {
    QImage image = NoiseImage(32, 24);
    const QImage before = image.copy();
    TCanvas canvas(image);
    canvas.Brush = {clNavy, bsDiagCross};
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    const QImage expected = Expected(before, [&](int x, int y, QRgb old) {
      if (!InRect(x, y, r)) {
        return old;
      }
      if (OnBorder(x, y, r)) {
        return qRgb(0, 0, 0);
      }
      return IsHatch(x, y) ? qRgb(0, 0, 128) : old;
    });
    EXPECT_EQ(Difference(image, expected), "") << r.Left << "," << r.Top;
  }
}

TEST(CanvasRectangle, PreviewBackgroundIsBlackHatchedInNavyWithABlackBorder) {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(qRgb(200, 100, 50));
  TCanvas canvas(image);
  canvas.Brush = {clBlack, bsSolid};
  canvas.Rectangle(0, 0, 256, 256);
  // The order matters: the solid rectangle would cover the hatch if it came second. The hatched
  // one leaves the pixels between its lines alone and draws its outline in the default black pen,
  // so the hatch doesn't run into the border.
  canvas.Brush = {clNavy, bsDiagCross};
  canvas.Rectangle(0, 0, 256, 256);
  int navy = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const bool border = x == 0 || y == 0 || x == 255 || y == 255;
      const QRgb want = !border && IsHatch(x, y) ? qRgb(0, 0, 128) : qRgb(0, 0, 0);
      ASSERT_EQ(image.pixel(x, y), want) << x << "," << y;
      navy += want == qRgb(0, 0, 128);
    }
  }
  // Makes sure that the expected picture really holds a hatch. One set of diagonals alone covers
  // about one pixel in 8, which is the limit of 8064; both together cover 14 of every 64.
  EXPECT_GT(navy, 254 * 254 / 8);
}

TEST(CanvasRectangle, EmptyOrReversedRectanglesDrawNothing) {
  // Empty and reversed shapes as for CopyRect. In the last one right minus left doesn't fit an int
  // and could wrap round to a width that looks usable.
  const TRect rects[] = {{5, 5, 5, 10},
                         {5, 5, 10, 5},
                         {10, 5, 5, 10},
                         {5, 10, 10, 5},
                         {INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
  for (const TRect& r : rects) {
    QImage image = NoiseImage(16, 16);
    const QImage before = image.copy();
    TCanvas canvas(image);
    const auto changes =
        ChangesOf(canvas, [&] { canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom); });
    EXPECT_EQ(Difference(image, before), "");
    EXPECT_TRUE(changes.empty());
  }
}

// ---- Change reports ----------------------------------------------------------------------------

TEST(CanvasOnChange, EveryOperationReportsItsClippedBounds) {
  QImage palette = NoiseImage(16, 16);
  const TCanvas source(palette);
  struct Case {
    std::function<void(TCanvas&)> Draw;
    std::vector<TRect> Reports;
  };
  // Each case draws on a 40 x 40 picture, which is where the clipped edges at 40 come from.
  // Reports are half-open and leave out a line's end point: (2, 3) to (12, 7) last paints column
  // 11 at height 3 + 9 * 0.4 = 6.6, that is row 7, giving {2, 3, 12, 8}. MoveTo reports nothing,
  // and neither does a drawing that touches no pixel.
  const Case cases[] = {
      {[](TCanvas& c) { c.Rectangle(-5, 3, 10, 50); }, {{0, 3, 10, 40}}},
      {[](TCanvas& c) { c.Rectangle(50, 3, 60, 10); }, {}},
      {[&](TCanvas& c) {
         c.CopyRect({30, 30, 46, 46}, source, {0, 0, 16, 16});
       },
       {{30, 30, 40, 40}}},
      {[&](TCanvas& c) {
         c.CopyRect({-8, 2, 24, 34}, source, {0, 0, 16, 16});
       },
       {{0, 2, 24, 34}}},
      {[](TCanvas& c) {
         c.MoveTo(1, 15);
         c.LineTo(15, 15);
         c.LineTo(15, 0);
       },
       {{1, 15, 15, 16}, {15, 1, 16, 16}}},
      {[](TCanvas& c) {
         c.MoveTo(2, 3);
         c.LineTo(12, 7);
       },
       {{2, 3, 12, 8}}},
      {[](TCanvas& c) {
         c.MoveTo(-20, 5);
         c.LineTo(-10, 5);
         c.MoveTo(3, 3);
         c.LineTo(3, 3);
       },
       {}},
  };
  for (const Case& c : cases) {
    QImage image = NoiseImage(40, 40);
    TCanvas canvas(image);
    const auto changes = ChangesOf(canvas, [&] { c.Draw(canvas); });
    // An ASSERT, because the loop below uses the index for both lists and would read past the
    // shorter one if the counts differed.
    ASSERT_EQ(changes.size(), c.Reports.size());
    for (size_t i = 0; i < changes.size(); ++i) {
      EXPECT_TRUE(SameRect(changes[i], c.Reports[i]))
          << changes[i].Left << "," << changes[i].Top << "," << changes[i].Right << ","
          << changes[i].Bottom;
    }
  }
}

TEST(CanvasOnChange, UpdatesGatherOneBoundingRectangleAtTheOutermostEnd) {
  QImage image = NoiseImage(40, 40);
  TCanvas canvas(image);
  std::vector<TRect> changes;
  // Set by hand instead of through ChangesOf, because the test has to look at the list between the
  // calls.
  canvas.OnChange = [&changes](const TRect& r) { changes.push_back(r); };
  canvas.EndUpdate();  // unmatched: ignored
  canvas.BeginUpdate();
  // If the unmatched EndUpdate had been counted, this BeginUpdate would only bring the level back
  // to zero and the rectangle would be reported at once, which the check for an empty list would
  // notice.
  canvas.Rectangle(5, 6, 8, 9);
  canvas.BeginUpdate();
  canvas.MoveTo(20, 30);
  canvas.LineTo(25, 30);
  canvas.Rectangle(100, 100, 120, 120);  // off the picture: adds nothing
  canvas.EndUpdate();
  EXPECT_TRUE(changes.empty());
  canvas.EndUpdate();
  ASSERT_EQ(changes.size(), 1u);
  // The smallest rectangle around {5, 6, 8, 9} and the line's {20, 30, 25, 31}. The rectangle off
  // the picture must not stretch it towards 120.
  EXPECT_TRUE(SameRect(changes[0], {5, 6, 25, 31}));
  canvas.BeginUpdate();
  canvas.EndUpdate();
  EXPECT_EQ(changes.size(), 1u) << "nothing drawn, nothing reported";
  canvas.Rectangle(1, 1, 3, 3);
  ASSERT_EQ(changes.size(), 2u);
  // Outside an update the report comes at once, and with these bounds alone; an area left over
  // from the earlier update would make it larger.
  EXPECT_TRUE(SameRect(changes[1], {1, 1, 3, 3}));
}

// ---- Loading bitmaps ---------------------------------------------------------------------------

class CanvasLoadBitmap : public ::testing::Test {
 protected:
  void WriteText(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the file. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string LoadError(const std::string& name) {
    try {
      // Only EInvalidGraphic is turned into text; any other exception passes through and fails the
      // test, so the callers check the type of the error as well as its message.
      LoadBitmapFile(name);
    } catch (const EInvalidGraphic& e) {
      return e.what();
    }
    return "no error";
  }

  // Has to stay before Dir: members are initialised in the order of declaration, and Dir is a
  // reference to this object's path.
  TTempDir Temp;
  const std::filesystem::path& Dir = Temp.Path();
};

TEST_F(CanvasLoadBitmap, LoadsABitmapAsRgb32) {
  for (const QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8}) {
    QImage picture = NoiseImage(48, 32).convertToFormat(format);
    const std::string path = (Dir / "tilepalette.bmp").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
    const QImage loaded = LoadBitmapFile(path);
    EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
    // Compared with the converted picture and not with the original noise, since the indexed
    // format holds at most 256 colours and has already changed the pixels before saving.
    EXPECT_EQ(Difference(loaded, picture.convertToFormat(QImage::Format_RGB32)), "");
  }
}

TEST_F(CanvasLoadBitmap, AMissingFileNamesItsFullPath) {
  const std::string path = (Dir / "tilepalette.bmp").string();
  EXPECT_EQ(LoadError(path), "Cannot open file \"" + path + "\". No such file or directory");
  // A relative name is reported as the absolute path it stood for.
  const std::string relative = "mw-missing-palette-" + std::to_string(::getpid()) + ".bmp";
  // The process id in the name makes it unlikely that the working directory holds such a file. The
  // expected text is built from that directory, so the test doesn't depend on where it is started.
  EXPECT_EQ(LoadError(relative), "Cannot open file \"" +
                                     (std::filesystem::current_path() / relative).string() +
                                     "\". No such file or directory");
}

TEST_F(CanvasLoadBitmap, UnreadableOrInvalidFilesRaiseNamingTheFile) {
  WriteText(Dir / "notes.bmp", "this is plain text, not a bitmap");
  WriteText(Dir / "empty.bmp", "");
  WriteText(Dir / "truncated.bmp", "BM\x36\x00\x00\x00");
  WriteText(Dir / "file", "x");
  std::filesystem::create_directory(Dir / "folder.bmp");
  // Files that open but don't decode stand next to paths that can't be read as files: a folder, a
  // path through the plain file "file", and a name of 304 characters, longer than common file
  // systems allow. Whatever the reason, the message has to quote the full path.
  const std::string names[] = {"notes.bmp",
                               "empty.bmp",
                               "truncated.bmp",
                               "folder.bmp",
                               "file/tilepalette.bmp",
                               std::string(300, 'n') + ".bmp"};
  for (const std::string& name : names) {
    const std::string path = (Dir / name).string();
    const std::string message = LoadError(path);
    EXPECT_NE(message, "no error") << name;
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
  }
  EXPECT_EQ(LoadError((Dir / "folder.bmp").string()),
            "Cannot open file \"" + (Dir / "folder.bmp").string() + "\". Is a directory");
}

// A FIFO without a writer would block an open that waits for one, and a device would feed the
// decoder forever: both are refused at once, as a missing file is.
TEST_F(CanvasLoadBitmap, SpecialFilesAreRefusedAtOnceNamingTheFile) {
  ASSERT_EQ(::mkfifo((Dir / "fifo.bmp").c_str(), 0600), 0);
  // Links rather than the devices themselves, so the check has to judge what the name leads to and
  // not the link.
  std::filesystem::create_symlink("/dev/zero", Dir / "zero.bmp");
  std::filesystem::create_symlink("/dev/null", Dir / "null.bmp");
  for (const char* name : {"fifo.bmp", "zero.bmp", "null.bmp"}) {
    const std::string path = (Dir / name).string();
    EXPECT_EQ(LoadError(path), "Cannot open file \"" + path + "\". Is not a regular file");
  }
}

// Bytes of a BMP file as Qt writes it, for the header arithmetic.
std::vector<unsigned char> BitmapBytes(const QImage& picture) {
  // Declared before the buffer, which writes into it and must not outlive it. Qt saves an RGB32
  // picture with 24 bits per pixel, the layout that the size arithmetic in the tests below
  // expects.
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return {data.begin(), data.end()};
}

void PutLittle32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first whatever the machine's own order: 255 becomes FF 00 00 00. The caller must
    // leave room for four bytes from `at`; nothing is checked or appended.
    bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

TEST(BitmapDeclaredSize, TakesTheLargerOfTheFileSizeAndThePixelData) {
  const std::vector<unsigned char> whole = BitmapBytes(NoiseImage(256, 480));
  // A 14-byte file header and a 40-byte info header, then 480 rows of 768 bytes, 368694 in all.
  // 768 is a multiple of 4, so the rows need no padding.
  ASSERT_EQ(whole.size(), 54u + 256u * 3u * 480u);
  // Takes the vector by value so that a braced list or part of another vector can be passed
  // directly. Each call then has a buffer of exactly the given length, which lets a sanitizer
  // notice a read past its end.
  const auto declared = [](std::vector<unsigned char> bytes) {
    return BitmapDeclaredSize(bytes.data(), bytes.size());
  };
  EXPECT_EQ(declared(whole), whole.size());
  // Cut short, the headers still tell the whole size.
  EXPECT_EQ(declared({whole.begin(), whole.begin() + 100}), whole.size());
  // The edits build on each other: the file size at offset 2 and the image size at 34 stay zero
  // while the height at 22 and the width at 18 change, so each check rests on the shape alone.
  // Moving one of the steps changes what the later ones test.
  std::vector<unsigned char> bytes = whole;
  PutLittle32(bytes, 2, 0);  // no file size: the pixel data alone tells
  EXPECT_EQ(declared(bytes), whole.size());
  PutLittle32(bytes, 34, 0);  // no image size either: computed from the shape
  EXPECT_EQ(declared(bytes), whole.size());
  PutLittle32(bytes, 22, static_cast<std::uint32_t>(-480));  // top-down rows count the same
  EXPECT_EQ(declared(bytes), whole.size());
  PutLittle32(bytes, 18, 255);  // rows of 255 * 3 bytes are padded to 768
  EXPECT_EQ(declared(bytes), whole.size());
  PutLittle32(bytes, 2, 999999);
  // The file size now exceeds the 368694 bytes that the shape gives, so the other side of the
  // maximum is tested.
  EXPECT_EQ(declared(bytes), 999999u);
  // A shape no file can hold promises the most there is, rather than a size wrapped round.
  std::vector<unsigned char> vast = bytes;
  PutLittle32(vast, 10, 0xFFFFFFFFu);
  PutLittle32(vast, 18, 0x7FFFFFFFu);
  // This height is the lowest 32-bit number, whose magnitude 2^31 no longer fits 32 signed bits.
  // With a width of 2^31 - 1 and 65535 bits per pixel a row takes about 1.8 * 10^13 bytes, and
  // 2^31 such rows go beyond 64 bits.
  PutLittle32(vast, 22, 0x80000000u);
  vast[28] = 0xFF;
  vast[29] = 0xFF;
  EXPECT_EQ(declared(vast), std::numeric_limits<std::uintmax_t>::max());
  // A compressed picture without an image size tells only its file size.
  bytes = whole;
  PutLittle32(bytes, 2, 0);
  PutLittle32(bytes, 30, 1);
  PutLittle32(bytes, 34, 0);
  EXPECT_EQ(declared(bytes), 0u);
  // The old 12-byte header with 16-bit sizes: 16 x 16 at 24 bits, rows of 48 bytes.
  const std::vector<unsigned char> core = {'B', 'M', 0, 0, 0, 0,  0, 0,  0, 0, 26, 0,  0,
                                           0,   12,  0, 0, 0, 16, 0, 16, 0, 1, 0,  24, 0};
  // The pixel data starts at 26, after 14 bytes of file header and 12 of this one, and takes 16 *
  // 48 = 768 bytes, so 794 are expected. The file size field is zero and can't supply the answer.
  EXPECT_EQ(declared(core), 26u + 48u * 16u);
  // Anything that is no bitmap, or too short to tell, promises nothing; no byte past the end
  // is read (the sanitizer build checks).
  EXPECT_EQ(declared({}), 0u);
  // Four bytes end in the middle of the file size field, so the 1 and 2 in it must not be taken
  // for a number.
  EXPECT_EQ(declared({'B', 'M', 1, 2}), 0u);
  EXPECT_EQ(declared({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}), 0u);
  // Long enough for the file size, 9, but cut off before the width and height, so the size field
  // is the only source left.
  EXPECT_EQ(declared({'B', 'M', 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}), 9u);
}

TEST_F(CanvasLoadBitmap, AFileEndingBeforeItsHeaderSaysStillLoadsAndSaysSo) {
  const std::vector<unsigned char> whole = BitmapBytes(NoiseImage(256, 480));
  const std::string path = (Dir / "tilepalette.bmp").string();
  WriteBytes(path, whole);
  EXPECT_FALSE(ReadBitmapFile(path).EndsEarly);
  // The headers still promise the full length while 1000 bytes are missing. The loader reports
  // this through EndsEarly instead of throwing, and the picture keeps the size its header gives.
  WriteBytes(path, {whole.begin(), whole.end() - 1000});
  const TBitmapFile cut = ReadBitmapFile(path);
  EXPECT_TRUE(cut.EndsEarly);
  EXPECT_EQ(cut.Picture.size(), QSize(256, 480));
  EXPECT_EQ(cut.Picture.format(), QImage::Format_RGB32);
  std::vector<unsigned char> boasting = whole;
  // One byte more than the file holds is enough to set the flag, although no pixel is missing, so
  // the comparison has no tolerance.
  PutLittle32(boasting, 2, static_cast<std::uint32_t>(whole.size() + 1));
  WriteBytes(path, boasting);
  EXPECT_TRUE(ReadBitmapFile(path).EndsEarly);
}

}  // namespace
