#include "level/Tlevelu.h"

#include "level/TtileRowsU.h"
#include "platform/Tcanvasu.h"
#include "platform/Tsafefileu.h"
#include "settings/Tsettingsu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The world file is little-endian whatever the host: the byte order is spelled out here.
void EncodeCells(const std::int16_t* cells, unsigned char* bytes) {
  for (int i = 0; i < LevelCells; ++i) {
    const auto code = static_cast<std::uint16_t>(cells[i]);
    bytes[2 * i] = static_cast<unsigned char>(code & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(code >> 8);
  }
}

void DecodeCells(const unsigned char* bytes, std::int16_t* cells) {
  for (int i = 0; i < LevelCells; ++i) {
    const auto code = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    cells[i] = static_cast<std::int16_t>(code);
  }
}

}  // namespace

TWorldFileBytes EncodeWorldFile(const TRawLevel& level) {
  TWorldFileBytes bytes;
  EncodeCells(level.Cells, bytes.data());
  return bytes;
}

// ---- TRawLevel --------------------------------------------------------------------------------

void TRawLevel::Clear() {
  std::memset(Cells, 0, sizeof Cells);
}

bool TRawLevel::ReadWorldFile(const std::string& fileName) {
  // A longer file loads its first grid, so no more than one grid is read.
  std::vector<unsigned char> bytes;
  std::uintmax_t fileSize = 0;
  TFileIdentity identity;
  if (!ReadRegularFile(fileName, WorldFileSize, bytes, fileSize, LastError, &identity)) {
    return false;
  }
  if (bytes.size() != static_cast<std::size_t>(WorldFileSize)) {
    LastError =
        "holds " + std::to_string(bytes.size()) + " of " + std::to_string(WorldFileSize) + " bytes";
    return false;
  }
  DecodeCells(bytes.data(), Cells);
  LoadedFileSize = fileSize;
  FileIdentity = identity;
  LastError.clear();
  return true;
}

bool TRawLevel::WriteWorldFile(const std::string& fileName, const TFileIdentity* onlyOver) {
  const TWorldFileBytes bytes = EncodeWorldFile(*this);
  TFileIdentity identity;
  if (!WriteFileSafely(fileName, bytes.data(), bytes.size(), LastError, &identity, onlyOver)) {
    return false;
  }
  FileIdentity = identity;
  LastError.clear();
  return true;
}

bool TRawLevel::Load(const std::string& fileName) {
  return ReadWorldFile(fileName);
}

bool TRawLevel::Save(const std::string& fileName) {
  return WriteWorldFile(fileName);
}

int TRawLevel::CodeToIndex(std::int16_t code) {
  const auto c = static_cast<std::uint16_t>(code);
  const int hi = c >> 8;
  const int lo = c & 0xFF;
  if (hi < 0x30) {
    return hi * 8 + lo / 32;
  }
  if (hi == 0x30) {
    return 384 + lo;
  }
  return 0;
}

std::int16_t TRawLevel::IndexToCode(int index) {
  if (index < 384) {
    // Cut to the low 16 bits, so that negative indices wrap as they do in the file's codes.
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<unsigned>(index) * 32u));
  }
  if (index < 474) {
    return static_cast<std::int16_t>(0x3000 + (index - 384));
  }
  return 0;
}

// ---- TEditLevel -------------------------------------------------------------------------------

void TEditLevel::New() {
  Clear();
  FileName = "Untitled";
  FileIdentity = {};
  Modified = false;
}

bool TEditLevel::Load(const std::string& fileName) {
  if (!ReadWorldFile(fileName)) {
    return false;
  }
  FileName = fileName;
  return true;
}

bool TEditLevel::Save(const std::string& fileName) {
  return Store(fileName, nullptr);
}

bool TEditLevel::SaveOver(const std::string& fileName, const TFileIdentity& file) {
  return Store(fileName, &file);
}

bool TEditLevel::Store(const std::string& fileName, const TFileIdentity* onlyOver) {
  if (!WriteWorldFile(fileName, onlyOver)) {
    return false;
  }
  Modified = false;
  FileName = fileName;
  return true;
}

// ---- TEditBuffer ------------------------------------------------------------------------------

void TEditBuffer::ClampTo(int& value, int low, int high) {
  if (value < low) {
    value = low;
  }
  if (value > high) {
    value = high;
  }
}

