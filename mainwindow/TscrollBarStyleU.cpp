#include "mainwindow/TscrollBarStyleU.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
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

// Each band is drawn into an image of its own and laid over the bar: a style may replace the
// painter's clip while it draws (Fusion does, for parts of the bar), so that with the band as
// a clip those parts would be drawn again by each band over what the one before drew there,
// but it never draws past the image. Drawing over a transparent band and then over the bar
// gives the very pixels of drawing over the bar (the tests compare them). A horizontal bar
// is drawn as the style draws it: banded either way, a few of its pixels came out otherwise.
void TScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  const QRect whole = option->rect;
  if (control != CC_ScrollBar || painter == nullptr || painter->device() == nullptr ||
      whole.width() > whole.height() || whole.height() <= BandRows) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const qreal ratio = painter->device()->devicePixelRatioF();
  QImage image((QSizeF(whole.width(), BandRows) * ratio).toSize(),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  for (int top = whole.top(); top <= whole.bottom(); top += BandRows) {
    image.fill(Qt::transparent);
    {
      QPainter band(&image);
      band.setRenderHints(painter->renderHints());
      band.setPen(painter->pen());
      band.setBrush(painter->brush());
      band.setFont(painter->font());
      band.setBackground(painter->background());
      band.translate(-whole.left(), -top);
      QProxyStyle::drawComplexControl(control, option, &band, widget);
    }
    painter->drawImage(QPoint(whole.left(), top), image);
  }
}
