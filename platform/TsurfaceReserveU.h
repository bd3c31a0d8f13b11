// White picture surfaces made ahead on a helper thread. A level view's surface is twelve
// megabytes that the system has to clear and the image then fills white: at start-up that costs
// more than building the rest of the window, which the main thread can do meanwhile.
#pragma once

#include <QImage>

#include <future>
#include <vector>

// A white surface of exactly that size, 32 bits a pixel. Safe on any thread.
QImage NewWhiteSurface(int width, int height);

class TSurfaceReserve {
 public:
  // Starts making `count` surfaces of that size at once, each on a helper thread of its own.
  TSurfaceReserve(int width, int height, int count);
  TSurfaceReserve(const TSurfaceReserve&) = delete;
  TSurfaceReserve& operator=(const TSurfaceReserve&) = delete;

  // One of the surfaces made ahead when its size is asked for and one is left, else a new one.
  QImage Take(int width, int height);

 private:
  int Width;
  int Height;
  // One helper a surface: clearing memory is bound by the page faults of one thread. Futures of
  // std::async wait for their helper as they go, so nothing made outlives the reserve.
  std::vector<std::future<QImage>> Pending;
};
