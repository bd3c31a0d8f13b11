#include "platform/Tcanvasu.h"

#include "platform/Tsafefileu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

// A picture's pixels as the copies read them.
struct TPixelSource {
  const QRgb* Pixels;
  std::int64_t Stride;
  int Width;
  int Height;
};

namespace {

using Int64 = std::int64_t;
// Coordinate products of two 32-bit spans need more than 64 bits.
using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr QRgb OpaqueBlack = 0xFF000000u;
constexpr QRgb RgbMask = 0x00FFFFFFu;

// The part of [first, end) inside [0, limit); false when nothing of it is.
bool ClipSpan(Int64 first, Int64 end, int limit, int& clippedFirst, int& clippedEnd) {
  first = std::max<Int64>(first, 0);
  end = std::min<Int64>(end, limit);
  if (first >= end) {
    return false;
  }
  clippedFirst = static_cast<int>(first);
  clippedEnd = static_cast<int>(end);
  return true;
}

// Not-xor keeps the picture's alpha byte opaque, as Format_RGB32 requires.
QRgb NotXor(QRgb pixel, QRgb color) {
  return (~(pixel ^ color) & RgbMask) | OpaqueBlack;
}

void PaintSpan(QRgb* pixels, int count, QRgb color, TPenMode mode) {
  if (mode == pmCopy) {
    std::fill_n(pixels, count, color);
    return;
  }
  for (int i = 0; i < count; ++i) {
    pixels[i] = NotXor(pixels[i], color);
  }
}

void PaintPixel(QRgb& pixel, QRgb color, TPenMode mode) {
  pixel = mode == pmCopy ? color : NotXor(pixel, color);
}

// Nearest-pixel mapping of step `index` of `destSize` onto `sourceSize`: the source pixel under
// the centre of the destination pixel.
Int64 ScaleIndex(Int64 index, Int64 sourceSize, Int64 destSize) {
  return static_cast<Int64>((Int128(2 * index + 1) * sourceSize) / (Int128(2) * destSize));
}

// Rounds the minor coordinate of a line to the nearest pixel, halves away from the start.
Int64 MinorOffset(Int64 step, Int64 minorLength, Int64 majorLength) {
  return static_cast<Int64>((Int128(2) * step * minorLength + majorLength) /
                            (Int128(2) * majorLength));
}

bool IsHatchPixel(int x, int y) {
  return ((x + y) & 7) == 0 || ((x - y) & 7) == 0;
}

// The reader's reasons start in lower case ("is a directory") to follow a file name; here they
// stand as a sentence of their own, as the system's do ("Is a directory").
std::string CannotOpenMessage(const std::string& path, std::string reason) {
  if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') {
    reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
  }
  return "Cannot open file \"" + path + "\". " + reason;
}

std::string FullPath(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(fileName, error);
  return error ? fileName : full.lexically_normal().string();
}

// No picture file larger than this is read: Qt declines to decode a picture of more than
// 256 MiB anyway, and a huge or endless file must not fill the memory first.
constexpr std::uintmax_t MaxPictureFileBytes = std::uintmax_t(256) << 20;

// The whole file as bytes; raises EInvalidGraphic when it cannot be read, is too large, or is
// no regular file (a FIFO or a device under the name is refused at once, never waited on).
std::vector<unsigned char> ReadPictureFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::uintmax_t fileSize = 0;
  std::string error;
  if (!ReadRegularFile(path, MaxPictureFileBytes, bytes, fileSize, error)) {
    throw EInvalidGraphic(CannotOpenMessage(path, error));
  }
  if (fileSize > MaxPictureFileBytes) {
    throw EInvalidGraphic(CannotOpenMessage(path, std::strerror(EFBIG)));
  }
  return bytes;
}

std::uint32_t LittleEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = value << 8 | bytes[i];
  }
  return value;
}

