#include "mainwindow/AboutFormU.h"

#include "platform/Tcanvasu.h"

#include <QPalette>

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  // An ordinary, resizable window rather than a bare dialog frame.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  QPalette face = palette();
  face.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(clBtnFace)));
  setPalette(face);
  move(192, 107);
  // The labels take the size of their text in whatever font the desktop gives.
  for (QLabel* label : {Label1, Label2, Label3}) {
    label->adjustSize();
  }
}

void TAboutForm::btnOKClick(QObject* /*Sender*/) {
  close();
}
