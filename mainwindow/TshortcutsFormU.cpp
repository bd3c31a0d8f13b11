/*
 * Gathers the keyed items of a menu bar and lists them in a dialog that can be filtered.
 * ShortcutsOf walks the menus recursively into a flat vector, each entry carrying the path of its
 * menu; the constructor turns that vector into a two-level tree, and ApplyFilter later only hides
 * and shows rows, so nothing is rebuilt while the user types. PlainText cleans the texts for the
 * list and for KeyToolTip alike.
 */
#include "mainwindow/TshortcutsFormU.h"

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

QString KeysOf(const QAction& action) {
  QStringList keys;
  for (const QKeySequence& key : action.shortcuts()) {
    keys << key.toString(QKeySequence::NativeText);
  }
  return keys.join(", ");
}

// Goes depth first, so entries keep the order of the menus. An action that opens a submenu only
// lengthens the path and is never an entry itself: "&Export" inside "&File" passes "File > Export"
// down.
void AddShortcuts(const QList<QAction*>& actions, const QString& menu,
                  std::vector<TShortcutEntry>& entries) {
  for (QAction* action : actions) {
    if (auto* submenu = action->menu<QMenu*>()) {
      const QString title = PlainText(submenu->title());
      AddShortcuts(submenu->actions(), menu.isEmpty() ? title : menu + " > " + title, entries);
    } else if (!action->isSeparator() && !action->shortcuts().isEmpty()) {
      entries.push_back({menu, PlainText(action->text()), KeysOf(*action)});
    }
  }
}

// One matching column is enough; a heading row has one column, an item row has two.
bool Matches(const QTreeWidgetItem& row, const QString& text) {
  for (int column = 0; column < row.columnCount(); ++column) {
    if (row.text(column).contains(text, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<TShortcutEntry> ShortcutsOf(const QMenuBar& bar) {
  std::vector<TShortcutEntry> entries;
  AddShortcuts(bar.actions(), QString(), entries);
  return entries;
}

QString PlainText(const QString& text) {
  QString plain = text;
  // "&&" is a shown ampersand; a single one marks the mnemonic.
  plain.replace("&&", QChar(0xE000)).remove('&').replace(QChar(0xE000), "&");
  if (plain.endsWith("...")) {
    plain.chop(3);
  }
  return plain;
}

QString KeyToolTip(const QAction& action) {
  const QString text = PlainText(action.text());
  if (action.shortcut().isEmpty()) {
    return text;
  }
  // Both values go in with one arg call, so a "%1" or "%2" inside the item's text is left as it
  // is.
  return QString("%1 (%2)").arg(text, action.shortcut().toString(QKeySequence::NativeText));
}

TShortcutsForm::TShortcutsForm(std::vector<TShortcutEntry> entries, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Keyboard Shortcuts");
  auto* layout = new QVBoxLayout(this);
  auto* filterLabel = new QLabel("&Filter:", this);
  edtFilter = new QLineEdit(this);
  edtFilter->setObjectName("edtFilter");
  edtFilter->setPlaceholderText("Type part of a command or a key");
  edtFilter->setClearButtonEnabled(true);
  filterLabel->setBuddy(edtFilter);
  lstShortcuts = new QTreeWidget(this);
  lstShortcuts->setObjectName("lstShortcuts");
  lstShortcuts->setHeaderLabels({"Command", "Shortcut"});
  lstShortcuts->setRootIsDecorated(false);
  lstShortcuts->setSelectionMode(QAbstractItemView::NoSelection);
  auto* close = new QPushButton("Close", this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(filterLabel);
  layout->addWidget(edtFilter);
  layout->addWidget(lstShortcuts);
  layout->addWidget(close, 0, Qt::AlignRight);

  QTreeWidgetItem* group = nullptr;
  for (TShortcutEntry& entry : entries) {
    // Only the latest heading is compared, so a new one starts at each change of menu in the
    // entries' order.
    if (group == nullptr || group->text(0) != entry.Menu) {
      group = new QTreeWidgetItem(lstShortcuts, {entry.Menu});
      QFont bold = group->font(0);
      bold.setBold(true);
      group->setFont(0, bold);
      group->setFirstColumnSpanned(true);
    }
    // The parent row owns the new one. Moving is fine because the vector is the constructor's own
    // copy and these two strings are not read again.
    new QTreeWidgetItem(group, {std::move(entry.Item), std::move(entry.Keys)});
  }
  lstShortcuts->expandAll();
  lstShortcuts->resizeColumnToContents(0);
  lstShortcuts->setColumnWidth(0, lstShortcuts->columnWidth(0) + 24);
  connect(edtFilter, &QLineEdit::textChanged, this, &TShortcutsForm::ApplyFilter);
  resize(420, 480);
}

// An empty text is contained in every string, so clearing the field brings all rows back.
void TShortcutsForm::ApplyFilter(const QString& text) {
  for (int i = 0; i < lstShortcuts->topLevelItemCount(); ++i) {
    QTreeWidgetItem& group = *lstShortcuts->topLevelItem(i);
    // A menu's name shows all its items.
    const bool wholeGroup = Matches(group, text);
    bool anyShown = false;
    for (int j = 0; j < group.childCount(); ++j) {
      const bool shown = wholeGroup || Matches(*group.child(j), text);
      group.child(j)->setHidden(!shown);
      anyShown = anyShown || shown;
    }
    group.setHidden(!anyShown);
  }
}