// Header fields may promise more than any file holds; such sums and products stay at the top.
std::uintmax_t Saturated(UInt128 value) {
  constexpr std::uintmax_t top = std::numeric_limits<std::uintmax_t>::max();
  return value > top ? top : static_cast<std::uintmax_t>(value);
}

// The bytes of pixel data that an uncompressed bitmap of this shape holds: rows padded to four
// bytes; 0 when the header does not say (compressed pictures without a size).
std::uintmax_t PixelDataSize(std::int64_t width, std::int64_t height, std::uint32_t bitsPerPixel) {
  if (width <= 0 || bitsPerPixel == 0) {
    return 0;
  }
  const UInt128 rowBytes = (static_cast<UInt128>(width) * bitsPerPixel + 31) / 32 * 4;
  return Saturated(rowBytes * static_cast<std::uint64_t>(height < 0 ? -height : height));
}

}  // namespace

std::uintmax_t BitmapDeclaredSize(const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t fileHeader = 14;
  if (size < fileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
    return 0;
  }
  const std::uintmax_t fileSize = LittleEndian(bytes + 2, 4);
  const std::uintmax_t pixelOffset = LittleEndian(bytes + 10, 4);
  const std::uint32_t infoSize = LittleEndian(bytes + fileHeader, 4);
  std::uintmax_t pixelBytes = 0;
  if (infoSize == 12 && size >= fileHeader + 12) {  // the old OS/2 header: 16-bit sizes
    pixelBytes = PixelDataSize(LittleEndian(bytes + 18, 2),
                               static_cast<std::int16_t>(LittleEndian(bytes + 20, 2)),
                               LittleEndian(bytes + 24, 2));
  } else if (infoSize >= 40 && size >= fileHeader + 40) {
    const std::uint32_t compression = LittleEndian(bytes + 30, 4);
    const std::uintmax_t imageSize = LittleEndian(bytes + 34, 4);
    // Uncompressed and bit fields keep plain rows; for the rest only the stated size counts.
    pixelBytes = imageSize != 0 || (compression != 0 && compression != 3)
                     ? imageSize
                     : PixelDataSize(static_cast<std::int32_t>(LittleEndian(bytes + 18, 4)),
                                     static_cast<std::int32_t>(LittleEndian(bytes + 22, 4)),
                                     LittleEndian(bytes + 28, 2));
  }
  return std::max(fileSize, pixelBytes == 0 ? 0 : Saturated(UInt128{pixelOffset} + pixelBytes));
}

QRgb ColorToRgb(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor RgbToColor(QRgb rgb) {
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

TCanvas::TCanvas(QImage& image) : Picture(&image) {}

QRgb* TCanvas::Pixels() {
  if (Picture->format() != QImage::Format_RGB32) {
    Picture->convertTo(QImage::Format_RGB32);
  }
  return reinterpret_cast<QRgb*>(Picture->bits());
}

int TCanvas::Stride() const {
  return static_cast<int>(Picture->bytesPerLine() / sizeof(QRgb));
}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    return -1;
  }
  return RgbToColor(Picture->pixel(x, y));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
  if (dest.Right <= dest.Left || dest.Bottom <= dest.Top || sourceRect.Right <= sourceRect.Left ||
      sourceRect.Bottom <= sourceRect.Top) {
    return;
  }
  Pixels();
  const QImage* from = source.Picture;
  if (from == Picture || from->format() != QImage::Format_RGB32) {
    // Reading the picture being written: take the pixels from a copy so overlaps come out right.
    const QImage snapshot = from->convertToFormat(QImage::Format_RGB32).copy();
    CopyPixels(dest, snapshot, sourceRect);
  } else {
    CopyPixels(dest, *from, sourceRect);
  }
}

void TCanvas::CopyPixels(const TRect& dest, const QImage& from, const TRect& sourceRect) {
  const TPixelSource source{reinterpret_cast<const QRgb*>(from.constBits()),
                            static_cast<Int64>(from.bytesPerLine() / sizeof(QRgb)), from.width(),
                            from.height()};
  if (Int64(dest.Right) - dest.Left == Int64(sourceRect.Right) - sourceRect.Left &&
      Int64(dest.Bottom) - dest.Top == Int64(sourceRect.Bottom) - sourceRect.Top) {
    CopySameSize(dest, source, sourceRect);
  } else {
    CopyStretched(dest, source, sourceRect);
  }
}

