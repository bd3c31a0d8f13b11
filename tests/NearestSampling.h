// The nearest-neighbour rule that the zoomed views and the canvas's stretched copy both promise,
// written out in whole numbers on its own, and a picture whose every pixel says where it lies,
// so that a test can read back which source pixel each destination pixel shows.
#pragma once

#include <QImage>

// Of `destSize` pixels showing `sourceSize` ones, pixel `d` shows the source pixel under its
// centre: floor((d + 0.5) * sourceSize / destSize). A zoom of p % at a device pixel ratio a / b
// is sourceSize 100 * b against destSize p * a. Floored for negative `d` too.
inline long long NearestSource(long long d, long long sourceSize, long long destSize) {
  const long long numerator = (2 * d + 1) * sourceSize;
  const long long denominator = 2 * destSize;
  return numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
}

// Coordinates up to 4095 stored in the colour itself.
inline QRgb EncodeXY(int x, int y) {
  return 0xFF000000u | static_cast<QRgb>(x) | (static_cast<QRgb>(y) << 12);
}
inline int DecodeX(QRgb rgb) {
  return static_cast<int>(rgb & 0xFFF);
}
inline int DecodeY(QRgb rgb) {
  return static_cast<int>((rgb >> 12) & 0xFFF);
}
inline QImage CoordinateImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      row[x] = EncodeXY(x, y);
    }
  }
  return image;
}
