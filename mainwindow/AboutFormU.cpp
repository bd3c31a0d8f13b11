#include "mainwindow/AboutFormU.h"

#include "platform/Tcanvasu.h"

#include <QEvent>

#include <QPalette>
#include <algorithm>

TAboutForm* AboutForm = nullptr;

namespace {
// Between the credit lines, and from the box's edges to the note, in designed pixels.
constexpr int LineGap = 11;
constexpr int NoteMargin = 12;
}  // namespace

TAboutForm::TAboutForm(TFormBuild build) {
  if (build == TFormBuild::Now) {
    EnsureBuilt();
  }
}

void TAboutForm::BuildControls() {
  setupUi(this);
  // An ordinary, resizable window rather than a bare dialog frame.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  QPalette face = palette();
  face.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(clBtnFace)));
  setPalette(face);
  move(192, 107);
  lblPaletteNote->hide();
  // Return closes the box, as in any message box.
  btnOK->setDefault(true);
  Scaler.Record(*this);
  LayOut();
}

void TAboutForm::SetPaletteNote(const std::string& note) {
  EnsureBuilt();
  lblPaletteNote->setText(QString::fromStdString(note));
  lblPaletteNote->setVisible(!note.empty());
  LayOut();
}

void TAboutForm::btnOKClick(QObject* /*Sender*/) {
  close();
}

void TAboutForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange && Scaler.IsRecorded()) {
    LayOut();
  }
}

void TAboutForm::LayOut() {
  Scaler.Apply();
  // The labels take the size of their text in whatever font the desktop gives.
  for (QLabel* label : {Label1, Label2, Label3}) {
    label->adjustSize();
  }
  if (lblPaletteNote->isHidden()) {
    return;
  }
  const TDesignScale& scale = Scaler.Scale();
  const int margin = scale.ScaleX(NoteMargin);
  const int width = std::max(1, this->width() - 2 * margin);
  const QRect note(margin, Label3->geometry().bottom() + 1 + scale.ScaleY(LineGap), width,
                   lblPaletteNote->heightForWidth(width));
  lblPaletteNote->setGeometry(note);
  const int room = note.height() + scale.ScaleY(LineGap);
  btnOK->move(btnOK->x(), btnOK->y() + room);
  resize(this->width(), height() + room);
}
