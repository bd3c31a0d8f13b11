#include "platform/TzoomU.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

bool IsZoom(int percent) {
  return percent >= SmallestZoom && percent <= LargestZoom;
}

int ZoomedIn(int percent) {
  const auto* it = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), percent);
  return it == ZoomSteps.end() ? percent : *it;
}

int ZoomedOut(int percent) {
  const auto* it = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), percent);
  return it == ZoomSteps.begin() ? percent : *(it - 1);
}

int ScaledLength(int length, int percent) {
  return static_cast<int>((static_cast<long long>(length) * percent + 99) / 100);
}

QSize ScaledSize(QSize size, int percent) {
  return {ScaledLength(size.width(), percent), ScaledLength(size.height(), percent)};
}

int FitZoom(QSize content, QSize area) {
  if (content.isEmpty()) {
    return ActualSize;
  }
  int percent =
      static_cast<int>(std::min(static_cast<long long>(area.width()) * 100 / content.width(),
                                static_cast<long long>(area.height()) * 100 / content.height()));
  percent = std::clamp(percent, SmallestZoom, LargestZoom);
  while (percent > SmallestZoom && (ScaledLength(content.width(), percent) > area.width() ||
                                    ScaledLength(content.height(), percent) > area.height())) {
    --percent;
  }
  return percent;
}

int PictureCoordinate(qreal position, int percent) {
  return static_cast<int>(std::floor(percent == ActualSize ? position : position * 100 / percent));
}

QRect PictureRectOf(const QRect& screen, int percent) {
  if (screen.isEmpty()) {
    return {};
  }
  const auto end = [percent](int screenEnd) {
    return static_cast<int>((static_cast<long long>(screenEnd) * 100 + percent - 1) / percent);
  };
  return QRect(
      QPoint(PictureCoordinate(screen.left(), percent), PictureCoordinate(screen.top(), percent)),
      QPoint(end(screen.right() + 1) - 1, end(screen.bottom() + 1) - 1));
}

namespace {

// The first device pixel whose centre lies at or beyond picture pixel `pixel`'s left edge:
// ceil(pixel * s - 0.5), computed on whole numbers where the scale allows.
int FirstDevicePixel(int pixel, double scale100) {
  return static_cast<int>(std::ceil((2.0 * pixel * scale100 - 100.0) / 200.0));
}

// The picture pixel that device pixel `device` shows: floor((device + 0.5) / s).
int SourcePixel(int device, double scale100) {
  return static_cast<int>(std::floor((200.0 * device + 100.0) / (2.0 * scale100)));
}

}  // namespace

QRect DeviceRectOf(const QRect& picture, int percent, qreal dpr) {
  if (picture.isEmpty()) {
    return {};
  }
  const double scale100 = percent * dpr;
  return QRect(
      QPoint(FirstDevicePixel(picture.left(), scale100), FirstDevicePixel(picture.top(), scale100)),
      QPoint(FirstDevicePixel(picture.right() + 1, scale100) - 1,
             FirstDevicePixel(picture.bottom() + 1, scale100) - 1));
}

// A picture pixel that no device pixel's centre falls in keeps its place: an empty rectangle
// where it would be.
QRect ScreenRectOf(const QRect& picture, int percent, qreal dpr) {
  if (picture.isEmpty()) {
    return {};
  }
  const QRect device = DeviceRectOf(picture, percent, dpr);
  const auto down = [dpr](int pixel) { return static_cast<int>(std::floor(pixel / dpr)); };
  const auto up = [dpr](int pixel) { return static_cast<int>(std::ceil(pixel / dpr)); };
  return QRect(QPoint(down(device.left()), down(device.top())),
               QPoint(up(device.right() + 1) - 1, up(device.bottom() + 1) - 1));
}

int ScrollKeepingPoint(int scroll, qreal pointer, int from, int to) {
  const qreal picture = (scroll + pointer) * 100 / from;
  return static_cast<int>(std::lround(picture * to / 100 - pointer));
}

