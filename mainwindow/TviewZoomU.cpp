#include "mainwindow/TviewZoomU.h"

#include "mainwindow/TscrollBarStyleU.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <utility>

namespace {

// One notch of a wheel, in eighths of a degree.
constexpr int Notch = 120;

}  // namespace

TViewZoom::TViewZoom(TScrollBox& box, TImage& image, QLabel& title, std::function<bool()> spaceHeld)
    : ScrollBox(box), Image(image), Title(title), SpaceHeld(std::move(spaceHeld)) {
  BaseTitle = Title.text();
  // The wheel reaches the viewport whether it turns over the image or beside it; the buttons
  // are taken at the image, before the view's tools see them.
  ScrollBox.viewport()->installEventFilter(this);
  Image.installEventFilter(this);
  // A zoom step redraws both scroll bars; see TScrollBarStyle.
  TScrollBarStyle::Apply(ScrollBox);
}

TViewZoom::~TViewZoom() {
  Image.removeEventFilter(this);
  ScrollBox.viewport()->removeEventFilter(this);
}

void TViewZoom::ZoomAbout(int percent, QPointF anchor) {
  const int from = Zoom();
  if (percent == from || !IsZoom(percent)) {
    return;
  }
  QScrollBar& h = *ScrollBox.horizontalScrollBar();
  QScrollBar& v = *ScrollBox.verticalScrollBar();
  const int x = ScrollKeepingPoint(h.value(), anchor.x(), from, percent);
  const int y = ScrollKeepingPoint(v.value(), anchor.y(), from, percent);
  Image.SetZoom(percent);
  h.setValue(x);
  v.setValue(y);
  ShowTitle();
  if (OnZoomed) {
    OnZoomed(*this);
  }
}

void TViewZoom::ZoomTo(int percent) {
  QWidget& viewport = *ScrollBox.viewport();
  const QPointF anchor = UnderPointer() ? QPointF(viewport.mapFromGlobal(QCursor::pos()))
                                        : QPointF(viewport.rect().center());
  ZoomAbout(percent, anchor);
}

void TViewZoom::Fit() {
  // At the zoom that fits, no scroll bar is needed and the viewport has the whole box.
  ZoomAbout(FitZoom(Image.UnzoomedSize(), ScrollBox.maximumViewportSize()), QPointF());
}

void TViewZoom::SetTitle(const QString& title) {
  BaseTitle = title;
  ShowTitle();
}

void TViewZoom::ShowTitle() {
  Title.setText(Zoom() == ActualSize ? BaseTitle
                                     : QStringLiteral("%1 - %2%").arg(BaseTitle).arg(Zoom()));
}

// Over the view itself, not over a menu or a dock that lies on top of it.
bool TViewZoom::UnderPointer() const {
  const QWidget& viewport = *ScrollBox.viewport();
  const QPoint pointer = QCursor::pos();
  if (!viewport.isVisible() || !viewport.rect().contains(viewport.mapFromGlobal(pointer))) {
    return false;
  }
  const QWidget* top = QApplication::widgetAt(pointer);
  return top == &viewport || viewport.isAncestorOf(top);
}

void TViewZoom::Used() {
  if (OnUsed) {
    OnUsed(*this);
  }
}

bool TViewZoom::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel:
      return watched == ScrollBox.viewport() && Wheel(static_cast<QWheelEvent&>(*event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return watched == &Image && Pan(event->type(), static_cast<QMouseEvent&>(*event));
    default:
      return false;
  }
}

bool TViewZoom::Wheel(QWheelEvent& event) {
  Used();
  const Qt::KeyboardModifiers keys = event.modifiers();
  // Some window systems turn a wheel with Shift held into a sideways turn themselves.
  const int delta = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.angleDelta().x();
  if ((keys & Qt::ControlModifier) != 0) {
    WheelTurn += delta;
    int percent = Zoom();
    for (; WheelTurn >= Notch; WheelTurn -= Notch) {
      percent = ZoomedIn(percent);
    }
    for (; WheelTurn <= -Notch; WheelTurn += Notch) {
      percent = ZoomedOut(percent);
    }
    ZoomAbout(percent, event.position());
    event.accept();
    return true;
  }
  if ((keys & Qt::ShiftModifier) != 0) {
    QScrollBar& bar = *ScrollBox.horizontalScrollBar();
    bar.setValue(bar.value() - delta * bar.singleStep() * QApplication::wheelScrollLines() / Notch);
    event.accept();
    return true;
  }
  return false;
}

// The middle button keeps what it did before (the palette picks with it, a level view shows
// its outline), so its events go on to the view as well; a left drag with Space held is the
// drag's alone.
bool TViewZoom::Pan(QEvent::Type type, QMouseEvent& event) {
  QScrollBar& h = *ScrollBox.horizontalScrollBar();
  QScrollBar& v = *ScrollBox.verticalScrollBar();
  const QPoint at = event.globalPosition().toPoint();
  const bool own = PanButton == Qt::LeftButton;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    Used();
    const bool drags = event.button() == Qt::MiddleButton ||
                       (event.button() == Qt::LeftButton && SpaceHeld && SpaceHeld());
    if (PanButton != Qt::NoButton || !drags) {
      return own;
    }
    PanButton = event.button();
    PanStart = at;
    ScrollStart = QPoint(h.value(), v.value());
    PanCursor = Image.cursor();
    Image.setCursor(Qt::ClosedHandCursor);
    return PanButton == Qt::LeftButton;
  }
  if (PanButton == Qt::NoButton) {
    return false;
  }
  if (type == QEvent::MouseMove) {
    h.setValue(ScrollStart.x() - (at.x() - PanStart.x()));
    v.setValue(ScrollStart.y() - (at.y() - PanStart.y()));
  } else if (event.button() == PanButton) {
    PanButton = Qt::NoButton;
    Image.setCursor(PanCursor);
  }
  return own;
}