void TCanvas::CopySameSize(const TRect& dest, const TPixelSource& from, const TRect& sourceRect) {
  int x0, x1, y0, y1;
  if (!ClipSpan(dest.Left, dest.Right, Width(), x0, x1) ||
      !ClipSpan(dest.Top, dest.Bottom, Height(), y0, y1)) {
    return;
  }
  const Int64 shiftX = Int64(sourceRect.Left) - dest.Left;
  const Int64 shiftY = Int64(sourceRect.Top) - dest.Top;
  // The destination columns whose source pixels exist: [inner0, inner1).
  int source0 = 0;
  int source1 = 0;
  const bool anyColumn = ClipSpan(x0 + shiftX, x1 + shiftX, from.Width, source0, source1);
  const int inner0 = anyColumn ? static_cast<int>(source0 - shiftX) : x1;
  const int inner1 = anyColumn ? static_cast<int>(source1 - shiftX) : x1;
  QRgb* pixels = Pixels();
  const int stride = Stride();
  for (int y = y0; y < y1; ++y) {
    QRgb* row = pixels + Int64(y) * stride;
    const Int64 sourceY = y + shiftY;
    if (!anyColumn || sourceY < 0 || sourceY >= from.Height) {
      std::fill(row + x0, row + x1, OpaqueBlack);
      continue;
    }
    const QRgb* sourceRow = from.Pixels + sourceY * from.Stride;
    std::fill(row + x0, row + inner0, OpaqueBlack);
    std::copy(sourceRow + source0, sourceRow + source1, row + inner0);
    std::fill(row + inner1, row + x1, OpaqueBlack);
  }
  Changed(x0, y0, x1, y1);
}

void TCanvas::CopyStretched(const TRect& dest, const TPixelSource& from, const TRect& sourceRect) {
  int x0, x1, y0, y1;
  if (!ClipSpan(dest.Left, dest.Right, Width(), x0, x1) ||
      !ClipSpan(dest.Top, dest.Bottom, Height(), y0, y1)) {
    return;
  }
  const Int64 destWidth = Int64(dest.Right) - dest.Left;
  const Int64 destHeight = Int64(dest.Bottom) - dest.Top;
  const Int64 sourceWidth = Int64(sourceRect.Right) - sourceRect.Left;
  const Int64 sourceHeight = Int64(sourceRect.Bottom) - sourceRect.Top;
  // Source column of every destination column, -1 where the source picture has none.
  std::vector<int> columns(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    const Int64 sourceX =
        sourceRect.Left + ScaleIndex(x - Int64(dest.Left), sourceWidth, destWidth);
    columns[size_t(x - x0)] = sourceX >= 0 && sourceX < from.Width ? int(sourceX) : -1;
  }
  QRgb* pixels = Pixels();
  const int stride = Stride();
  for (int y = y0; y < y1; ++y) {
    QRgb* row = pixels + Int64(y) * stride;
    const Int64 sourceY =
        sourceRect.Top + ScaleIndex(y - Int64(dest.Top), sourceHeight, destHeight);
    if (sourceY < 0 || sourceY >= from.Height) {
      std::fill(row + x0, row + x1, OpaqueBlack);
      continue;
    }
    const QRgb* sourceRow = from.Pixels + sourceY * from.Stride;
    for (int x = x0; x < x1; ++x) {
      const int column = columns[size_t(x - x0)];
      row[x] = column >= 0 ? sourceRow[column] : OpaqueBlack;
    }
  }
  Changed(x0, y0, x1, y1);
}

