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
  if (event->type() == QEvent::Polish) {
    EnsureBuilt();
  }
  return QDialog::event(event);
}