void TEditBuffer::OrderPair(int& a, int& b) {
  if (b < a) {
    std::swap(a, b);
  }
}

void TEditBuffer::SetSize(int width, int height) {
  ClampTo(width, 0, LevelWidth - 1);
  ClampTo(height, 0, LevelHeight - 1);
  Width = width;
  Height = height;
}

void TEditBuffer::CopyFrom(const TRawLevel* level, int x1, int y1, int x2, int y2) {
  if (level == nullptr) {
    return;
  }
  ClampTo(x1, 0, LevelWidth - 1);
  ClampTo(y1, 0, LevelHeight - 1);
  ClampTo(x2, 0, LevelWidth - 1);
  ClampTo(y2, 0, LevelHeight - 1);
  OrderPair(x1, x2);
  OrderPair(y1, y2);
  Width = x2 - x1 + 1;
  Height = y2 - y1 + 1;
  for (int i = 0; i < Height; ++i) {
    for (int j = 0; j < Width; ++j) {
      SetCell(j, i, level->GetCell(x1 + j, y1 + i));
    }
  }
}

void TEditBuffer::PasteInto(TRawLevel* level, int col, int row) const {
  if (level == nullptr) {
    return;
  }
  ClampTo(col, 0, LevelWidth - 1);
  ClampTo(row, 0, LevelHeight - 1);
  for (int i = 0; i < Height; ++i) {
    for (int j = 0; j < Width; ++j) {
      if (col + j <= LevelWidth - 1 && row + i <= LevelHeight - 1) {
        level->SetCell(col + j, row + i, GetCell(j, i));
      }
    }
  }
}

// ---- Rendering --------------------------------------------------------------------------------

namespace {

// The span of first..last (both included, any values) that lies on 0..count-1; false when none.
bool ClampCells(int first, int last, int count, int& clampedFirst, int& clampedLast) {
  clampedFirst = first < 0 ? 0 : first;
  clampedLast = last > count - 1 ? count - 1 : last;
  return clampedFirst <= clampedLast;
}

TRect TileRect(int index) {
  const int left = TileSize * (index % PaletteColumns);
  const int top = TileSize * (index / PaletteColumns);
  return {left, top, left + TileSize, top + TileSize};
}

TRect CellRect(int col, int row) {
  return {TileSize * col, TileSize * row, TileSize * col + TileSize, TileSize * row + TileSize};
}

// One cell through the canvas: its palette tile, then the grid along its bottom and right edge,
// inside the cell.
void DrawCell(TCanvas& dest, const TCanvas& palette, int index, int col, int row, bool grid) {
  const TRect cell = CellRect(col, row);
  dest.CopyRect(cell, palette, TileRect(index));
  if (grid) {
    dest.MoveTo(cell.Left + 1, cell.Bottom - 1);
    dest.LineTo(cell.Right - 1, cell.Bottom - 1);
    dest.LineTo(cell.Right - 1, cell.Top);
  }
}

// A row of cells written straight into the pixels, surface row by surface row with each cell's
// grid pixels put in as its tile row is copied. Repainting a level is then about as cheap as
// copying the surface: the cell-by-cell order touches sixteen rows per tile and pays two line
// calls per cell. It gives the pixels of DrawCell for every cell, and is only taken where it can:
// both pictures 32-bit and every tile wholly on the palette picture or wholly off it (those paint
// black). It draws onto any 32-bit picture, the level's top-left corner anywhere on it, so that a
// view can also draw cells straight into the window's surface.
class TCellBand {
 public:
  TCellBand(const QImage& tiles, int firstCol, int lastCol)
      : Tiles(tiles), FirstCol(firstCol), LastCol(lastCol) {}

  // Takes the tiles of the row's cells; false when one lies partly off the palette picture.
  bool Take(const TRawLevel& level, int row) {
    const auto* tilePixels = reinterpret_cast<const QRgb*>(Tiles.constBits());
    const qsizetype tileStride = Tiles.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Asked once: a full-level region looks up eleven thousand tiles.
    const int tilesWidth = Tiles.width();
    const int tilesHeight = Tiles.height();
    for (int col = FirstCol; col <= LastCol; ++col) {
      const TRect tile = TileRect(TRawLevel::CodeToIndex(level.GetCell(col, row)));
      const QRgb*& source = Sources[col - FirstCol];
      if (tile.Left >= tilesWidth || tile.Top >= tilesHeight) {
        source = nullptr;
      } else if (tile.Right <= tilesWidth && tile.Bottom <= tilesHeight) {
        source = tilePixels + tile.Top * tileStride + tile.Left;
      } else {
        return false;
      }
    }
    TileStride = tileStride;
    Row = row;
    return true;
  }

