// The style of a framed group of controls whose title sits on the frame's top line, so that
// controls placed a title's height down lie inside the frame. The window's own style draws
// everything else; only group boxes given this style look so.
#pragma once

#include <QProxyStyle>

class TGroupBoxStyle : public QProxyStyle {
 public:
  TGroupBoxStyle();

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
};

// Gives every group box under `form` the title on its frame; the style lives as long as the
// application.
void PutGroupBoxTitlesOnTheirFrames(QWidget& form);
