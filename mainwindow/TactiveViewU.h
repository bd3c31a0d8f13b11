// Which of the window's four views the user works in: the one last pressed, dragged or
// wheeled in, or given the keyboard focus (Tab). Its title strip is drawn in the style's
// highlight colours, which is also the sign of the focus, and the View menu's zoom acts on it.
#pragma once

#include "settings/TeditorPrefsU.h"

#include <QObject>
#include <QPalette>

#include <array>
#include <functional>

class QEvent;
class QLabel;
class QWidget;

class TActiveView : public QObject {
 public:
  // One view: the scroll box around it, its picture and its title strip.
  struct TViewWidgets {
    QWidget* Box = nullptr;
    QWidget* Picture = nullptr;
    QLabel* Title = nullptr;
  };

  // `first` is active from the start; each title strip keeps the palette it has now for the
  // times it is not.
  TActiveView(const std::array<TViewWidgets, ZoomViewCount>& views, TZoomView first);
  ~TActiveView() override;
  TActiveView(const TActiveView&) = delete;
  TActiveView& operator=(const TActiveView&) = delete;

  TZoomView View() const { return Active; }
  // The level view (the editor or the library) that is active, or was the last one to be while
  // the palette or the buffer is: the Edit menu's commands act on a level, never on those two.
  TZoomView Level() const { return ActiveLevel; }
  // Another view became the active one; what the menus offer may change with it.
  std::function<void()> OnChanged;
  // The pointer pressed, dragged or turned the wheel in `view`: it becomes the active one, and
  // takes the keyboard from another view so that the highlight still shows where keys go.
  void Used(TZoomView view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<TViewWidgets, ZoomViewCount> Views;
  std::array<QPalette, ZoomViewCount> PlainStrips;
  TZoomView Active;
  TZoomView ActiveLevel = TZoomView::Editor;
  // A strip's palette is being set: the change it sends is our own.
  bool Painting = false;

  // Makes `view` the active one without moving the keyboard.
  void Activate(TZoomView view);
  void PaintStrip(TZoomView view, bool highlighted);
  // The view whose box holds `widget`; false when none does.
  bool ViewOf(const QWidget* widget, TZoomView& view) const;
};
