#include "level/Tlevelu.h"
#include "level/TtileRowsU.h"
#include "platform/Tcanvasu.h"
#include "settings/Tsettingsu.h"

#include <gtest/gtest.h>

#include "TempDir.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int SurfaceWidth = LevelWidth * TileSize;    // 2048
constexpr int SurfaceHeight = LevelHeight * TileSize;  // 1440
// Not in any test palette, so a pixel left unpainted shows.
constexpr QRgb Unpainted = 0xFFFF00FFu;
constexpr QRgb Black = 0xFF000000u;
constexpr TColor GridColor = 0x3399CC;

// Every palette pixel different from every other, from black, the grid and the unpainted mark:
// bit 22 set, the coordinates below it.
QRgb PalettePixel(int x, int y) {
  return 0xFF400000u | (static_cast<QRgb>(y) << 8) | static_cast<QRgb>(x);
}

QImage DistinctPalette(int width = 256, int height = 480) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, PalettePixel(x, y));
    }
  }
  return image;
}

QImage UnpaintedSurface(int width = SurfaceWidth, int height = SurfaceHeight) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Unpainted);
  return image;
}

// What a palette index shows at (x, y) of its tile: the palette pixel, black off the picture.
QRgb TilePixel(const QImage& palette, int index, int x, int y) {
  const int px = TileSize * (index % PaletteColumns) + x;
  const int py = TileSize * (index / PaletteColumns) + y;
  return palette.valid(px, py) ? palette.pixel(px, py) : Black;
}

bool IsGridPixel(int x, int y) {
  return (y == TileSize - 1 && x >= 1) || (x == TileSize - 1 && y >= 1);
}

// Codes of every kind: all 256 object codes (with and without a tile on the picture), every
// background tile with varying low bits, the codes that show tile 0, and random codes after.
void FillWithEveryKind(TRawLevel& level) {
  std::vector<std::int16_t> codes;
  for (int lo = 0; lo < 256; ++lo) {
    codes.push_back(static_cast<std::int16_t>(0x3000 + lo));
  }
  for (int index = 0; index < 384; ++index) {
    codes.push_back(static_cast<std::int16_t>(index * 32 + index % 32));
  }
  for (const int code : {0x3100, 0x7FFF, 0x8000, 0xFFFF, 0x2FFF, 0x0025, 0x0000}) {
    codes.push_back(static_cast<std::int16_t>(code));
  }
  std::mt19937 random(5);
  while (codes.size() < size_t(LevelCells)) {
    codes.push_back(static_cast<std::int16_t>(random() & 0xFFFF));
  }
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = codes[size_t(i)];
  }
}

std::string Difference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) {
    return "sizes differ";
  }
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return "";
}

// The painting done one canvas call per tile and two lines per cell, over every cell of the
// region in turn: what the level's own drawing must match pixel for pixel.
void DrawCellByCell(const TRawLevel& level, TCanvas& dest, const TCanvas& palette, int x1, int y1,
                    int x2, int y2) {
  if (Settings != nullptr && Settings->DrawGrid) {
    dest.Pen.Color = Settings->GridColor;
  }
  for (long long r = y1; r <= y2; ++r) {
    for (long long c = x1; c <= x2; ++c) {
      if (c < 0 || c >= LevelWidth || r < 0 || r >= LevelHeight) {
        continue;
      }
      const int index = TRawLevel::CodeToIndex(level.GetCell(int(c), int(r)));
      const TRect source{TileSize * (index % PaletteColumns), TileSize * (index / PaletteColumns),
                         TileSize * (index % PaletteColumns) + TileSize,
                         TileSize * (index / PaletteColumns) + TileSize};
      const TRect cell{TileSize * int(c), TileSize * int(r), TileSize * int(c) + TileSize,
                       TileSize * int(r) + TileSize};
      dest.CopyRect(cell, palette, source);
      if (Settings != nullptr && Settings->DrawGrid) {
        dest.MoveTo(cell.Left + 1, cell.Bottom - 1);
        dest.LineTo(cell.Right - 1, cell.Bottom - 1);
        dest.LineTo(cell.Right - 1, cell.Top);
      }
    }
  }
}

// Runs `check` on every case with the grid off and then on, each with a distinct palette of
// the case's size.
template <class TCase, std::size_t N, class F>
void ForEachCaseWithoutAndWithGrid(const TCase (&cases)[N], F check) {
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (grid ? ", grid on" : ", grid off"));
      QImage palettePicture = DistinctPalette(c.PaletteW, c.PaletteH);
      const TCanvas palette(palettePicture);
      check(c, palette);
    }
  }
}