  // The taken row's pixels in level pixel columns left..right-1 and tile rows top..bottom-1,
  // onto `target`, whose pixel `origin` shows the level's top-left corner; all of it on `target`.
  // The cut cells at either end take plain stores; the whole ones `stores`.
  void Draw(QImage& target, QPoint origin, int left, int right, int top, int bottom,
            const TGridLines& grid, TPixelStores stores) const {
    const QRgb gridColor = ColorToRgb(grid.Color);
    // The whole cells between the cut ones at either end go as whole tile rows.
    const int firstWhole = (left + TileSize - 1) / TileSize;
    const int endWhole = std::max(right / TileSize, firstWhole);
    TTileRows rows{.Sources = Sources + (firstWhole - FirstCol),
                   .Count = endWhole - firstWhole,
                   .Stride = TileStride,
                   .Grid = grid.Shown,
                   .GridColor = gridColor};
    for (int y = top; y < bottom; ++y) {
      // Offsets from the row's start, which the level's column 0 may lie left of.
      auto* line = reinterpret_cast<QRgb*>(target.scanLine(origin.y() + TileSize * Row + y));
      if (left < TileSize * firstWhole) {
        DrawCutTileRow(line + (origin.x() + left), left / TileSize, y, left,
                       std::min(right, TileSize * firstWhole), grid.Shown, gridColor);
      }
      rows.Y = y;
      StoreTileRows(line + (origin.x() + TileSize * firstWhole), rows, stores);
      if (TileSize * endWhole < right) {
        const int from = std::max(left, TileSize * endWhole);
        DrawCutTileRow(line + (origin.x() + from), endWhole, y, from, right, grid.Shown, gridColor);
      }
    }
  }

 private:
  // Level pixel columns from..to-1 of tile row y of cell `col`, which they cut, and its grid,
  // from `out` on.
  void DrawCutTileRow(QRgb* out, int col, int y, int from, int to, bool grid,
                      QRgb gridColor) const {
    const QRgb* source = Sources[col - FirstCol];
    const int a = from - TileSize * col;
    const int b = to - TileSize * col;
    if (source != nullptr) {
      std::memcpy(out, source + y * TileStride + a, std::size_t(b - a) * sizeof(QRgb));
    } else {
      std::fill_n(out, b - a, qRgb(0, 0, 0));
    }
    if (grid && y == TileSize - 1) {
      const int start = std::max(a, 1);
      std::fill_n(out + (start - a), b - start, gridColor);
    } else if (grid && y > 0 && b == TileSize) {
      out[TileSize - 1 - a] = gridColor;
    }
  }

  const QImage& Tiles;
  int FirstCol;
  int LastCol;
  int Row = 0;
  // Each cell's tile on the palette picture, null for a tile off it.
  const QRgb* Sources[LevelWidth] = {};
  qsizetype TileStride = 0;
};

// Whether TCellBand can draw from these pictures: both 32-bit, and not the same one.
bool BandDraws(const QImage& surface, const QImage& tiles) {
  return &surface != &tiles && surface.format() == QImage::Format_RGB32 &&
         tiles.format() == QImage::Format_RGB32;
}

}  // namespace

TGridLines SettingsGridLines() {
  if (Settings == nullptr) {
    return {};
  }
  return {Settings->DrawGrid, Settings->GridColor};
}

void TEditLevel::Draw(TCanvas& dest, const TCanvas& palette) const {
  Draw(dest, palette, SettingsGridLines());
}

void TEditLevel::Draw(TCanvas& dest, const TCanvas& palette, const TGridLines& grid) const {
  DrawRegion(dest, palette, 0, 0, LevelWidth - 1, LevelHeight - 1, grid);
}

void TEditLevel::DrawRegion(TCanvas& dest, const TCanvas& palette, int x1, int y1, int x2,
                            int y2) const {
  DrawRegion(dest, palette, x1, y1, x2, y2, SettingsGridLines());
}