namespace {

QRgb PixelAt(const QRgb* row, int column) {
  return column < 0 ? qRgb(0, 0, 0) : row[column];
}

// `count` picture pixels from `in`, each as `Factor` device pixels; a fixed factor lets the
// compiler write whole vectors.
template <int Factor>
void Repeat(QRgb* out, const QRgb* in, int count) {
  for (int i = 0; i < count; ++i) {
    const QRgb pixel = in[i];
    for (int k = 0; k < Factor; ++k) {
      out[i * Factor + k] = pixel;
    }
  }
}

void Repeat(QRgb* out, const QRgb* in, int count, int factor) {
  switch (factor) {
    case 1:
      std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(QRgb));
      return;
    case 2:
      Repeat<2>(out, in, count);
      return;
    case 3:
      Repeat<3>(out, in, count);
      return;
    case 4:
      Repeat<4>(out, in, count);
      return;
    default:
      for (int i = 0; i < count; ++i) {
        std::fill(out + i * factor, out + (i + 1) * factor, in[i]);
      }
  }
}

// One device row from one picture row: `map` holds the picture column of each device pixel,
// or -1 beyond the picture. From `begin` to `whole` the pixels come in whole runs of `factor`
// device pixels per picture pixel, one picture pixel after the other.
void ZoomRow(QRgb* out, const QRgb* in, const std::vector<int>& map, int begin, int whole,
             int factor) {
  const int width = static_cast<int>(map.size());
  int x = 0;
  for (; x < begin; ++x) {
    out[x] = PixelAt(in, map[x]);
  }
  if (factor > 0 && whole > begin) {
    Repeat(out + begin, in + map[begin], (whole - begin) / factor, factor);
    x = whole;
  }
  for (; x < width; ++x) {
    out[x] = PixelAt(in, map[x]);
  }
}

}  // namespace

void DrawZoomed(QImage& target, const QRect& area, QPoint origin, const QImage& picture,
                int percent, qreal dpr) {
  const QRect rect = area & target.rect();
  if (rect.isEmpty()) {
    return;
  }
  const double scale100 = percent * dpr;
  const int left = rect.left() - origin.x();
  std::vector<int> map(static_cast<std::size_t>(rect.width()));
  for (int x = 0; x < rect.width(); ++x) {
    const int source = SourcePixel(left + x, scale100);
    map[static_cast<std::size_t>(x)] = source >= 0 && source < picture.width() ? source : -1;
  }
  // With a whole scale and the picture covering the row, runs of equal pixels are written
  // without a lookup each; `begin` is where the first whole run starts, `whole` where they end.
  const double exact = scale100 / 100;
  const int factor = exact == std::floor(exact) && exact >= 1 ? static_cast<int>(exact) : 0;
  int begin = 0;
  int whole = 0;
  if (factor > 0) {
    // Device pixels left of the picture are no run either.
    while (begin < rect.width() &&
           (map[begin] < 0 || FirstDevicePixel(map[begin], scale100) != left + begin)) {
      ++begin;
    }
    whole = begin;
    while (whole + factor <= rect.width() && map[whole + factor - 1] >= 0) {
      whole += factor;
    }
  }
  int shownRow = -2;
  const QRgb* shown = nullptr;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.left();
    const int source = SourcePixel(y - origin.y(), scale100);
    if (source < 0 || source >= picture.height()) {
      std::fill(out, out + rect.width(), qRgb(0, 0, 0));
      shownRow = -2;
      continue;
    }
    if (source == shownRow && shown != nullptr) {
      std::memcpy(out, shown, static_cast<std::size_t>(rect.width()) * sizeof(QRgb));
      continue;
    }
    ZoomRow(out, reinterpret_cast<const QRgb*>(picture.constScanLine(source)), map, begin, whole,
            factor);
    shownRow = source;
    shown = out;
  }
}