void TCanvas::MoveTo(int x, int y) {
  Position = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = Position;
  Position = {x, y};
  const QRgb color = ColorToRgb(Pen.Color);
  if (from.Y == y && from.X != x) {
    // Horizontal and vertical lines are the grid's: filled as spans, the same pixels that the
    // general line gives them.
    HorizontalLine(from.X, x, y, color);
  } else if (from.X == x && from.Y != y) {
    VerticalLine(x, from.Y, y, color);
  } else if (from.X != x) {
    SlantedLine(from, Position, color);
  }
}

void TCanvas::HorizontalLine(int fromX, int toX, int y, QRgb color) {
  // The pixels from fromX towards toX, toX itself left out.
  const Int64 first = toX > fromX ? fromX : Int64(toX) + 1;
  const Int64 end = toX > fromX ? toX : Int64(fromX) + 1;
  int x0, x1;
  if (y < 0 || y >= Height() || !ClipSpan(first, end, Width(), x0, x1)) {
    return;
  }
  PaintSpan(Pixels() + Int64(y) * Stride() + x0, x1 - x0, color, Pen.Mode);
  Changed(x0, y, x1, y + 1);
}

void TCanvas::VerticalLine(int x, int fromY, int toY, QRgb color) {
  const Int64 first = toY > fromY ? fromY : Int64(toY) + 1;
  const Int64 end = toY > fromY ? toY : Int64(fromY) + 1;
  int y0, y1;
  if (x < 0 || x >= Width() || !ClipSpan(first, end, Height(), y0, y1)) {
    return;
  }
  const int stride = Stride();
  QRgb* pixel = Pixels() + Int64(y0) * stride + x;
  for (int y = y0; y < y1; ++y, pixel += stride) {
    PaintPixel(*pixel, color, Pen.Mode);
  }
  Changed(x, y0, x + 1, y1);
}

