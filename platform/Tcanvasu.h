// A drawing surface over a 32-bit RGB QImage, with the small set of operations the editor
// draws with: stretching rectangle copies, one-pixel lines and rectangles in copy or not-xor
// mode, and solid or cross-hatched brushes.
#pragma once

#include <QImage>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Colours are 0x00BBGGRR values, red in the low byte, as the settings file stores them.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
// System colours resolved to the classic desktop scheme, so that forms look the same everywhere.
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clInactiveCaption = 0xDBCDBF;

// The one place where our colour values and Qt's meet.
QRgb ColorToRgb(TColor color);
TColor RgbToColor(QRgb rgb);

enum TPenMode { pmCopy, pmNotXor };
enum TBrushStyle { bsSolid, bsDiagCross };

// Always one pixel wide and solid.
struct TPen {
  TColor Color = clBlack;
  TPenMode Mode = pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// Left, top, right, bottom; right and bottom exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

// Raised when a picture file cannot be opened or is not a bitmap; the message names the file.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPixelSource;

class TCanvas {
 public:
  // The canvas draws on `image`, which must outlive it and stay Format_RGB32.
  explicit TCanvas(QImage& image);

  TPen Pen;
  TBrush Brush;

  QImage& Image() const { return *Picture; }
  int Width() const { return Picture->width(); }
  int Height() const { return Picture->height(); }

  // Copies `sourceRect` of `source` onto `dest`: row copies when the sizes match, a
  // nearest-pixel stretch when they differ (no smoothing). Source pixels outside the source
  // picture read black. An empty or reversed rectangle on either side copies nothing. Always a
  // plain copy, whatever the pen mode; `source` may be this canvas.
  void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
  void MoveTo(int x, int y);
  // Draws from the current position to (x, y) with the pen, the start point included and the
  // end point not (a line to the current position draws nothing); (x, y) becomes the current
  // position.
  void LineTo(int x, int y);
  TPoint PenPos() const { return Position; }
  // Outline with the pen on the border pixels of [left, right) x [top, bottom), the inside
  // filled with the brush; the pen mode applies to both. A bsDiagCross brush paints only its
  // hatch lines and leaves the pixels between them. An empty or reversed rectangle draws
  // nothing: callers always pass their corners in order, and a silent swap would hide a bug.
  void Rectangle(int left, int top, int right, int bottom);

  // The colour of one pixel, or -1 outside the picture.
  TColor Pixel(int x, int y) const;

  // For code that writes into Image() itself: reports `rect` as if a drawing operation had
  // changed it (clipped to the picture, gathered inside BeginUpdate/EndUpdate).
  void NotifyChanged(const TRect& rect);

  // Called after every drawing operation with the bounding rectangle (clipped to the picture)
  // of the pixels it may have changed, so a view can repaint just that; an operation that
  // falls wholly outside the picture reports nothing.
  std::function<void(const TRect&)> OnChange;
  // Between these, changes are gathered into one bounding rectangle and reported once at the
  // outermost EndUpdate. Calls nest; an EndUpdate without a BeginUpdate is ignored.
  void BeginUpdate();
  void EndUpdate();

 private:
  // The picture's pixels, converted to Format_RGB32 first should anyone have replaced it.
  QRgb* Pixels();
  int Stride() const;
  void Changed(int left, int top, int right, int bottom);
  void CopyPixels(const TRect& dest, const QImage& from, const TRect& sourceRect);
  void CopySameSize(const TRect& dest, const TPixelSource& from, const TRect& sourceRect);
  void CopyStretched(const TRect& dest, const TPixelSource& from, const TRect& sourceRect);
  void HorizontalLine(int x1, int x2, int y, QRgb rgb);
  void VerticalLine(int x, int y1, int y2, QRgb rgb);
  void SlantedLine(TPoint from, TPoint to, QRgb rgb);
  void HatchSpan(int left, int right, int y, QRgb rgb);

  QImage* Picture;
  TPoint Position;
  int UpdateDepth = 0;
  bool HasPending = false;
  TRect Pending;
};

// How a picture drawn or copied whole is written. Streaming stores bypass the cache: they spare
// reading each destination line in before it is overwritten, but whatever reads the pixels next
// (the paint that copies a level's picture to the window, the window system taking the window's
// surface) then fetches them all from memory. So they only win where the picture would not stay
// in the last-level cache anyway.
enum class TPixelStores { Cached, Streaming };

// The stores for writing a picture of `bytes` bytes whole, on a machine whose last-level cache
// holds `cacheBytes`: streaming only for a picture larger than the cache.
TPixelStores PixelStoresFor(std::size_t bytes, std::size_t cacheBytes);
// The same on this machine, unless a TPixelStoresOverride says otherwise.
TPixelStores PixelStoresFor(std::size_t bytes);
// The size of this machine's last-level cache, as the kernel describes the first CPU's caches,
// else as the C library knows it, else 8 MB; read once.
std::size_t LastLevelCacheBytes();
// A cache size as the kernel writes it ("32768K", "8M"), in bytes; 0 for anything else.
std::size_t ParseCacheSize(const std::string& text);

// For tests and benchmarks: every PixelStoresFor answers `stores` while this lives.
class TPixelStoresOverride {
 public:
  explicit TPixelStoresOverride(TPixelStores stores);
  ~TPixelStoresOverride();
  TPixelStoresOverride(const TPixelStoresOverride&) = delete;
  TPixelStoresOverride& operator=(const TPixelStoresOverride&) = delete;

 private:
  int Previous;
};

// Copies each rectangle of `target` (on the surface) from `picture`, whose top-left pixel sits
// at `offset` on the surface, row by row: the pixels drawImage would put there. The stores are
// those PixelStoresFor gives for the surface and the picture together, which a paint reads and
// writes and the window system then reads again. Both must be 32-bit, `target` on both.
void CopyRowsToSurface(QImage& surface, const QImage& picture, const QRegion& target,
                       QPoint offset);

// Copies `count` pixels with the stores given, any alignment. After streaming stores,
// PixelStoresDone orders them before whatever this thread writes or hands on next.
void StorePixels(QRgb* to, const QRgb* from, int count, TPixelStores stores);
void PixelStoresDone(TPixelStores stores);

// Loads a bitmap file as a Format_RGB32 picture; raises EInvalidGraphic naming the full path
// when the file is missing, no regular file, or not a readable bitmap.
QImage LoadBitmapFile(const std::string& fileName);

// A bitmap file as LoadBitmapFile loads it, and whether the file ended before its header said:
// such a picture still loads, with the missing part made up by the decoder.
struct TBitmapFile {
  QImage Picture;
  bool EndsEarly = false;
};
TBitmapFile ReadBitmapFile(const std::string& fileName);

// The size that a BMP file's headers promise: the file size in the file header, or the pixel
// offset plus the pixel data that the info header states or implies, whichever is larger.
// 0 for bytes that do not start a BMP file; safe on any bytes.
std::uintmax_t BitmapDeclaredSize(const unsigned char* bytes, std::size_t size);
