/*
 * Turns each recovery copy into three strings of display text, lists them in a modal-style dialog
 * and records which button ended it. The constructor takes its rows from RecoveryRowTexts, which
 * passes the file cell through DisplayedName. The three buttons all end in Choose, which stores
 * the answer before it closes the dialog, so a caller reads Choice() once the dialog has finished.
 */
#include "mainwindow/RecoveryFormU.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Covers the C0 controls, DEL with the C1 controls, and the Unicode marks, embeddings, overrides
// and isolates that set text direction.
bool Hidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string DisplayedName(const std::string& name) {
  QString shown;
  // Works on whole code points, so a character stored as a surrogate pair is tested once and
  // copied back intact.
  for (const char32_t c : QString::fromStdString(name).toUcs4()) {
    if (Hidden(c)) {
      shown += QStringLiteral("\\u") +
               QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      shown += QString::fromUcs4(&c, 1);
    }
  }
  return shown.toStdString();
}

std::vector<std::string> RecoveryRowTexts(const TRecoveryCopy& copy) {
  const std::string level = copy.Slot == TRecoverySlot::Library ? "Library" : "Editor";
  // The problem text goes through the same escaping as a file name, since it lands in the same
  // cell.
  const std::string file =
      DisplayedName(copy.Damaged ? "(damaged: " + copy.Problem + ")" : copy.FileName);
  // A time of zero or less counts as unknown and leaves the cell empty instead of showing a date
  // around 1970.
  const std::string time = copy.Time > 0 ? QDateTime::fromSecsSinceEpoch(copy.Time)
                                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                               .toStdString()
                                         : std::string();
  return {level, file, time};
}

TRecoveryForm::TRecoveryForm(const std::vector<TRecoveryCopy>& copies, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Recover Levels"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      QStringLiteral("An editor that ended without closing left these levels with unsaved "
                     "changes. Restore loads them as modified levels; Discard deletes the "
                     "copies; Later keeps them for the next start."),
      this);
  text->setWordWrap(true);
  layout->addWidget(text);
  lstCopies = new QTreeWidget(this);
  lstCopies->setHeaderLabels(
      {QStringLiteral("Level"), QStringLiteral("File"), QStringLiteral("Time")});
  lstCopies->setRootIsDecorated(false);
  lstCopies->setSelectionMode(QAbstractItemView::NoSelection);
  for (const TRecoveryCopy& copy : copies) {
    QStringList row;
    for (const std::string& cell : RecoveryRowTexts(copy)) {
      row << QString::fromStdString(cell);
    }
    // The tree takes ownership of the item.
    lstCopies->addTopLevelItem(new QTreeWidgetItem(row));
  }
  lstCopies->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(lstCopies);
  auto* buttons = new QDialogButtonBox(this);
  btnRestore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
  btnDiscard = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
  btnLater = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
  btnRestore->setDefault(true);
  layout->addWidget(buttons);
  connect(btnRestore, &QPushButton::clicked, this, [this] { Choose(TRecoveryChoice::Restore); });
  connect(btnDiscard, &QPushButton::clicked, this, [this] { Choose(TRecoveryChoice::Discard); });
  connect(btnLater, &QPushButton::clicked, this, [this] { Choose(TRecoveryChoice::Later); });
  resize(560, 240);
}

void TRecoveryForm::Choose(TRecoveryChoice choice) {
  Chosen = choice;
  // Restore and Discard both give Accepted, so the result code alone cannot tell them apart.
  // Escape closes the dialog without coming here, and Chosen then keeps its initial Later.
  done(choice == TRecoveryChoice::Later ? QDialog::Rejected : QDialog::Accepted);
}
