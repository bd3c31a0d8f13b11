// What the Levels dock's tests share: levels that show many tiles, written as world files, and
// the thumbnail a level should have, worked out from its full drawing alone.
#pragma once

#include "EditorFixture.h"
#include "level/TlevelImageU.h"
#include "level/TlevelThumbnailU.h"
#include "mainwindow/TlevelsDockU.h"

#include <gtest/gtest.h>

#include <QMainWindow>

#include <string>
#include <vector>

// Every cell a different tile, drawn from `seed`, with object codes, the codes past the
// standard palette's last tile and codes that show tile 0 among them.
inline TEditLevel PatternLevel(int seed) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    const int pick = (i * 7 + seed * 131) % 700;
    const std::int16_t code =
        pick < 384 ? TRawLevel::IndexToCode(pick)
                   : static_cast<std::int16_t>(pick < 640 ? 0x3000 + pick - 384 : 0x4000 + pick);
    level.Cells[i] = code;
  }
  return level;
}

inline void WriteLevel(const std::string& path, const TRawLevel& level) {
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  WriteBytes(path, {bytes.begin(), bytes.end()});
}

// The level drawn full size, then each block of (16 / scale) x (16 / scale) pixels averaged,
// rounding to nearest: `scale` device pixels a cell each way.
inline QImage ReferenceThumbnail(const TEditLevel& level, const QImage& palette, int scale = 1) {
  EXPECT_EQ(TileSize % scale, 0) << scale;
  const int block = TileSize / scale;
  const QImage drawn = TLevelImage::Render(level, palette, 1, TGridLines{});
  QImage small(LevelWidth * scale, LevelHeight * scale, QImage::Format_RGB32);
  for (int row = 0; row < small.height(); ++row) {
    for (int col = 0; col < small.width(); ++col) {
      int sum[3] = {};
      for (int y = 0; y < block; ++y) {
        for (int x = 0; x < block; ++x) {
          const QRgb pixel = drawn.pixel(col * block + x, row * block + y);
          sum[0] += qRed(pixel);
          sum[1] += qGreen(pixel);
          sum[2] += qBlue(pixel);
        }
      }
      const int pixels = block * block;
      small.setPixel(col, row,
                     qRgb((sum[0] + pixels / 2) / pixels, (sum[1] + pixels / 2) / pixels,
                          (sum[2] + pixels / 2) / pixels));
    }
  }
  return small;
}

// The window around the dock, as far as the dock asks of it: the levels it says are open, and
// what the dock asked it to open.
class TFakeHost : public TLevelsHost {
 public:
  std::vector<TLevelDocument*> Open;
  std::vector<std::string> Asked;
  std::vector<TLevelDocument*> OpenDocuments() override { return Open; }
  void OpenLevel(const std::string& fileName) override { Asked.push_back("open " + fileName); }
  void OpenLevelBeside(const std::string& fileName) override {
    Asked.push_back("beside " + fileName);
  }
};

// A dock of its own in a window of its own, on the left, with a palette of many tiles.
class TDockInAWindow : public ::testing::Test {
 protected:
  TTempDir Folder;
  TFakeHost Host;
  QMainWindow Window;
  TLevelsDock* Dock = nullptr;
  QImage Palette = MakeTestPalette();

  void AddDock() {
    Dock = new TLevelsDock(Host, &Window);
    Window.addDockWidget(Qt::LeftDockWidgetArea, Dock);
    Window.resize(600, 800);
  }
};
