#include "mainwindow/TscrollBarStyleU.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>

TScrollBarStyle::TScrollBarStyle(QStyle* base) : QProxyStyle(base) {}

TScrollBarStyle& TScrollBarStyle::Shared() {
  static QPointer<TScrollBarStyle> style;
  if (style.isNull()) {
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    style = new TScrollBarStyle(base);
    style->setParent(qApp);
  }
  return *style;
}

void TScrollBarStyle::Apply(QAbstractScrollArea& box) {
  for (QScrollBar* bar : {box.horizontalScrollBar(), box.verticalScrollBar()}) {
    bar->setStyle(&Shared());
  }
}

namespace {

// The image the painter draws into, as it is, when that is an image the painter reaches by a
// plain translation and scale (a widget's backing store is); null otherwise.
const QImage* TargetImage(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  const QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image ||
      painter.deviceTransform().type() > QTransform::TxScale) {
    return nullptr;
  }
  return static_cast<const QImage*>(device);
}

// Each band is a copy of the target's pixels under it, drawn on by the style and put back as
// it is: a style may replace the painter's clip while it draws (Fusion does, for parts of the
// bar), so that with the band as a clip those parts would be drawn again by each band over what
// the one before drew there; in an image of its own it never draws past the band. The style
// draws on the very pixels it would have drawn on, so the pixels are its own (the tests compare
// them), and the painter's own clip still holds where the band goes back. Qt draws a line a
// shade off next to where the edge of the image it is drawn on cuts it (a corner loses the care
// that keeps it from being drawn twice), so a band of a horizontal bar is drawn on a copy of the
// whole bar, clipped to the band, and only the band goes back: each line lies whole on the
// image, and the clip keeps the fills as small as the band.
//
// Draws what `draw` puts on a painter over `whole` in bands of `band` device-independent pixels
// along its longer side; false, drawing nothing, when the painter's target is not an image that
// holds all of `whole` or when one band covers it.
bool DrawInBands(QPainter* painter, const QRect& whole, int band,
                 const std::function<void(QPainter*)>& draw) {
  const bool across = whole.width() > whole.height();
  const int length = across ? whole.width() : whole.height();
  const QImage* target = painter != nullptr ? TargetImage(*painter) : nullptr;
  const QTransform toTarget = painter != nullptr ? painter->deviceTransform() : QTransform();
  if (target == nullptr || length <= band ||
      !target->rect().contains(toTarget.mapRect(QRectF(whole)).toAlignedRect())) {
    return false;
  }
  const qreal ratio = target->devicePixelRatio();
  for (int from = 0; from < length; from += band) {
    const QRect part = (across ? QRect(whole.left() + from, whole.top(), band, whole.height())
                               : QRect(whole.left(), whole.top() + from, whole.width(), band)) &
                       whole;
    const QRect drawn = across ? whole : part;
    const QRect drawnOnTarget = toTarget.mapRect(QRectF(drawn)).toAlignedRect();
    const QRect inner =
        toTarget.mapRect(QRectF(part)).toAlignedRect().translated(-drawnOnTarget.topLeft());
    QImage image = target->copy(drawnOnTarget);
    image.setDevicePixelRatio(ratio);
    {
      QPainter onBand(&image);
      onBand.setRenderHints(painter->renderHints());
      onBand.setPen(painter->pen());
      onBand.setBrush(painter->brush());
      onBand.setFont(painter->font());
      onBand.setBackground(painter->background());
      onBand.translate(-QPointF(drawn.topLeft()));
      onBand.setClipRect(part);
      draw(&onBand);
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QRectF(part.topLeft(), QSizeF(inner.size()) / ratio), image, inner);
    painter->restore();
  }
  return true;
}

}  // namespace

void TScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  const QRect whole = option->rect;
  const int band = whole.width() > whole.height() ? BandColumns : BandRows;
  if (control != CC_ScrollBar || !DrawInBands(painter, whole, band, [&](QPainter* onBand) {
        QProxyStyle::drawComplexControl(control, option, onBand, widget);
      })) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
}

// A tool bar's edge lines are as wide as the window, and a line that long goes to the pool
// whole; bands of ToolBarBandColumns keep each of them on the GUI thread.
void TScrollBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  if (element != CE_ToolBar ||
      !DrawInBands(painter, option->rect, ToolBarBandColumns, [&](QPainter* onBand) {
        QProxyStyle::drawControl(element, option, onBand, widget);
      })) {
    QProxyStyle::drawControl(element, option, painter, widget);
  }
}