// Both canvases start with the same pen, somewhere no drawing leaves it.
void StartPens(TCanvas& actual, TCanvas& expected, TPenMode mode) {
  for (TCanvas* canvas : {&actual, &expected}) {
    canvas->Pen = {0x0F0F0F, mode};
    canvas->MoveTo(-7, -9);
  }
}

// The same pixels, and the pen left with the same colour at the same place.
void ExpectSameDrawing(const QImage& actual, const QImage& expected, const TCanvas& actualCanvas,
                       const TCanvas& expectedCanvas) {
  EXPECT_EQ(Difference(actual, expected), "");
  EXPECT_EQ(actualCanvas.Pen.Color, expectedCanvas.Pen.Color);
  EXPECT_EQ(actualCanvas.PenPos().X, expectedCanvas.PenPos().X);
  EXPECT_EQ(actualCanvas.PenPos().Y, expectedCanvas.PenPos().Y);
}

// The ways whole cells' tile rows are copied that this processor can take: in 16-byte pieces,
// and where it has AVX-512 one load and store a tile row
// (Render.CopiesWholeTileRowsWhereTheProcessorCan says when it has not).
std::vector<bool> WholeTileRowWays() {
  return CanCopyWholeTileRows() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    HadConfigHome = old != nullptr;
    OldConfigHome = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", Temp.Path().c_str(), 1);
    Settings = new TSettings();
    Settings->DrawGrid = false;
    Settings->GridColor = GridColor;
  }
  void TearDown() override {
    delete Settings;
    Settings = nullptr;
    if (HadConfigHome) {
      ::setenv("XDG_CONFIG_HOME", OldConfigHome.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Checks every pixel of every cell in columns c1..c2 and rows r1..r2 against its tile and,
  // with the grid on, the grid; every other pixel must be unpainted.
  void ExpectPainted(const QImage& surface, const QImage& palette, const TRawLevel& level, int c1,
                     int r1, int c2, int r2, bool grid) {
    for (int y = 0; y < surface.height(); ++y) {
      for (int x = 0; x < surface.width(); ++x) {
        const int col = x / TileSize;
        const int row = y / TileSize;
        QRgb want = Unpainted;
        if (col >= c1 && col <= c2 && row >= r1 && row <= r2) {
          const int cx = x % TileSize;
          const int cy = y % TileSize;
          want = grid && IsGridPixel(cx, cy)
                     ? ColorToRgb(GridColor)
                     : TilePixel(palette, TRawLevel::CodeToIndex(level.GetCell(col, row)), cx, cy);
        }
        ASSERT_EQ(surface.pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
      }
    }
  }

  TTempDir Temp;
  bool HadConfigHome = false;
  std::string OldConfigHome;
  QImage PalettePicture = DistinctPalette();
  TCanvas Palette{PalettePicture};
  QImage Surface = UnpaintedSurface();
  TCanvas Dest{Surface};
  TEditLevel Level;
};

TEST_F(Render, GridOffEveryBlockIsItsCellsTileAndEveryPixelIsPainted) {
  FillWithEveryKind(Level);
  Level.Draw(Dest, Palette);
  ExpectPainted(Surface, PalettePicture, Level, 0, 0, LevelWidth - 1, LevelHeight - 1, false);
}

TEST_F(Render, GridOnPaintsTheBottomRowAndRightColumnOfEveryCellInsideIt) {
  FillWithEveryKind(Level);
  Settings->DrawGrid = true;
  Level.Draw(Dest, Palette);
  ExpectPainted(Surface, PalettePicture, Level, 0, 0, LevelWidth - 1, LevelHeight - 1, true);
  // The corners between the strokes show the tile; the top row and left column get no line.
  const int index = TRawLevel::CodeToIndex(Level.GetCell(3, 2));
  EXPECT_EQ(Surface.pixel(48, 47), TilePixel(PalettePicture, index, 0, 15));
  EXPECT_EQ(Surface.pixel(63, 32), TilePixel(PalettePicture, index, 15, 0));
  EXPECT_EQ(Surface.pixel(62, 47), ColorToRgb(GridColor));
  EXPECT_EQ(Surface.pixel(63, 47), ColorToRgb(GridColor));
}

TEST_F(Render, CodesPaintTheirPaletteTiles) {
  struct Case {
    int Code;
    int TileLeft;  // -1: black, no tile on the picture
    int TileTop;
  };
  const Case cases[] = {
      {0x0025, 16, 0},    {0x3010, 0, 400}, {0x3100, 0, 0},     {0x8000, 0, 0},
      {0xFFFF, 0, 0},     {0x0000, 0, 0},   {0x2FFF, 240, 368}, {0x3000, 0, 384},
      {0x305F, 240, 464}, {0x3060, -1, 0},  {0x30FF, -1, 0},
  };
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    for (const Case& c : cases) {
      Level.SetCell(5, 4, static_cast<std::int16_t>(c.Code));
      Level.DrawRegion(Dest, Palette, 5, 4, 5, 4);
      for (int y = 0; y < TileSize; ++y) {
        for (int x = 0; x < TileSize; ++x) {
          const QRgb want = grid && IsGridPixel(x, y) ? ColorToRgb(GridColor)
                            : c.TileLeft < 0          ? Black
                                                      : PalettePixel(c.TileLeft + x, c.TileTop + y);
          ASSERT_EQ(Surface.pixel(80 + x, 64 + y), want)
              << std::hex << "code 0x" << c.Code << std::dec << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Render, TilesPartlyOrWhollyOffASmallerPicturePaintBlackThere) {
  // 250 x 392: tile 15 loses its last six columns, row 24 (index 384) keeps 8 of 16 rows,
  // row 25 (index 400) has no pixels at all.
  QImage small = DistinctPalette(250, 392);
  const TCanvas smallPalette(small);
  const int codes[] = {15 * 32, 0x3000, 0x3010, 0x0025};
  for (int i = 0; i < 4; ++i) {
    Level.SetCell(i, 0, static_cast<std::int16_t>(codes[i]));
  }
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    Surface.fill(Unpainted);
    Level.DrawRegion(Dest, smallPalette, 0, 0, 3, 0);
    ExpectPainted(Surface, small, Level, 0, 0, 3, 0, grid);
  }
  EXPECT_EQ(Surface.pixel(9, 3), PalettePixel(249, 3));
  EXPECT_EQ(Surface.pixel(10, 3), Black);
  EXPECT_EQ(Surface.pixel(16 + 3, 7), PalettePixel(3, 391));
  EXPECT_EQ(Surface.pixel(16 + 3, 8), Black);
  EXPECT_EQ(Surface.pixel(32 + 3, 3), Black);
}

TEST_F(Render, RegionsPaintOnlyTheirCellsOnTheGrid) {
  struct Case {
    int X1, Y1, X2, Y2;
    int C1, R1, C2, R2;  // the cells painted; C1 > C2 for none
  };
  const Case cases[] = {
      {120, 80, 135, 95, 120, 80, 127, 89},
      {-2, 3, 1, 5, 0, 3, 1, 5},
      {7, 9, 7, 9, 7, 9, 7, 9},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 127, 89},
      {5, 5, 4, 9, 1, 0, 0, 0},
      {5, 9, 9, 8, 1, 0, 0, 0},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 1, 0, 0, 0},
      {128, 0, 200, 89, 1, 0, 0, 0},
      {0, -50, 127, -1, 1, 0, 0, 0},
  };
  FillWithEveryKind(Level);
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.X1) + "," + std::to_string(c.Y1) + " - " +
                   std::to_string(c.X2) + "," + std::to_string(c.Y2));
      Surface.fill(Unpainted);
      Level.DrawRegion(Dest, Palette, c.X1, c.Y1, c.X2, c.Y2);
      ExpectPainted(Surface, PalettePicture, Level, c.C1, c.R1, c.C2, c.R2, grid);
    }
  }
}

