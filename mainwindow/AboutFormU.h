// The About box: the program's name, two credit lines and, when there is something to say about
// the tile palette, a note under them.
#pragma once

#include "platform/Tformscaleu.h"
#include "platform/TlazyDialogU.h"
#include "ui_AboutFormU.h"

#include <string>

class QEvent;

class TAboutForm : public TLazyDialog, public Ui::TAboutForm {
  Q_OBJECT

 public:
  explicit TAboutForm(TFormBuild build = TFormBuild::Now);

  // Shows `note` under the credits, wrapped to the box's width, the OK button and the box moved
  // down to make room; an empty note hides it and gives the room back.
  void SetPaletteNote(const std::string& note);

 public slots:
  void btnOKClick(QObject* Sender = nullptr);

 protected:
  void BuildControls() override;
  void changeEvent(QEvent* event) override;

 private:
  // Lays the box out for its font and the note it has.
  void LayOut();

  TFormScaler Scaler;
};

// Created hidden at start-up and kept until the program ends.
extern TAboutForm* AboutForm;