void TCanvas::SlantedLine(TPoint from, TPoint to, QRgb color) {
  const Int64 dx = Int64(to.X) - from.X;
  const Int64 dy = Int64(to.Y) - from.Y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const Int64 majorLength = xMajor ? std::abs(dx) : std::abs(dy);
  const Int64 minorLength = xMajor ? std::abs(dy) : std::abs(dx);
  const Int64 majorStart = xMajor ? from.X : from.Y;
  const Int64 minorStart = xMajor ? from.Y : from.X;
  const int majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int minorSign = (xMajor ? dy : dx) > 0 ? 1 : -1;
  const int majorLimit = xMajor ? Width() : Height();
  const int minorLimit = xMajor ? Height() : Width();
  // Only the steps whose major coordinate lies on the picture are walked.
  const Int64 stepFirst = majorSign > 0 ? -majorStart : majorStart - majorLimit + 1;
  const Int64 stepEnd = majorSign > 0 ? majorLimit - majorStart : majorStart + 1;
  const Int64 step0 = std::max<Int64>(stepFirst, 0);
  const Int64 step1 = std::min(stepEnd, majorLength);
  if (step0 >= step1) {
    return;
  }
  QRgb* pixels = Pixels();
  const int stride = Stride();
  int left = Width(), top = Height(), right = 0, bottom = 0;
  for (Int64 step = step0; step < step1; ++step) {
    const Int64 minor = minorStart + minorSign * MinorOffset(step, minorLength, majorLength);
    if (minor < 0 || minor >= minorLimit) {
      continue;
    }
    const int major = static_cast<int>(majorStart + Int64(majorSign) * step);
    const int x = xMajor ? major : int(minor);
    const int y = xMajor ? int(minor) : major;
    PaintPixel(pixels[Int64(y) * stride + x], color, Pen.Mode);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
  Changed(left, top, right, bottom);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  int x0, x1, y0, y1;
  if (right <= left || bottom <= top || !ClipSpan(left, right, Width(), x0, x1) ||
      !ClipSpan(top, bottom, Height(), y0, y1)) {
    return;
  }
  const QRgb pen = ColorToRgb(Pen.Color);
  const QRgb brush = ColorToRgb(Brush.Color);
  const Int64 lastX = Int64(right) - 1;
  const Int64 lastY = Int64(bottom) - 1;
  // The inside, between the left and the right border column.
  int inner0 = 0, inner1 = 0;
  const bool hasInside = ClipSpan(Int64(left) + 1, lastX, Width(), inner0, inner1);
  QRgb* pixels = Pixels();
  const int stride = Stride();
  for (int y = y0; y < y1; ++y) {
    QRgb* row = pixels + Int64(y) * stride;
    if (y == top || y == lastY) {
      PaintSpan(row + x0, x1 - x0, pen, Pen.Mode);
      continue;
    }
    if (left == x0) {
      PaintPixel(row[left], pen, Pen.Mode);
    }
    if (lastX != left && lastX == x1 - 1) {
      PaintPixel(row[lastX], pen, Pen.Mode);
    }
    if (!hasInside) {
      continue;
    }
    if (Brush.Style == bsSolid) {
      PaintSpan(row + inner0, inner1 - inner0, brush, Pen.Mode);
    } else {
      HatchSpan(inner0, inner1, y, brush);
    }
  }
  Changed(x0, y0, x1, y1);
}

void TCanvas::HatchSpan(int left, int right, int y, QRgb color) {
  QRgb* row = Pixels() + Int64(y) * Stride();
  for (int x = left; x < right; ++x) {
    if (IsHatchPixel(x, y)) {
      PaintPixel(row[x], color, Pen.Mode);
    }
  }
}

void TCanvas::NotifyChanged(const TRect& rect) {
  int x0, x1, y0, y1;
  if (ClipSpan(rect.Left, rect.Right, Width(), x0, x1) &&
      ClipSpan(rect.Top, rect.Bottom, Height(), y0, y1)) {
    Changed(x0, y0, x1, y1);
  }
}

void TCanvas::BeginUpdate() {
  ++UpdateDepth;
}

void TCanvas::EndUpdate() {
  if (UpdateDepth == 0) {
    return;
  }
  if (--UpdateDepth == 0 && HasPending) {
    HasPending = false;
    if (OnChange) {
      OnChange(Pending);
    }
  }
}

void TCanvas::Changed(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) {
    return;
  }
  if (UpdateDepth == 0) {
    if (OnChange) {
      OnChange(TRect{left, top, right, bottom});
    }
    return;
  }
  if (!HasPending) {
    Pending = TRect{left, top, right, bottom};
    HasPending = true;
    return;
  }
  Pending.Left = std::min(Pending.Left, left);
  Pending.Top = std::min(Pending.Top, top);
  Pending.Right = std::max(Pending.Right, right);
  Pending.Bottom = std::max(Pending.Bottom, bottom);
}

TBitmapFile ReadBitmapFile(const std::string& fileName) {
  const std::string path = FullPath(fileName);
  const std::vector<unsigned char> data = ReadPictureFile(path);
  TBitmapFile file;
  if (!file.Picture.loadFromData(data.data(), static_cast<int>(data.size()), "BMP") ||
      file.Picture.isNull()) {
    throw EInvalidGraphic("The file \"" + path + "\" is not a valid bitmap");
  }
  file.Picture = file.Picture.convertToFormat(QImage::Format_RGB32);
  file.EndsEarly = data.size() < BitmapDeclaredSize(data.data(), data.size());
  return file;
}

QImage LoadBitmapFile(const std::string& fileName) {
  return ReadBitmapFile(fileName).Picture;
}

namespace {

void StreamPixels(QRgb* to, const QRgb* from, int count) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < count && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) {
    to[i] = from[i];
  }
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
  for (; i < count; ++i) {
    to[i] = from[i];
  }
#else
  std::memcpy(to, from, size_t(count) * sizeof(QRgb));
#endif
}

constexpr std::size_t FallbackCacheBytes = std::size_t(8) << 20;
// -1 when nothing is forced, else a TPixelStores.
std::atomic<int> ForcedStores{-1};

