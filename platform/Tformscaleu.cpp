/*
 * Turns pixel numbers designed for one font into pixels for the font a form really has. A scale
 * comes from a font's metrics, and small rounding helpers apply its two factors to lengths,
 * points, sizes and rectangles. TFormScaler keeps the geometry that Record() saw, and Apply()
 * computes from those numbers each time, not from the present geometry, so repeated font changes
 * do not add up. Record() therefore has to run while the form still has its designed geometry.
 */
#include "platform/Tformscaleu.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// An average width of 7 against the designed 5 gives 1.4; a width of 4, or of 0, gives 1.0.
double Factor(int actual, int designed) {
  return actual > designed ? static_cast<double>(actual) / designed : 1.0;
}

int Scaled(int designedPixels, double factor) {
  return static_cast<int>(std::lround(designedPixels * factor));
}

// The test for "no limit" comes before scaling, and a finite limit that scaling would push past
// QWIDGETSIZE_MAX is cut to it.
int ScaledLimit(int designedPixels, double factor) {
  return designedPixels >= QWIDGETSIZE_MAX
             ? QWIDGETSIZE_MAX
             : std::min(Scaled(designedPixels, factor), static_cast<int>(QWIDGETSIZE_MAX));
}

TDesignScale ForMetricsOf(const QFontMetrics& metrics) {
  return TDesignScale::ForMetrics(metrics.averageCharWidth(), metrics.height());
}

// The width a control needs to show its whole caption; 0 for controls without one and for
// wrapped text, which takes the width it is given.
int CaptionWidth(const QWidget& widget) {
  if (auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text().isEmpty() ? 0 : button->sizeHint().width();
  }
  if (auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    return group->title().isEmpty() ? 0 : group->minimumSizeHint().width();
  }
  return 0;
}

}  // namespace

TDesignScale TDesignScale::ForMetrics(int averageCharWidth, int lineHeight) {
  return TDesignScale(Factor(averageCharWidth, DesignAverageCharWidth),
                      Factor(lineHeight, DesignLineHeight));
}

TDesignScale TDesignScale::ForFont(const QFont& font) {
  return ForMetricsOf(QFontMetrics(font));
}

TDesignScale TDesignScale::Of(const QWidget& form) {
  return ForMetricsOf(form.fontMetrics());
}

int TDesignScale::ScaleX(int designedPixels) const {
  return Scaled(designedPixels, XFactor);
}

int TDesignScale::ScaleY(int designedPixels) const {
  return Scaled(designedPixels, YFactor);
}

QPoint TDesignScale::Scale(const QPoint& designed) const {
  return {ScaleX(designed.x()), ScaleY(designed.y())};
}

QSize TDesignScale::Scale(const QSize& designed) const {
  return {ScaledLimit(designed.width(), XFactor), ScaledLimit(designed.height(), YFactor)};
}

// Position and size are rounded separately, so a right edge may miss its own scaled place by a
// pixel: at factor 1.2, x 3 and width 3 become 4 and 4, ending at 8, while 6 alone gives 7.
QRect TDesignScale::Scale(const QRect& designed) const {
  return {Scale(designed.topLeft()), QSize(ScaleX(designed.width()), ScaleY(designed.height()))};
}

int ScaleDesignedX(int designedPixels, const QWidget& form) {
  return TDesignScale::Of(form).ScaleX(designedPixels);
}

int ScaleDesignedY(int designedPixels, const QWidget& form) {
  return TDesignScale::Of(form).ScaleY(designedPixels);
}

void TFormScaler::Record(QWidget& form) {
  Form = &form;
  Size = form.size();
  MinimumSize = form.minimumSize();
  MaximumSize = form.maximumSize();
  Children.clear();
  // The search takes in nested children too. A geometry is relative to the parent, so each one can
  // be scaled by itself.
  for (QWidget* child : form.findChildren<QWidget*>()) {
    // A layout places its widgets itself, and a window of its own is no part of the form.
    const QWidget* parent = child->parentWidget();
    if (!child->isWindow() && parent && !parent->layout()) {
      Children.push_back({child, child->geometry()});
    }
  }
}

void TFormScaler::Apply() {
  if (!Form) {
    return;
  }
  Current = TDesignScale::Of(*Form);
  // The limits go first: Qt holds resize() to the limits in force, and the old ones could cut the
  // new size short.
  Form->setMinimumSize(Current.Scale(MinimumSize));
  Form->setMaximumSize(Current.Scale(MaximumSize));
  Form->resize(Current.Scale(Size));
  for (const TDesigned& designed : Children) {
    // The pointer turns null when the child is deleted after Record().
    if (!designed.Widget) {
      continue;
    }
    QRect geometry = Current.Scale(designed.Geometry);
    if (!Current.IsDesign()) {
      // A button designed 40 wide gets 48 at factor 1.2; if its caption needs 55 it gets 55, with
      // its left edge unmoved.
      geometry.setWidth(std::max(geometry.width(), CaptionWidth(*designed.Widget)));
    }
    designed.Widget->setGeometry(geometry);
  }
}
