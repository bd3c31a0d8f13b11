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

  // The width a dialog takes so that a window frame shows its whole title: the title, with room
  // for a title font larger than the dialog's, and the frame's icon and buttons.
  static int TitleRoom(const QWidget& dialog);
};
