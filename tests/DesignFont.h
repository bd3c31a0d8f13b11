// Fonts and checks for the tests of the designed forms. The forms are laid out for a font whose
// average character is 5 pixels wide in 13-pixel lines; DejaVu Sans Condensed 8 pt measures
// exactly that, so at it every designed pixel holds. DejaVu Sans is wider and stands for the
// desktop's font, at 10 and 12 pt for a larger one.
#pragma once

#include "platform/Tformscaleu.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

inline QFont DesignMetricsFont() {
  return QFont("DejaVu Sans Condensed", 8);
}

inline bool HasDesignMetrics(const QFont& font) {
  const QFontMetrics metrics(font);
  return metrics.averageCharWidth() == DesignAverageCharWidth &&
         metrics.height() == DesignLineHeight;
}

// The width a control's caption needs; 0 for a control without one.
inline int NeededCaptionWidth(const QWidget& widget) {
  if (auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->sizeHint().width();
  }
  if (auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    return group->minimumSizeHint().width();
  }
  return 0;
}

// Every caption of `form` is shown whole, and every control lies inside its parent.
inline void ExpectCaptionsFit(const QWidget& form) {
  int captions = 0;
  for (const QWidget* widget : form.findChildren<QWidget*>()) {
    const std::string name = widget->objectName().toStdString();
    if (const int needed = NeededCaptionWidth(*widget); needed > 0) {
      ++captions;
      EXPECT_LE(needed, widget->width()) << name << " clips its caption";
    }
    if (qobject_cast<const QLabel*>(widget) && widget->isVisibleTo(&form)) {
      EXPECT_LE(widget->fontMetrics().height(), widget->height()) << name << " cuts its line";
    }
    const QRect parent(QPoint(), widget->parentWidget()->size());
    EXPECT_TRUE(parent.contains(widget->geometry())) << name << " leaves its parent";
  }
  EXPECT_GT(captions, 0) << "no captioned control checked";
}
