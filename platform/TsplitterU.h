// A splitter of two panes whose first pane keeps its size while the window grows, as a docked
// panel does, and gives way when the window shrinks before the stretching pane is squeezed out
// while the other keeps all its space. Dragging the handle and setSizes place the panes exactly,
// as any splitter's do.
#pragma once

#include <QSplitter>

#include <array>
#include <cstdint>

class QResizeEvent;

// The two panes' sizes after their splitter's room for panes went from the sum of `before`
// to `room`. Growing gives everything to the second pane. Shrinking takes from the second pane
// while it keeps a quarter of the room, then from the first: a second pane made smaller than
// that on purpose keeps its size, as long as the room holds it. The sizes always add up to
// `room` (0 when `room` is negative).
std::array<int, 2> PaneSizesAfterResize(const std::array<int, 2>& before, std::int64_t room);

class TSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit TSplitter(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
