// The choices of File > Export > Image: grid lines or not, and how many times enlarged.
#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

class TExportImageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TExportImageForm(QWidget* parent);

  QCheckBox* chkGrid;
  QSpinBox* edtScale;
};
