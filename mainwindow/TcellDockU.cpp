#include "mainwindow/TcellDockU.h"

#include "mainwindow/StatusTextU.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr int LowBitsMask = (1 << TCellDock::BitCount) - 1;

bool IsBackground(std::int16_t code) {
  return static_cast<std::uint16_t>(code) < 0x3000;
}

}  // namespace

std::optional<std::int16_t> ParseHexCode(const QString& text) {
  const QString digits = text.trimmed();
  // Digits only: toUInt alone would also take a sign or a "0x" prefix.
  const auto isHexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
  if (digits.isEmpty() || digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(digits.toUInt(nullptr, 16)));
}

TCellDock::TCellDock(QWidget* parent) : QDockWidget("Cell", parent) {
  setObjectName("CellDock");
}

TCellDock::~TCellDock() {
  // The fields outlive this part of the dock: the hexadecimal field, losing the focus as the
  // dock goes, would report that it was left.
  if (HasFields()) {
    edtCode->disconnect(this);
    spnBits->disconnect(this);
  }
}

void TCellDock::setVisible(bool visible) {
  if (visible && !HasFields()) {
    BuildFields();
  }
  QDockWidget::setVisible(visible);
}

void TCellDock::BuildFields() {
  auto* body = new QWidget(this);
  auto* form = new QFormLayout(body);
  // In a narrow window a field goes below its name, so that the dock leaves the views room.
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);

  lblCell = new QLabel(body);
  form->addRow("Cell:", lblCell);

  auto* codeRow = new QHBoxLayout;
  edtCode = new QLineEdit(body);
  edtCode->setMaxLength(4);
  edtCode->setToolTip("The code in hexadecimal; Return applies it");
  // Wide enough for four digits and no more.
  edtCode->setMaximumWidth(edtCode->fontMetrics().horizontalAdvance("DDDDDD"));
  lblDecimal = new QLabel(body);
  codeRow->addWidget(edtCode);
  codeRow->addWidget(lblDecimal);
  codeRow->addStretch();
  form->addRow("Code:", codeRow);

  lblShows = new QLabel(body);
  form->addRow("Shows:", lblShows);

  // The highest bit on the left, as the bits of a number are written.
  auto* bitsRow = new QHBoxLayout;
  for (int i = BitCount - 1; i >= 0; --i) {
    chkBits[i] = new QCheckBox(QString::number(1 << i), body);
    chkBits[i]->setToolTip(QString("Bit %1 of the code").arg(i));
    bitsRow->addWidget(chkBits[i]);
    connect(chkBits[i], &QCheckBox::clicked, this, [this] { chkBitsClick(); });
  }
  bitsRow->addStretch();
  form->addRow("Low bits:", bitsRow);

  spnBits = new QSpinBox(body);
  spnBits->setRange(0, LowBitsMask);
  // A value typed digit by digit is one edit, made when the user confirms it.
  spnBits->setKeyboardTracking(false);
  form->addRow("Value:", spnBits);

  lblSelection = new QLabel(body);
  form->addRow(lblSelection);

  setWidget(body);
  connect(edtCode, &QLineEdit::returnPressed, this, [this] { edtCodeReturnPressed(); });
  connect(edtCode, &QLineEdit::editingFinished, this, [this] { edtCodeEditingFinished(); });
  connect(spnBits, &QSpinBox::valueChanged, this, [this](int bits) { spnBitsValueChanged(bits); });
  for (QObject* field : {static_cast<QObject*>(edtCode), static_cast<QObject*>(spnBits)}) {
    field->installEventFilter(this);
  }
  if (auto* spinText = spnBits->findChild<QLineEdit*>()) {
    spinText->installEventFilter(this);
  }
  ShowCellName();
  ShowCode();
  ShowSelectionSize();
}

bool TCellDock::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
      // Not taken here: the shortcut goes to the window's Undo and Redo.
      event->ignore();
      return true;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}

void TCellDock::ShowCell(int col, int row, std::int16_t code, const QString& level) {
  // The owner may show the cell on every change of the level, made by the user or not.
  const bool same = HasCell && col == Col && row == Row && code == Code && level == Level;
  if (same && HasFields() && edtCode->hasFocus() && edtCode->isModified()) {
    return;
  }
  HasCell = true;
  Col = col;
  Row = row;
  Level = level;
  Code = code;
  ShowCellName();
  ShowCode();
}

void TCellDock::ShowNoCell() {
  HasCell = false;
  Code = 0;
  ShowCellName();
  ShowCode();
}

void TCellDock::SetSelectionSize(int cells) {
  SelectionCells = cells;
  ShowSelectionSize();
}

void TCellDock::ShowCellName() {
  if (HasFields()) {
    const QString cell = QString("(%1, %2)").arg(Col).arg(Row);
    lblCell->setText(!HasCell          ? QString("none")
                     : Level.isEmpty() ? cell
                                       : QString("%1 in %2").arg(cell, Level));
  }
}

void TCellDock::ShowSelectionSize() {
  if (HasFields()) {
    lblSelection->setText(QString("applies to %1 cells").arg(SelectionCells));
    lblSelection->setVisible(SelectionCells > 1);
  }
}

void TCellDock::ShowCode() {
  if (!HasFields()) {
    return;
  }
  const auto value = static_cast<std::uint16_t>(Code);
  edtCode->setText(HasCell ? QString("%1").arg(value, 4, 16, QChar('0')).toUpper() : QString());
  edtCode->setEnabled(HasCell);
  lblDecimal->setText(HasCell ? QString("= %1").arg(value) : QString());
  lblShows->setText(HasCell ? QString::fromStdString(DescribeCode(Code)) : QString());
  const bool bitsApply = HasCell && IsBackground(Code);
  ShowBits(bitsApply ? value & LowBitsMask : 0);
  for (QCheckBox* box : chkBits) {
    box->setEnabled(bitsApply);
  }
  spnBits->setEnabled(bitsApply);
}

void TCellDock::ShowBits(int bits) {
  for (int i = 0; i < BitCount; ++i) {
    chkBits[i]->setChecked((bits >> i & 1) != 0);
  }
  const QSignalBlocker quiet(spnBits);
  spnBits->setValue(bits);
}

void TCellDock::BitsEdited(int bits) {
  ShowBits(bits);
  if (SelectionCells <= 1) {
    Code = static_cast<std::int16_t>((static_cast<std::uint16_t>(Code) & ~LowBitsMask) | bits);
    ShowCode();
  }
  if (OnBitsEdited) {
    OnBitsEdited(bits);
  }
}

void TCellDock::edtCodeReturnPressed() {
  const std::optional<std::int16_t> code = ParseHexCode(edtCode->text());
  if (!HasCell || !code) {
    ShowCode();
    return;
  }
  Code = *code;
  ShowCode();
  if (OnCodeEdited) {
    OnCodeEdited(*code);
  }
}

void TCellDock::edtCodeEditingFinished() {
  // Leaving the field without Return drops what was typed.
  ShowCode();
}

void TCellDock::chkBitsClick() {
  int bits = 0;
  for (int i = 0; i < BitCount; ++i) {
    bits |= chkBits[i]->isChecked() ? 1 << i : 0;
  }
  BitsEdited(bits);
}

void TCellDock::spnBitsValueChanged(int bits) {
  BitsEdited(bits);
}
