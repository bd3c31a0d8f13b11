#include "platform/TgroupBoxStyleU.h"

#include <algorithm>

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace {

// The gap left in the frame's line on either side of the title.
constexpr int TitleGap = 2;

}  // namespace

// Follows the application's style, whichever it is when the first form is built.
TGroupBoxStyle::TGroupBoxStyle() : QProxyStyle(QApplication::style()->name()) {}

QRect TGroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const {
  const QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
  if (control != CC_GroupBox || part != SC_GroupBoxFrame) {
    return rect;
  }
  const QRect title = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
  QRect frame = rect;
  if (!title.isEmpty()) {
    frame.setTop(std::max(rect.top(), title.center().y()));
  }
  return frame;
}

// The frame is drawn here, with a gap where the title goes; the window's style draws the title.
// The window's own frame would keep below the title, wherever the frame's rectangle begins.
void TGroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr || !(box->subControls & SC_GroupBoxFrame)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
  const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
  painter->save();
  QRegion outside(box->rect);
  if (!box->text.isEmpty()) {
    outside -= QRegion(title.adjusted(-TitleGap, 0, TitleGap, 0));
  }
  painter->setClipRegion(outside);
  // An etched line, as group boxes of the classic desktop have.
  qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
  painter->restore();
  QStyleOptionGroupBox rest = *box;
  rest.subControls &= ~SC_GroupBoxFrame;
  QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

void PutGroupBoxTitlesOnTheirFrames(QWidget& form) {
  static TGroupBoxStyle* const style = [] {
    auto* made = new TGroupBoxStyle();
    made->setParent(qApp);
    return made;
  }();
  for (QGroupBox* box : form.findChildren<QGroupBox*>()) {
    box->setStyle(style);
  }
}