namespace {

// Reports what is drawn between construction and destruction as one change, also when a
// drawing fails half way.
class TUpdateScope {
 public:
  explicit TUpdateScope(TCanvas& canvas) : Canvas(canvas) { Canvas.BeginUpdate(); }
  ~TUpdateScope() { Canvas.EndUpdate(); }
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

 private:
  TCanvas& Canvas;
};

// A canvas of its own over another canvas's pixels, with its pen, for a helper thread to draw
// rows that no other thread touches. It reports nothing: the owner reports the whole surface.
struct TBandCanvas {
  QImage Pixels;
  TCanvas Canvas{Pixels};

  explicit TBandCanvas(TCanvas& over)
      : Pixels(over.Image().bits(), over.Width(), over.Height(), over.Image().bytesPerLine(),
               over.Image().format()) {
    Canvas.Pen = over.Pen;
    Canvas.Brush = over.Brush;
    Canvas.MoveTo(over.PenPos().X, over.PenPos().Y);
  }
};

int BandStart(int band, int bands) {
  return band * LevelHeight / bands;
}

}  // namespace

// One surface: what its helpers read and write, and how to report it when they are done.
struct TLevelsDrawing::TSurfaceJob {
  TEditLevel Level;
  TCanvas& Dest;
  // A shallow copy: should the palette picture change meanwhile, it gets pixels of its own.
  QImage PalettePixels;
  TCanvas Palette{PalettePixels};
  std::vector<std::unique_ptr<TBandCanvas>> Bands;
  // Taken when the drawing begins: the helpers must not read the settings record.
  TGridLines Grid = SettingsGridLines();
  // Held from the start, so that a surface drawn at once is reported with the others, once.
  TUpdateScope Report{Dest};
  // Last, so that it goes first: the helpers are waited for before what they use goes and before
  // the change is reported, also when the drawing fails half way.
  std::vector<std::future<void>> Helpers;

  TSurfaceJob(const TEditLevel& level, TCanvas& dest, const TCanvas& palette)
      : Level(level), Dest(dest), PalettePixels(palette.Image()) {}
};

TLevelsDrawing::TLevelsDrawing(const std::vector<TLevelSurface>& levels, const TCanvas& palette,
                               int bands) {
  bands = std::clamp(bands, 1, LevelHeight);
  for (const TLevelSurface& surface : levels) {
    TCanvas& dest = *surface.Dest;
    Jobs.push_back(std::make_unique<TSurfaceJob>(*surface.Level, dest, palette));
    TSurfaceJob& job = *Jobs.back();
    // A picture of another format is converted as it is drawn on, which no band may do; the
    // palette's own picture is drawn from itself, as Draw does.
    if (dest.Image().format() != QImage::Format_RGB32 || &dest.Image() == &palette.Image()) {
      surface.Level->Draw(dest, palette, job.Grid);
      continue;
    }
    for (int band = 0; band < bands; ++band) {
      job.Bands.push_back(std::make_unique<TBandCanvas>(dest));
      const auto draw = [&job, band, bands, canvas = &job.Bands.back()->Canvas] {
        job.Level.DrawRegion(*canvas, job.Palette, 0, BandStart(band, bands), LevelWidth - 1,
                             BandStart(band + 1, bands) - 1, job.Grid);
      };
      try {
        job.Helpers.push_back(std::async(std::launch::async, draw));
      } catch (const std::system_error&) {
        // No thread to spare: this band is drawn here.
        draw();
      }
    }
  }
}

TLevelsDrawing::~TLevelsDrawing() {
  try {
    Finish();
  } catch (...) {
    // Nothing can be told from here; whoever needs to hear of a failure calls Finish.
  }
}

