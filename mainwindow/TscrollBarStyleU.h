// The style of the level views' scroll bars and of the tool bar: the application's own, a long bar
// drawn in bands across it. Qt's raster engine hands a large fill to its GUI thread pool; for a
// scroll bar, waking the pool's threads costs more than the fill itself, and a zoom step in a 4K
// window redraws a vertical bar some 2000 pixels tall and a horizontal one some 3700 wide (together
// about two fifths of the step's CPU at 200 %, perf on Qt 6.4). A band of 64 rows or 512
// columns keeps each fill below the size that goes to the pool, so it stays on the GUI thread;
// the pixels stay the style's own.
#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

class TScrollBarStyle : public QProxyStyle {
 public:
  // The rows of a band of a vertical bar: the fastest of those measured with bench_zoom.
  static constexpr int BandRows = 64;
  // The columns of a band of a horizontal bar: the fastest of those measured with bench_zoom.
  static constexpr int BandColumns = 512;
  // The columns of a band of a tool bar's background: few enough that each of its edge lines
  // is drawn on the GUI thread.
  static constexpr int ToolBarBandColumns = 64;

  // One for the process, over the application's style; it lives as long as the application.
  static TScrollBarStyle& Shared();
  // Gives both scroll bars of `box` this style.
  static void Apply(QAbstractScrollArea& box);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;

 private:
  explicit TScrollBarStyle(QStyle* base);
};