// The first line of one of the kernel's small files, without its line end; "" when it cannot be
// read.
std::string FirstLineOf(const std::string& path) {
  const std::string text = ReadSmallFile(path, 256);
  return text.substr(0, text.find('\n'));
}

// The largest cache of the highest level the kernel lists for the first CPU; 0 when none.
std::size_t KernelCacheBytes() {
  int bestLevel = 0;
  std::size_t best = 0;
  for (int index = 0; index < 16; ++index) {
    const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
    const std::string level = FirstLineOf(folder + "/level");
    if (level.empty()) {
      break;
    }
    const int number = std::atoi(level.c_str());
    const std::size_t bytes = ParseCacheSize(FirstLineOf(folder + "/size"));
    if (bytes > 0 && (number > bestLevel || (number == bestLevel && bytes > best))) {
      bestLevel = number;
      best = bytes;
    }
  }
  return best;
}

std::size_t LibraryCacheBytes() {
  for (const int name : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
    const long bytes = ::sysconf(name);
    if (bytes > 0) {
      return std::size_t(bytes);
    }
  }
  return 0;
}

}  // namespace

std::size_t ParseCacheSize(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str() || errno != 0 || number == 0 || number > (1ull << 32)) {
    return 0;
  }
  const std::string unit(end);
  if (unit == "K") {
    return std::size_t(number) << 10;
  }
  if (unit == "M") {
    return std::size_t(number) << 20;
  }
  return unit.empty() ? std::size_t(number) : 0;
}

std::size_t LastLevelCacheBytes() {
  static const std::size_t bytes = [] {
    std::size_t found = KernelCacheBytes();
    if (found == 0) {
      found = LibraryCacheBytes();
    }
    return found > 0 ? found : FallbackCacheBytes;
  }();
  return bytes;
}

TPixelStores PixelStoresFor(std::size_t bytes, std::size_t cacheBytes) {
  return bytes > cacheBytes ? TPixelStores::Streaming : TPixelStores::Cached;
}

TPixelStores PixelStoresFor(std::size_t bytes) {
  const int forced = ForcedStores.load(std::memory_order_relaxed);
  return forced >= 0 ? static_cast<TPixelStores>(forced)
                     : PixelStoresFor(bytes, LastLevelCacheBytes());
}

TPixelStoresOverride::TPixelStoresOverride(TPixelStores stores)
    : Previous(ForcedStores.exchange(static_cast<int>(stores))) {}

TPixelStoresOverride::~TPixelStoresOverride() {
  ForcedStores.store(Previous);
}

void StorePixels(QRgb* to, const QRgb* from, int count, TPixelStores stores) {
  if (stores == TPixelStores::Streaming) {
    StreamPixels(to, from, count);
  } else {
    std::memcpy(to, from, size_t(count) * sizeof(QRgb));
  }
}

void CopyRowsToSurface(QImage& surface, const QImage& picture, const QRegion& target,
                       QPoint offset) {
  const TPixelStores stores =
      PixelStoresFor(std::size_t(surface.sizeInBytes()) + std::size_t(picture.sizeInBytes()));
  // The rows are found from the first one: asking the images for each row costs a call apiece.
  auto* to = surface.bits();
  const auto* from = picture.constBits();
  const qsizetype toStride = surface.bytesPerLine();
  const qsizetype fromStride = picture.bytesPerLine();
  for (const QRect& rect : target) {
    const QPoint source = rect.topLeft() - offset;
    for (int y = 0; y < rect.height(); ++y) {
      StorePixels(reinterpret_cast<QRgb*>(to + (rect.top() + y) * toStride) + rect.left(),
                  reinterpret_cast<const QRgb*>(from + (source.y() + y) * fromStride) + source.x(),
                  rect.width(), stores);
    }
  }
  PixelStoresDone(stores);
}

void PixelStoresDone(TPixelStores stores) {
#if defined(__SSE2__)
  if (stores == TPixelStores::Streaming) {
    _mm_sfence();
  }
#else
  (void)stores;
#endif
}