void TLevelsDrawing::Finish() {
  // Every helper is waited for before any result is taken, so that none outlives a failure.
  std::exception_ptr failure;
  for (const std::unique_ptr<TSurfaceJob>& job : Jobs) {
    for (std::future<void>& helper : job->Helpers) {
      try {
        helper.get();
      } catch (...) {
        failure = failure ? failure : std::current_exception();
      }
    }
  }
  const std::vector<std::unique_ptr<TSurfaceJob>> jobs = std::move(Jobs);
  Jobs.clear();
  for (const std::unique_ptr<TSurfaceJob>& job : jobs) {
    if (!job->Bands.empty()) {
      // The last band ends where drawing the whole level leaves the pen.
      const TCanvas& last = job->Bands.back()->Canvas;
      job->Dest.Pen = last.Pen;
      job->Dest.Brush = last.Brush;
      job->Dest.MoveTo(last.PenPos().X, last.PenPos().Y);
      job->Dest.NotifyChanged({0, 0, LevelWidth * TileSize, LevelHeight * TileSize});
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

void TEditLevel::DrawRegion(TCanvas& dest, const TCanvas& palette, int x1, int y1, int x2, int y2,
                            const TGridLines& lines) const {
  const bool grid = lines.Shown;
  if (grid) {
    dest.Pen.Color = lines.Color;
  }
  // Walking only the cells on the grid visits the same cells, in the same order, as walking the
  // whole region and skipping the rest; it also keeps a region of any size cheap.
  int firstCol, lastCol, firstRow, lastRow;
  if (!ClampCells(x1, x2, LevelWidth, firstCol, lastCol) ||
      !ClampCells(y1, y2, LevelHeight, firstRow, lastRow)) {
    return;
  }
  // One repaint of the view for the whole region.
  dest.BeginUpdate();
  const QImage& surface = dest.Image();
  TCellBand band(palette.Image(), firstCol, lastCol);
  const bool bands = dest.Pen.Mode == pmCopy && BandDraws(surface, palette.Image()) &&
                     TileSize * (lastCol + 1) <= surface.width();
  for (int row = firstRow; row <= lastRow; ++row) {
    if (bands && TileSize * (row + 1) <= surface.height() && band.Take(*this, row)) {
      band.Draw(dest.Image(), {0, 0}, TileSize * firstCol, TileSize * (lastCol + 1), 0, TileSize,
                lines, TPixelStores::Cached);
      const TRect first = CellRect(firstCol, row);
      const TRect last = CellRect(lastCol, row);
      dest.NotifyChanged({first.Left, first.Top, last.Right, last.Bottom});
      continue;
    }
    for (int col = firstCol; col <= lastCol; ++col) {
      DrawCell(dest, palette, CodeToIndex(GetCell(col, row)), col, row, grid);
    }
  }
  PenAfterRegion(dest, firstCol, firstRow, lastCol, lastRow, lines);
  dest.EndUpdate();
}

void TEditLevel::PenAfterRegion(TCanvas& dest, int x1, int y1, int x2, int y2,
                                const TGridLines& grid) {
  if (!grid.Shown) {
    return;
  }
  dest.Pen.Color = grid.Color;
  int firstCol, lastCol, firstRow, lastRow;
  if (ClampCells(x1, x2, LevelWidth, firstCol, lastCol) &&
      ClampCells(y1, y2, LevelHeight, firstRow, lastRow)) {
    // Where the last cell's grid strokes leave the pen, as if drawn cell by cell.
    const TRect last = CellRect(lastCol, lastRow);
    dest.MoveTo(last.Right - 1, last.Top);
  }
}

bool TEditLevel::CanDrawPixels(const QImage& palette) {
  return palette.format() == QImage::Format_RGB32 && palette.width() % TileSize == 0 &&
         palette.height() % TileSize == 0;
}

void TEditLevel::DrawPixels(QImage& target, QPoint origin, const QRect& clip, const QImage& palette,
                            const TGridLines& grid) const {
  const QRect level(origin, QSize(LevelWidth * TileSize, LevelHeight * TileSize));
  const QRect area = (clip & level & target.rect()).translated(-origin);
  if (area.isEmpty()) {
    return;
  }
  const int top = area.top();
  const int bottom = area.bottom() + 1;
  // The window system reads the surface after the paint; the drawing's stores bypass the cache
  // only where the surface and the palette do not fit it (see TPixelStores).
  const TPixelStores stores =
      PixelStoresFor(std::size_t(target.sizeInBytes()) + std::size_t(palette.sizeInBytes()));
  TCellBand band(palette, area.left() / TileSize, area.right() / TileSize);
  for (int row = top / TileSize; row <= area.bottom() / TileSize; ++row) {
    if (band.Take(*this, row)) {
      band.Draw(target, origin, area.left(), area.right() + 1, std::max(top - TileSize * row, 0),
                std::min(bottom - TileSize * row, TileSize), grid, stores);
    }
  }
  PixelStoresDone(stores);
}
