// The level model: the grid of tile codes, the world file, the editable level with its file
// name and modified flag, and the edit buffer that blocks are copied into and stamped from.
#pragma once

#include "platform/TfileIdentityU.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;
class QPoint;
class QRect;
class TCanvas;

constexpr int LevelWidth = 128;
constexpr int LevelHeight = 90;
constexpr int LevelCells = LevelWidth * LevelHeight;
constexpr int WorldFileSize = LevelCells * 2;  // 23040 bytes, no header
constexpr int TileSize = 16;
constexpr int PaletteColumns = 16;

class TRawLevel {
 public:
  // Row after row: cell (c, r) is element r * LevelWidth + c.
  std::int16_t Cells[LevelCells] = {};
  // Why the last Load or Save failed, for the user ("is a directory", "holds 100 of 23040
  // bytes", ...); empty after a success.
  std::string LastError;
  // The size of the file that the last successful Load read, which may be larger than one grid;
  // a failed Load leaves it alone.
  std::uintmax_t LoadedFileSize = 0;
  // The file that the last successful Load read or Save wrote, as it was then; a failure leaves
  // it alone.
  TFileIdentity FileIdentity;

  TRawLevel() = default;
  virtual ~TRawLevel() = default;

  // Unchecked: the caller keeps col in 0..127 and row in 0..89.
  std::int16_t GetCell(int col, int row) const { return Cells[row * LevelWidth + col]; }
  void SetCell(int col, int row, std::int16_t code) { Cells[row * LevelWidth + col] = code; }
  void Clear();

  // True when a whole grid was read; otherwise the cells are untouched.
  virtual bool Load(const std::string& fileName);
  // True when the file now holds the 23040 bytes; otherwise an existing file keeps its content.
  virtual bool Save(const std::string& fileName);

  static int CodeToIndex(std::int16_t code);
  static std::int16_t IndexToCode(int index);

 protected:
  bool ReadWorldFile(const std::string& fileName);
  // With `onlyOver`, only over that file (see WriteFileSafely).
  bool WriteWorldFile(const std::string& fileName, const TFileIdentity* onlyOver = nullptr);
};

// A world file's bytes: the cells row after row, each code low byte first, no header.
using TWorldFileBytes = std::array<unsigned char, WorldFileSize>;
TWorldFileBytes EncodeWorldFile(const TRawLevel& level);

// Grid lines over a drawn level: whether they are drawn, and their colour (0x00BBGGRR).
struct TGridLines {
  bool Shown = false;
  std::int32_t Color = 0;
};
// The grid lines the settings record asks for; none without a record.
TGridLines SettingsGridLines();

class TEditLevel : public TRawLevel {
 public:
  std::string FileName = "Untitled";
  bool Modified = false;

  void New();
  // A successful Load takes the name and leaves Modified alone.
  bool Load(const std::string& fileName) override;
  // A successful Save clears Modified and takes the name.
  bool Save(const std::string& fileName) override;
  // A Save that writes only over the file of that identity, or where nothing a save could write
  // over is: another file there fails with "has changed on disk".
  bool SaveOver(const std::string& fileName, const TFileIdentity& file);

  // Paints the whole level from the palette picture onto a 2048 x 1440 surface, with the grid
  // lines the settings ask for.
  void Draw(TCanvas& dest, const TCanvas& palette) const;
  // Paints the cells in columns x1..x2 and rows y1..y2 (any values; outside cells are skipped),
  // with the grid lines the settings ask for.
  void DrawRegion(TCanvas& dest, const TCanvas& palette, int x1, int y1, int x2, int y2) const;
  // The same drawings with the grid lines given: for whoever has no settings record, such as
  // the command line, or must not read it, such as a helper thread.
  void Draw(TCanvas& dest, const TCanvas& palette, const TGridLines& grid) const;
  void DrawRegion(TCanvas& dest, const TCanvas& palette, int x1, int y1, int x2, int y2,
                  const TGridLines& grid) const;
  // Whether DrawPixels can draw from `palette`: 32-bit, and every tile wholly on it or wholly off.
  static bool CanDrawPixels(const QImage& palette);
  // The pixels DrawRegion gives, for the pixels inside `clip` on `target` that show a cell, with
  // the level's top-left corner at `origin` on `target`: for drawing straight into a window's
  // surface. `target` is 32-bit and not the palette picture, and CanDrawPixels says yes; nothing
  // is reported to anyone.
  void DrawPixels(QImage& target, QPoint origin, const QRect& clip, const QImage& palette,
                  const TGridLines& grid) const;
  // Leaves dest's pen as DrawRegion would after drawing cells x1..x2, y1..y2 on it, for whoever
  // draws them another way.
  static void PenAfterRegion(TCanvas& dest, int x1, int y1, int x2, int y2, const TGridLines& grid);

 private:
  bool Store(const std::string& fileName, const TFileIdentity* onlyOver);
};

// A level and the surface to draw it on, for TLevelsDrawing; each level has a surface of its own.
struct TLevelSurface {
  const TEditLevel* Level;
  TCanvas* Dest;
};

// Levels being drawn, each on its surface as Draw does (with the grid lines the settings ask for
// when the drawing begins), on helper threads: the rows are cut into
// `bands` bands a level, each band on a thread of its own, since one thread cannot fill two
// twelve-megabyte surfaces at the speed of memory. The helpers draw copies of the levels and of
// the palette picture, which may therefore change meanwhile; the surfaces are theirs until
// Finish. A surface of another format than 32-bit, which drawing converts, is drawn at once on
// the calling thread, as is a band for which no thread can be started.
class TLevelsDrawing {
 public:
  TLevelsDrawing(const std::vector<TLevelSurface>& levels, const TCanvas& palette, int bands);
  // Finishes, so that no helper outlives the drawing; a failure is then lost, as a destructor
  // cannot raise it.
  ~TLevelsDrawing();
  TLevelsDrawing(const TLevelsDrawing&) = delete;
  TLevelsDrawing& operator=(const TLevelsDrawing&) = delete;

  // Waits for the helpers, then leaves what Draw leaves: the same pixels, the pen where Draw
  // leaves it, and one change reported for each surface; then raises what a helper raised.
  // Once; later calls do nothing.
  void Finish();

 private:
  struct TSurfaceJob;
  std::vector<std::unique_ptr<TSurfaceJob>> Jobs;
};

class TEditBuffer : public TRawLevel {
 public:
  // The block is the top-left Width x Height cells.
  int Width = 1;
  int Height = 1;

  void SetSize(int width, int height);
  void CopyFrom(const TRawLevel* level, int x1, int y1, int x2, int y2);
  void PasteInto(TRawLevel* level, int col, int row) const;

  static void ClampTo(int& value, int low, int high);
  static void OrderPair(int& a, int& b);
};
