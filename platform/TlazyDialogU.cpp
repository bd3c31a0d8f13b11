#include "platform/TlazyDialogU.h"

#include <QEvent>

void TLazyDialog::EnsureBuilt() {
  if (Built) {
    return;
  }
  // Set first: building sets fonts and sizes, whose events must not start a second build.
  Built = true;
  BuildControls();
}

void TLazyDialog::setVisible(bool visible) {
  // Before the window is created, so that it gets the flags and geometry the controls set.
  if (visible) {
    EnsureBuilt();
  }
  QDialog::setVisible(visible);
}

bool TLazyDialog::event(QEvent* event) {
  // Qt asks every new widget to polish itself once the event loop runs; a dialog nobody has
  // asked for yet waits to be polished until it is shown or measured.
  if (event->type() == QEvent::PolishRequest && !Built) {
    return true;
  }
  if (event->type() == QEvent::Polish) {
    EnsureBuilt();
  }
  return QDialog::event(event);
}
