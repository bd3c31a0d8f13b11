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

}  // namespace

// Each band is a copy of the target's pixels under it, drawn on by the style and put back as
// it is: a style may replace the painter's clip while it draws (Fusion does, for parts of the
// bar), so that with the band as a clip those parts would be drawn again by each band over what
// the one before drew there; in an image of its own it never draws past the band. The style
// draws on the very pixels it would have drawn on, so the pixels are its own (the tests compare
// them), and the painter's own clip still holds where the band goes back. A horizontal bar is
// drawn as the style draws it: cut into bands, a line along it that Qt clips at a band's end is
// drawn a shade lighter or darker at its other end.
void TScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  const QRect whole = option->rect;
  const QImage* target = painter != nullptr ? TargetImage(*painter) : nullptr;
  const QTransform toTarget = painter != nullptr ? painter->deviceTransform() : QTransform();
  if (control != CC_ScrollBar || target == nullptr || whole.width() > whole.height() ||
      whole.height() <= BandRows ||
      !target->rect().contains(toTarget.mapRect(QRectF(whole)).toAlignedRect())) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const qreal ratio = target->devicePixelRatio();
  for (int top = whole.top(); top <= whole.bottom(); top += BandRows) {
    const QRect part = QRect(whole.left(), top, whole.width(), BandRows) & whole;
    QImage image = target->copy(toTarget.mapRect(QRectF(part)).toAlignedRect());
    image.setDevicePixelRatio(ratio);
    {
      QPainter onBand(&image);
      onBand.setRenderHints(painter->renderHints());
      onBand.setPen(painter->pen());
      onBand.setBrush(painter->brush());
      onBand.setFont(painter->font());
      onBand.setBackground(painter->background());
      onBand.translate(-QPointF(part.topLeft()));
      QProxyStyle::drawComplexControl(control, option, &onBand, widget);
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(part.topLeft(), image);
    painter->restore();
  }
}
