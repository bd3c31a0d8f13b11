#include "settings/SettingsFormU.h"

#include "platform/TgroupBoxStyleU.h"
#include "settings/Tsettingsu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QShowEvent>
#include <QVariant>

TSettingsForm* SettingsForm = nullptr;

namespace {
// The panel's colour lives on the panel itself, so the form holds no copy of its own.
constexpr const char* PanelColorProperty = "Color";
}  // namespace

TSettingsForm::TSettingsForm(TFormBuild build) {
  if (build == TFormBuild::Now) {
    EnsureBuilt();
  }
}

void TSettingsForm::BuildControls() {
  setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QPalette face = palette();
  face.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(clBtnFace)));
  setPalette(face);
  PutGroupBoxTitlesOnTheirFrames(*this);
  move(480, 495);
  SetGridColorPanelColor(clBlack);
  pnlGridColor->installEventFilter(this);
  Scaler.Record(*this);
  Scaler.Apply();
}

TColor TSettingsForm::GridColorPanelColor() const {
  // Asking for the colour is a first use like any other; building does not change what it is.
  const_cast<TSettingsForm*>(this)->EnsureBuilt();
  return pnlGridColor->property(PanelColorProperty).value<TColor>();
}

void TSettingsForm::SetGridColorPanelColor(TColor color) {
  EnsureBuilt();
  pnlGridColor->setProperty(PanelColorProperty, QVariant::fromValue(color));
  QPalette shown = pnlGridColor->palette();
  shown.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(color)));
  pnlGridColor->setPalette(shown);
}

void TSettingsForm::LoadControls() {
  EnsureBuilt();
  chkDrawGrid->setChecked(Settings->DrawGrid);
  SetGridColorPanelColor(Settings->GridColor);
  chkRememberWindowPositions->setChecked(Settings->RememberWindowPositions);
}

void TSettingsForm::StoreControls() {
  EnsureBuilt();
  Settings->Changed = false;
  if (chkDrawGrid->isChecked() != Settings->DrawGrid ||
      Settings->GridColor != GridColorPanelColor()) {
    Settings->Changed = true;
  }
  Settings->DrawGrid = chkDrawGrid->isChecked();
  Settings->GridColor = GridColorPanelColor();
  Settings->RememberWindowPositions = chkRememberWindowPositions->isChecked();
}

void TSettingsForm::btnOKClick(QObject* /*Sender*/) {
  StoreControls();
  close();
}

void TSettingsForm::btnCancelClick(QObject* /*Sender*/) {
  close();
}

void TSettingsForm::FormShow(QObject* /*Sender*/) {
  LoadControls();
}

void TSettingsForm::pnlGridColorDblClick(QObject* /*Sender*/) {
  ColorDialog1.Color = GridColorPanelColor();
  if (ColorDialog1.Execute(this)) {
    SetGridColorPanelColor(ColorDialog1.Color);
  }
}

void TSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window coming back from the task bar is not an opening of the dialog.
  if (!event->spontaneous()) {
    FormShow(this);
  }
}

void TSettingsForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::FontChange && Scaler.IsRecorded()) {
    Scaler.Apply();
  }
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pnlGridColor) {
    return QDialog::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pnlGridColorDblClick(pnlGridColor);
        return true;
      }
      break;
    // Space chooses the colour from the keyboard, as it presses a focused button.
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
          !key->isAutoRepeat()) {
        pnlGridColorDblClick(pnlGridColor);
        return true;
      }
      break;
    }
    // The panel has no focus frame of its own: a thicker border shows where the keys go.
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      pnlGridColor->setLineWidth(event->type() == QEvent::FocusIn ? 2 : 1);
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}
