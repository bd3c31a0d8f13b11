// The whole of a level view's picture, scaled down to fit, with the part the view shows as a
// rectangle: a press beside the rectangle centres the view there, a drag moves it along. The
// overview shows the view's own picture, so it follows every edit; the parts that changed are
// scaled down again when it next paints, each of its pixels the average of the picture pixels
// it stands for.
#pragma once

#include "platform/Timageu.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>

class TLevelOverview : public QWidget {
 public:
  TLevelOverview(TScrollBox& box, TImage& image, QWidget* parent = nullptr);
  ~TLevelOverview() override;
  TLevelOverview(const TLevelOverview&) = delete;
  TLevelOverview& operator=(const TLevelOverview&) = delete;

  QSize sizeHint() const override;
  // The picture pixels the view shows now, partly shown ones included.
  QRect VisiblePart() const;
  // Where the scaled picture lies in the overview, and where a rectangle of picture pixels
  // lies in it, in the overview's own (logical) coordinates.
  QRectF ShownPicture();
  QRectF OverviewOf(const QRectF& picture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PictureChanged(const QRect& picture);
  // Sizes the scaled picture to the overview, when the overview's size or pixel ratio changed.
  void FitToSize();
  // Scales down again the picture pixels of `picture`.
  void Refresh(const QRect& picture);
  // Scrolls the view so that its visible part starts at `topLeft`, a point of the overview.
  void ScrollTo(QPointF topLeft);

  TScrollBox& Box;
  TImage& Image;
  // The scaled picture in device pixels, and the size and pixel ratio it was made for.
  QImage Thumb;
  QSize FittedSize;
  qreal FittedRatio = 0;
  QSize FittedPicture;
  // Its top left corner in the overview, and overview pixels per picture pixel across and down.
  QPointF Origin;
  qreal ScaleX = 1;
  qreal ScaleY = 1;
  // Picture pixels changed since they were last scaled down.
  QRegion Dirty;
  // Where in the rectangle a drag holds it; set while the left button drags.
  QPointF Grip;
  bool Dragging = false;
};