TEST_F(Render, PenColourIsSetOncePerCallWithTheGridAndUntouchedWithout) {
  struct Case {
    bool Grid;
    int X1, Y1, X2, Y2;
    TColor PenAfter;
  };
  const TColor before = 0x123456;
  const Case cases[] = {
      {true, 0, 0, 3, 3, GridColor},     {true, 5, 5, 4, 4, GridColor},  // empty, still set
      {true, 200, 0, 300, 5, GridColor}, {false, 0, 0, 3, 3, before},   {false, 5, 5, 4, 4, before},
  };
  for (const Case& c : cases) {
    Settings->DrawGrid = c.Grid;
    Dest.Pen.Color = before;
    Level.DrawRegion(Dest, Palette, c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_EQ(Dest.Pen.Color, c.PenAfter) << c.Grid << " " << c.X1 << "," << c.Y1;
    EXPECT_EQ(Dest.Pen.Mode, pmCopy);
  }
}

TEST_F(Render, WithoutSettingsTheGridIsOff) {
  FillWithEveryKind(Level);
  delete Settings;
  Settings = nullptr;
  Dest.Pen.Color = 0x123456;
  Level.DrawRegion(Dest, Palette, 10, 10, 20, 15);
  EXPECT_EQ(Dest.Pen.Color, 0x123456);
  ExpectPainted(Surface, PalettePicture, Level, 10, 10, 20, 15, false);
}

TEST_F(Render, ARegionIsReportedAsOneChange) {
  std::vector<TRect> changes;
  Dest.OnChange = [&changes](const TRect& r) { changes.push_back(r); };
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    changes.clear();
    Level.DrawRegion(Dest, Palette, 120, 3, 140, 4);
    Level.DrawRegion(Dest, Palette, 5, 5, 4, 4);
    Level.Draw(Dest, Palette);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Left, 1920);
    EXPECT_EQ(changes[0].Top, 48);
    EXPECT_EQ(changes[0].Right, 2048);
    EXPECT_EQ(changes[0].Bottom, 80);
    EXPECT_EQ(changes[1].Left, 0);
    EXPECT_EQ(changes[1].Top, 0);
    EXPECT_EQ(changes[1].Right, SurfaceWidth);
    EXPECT_EQ(changes[1].Bottom, SurfaceHeight);
  }
}

