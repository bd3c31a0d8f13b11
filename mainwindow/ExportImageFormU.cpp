#include "mainwindow/ExportImageFormU.h"

#include "level/TlevelImageU.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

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
}
