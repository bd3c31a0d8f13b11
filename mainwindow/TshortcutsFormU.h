// Help > Keyboard Shortcuts: every menu item that has a key, grouped by the menu it is in. The
// list is read from the menus when the dialog opens, so that it shows the keys the window has.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTreeWidget;

struct TShortcutEntry {
  // The menu's title, a submenu after its menu: "File > Export".
  QString Menu;
  // The item's text, without its mnemonic and the dots of an item that asks more.
  QString Item;
  // All its keys as the desktop names them: "Ctrl+Shift+Z, Ctrl+Y".
  QString Keys;
};

// The items of the bar's menus and submenus that have a key, in the order the menus show them.
std::vector<TShortcutEntry> ShortcutsOf(const QMenuBar& bar);
// A menu item's or menu's text as a tool tip or a list shows it: "Save As" for "Save &As...".
QString PlainText(const QString& text);
// An item's tool tip with its first key: "Bucket Fill (F)"; its plain text when it has none.
QString KeyToolTip(const QAction& action);

class TShortcutsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TShortcutsForm(std::vector<TShortcutEntry> entries, QWidget* parent = nullptr);

  // Shows only the items whose menu, text or keys hold `text`, ignoring case; a menu none of
  // whose items is shown is hidden with them.
  void ApplyFilter(const QString& text);

  QLineEdit* edtFilter;
  // A top-level row a menu, its rows the items: text and keys.
  QTreeWidget* lstShortcuts;
};
