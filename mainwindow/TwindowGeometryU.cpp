/*
 * Turns a stored window position and size into an outer rectangle that suits the present screens
 * and the window's limits. RememberedOuterRect first limits the size, then keeps the position if
 * enough of the window is on one screen, and otherwise shrinks and moves it into the available
 * area. Stored values are handled in 64 bits, and sizes are narrowed to int only after limiting.
 */
#include "mainwindow/TwindowGeometryU.h"

#include <algorithm>

namespace {

// `value` within [low, high]; when the range is empty, `low` wins, so that a window never
// becomes smaller than its minimum.
std::int64_t Within(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(value, high));
}

// The length of [start, start + length) that lies within [from, from + extent).
std::int64_t Overlap(std::int64_t start, std::int64_t length, std::int64_t from,
                     std::int64_t extent) {
  const std::int64_t begin = std::max(start, from);
  const std::int64_t end = std::min(start + length, from + extent);
  return std::max<std::int64_t>(end - begin, 0);
}

// The start that puts [start, start + length) inside [from, from + extent), moving it as
// little as possible; a length that does not fit starts at `from`.
std::int64_t MovedInside(std::int64_t start, std::int64_t length, std::int64_t from,
                         std::int64_t extent) {
  // With from 0 and extent 1920, a length of 400 at 1800 moves to 1520. A length of 2000 makes the
  // upper bound -80, below the lower one, so the start becomes 0.
  return Within(start, from, from + extent - length);
}

}  // namespace

// The limits are for the inside of the window, so the frame is added to both before comparing: a
// minimum width of 300 with 8 on each side makes 316 the smallest outer width. A negative minimum
// counts as 0, and LargestWindowSide caps both bounds. Where minimum and maximum conflict, the
// minimum wins.
QSize AcceptedOuterSize(std::int64_t width, std::int64_t height, const TWindowLimits& limits) {
  const QMargins& frame = limits.Frame;
  const std::int64_t frameWidth = std::int64_t{frame.left()} + frame.right();
  const std::int64_t frameHeight = std::int64_t{frame.top()} + frame.bottom();
  const std::int64_t largestWidth =
      std::min<std::int64_t>(limits.Maximum.width() + frameWidth, LargestWindowSide);
  const std::int64_t largestHeight =
      std::min<std::int64_t>(limits.Maximum.height() + frameHeight, LargestWindowSide);
  const std::int64_t smallestWidth =
      std::min<std::int64_t>(std::max(limits.Minimum.width(), 0) + frameWidth, LargestWindowSide);
  const std::int64_t smallestHeight =
      std::min<std::int64_t>(std::max(limits.Minimum.height(), 0) + frameHeight, LargestWindowSide);
  return QSize(static_cast<int>(Within(width, smallestWidth, largestWidth)),
               static_cast<int>(Within(height, smallestHeight, largestHeight)));
}

bool MostlyOnAScreen(std::int64_t left, std::int64_t top, const QSize& outer,
                     const std::vector<QRect>& screens) {
  const std::int64_t area = std::int64_t{outer.width()} * outer.height();
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    const std::int64_t on = Overlap(left, outer.width(), screen.left(), screen.width()) *
                            Overlap(top, outer.height(), screen.top(), screen.height());
    // At least half the area must be on this one screen; parts on several screens are not added
    // up. On a screen starting at 0, a window 800 wide and fully inside vertically passes at left
    // -400 and fails at -401. With no screens the answer is false.
    return 2 * on >= area;
  });
}

QRect RememberedOuterRect(const TWindowGeometry& stored, const TScreenLayout& screens,
                          const TWindowLimits& limits) {
  const QSize accepted = AcceptedOuterSize(stored.Width, stored.Height, limits);
  if (MostlyOnAScreen(stored.Left, stored.Top, accepted, screens.Screens)) {
    return QRect(static_cast<int>(stored.Left), static_cast<int>(stored.Top), accepted.width(),
                 accepted.height());
  }
  const QRect& area = screens.Available;
  // Without an available area there is nothing to fit into, so the size is not reduced.
  if (area.isEmpty()) {
    return QRect(area.topLeft(), accepted);
  }
  // The limits are applied again because the available area may be smaller than the window's
  // minimum; the window then keeps its minimum and starts at the area's left or top edge.
  const QSize size = AcceptedOuterSize(std::min(accepted.width(), area.width()),
                                       std::min(accepted.height(), area.height()), limits);
  const std::int64_t left = MovedInside(stored.Left, size.width(), area.left(), area.width());
  const std::int64_t top = MovedInside(stored.Top, size.height(), area.top(), area.height());
  return QRect(static_cast<int>(left), static_cast<int>(top), size.width(), size.height());
}

int AcceptedPaneSize(std::int64_t size) {
  // A pane may be closed to nothing, so the lower bound is 0: a stored -5 becomes 0.
  return static_cast<int>(Within(size, 0, LargestWindowSide));
}
