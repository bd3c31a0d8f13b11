// The About box: the program's name and two credit lines.
#pragma once

#include "ui_AboutFormU.h"

#include <QDialog>

class TAboutForm : public QDialog, public Ui::TAboutForm {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

 public slots:
  void btnOKClick(QObject* Sender = nullptr);
};

// Created hidden at start-up and kept until the program ends.
extern TAboutForm* AboutForm;
