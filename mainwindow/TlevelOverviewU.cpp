#include "mainwindow/TlevelOverviewU.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The first picture pixel that overview pixel `index` of `count` stands for, of `full` in all:
// each overview pixel stands for a run of whole picture pixels, and the runs meet.
int RunStart(int index, int count, int full) {
  return static_cast<int>(static_cast<long long>(index) * full / count);
}

// The overview pixel whose run holds picture pixel `pixel`.
int RunOf(int pixel, int count, int full) {
  int index = static_cast<int>(static_cast<long long>(pixel) * count / full);
  while (index > 0 && RunStart(index, count, full) > pixel) {
    --index;
  }
  while (index + 1 < count && RunStart(index + 1, count, full) <= pixel) {
    ++index;
  }
  return index;
}

// The average, rounded, of the picture pixels in `block`.
QRgb Average(const QImage& picture, const QRect& block) {
  long long red = 0;
  long long green = 0;
  long long blue = 0;
  for (int y = block.top(); y <= block.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = block.left(); x <= block.right(); ++x) {
      red += qRed(row[x]);
      green += qGreen(row[x]);
      blue += qBlue(row[x]);
    }
  }
  const long long count = static_cast<long long>(block.width()) * block.height();
  const auto mean = [count](long long sum) { return static_cast<int>((sum + count / 2) / count); };
  return qRgb(mean(red), mean(green), mean(blue));
}

// A region of many small parts costs more to keep than to scale down once as one.
constexpr int MostDirtyParts = 32;

}  // namespace

TLevelOverview::TLevelOverview(TScrollBox& box, TImage& image, QWidget* parent)
    : QWidget(parent), Box(box), Image(image) {
  setCursor(Qt::OpenHandCursor);
  setMinimumSize(64, 45);
  Image.OnPictureChanged = [this](const QRect& picture) { PictureChanged(picture); };
  // The image moves inside the viewport as the view scrolls, and grows and shrinks with the zoom.
  Image.installEventFilter(this);
  Box.viewport()->installEventFilter(this);
}

TLevelOverview::~TLevelOverview() {
  Box.viewport()->removeEventFilter(this);
  Image.removeEventFilter(this);
  Image.OnPictureChanged = nullptr;
}

QSize TLevelOverview::sizeHint() const {
  return Image.UnzoomedSize() / 8;
}

QRect TLevelOverview::VisiblePart() const {
  const QWidget& viewport = *Box.viewport();
  const QRect shown = QRect(Image.mapFrom(&viewport, QPoint(0, 0)), viewport.size()) & Image.rect();
  return PictureRectOf(shown, Image.Zoom()) & Image.Picture().rect();
}

QRectF TLevelOverview::ShownPicture() {
  return OverviewOf(QRectF(Image.Picture().rect()));
}

QRectF TLevelOverview::OverviewOf(const QRectF& picture) {
  FitToSize();
  return {Origin.x() + picture.x() * ScaleX, Origin.y() + picture.y() * ScaleY,
          picture.width() * ScaleX, picture.height() * ScaleY};
}

void TLevelOverview::PictureChanged(const QRect& picture) {
  Dirty += picture;
  if (Dirty.rectCount() > MostDirtyParts) {
    Dirty = Dirty.boundingRect();
  }
  if (isVisible()) {
    update(OverviewOf(QRectF(picture)).toAlignedRect().adjusted(-1, -1, 1, 1));
  }
}

void TLevelOverview::FitToSize() {
  const qreal ratio = devicePixelRatioF();
  const QSize picture = Image.Picture().size();
  if (size() == FittedSize && ratio == FittedRatio && picture == FittedPicture) {
    return;
  }
  FittedSize = size();
  FittedRatio = ratio;
  FittedPicture = picture;
  if (picture.isEmpty() || size().isEmpty()) {
    Thumb = QImage();
    return;
  }
  // Never more than one device pixel to a picture pixel: an overview shows, it does not zoom.
  const qreal fit =
      std::min({width() * ratio / picture.width(), height() * ratio / picture.height(), qreal(1)});
  const int across = std::max(1, static_cast<int>(picture.width() * fit));
  const int down = std::max(1, static_cast<int>(picture.height() * fit));
  Thumb = QImage(across, down, QImage::Format_RGB32);
  Thumb.setDevicePixelRatio(ratio);
  // On whole device pixels, so that the scaled picture is copied as it is.
  Origin = QPointF(std::floor((width() * ratio - across) / 2) / ratio,
                   std::floor((height() * ratio - down) / 2) / ratio);
  ScaleX = across / ratio / picture.width();
  ScaleY = down / ratio / picture.height();
  Dirty = QRegion(QRect(QPoint(0, 0), picture));
}

void TLevelOverview::Refresh(const QRect& changed) {
  const QImage& picture = Image.Picture();
  const QRect part = changed & picture.rect();
  if (part.isEmpty() || Thumb.isNull()) {
    return;
  }
  const int across = Thumb.width();
  const int down = Thumb.height();
  const int full = picture.width();
  const int fullDown = picture.height();
  const int right = RunOf(part.right(), across, full);
  const int bottom = RunOf(part.bottom(), down, fullDown);
  for (int y = RunOf(part.top(), down, fullDown); y <= bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(Thumb.scanLine(y));
    const int top = RunStart(y, down, fullDown);
    const int height = RunStart(y + 1, down, fullDown) - top;
    for (int x = RunOf(part.left(), across, full); x <= right; ++x) {
      const int left = RunStart(x, across, full);
      row[x] = Average(picture, QRect(left, top, RunStart(x + 1, across, full) - left, height));
    }
  }
}

bool TLevelOverview::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Resize || (watched == &Image && type == QEvent::Move)) && isVisible()) {
    update();
  }
  return false;
}

void TLevelOverview::paintEvent(QPaintEvent* event) {
  FitToSize();
  for (const QRect& part : std::as_const(Dirty)) {
    Refresh(part);
  }
  Dirty = QRegion();
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Dark));
  painter.drawImage(Origin, Thumb);
  // The visible part, framed in black outside and white inside, so that it shows on any tiles.
  const QRect frame = OverviewOf(QRectF(VisiblePart())).toAlignedRect();
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(frame.adjusted(-1, -1, 0, 0));
  painter.setPen(QPen(Qt::white, 0));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void TLevelOverview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  const QRectF shown = OverviewOf(QRectF(VisiblePart()));
  const QPointF at = event->position();
  Grip = shown.contains(at) ? at - shown.topLeft() : QPointF(shown.width(), shown.height()) / 2;
  Dragging = true;
  setCursor(Qt::ClosedHandCursor);
  ScrollTo(at - Grip);
}

void TLevelOverview::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging) {
    ScrollTo(event->position() - Grip);
  }
}

void TLevelOverview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Dragging) {
    Dragging = false;
    setCursor(Qt::OpenHandCursor);
  }
}

void TLevelOverview::ScrollTo(QPointF topLeft) {
  FitToSize();
  const qreal zoom = Image.Zoom() / 100.0;
  const qreal x = (topLeft.x() - Origin.x()) / ScaleX;
  const qreal y = (topLeft.y() - Origin.y()) / ScaleY;
  Box.horizontalScrollBar()->setValue(static_cast<int>(std::lround(x * zoom)));
  Box.verticalScrollBar()->setValue(static_cast<int>(std::lround(y * zoom)));
}
