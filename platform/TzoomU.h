// How far a view is zoomed and what that means for its pixels: the zoom steps, the mapping
// between picture pixels and screen pixels, scrolling about a point, and the nearest-neighbour
// copy of a picture onto a surface. Screen positions are logical (what a widget measures in);
// device pixels are the surface's, `dpr` of them to a logical pixel.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

// Percentages, one picture pixel to one logical pixel at 100.
inline constexpr std::array<int, 11> ZoomSteps{25, 33, 50, 67, 100, 150, 200, 300, 400, 600, 800};
inline constexpr int ActualSize = 100;
// Fitting a large picture into a small view may go below the smallest step.
inline constexpr int SmallestZoom = 5;
inline constexpr int LargestZoom = 800;

// A percentage a view can show: SmallestZoom..LargestZoom.
bool IsZoom(int percent);
// The next step above or below `percent`; the same percent at either end of the steps.
int ZoomedIn(int percent);
int ZoomedOut(int percent);
// The largest zoom at which `content` lies wholly inside `area`, SmallestZoom..LargestZoom.
int FitZoom(QSize content, QSize area);

// The logical size that shows `length` picture pixels: every pixel's share, the last included.
int ScaledLength(int length, int percent);
QSize ScaledSize(QSize size, int percent);
// The picture pixel under a logical position; the floor, so that negative positions (a captured
// pointer off the view) stay off the picture.
int PictureCoordinate(qreal position, int percent);
// The picture pixels that a logical rectangle shows, partly shown ones included.
QRect PictureRectOf(const QRect& screen, int percent);
// The device pixels, counted from the view's origin, that show part of `picture`.
QRect DeviceRectOf(const QRect& picture, int percent, qreal dpr);
// The logical rectangle that covers every device pixel showing part of `picture`.
QRect ScreenRectOf(const QRect& picture, int percent, qreal dpr);
// The scroll offset that keeps the picture point under `pointer` (a position in the viewport)
// where it is when the zoom goes from `from` to `to`.
int ScrollKeepingPoint(int scroll, qreal pointer, int from, int to);

// Copies `picture` onto `target` the way a view at `percent` on a surface of `dpr` device pixels
// to a logical pixel shows it, nearest neighbour: device pixel (x, y), counted from the view's
// origin at `origin` on the surface, shows picture pixel floor((x + 0.5) / s), s = percent / 100
// * dpr, the same pixel PictureCoordinate gives for the centre of that device pixel. Only the
// device pixels of `area` (surface coordinates) are written; those beyond the picture are black.
void DrawZoomed(QImage& target, const QRect& area, QPoint origin, const QImage& picture,
                int percent, qreal dpr);
