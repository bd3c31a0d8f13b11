// The dialog that edits the grid and window-position settings. While it is open its controls
// are the working copy of those settings; only OK writes them back to Settings.
#pragma once

#include "platform/Dialogsu.h"
#include "platform/Tformscaleu.h"
#include "platform/TlazyDialogU.h"
#include "ui_SettingsFormU.h"

class QEvent;
class QShowEvent;

class TSettingsForm : public TLazyDialog, public Ui::TSettingsForm {
  Q_OBJECT

 public:
  TColorDialog ColorDialog1;

  explicit TSettingsForm(TFormBuild build = TFormBuild::Now);

  void LoadControls();
  void StoreControls();
  // The colour pnlGridColor shows, kept exactly as given (a value the screen cannot show
  // differently is not rounded).
  TColor GridColorPanelColor() const;
  void SetGridColorPanelColor(TColor color);

 public slots:
  void btnOKClick(QObject* Sender = nullptr);
  void btnCancelClick(QObject* Sender = nullptr);
  void FormShow(QObject* Sender = nullptr);
  void pnlGridColorDblClick(QObject* Sender = nullptr);

 protected:
  void BuildControls() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The designed geometry, laid out again for every font the form gets.
  TFormScaler Scaler;
};

// Created hidden at start-up and kept until the program ends.
extern TSettingsForm* SettingsForm;