// The level's drawing against one canvas call per tile and two lines per cell: the same pixels,
// pen colour and pen position, on the full surface, on one too small for the level, with a
// palette picture that cuts tiles, and with a not-xor pen.
TEST_F(Render, MatchesDrawingCellByCell) {
  struct Case {
    const char* Name;
    int SurfaceW, SurfaceH;
    int PaletteW, PaletteH;
    TPenMode Mode;
    int X1, Y1, X2, Y2;
  };
  const Case cases[] = {
      {"whole level", SurfaceWidth, SurfaceHeight, 256, 480, pmCopy, 0, 0, 127, 89},
      {"block", SurfaceWidth, SurfaceHeight, 256, 480, pmCopy, 30, 20, 45, 35},
      {"past the edges", SurfaceWidth, SurfaceHeight, 256, 480, pmCopy, -3, 85, 200, 200},
      {"small surface", 1000, 700, 256, 480, pmCopy, 0, 0, 127, 89},
      {"cut palette", SurfaceWidth, SurfaceHeight, 250, 390, pmCopy, 0, 0, 127, 89},
      {"not-xor pen", SurfaceWidth, SurfaceHeight, 256, 480, pmNotXor, 0, 0, 127, 89},
  };
  FillWithEveryKind(Level);
  for (const bool whole : WholeTileRowWays()) {
    SCOPED_TRACE(whole ? "whole tile rows" : "tile rows in pieces");
    const TWholeTileRowsOverride forced(whole);
    ForEachCaseWithoutAndWithGrid(cases, [this](const Case& c, const TCanvas& palette) {
      QImage actual = UnpaintedSurface(c.SurfaceW, c.SurfaceH);
      QImage expected = actual.copy();
      TCanvas actualCanvas(actual);
      TCanvas expectedCanvas(expected);
      StartPens(actualCanvas, expectedCanvas, c.Mode);
      Level.DrawRegion(actualCanvas, palette, c.X1, c.Y1, c.X2, c.Y2);
      DrawCellByCell(Level, expectedCanvas, palette, c.X1, c.Y1, c.X2, c.Y2);
      ExpectSameDrawing(actual, expected, actualCanvas, expectedCanvas);
    });
  }
}

// Where the processor has AVX-512, whole tile rows are the way unless a test says otherwise, and
// give the pixels of every cell's tile and grid; elsewhere the pieces' way is the only one.
TEST_F(Render, CopiesWholeTileRowsWhereTheProcessorCan) {
  if (!CanCopyWholeTileRows()) {
    EXPECT_FALSE(WholeTileRows());
    GTEST_SKIP() << "needs a processor with AVX-512F to copy whole tile rows; the pieces' way "
                    "is tested on its own";
  }
  EXPECT_TRUE(WholeTileRows());
  {
    const TWholeTileRowsOverride forced(false);
    EXPECT_FALSE(WholeTileRows());
  }
  EXPECT_TRUE(WholeTileRows());
  FillWithEveryKind(Level);
  for (const bool grid : {false, true}) {
    Settings->DrawGrid = grid;
    Level.Draw(Dest, Palette);
    ExpectPainted(Surface, PalettePicture, Level, 0, 0, LevelWidth - 1, LevelHeight - 1, grid);
  }
}

