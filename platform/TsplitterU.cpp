#include "platform/TsplitterU.h"

#include <QResizeEvent>

#include <algorithm>

std::array<int, 2> PaneSizesAfterResize(const std::array<int, 2>& before, std::int64_t room) {
  constexpr int SecondShare = 4;
  room = std::max<std::int64_t>(room, 0);
  const std::int64_t first = std::max(before[0], 0);
  const std::int64_t second = std::max(before[1], 0);
  const std::int64_t floor = std::min(second, room / SecondShare);
  const std::int64_t keptSecond = std::max(room - first, floor);
  return {static_cast<int>(room - keptSecond), static_cast<int>(keptSecond)};
}

TSplitter::TSplitter(QWidget* parent) : QSplitter(parent) {}

// Only a splitter on the screen follows the window: before the first show its panes take the
// sizes they are given, and the window's first layout fits them as any splitter does.
void TSplitter::resizeEvent(QResizeEvent* event) {
  const QList<int> before = sizes();
  QSplitter::resizeEvent(event);
  if (!isVisible() || count() != 2 || !event->oldSize().isValid()) {
    return;
  }
  const QList<int> after = sizes();
  const std::array<int, 2> shared =
      PaneSizesAfterResize({before[0], before[1]}, std::int64_t{after[0]} + after[1]);
  setSizes({shared[0], shared[1]});
}
