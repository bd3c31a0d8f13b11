// The zoom and the scrolling of one view: Ctrl and the wheel zoom about the pointer, the wheel
// scrolls (Shift: sideways), the middle button or Space and the left button drag the view
// along, and the title strip shows the zoom when it is not 100 %. The view's picture and every
// tool keep working in picture pixels; only what the image shows changes size.
#pragma once

#include "platform/Timageu.h"

#include <QCursor>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QMouseEvent;
class QWheelEvent;

class TViewZoom : public QObject {
 public:
  // `spaceHeld` tells whether the Space key is down now.
  TViewZoom(TScrollBox& box, TImage& image, QLabel& title, std::function<bool()> spaceHeld);
  ~TViewZoom() override;
  TViewZoom(const TViewZoom&) = delete;
  TViewZoom& operator=(const TViewZoom&) = delete;

  int Zoom() const { return Image.Zoom(); }
  TScrollBox& Box() { return ScrollBox; }
  TImage& View() { return Image; }
  // Sets the zoom, keeping the picture point under `anchor` (a position in the viewport) where
  // it is.
  void ZoomAbout(int percent, QPointF anchor);
  // The same about the pointer when it is over the view, else about the view's centre.
  void ZoomTo(int percent);
  void ZoomIn() { ZoomTo(ZoomedIn(Zoom())); }
  void ZoomOut() { ZoomTo(ZoomedOut(Zoom())); }
  // The whole picture in the view.
  void Fit();
  // What the title strip says before the zoom.
  void SetTitle(const QString& title);
  bool UnderPointer() const;

  // The zoom changed; the view was used (pressed in, wheeled over).
  std::function<void(TViewZoom&)> OnZoomed;
  std::function<void(TViewZoom&)> OnUsed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Wheel(QWheelEvent& event);
  bool Pan(QEvent::Type type, QMouseEvent& event);
  void ShowTitle();
  void Used();

  TScrollBox& ScrollBox;
  TImage& Image;
  QLabel& Title;
  std::function<bool()> SpaceHeld;
  QString BaseTitle;
  // Eighths of a degree turned toward the next step, for wheels that turn in small amounts.
  int WheelTurn = 0;
  // The button that drags the view, Qt::NoButton when none does; where the drag started.
  Qt::MouseButton PanButton = Qt::NoButton;
  QPoint PanStart;
  QPoint ScrollStart;
  // The image's own cursor, back when the drag ends.
  QCursor PanCursor;
};
