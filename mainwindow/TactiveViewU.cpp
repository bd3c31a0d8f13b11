#include "mainwindow/TactiveViewU.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QWidget>

#include <utility>

namespace {

int IndexOf(TZoomView view) {
  return static_cast<int>(view);
}

bool IsLevel(TZoomView view) {
  return view == TZoomView::Library || view == TZoomView::Editor;
}

// Focus that comes back by itself (the window activated again, a menu closed) is not the user
// choosing a view.
bool ChosenFocus(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
         reason != Qt::MenuBarFocusReason;
}

// The widgets whose focus makes the view active, and the strip that follows a change of theme.
std::array<QWidget*, 3> Watched(const TActiveView::TViewWidgets& view) {
  return {view.Box, view.Picture, view.Title};
}

}  // namespace

TActiveView::TActiveView(const std::array<TViewWidgets, ZoomViewCount>& views, TZoomView first)
    : Views(views), Active(first) {
  if (IsLevel(first)) {
    ActiveLevel = first;
  }
  for (std::size_t i = 0; i < Views.size(); ++i) {
    PlainStrips[i] = Views[i].Title->palette();
    for (QWidget* widget : Watched(Views[i])) {
      widget->installEventFilter(this);
    }
  }
  PaintStrip(Active, true);
}

TActiveView::~TActiveView() {
  for (const TViewWidgets& view : Views) {
    for (QWidget* widget : Watched(view)) {
      widget->removeEventFilter(this);
    }
  }
}

void TActiveView::Activate(TZoomView view) {
  if (view == Active) {
    return;
  }
  PaintStrip(Active, false);
  Active = view;
  if (IsLevel(view)) {
    ActiveLevel = view;
  }
  PaintStrip(Active, true);
  if (OnChanged) {
    OnChanged();
  }
}

void TActiveView::Used(TZoomView view) {
  Activate(view);
  TZoomView focused;
  if (ViewOf(QApplication::focusWidget(), focused) && focused != view) {
    Views[IndexOf(view)].Box->setFocus(Qt::MouseFocusReason);
  }
}

// The theme's own pair, read afresh each time, so that the strip stays readable in a dark theme
// as in a light one, and after a change of theme.
void TActiveView::PaintStrip(TZoomView view, bool highlighted) {
  QLabel& title = *Views[IndexOf(view)].Title;
  QPalette strip = PlainStrips[IndexOf(view)];
  if (highlighted) {
    const QPalette theme = QApplication::palette(&title);
    strip.setColor(QPalette::Window, theme.color(QPalette::Active, QPalette::Highlight));
    strip.setColor(QPalette::WindowText, theme.color(QPalette::Active, QPalette::HighlightedText));
  }
  const bool painting = std::exchange(Painting, true);
  title.setPalette(strip);
  Painting = painting;
}

bool TActiveView::ViewOf(const QWidget* widget, TZoomView& view) const {
  for (std::size_t i = 0; i < Views.size(); ++i) {
    if (widget != nullptr && (widget == Views[i].Box || Views[i].Box->isAncestorOf(widget))) {
      view = static_cast<TZoomView>(i);
      return true;
    }
  }
  return false;
}

bool TActiveView::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::ApplicationPaletteChange ||
       event->type() == QEvent::PaletteChange) &&
      watched == Views[IndexOf(Active)].Title) {
    if (!Painting) {
      PaintStrip(Active, true);
    }
    return false;
  }
  TZoomView view;
  if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
      ChosenFocus(static_cast<QFocusEvent*>(event)->reason()) &&
      ViewOf(static_cast<QWidget*>(watched), view)) {
    Activate(view);
  }
  return false;
}
