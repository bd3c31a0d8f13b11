#include "mainwindow/ExportImageFormU.h"

#include "level/TlevelImageU.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>

TExportImageForm::TExportImageForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExportImageForm"));
  setWindowTitle(QStringLiteral("Export Image"));
  chkGrid = new QCheckBox(QStringLiteral("Draw &grid lines"), this);
  chkGrid->setObjectName(QStringLiteral("chkGrid"));
  edtScale = new QSpinBox(this);
  edtScale->setObjectName(QStringLiteral("edtScale"));
  edtScale->setRange(1, TLevelImage::MaxScale);
  edtScale->setSuffix(QStringLiteral(" x"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QFormLayout(this);
  layout->addRow(chkGrid);
  layout->addRow(QStringLiteral("&Scale:"), edtScale);
  layout->addRow(buttons);
  // Its fields alone make it so narrow that a window frame cuts its title short ("Expo...
  // mage"): room for the title besides the frame's icon and buttons.
  setMinimumWidth(std::max(layout->sizeHint().width(), TitleRoom(*this)));
}

int TExportImageForm::TitleRoom(const QWidget& dialog) {
  constexpr int FrameButtons = 150;
  return dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 3 / 2 + FrameButtons;
}
