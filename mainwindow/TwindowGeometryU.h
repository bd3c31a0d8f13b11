// Where the main window goes: the outer rectangle that the settings remember, made to fit what
// the window system accepts and to lie on a screen. Plain arithmetic on rectangles, so that
// every stored value, the 32-bit extremes included, can be tried without a window.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// The outer frame as the settings keep it. The settings accept any 32-bit value; sums and
// differences of such values need more than 32 bits.
struct TWindowGeometry {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};

// What the window system offers: every screen's geometry, and the area of the primary screen
// that windows may take (without panels and docks).
struct TScreenLayout {
  std::vector<QRect> Screens;
  QRect Available;
};

// The window's own limits: the smallest and largest client size, and the frame around it as
// far as it is known (nothing before a window manager has framed the window).
struct TWindowLimits {
  QSize Minimum;
  QSize Maximum;
  QMargins Frame;
};

// X11 keeps window coordinates and sizes in 16 bits, signed; no screen is larger.
constexpr int LargestWindowSide = 32767;

// An outer size that the window can take: at least its minimum client size with the frame, at
// most its maximum, and never more than LargestWindowSide.
QSize AcceptedOuterSize(std::int64_t width, std::int64_t height, const TWindowLimits& limits);

// True when at least half of `outer`'s area lies on one of the screens.
bool MostlyOnAScreen(std::int64_t left, std::int64_t top, const QSize& outer,
                     const std::vector<QRect>& screens);

// The outer rectangle to give the window for a remembered geometry: the accepted size, where
// the settings say when that is mostly on a screen; otherwise moved inside the primary screen's
// available area and shrunk to it where it does not fit (never below the minimum). Without any
// screen the window keeps the accepted size at the available area's corner.
QRect RememberedOuterRect(const TWindowGeometry& stored, const TScreenLayout& screens,
                          const TWindowLimits& limits);

// The size to give a splitter's pane from any stored value: from 0 to LargestWindowSide. The
// splitter itself fits it to the window.
int AcceptedPaneSize(std::int64_t size);

// The most of a window's width that the docks on one side take, unless their contents need more:
// the level views keep the rest.
constexpr int DockSideShare(int windowWidth) {
  return windowWidth * 3 / 10;
}