// Straight onto a window's surface: the pixels Draw gives, each where the level's corner puts it,
// inside the clip alone (also through the middle of cells), nothing outside it or off the level;
// with a palette whose tiles are all whole or off it (those paint black). Both kinds of store,
// plain ones in each way this processor can copy tile rows, since a surface larger than the
// cache is drawn with streaming ones: those go four pixels at a time on 16-byte lines, so the
// level's corner and the surface's rows lie at each offset from them, and a clip leaves one
// whole cell or none between cut ones.
TEST_F(Render, DrawingPixelsOntoASurfaceGivesTheDrawnPixelsInsideTheClipAlone) {
  struct Case {
    const char* Name;
    QPoint Origin;
    QRect Clip;
    int PaletteW, PaletteH;
    int SurfaceW = 2500;
  };
  const QRect all(-5000, -5000, 10000, 10000);
  const Case cases[] = {
      {"whole level at the corner", {0, 0}, all, 256, 480},
      {"scrolled up and left", {-37, -21}, all, 256, 480},
      {"down and right, cut by the surface", {700, 500}, all, 256, 480},
      {"through the middle of cells", {13, 9}, QRect(100, 57, 333, 201), 256, 480},
      {"one pixel", {0, 0}, QRect(31, 47, 1, 1), 256, 480},
      {"off the level", {0, 0}, QRect(2100, 10, 50, 50), 256, 480},
      {"a palette of fewer tiles", {5, 5}, all, 128, 240},
      {"two pixels past a line", {2, 3}, all, 256, 480},
      {"one whole cell between cut ones", {2, 0}, QRect(17, 16, 18, 40), 256, 480},
      {"rows at every offset", {1, 2}, all, 256, 480, 2501},
  };
  FillWithEveryKind(Level);
  struct Way {
    TPixelStores Stores;
    bool Whole;
    const char* Name;
  };
  std::vector<Way> ways;
  for (const bool whole : WholeTileRowWays()) {
    ways.push_back({TPixelStores::Cached, whole, whole ? ", whole tile rows" : ""});
  }
  ways.push_back({TPixelStores::Streaming, false, ", streaming"});
  for (const Way& way : ways) {
    const TPixelStoresOverride forced(way.Stores);
    const TWholeTileRowsOverride whole(way.Whole);
    for (const bool gridShown : {false, true}) {
      const TGridLines grid{gridShown, 0x00123456};
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (gridShown ? ", grid" : "") + way.Name);
        QImage palette = DistinctPalette(c.PaletteW, c.PaletteH);
        ASSERT_TRUE(TEditLevel::CanDrawPixels(palette));
        QImage drawn = UnpaintedSurface();
        TCanvas drawnCanvas(drawn);
        Level.Draw(drawnCanvas, TCanvas(palette), grid);
        QImage actual = UnpaintedSurface(c.SurfaceW, 1800);
        Level.DrawPixels(actual, c.Origin, c.Clip, palette, grid);
        const QRect painted = c.Clip & QRect(c.Origin, drawn.size()) & actual.rect();
        int wrong = 0;
        for (int y = 0; y < actual.height(); ++y) {
          for (int x = 0; x < actual.width(); ++x) {
            const QRgb expected =
                painted.contains(x, y) ? drawn.pixel(QPoint(x, y) - c.Origin) : Unpainted;
            wrong += actual.pixel(x, y) != expected ? 1 : 0;
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
  // Tiles cut by the palette's edge are not drawn this way.
  EXPECT_FALSE(TEditLevel::CanDrawPixels(DistinctPalette(250, 480)));
  EXPECT_FALSE(TEditLevel::CanDrawPixels(DistinctPalette(256, 470)));
  EXPECT_FALSE(TEditLevel::CanDrawPixels(DistinctPalette().convertToFormat(QImage::Format_RGB888)));
}

// The start-up drawing of both levels at once, in bands of rows on helper threads, against Draw
// on each: the same pixels, pen and position, and one change per surface, the one Draw reports;
// with any number of bands, a surface smaller than the level, a palette that cuts tiles and a
// surface of another format, which is drawn whole.
TEST_F(Render, DrawingLevelsInBandsMatchesDrawingEachWhole) {
  struct Case {
    const char* Name;
    int Bands;
    int SurfaceW, SurfaceH;
    int PaletteW, PaletteH;
    QImage::Format Format;
  };
  const Case cases[] = {
      {"one band", 1, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"three bands", 3, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"bands of uneven rows", 7, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"a band a row", LevelHeight, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"more bands than rows", 500, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"no bands", 0, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_RGB32},
      {"small surface", 3, 1000, 700, 256, 480, QImage::Format_RGB32},
      {"cut palette", 3, SurfaceWidth, SurfaceHeight, 250, 390, QImage::Format_RGB32},
      {"other format", 3, SurfaceWidth, SurfaceHeight, 256, 480, QImage::Format_ARGB32},
  };
  TEditLevel other;
  FillWithEveryKind(Level);
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      other.SetCell(col, row, Level.GetCell(LevelWidth - 1 - col, LevelHeight - 1 - row));
    }
  }
  ForEachCaseWithoutAndWithGrid(cases, [&](const Case& c, const TCanvas& palette) {
    struct TSide {
      const TEditLevel* Level;
      QImage Actual;
      QImage Expected;
      std::unique_ptr<TCanvas> ActualCanvas;
      std::unique_ptr<TCanvas> ExpectedCanvas;
      std::vector<TRect> ActualChanges;
      std::vector<TRect> ExpectedChanges;
    };
    TSide sides[2];
    std::vector<TLevelSurface> surfaces;
    for (int i = 0; i < 2; ++i) {
      TSide& side = sides[i];
      side.Level = i == 0 ? &Level : &other;
      side.Actual = UnpaintedSurface(c.SurfaceW, c.SurfaceH).convertToFormat(c.Format);
      side.Expected = side.Actual.copy();
      side.ActualCanvas = std::make_unique<TCanvas>(side.Actual);
      side.ExpectedCanvas = std::make_unique<TCanvas>(side.Expected);
      StartPens(*side.ActualCanvas, *side.ExpectedCanvas, pmCopy);
      side.ActualCanvas->OnChange = [&side](const TRect& r) { side.ActualChanges.push_back(r); };
      side.ExpectedCanvas->OnChange = [&side](const TRect& r) {
        side.ExpectedChanges.push_back(r);
      };
      surfaces.push_back({side.Level, side.ActualCanvas.get()});
    }
    TLevelsDrawing(surfaces, palette, c.Bands).Finish();
    for (TSide& side : sides) {
      side.Level->Draw(*side.ExpectedCanvas, palette);
      ExpectSameDrawing(side.Actual, side.Expected, *side.ActualCanvas, *side.ExpectedCanvas);
      ASSERT_EQ(side.ActualChanges.size(), 1u);
      ASSERT_EQ(side.ExpectedChanges.size(), 1u);
      EXPECT_EQ(side.ActualChanges[0].Left, side.ExpectedChanges[0].Left);
      EXPECT_EQ(side.ActualChanges[0].Top, side.ExpectedChanges[0].Top);
      EXPECT_EQ(side.ActualChanges[0].Right, side.ExpectedChanges[0].Right);
      EXPECT_EQ(side.ActualChanges[0].Bottom, side.ExpectedChanges[0].Bottom);
    }
  });
}

// The start-up drawing runs while the window is built: whatever happens to the level and the
// palette picture meanwhile, Finish gives the drawing of what they were when it began, and no
// change is reported before Finish, for a surface drawn in bands or drawn whole at once.
TEST_F(Render, ADrawingInProgressDrawsTheLevelAndPaletteAsTheyWereWhenItBegan) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
    SCOPED_TRACE(format == QImage::Format_RGB32 ? "in bands" : "drawn whole");
    FillWithEveryKind(Level);
    const TEditLevel before = Level;
    QImage palettePicture = DistinctPalette();
    TCanvas palette(palettePicture);
    QImage actual = UnpaintedSurface().convertToFormat(format);
    QImage expected = actual.copy();
    TCanvas actualCanvas(actual);
    TCanvas expectedCanvas(expected);
    int changes = 0;
    actualCanvas.OnChange = [&changes](const TRect&) { ++changes; };
    TLevelsDrawing drawing({{&Level, &actualCanvas}}, palette, 3);
    Level.New();
    palettePicture.fill(Qt::green);
    EXPECT_EQ(changes, 0);
    drawing.Finish();
    EXPECT_EQ(changes, 1);
    QImage originalPalette = DistinctPalette();
    before.Draw(expectedCanvas, TCanvas(originalPalette));
    EXPECT_EQ(Difference(actual, expected), "");
    drawing.Finish();
    EXPECT_EQ(changes, 1) << "a second Finish reports again";
  }
}

}  // namespace
