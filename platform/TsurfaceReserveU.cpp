#include "platform/TsurfaceReserveU.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Pictures this large (the level views) are backed by transparent huge pages: touching twelve
// megabytes one small page at a time costs more at start-up than drawing the whole level.
constexpr std::size_t HugePage = std::size_t(2) << 20;

struct TMapping {
  void* Address;
  std::size_t Length;
};

void ReleaseMapping(void* info) {
  auto* mapping = static_cast<TMapping*>(info);
  ::munmap(mapping->Address, mapping->Length);
  delete mapping;
}

// Bytes a row: whole cache lines, an odd number of them. A picture 2048 pixels wide has rows of
// 8 KB, a power of two, and then a column's pixels all fall in the same few sets of the caches:
// the footprint outline's not-xor sides, 1440 pixels tall, missed every cache at each pointer
// step (80 us for the four sides against 3.5 us with the rows a line longer).
qsizetype RowBytes(int width) {
  constexpr qsizetype line = 64;
  qsizetype lines = (qsizetype(width) * 4 + line - 1) / line;
  if (lines % 2 == 0) {
    ++lines;
  }
  return lines * line;
}

QImage NewSurface(int width, int height) {
  const qsizetype rowBytes = RowBytes(width);
  const std::size_t bytes = std::size_t(rowBytes) * std::size_t(height);
  if (bytes < HugePage) {
    return QImage(width, height, QImage::Format_RGB32);
  }
  // One huge page more than needed, so the picture can start on a huge-page boundary.
  const std::size_t length = (bytes + HugePage - 1) / HugePage * HugePage + HugePage;
  void* address =
      ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) {
    return QImage(width, height, QImage::Format_RGB32);
  }
  const auto start = (reinterpret_cast<std::uintptr_t>(address) + HugePage - 1) & ~(HugePage - 1);
  ::madvise(reinterpret_cast<void*>(start),
            length - (start - reinterpret_cast<std::uintptr_t>(address)), MADV_HUGEPAGE);
  return QImage(reinterpret_cast<uchar*>(start), width, height, rowBytes, QImage::Format_RGB32,
                ReleaseMapping, new TMapping{address, length});
}

}  // namespace

QImage NewWhiteSurface(int width, int height) {
  QImage surface = NewSurface(std::max(width, 0), std::max(height, 0));
  surface.fill(Qt::white);
  return surface;
}

TSurfaceReserve::TSurfaceReserve(int width, int height, int count) : Width(width), Height(height) {
  for (int i = 0; i < count; ++i) {
    Pending.push_back(
        std::async(std::launch::async, [width, height] { return NewWhiteSurface(width, height); }));
  }
}

QImage TSurfaceReserve::Take(int width, int height) {
  if (width != Width || height != Height || Pending.empty()) {
    return NewWhiteSurface(width, height);
  }
  QImage surface = Pending.back().get();
  Pending.pop_back();
  return surface;
}
