// The main window's menus, built in one place from one table: each row an item with its text,
// keys, handler and when it can be chosen, a separator, a submenu, or the tool box's tools.
#include "mainwindow/MainPrivate.h"
#include "mainwindow/TshortcutsFormU.h"
#include "mainwindow/TuserManualU.h"

namespace {

using F = TMainForm;

// A null in puts the menu on the menu bar itself; otherwise it becomes a submenu of the menu that
// in points to. The third argument says which member of the form receives the new QMenu. An empty
// onShow means that nothing is run when the menu opens.
TMenuRow Menu(QMenu* F::*in, const char* text, QMenu* F::*menu, TMenuHandler onShow = {}) {
  // The values go in by position, here and in Item: In, Text, Menu, Item, Keys, Handler,
  // EnabledWhen. The nullptr leaves Item unset, and a set Menu is what marks the row as a menu.
  return {in, text, menu, nullptr, {}, std::move(onShow)};
}

// The handler is called with the form and the chosen action, so a member function taking a
// QObject* and a lambda taking both fit alike. It must not be empty, as AddItem connects it
// without a test. Without enabledWhen the item stays enabled, since UpdateActions passes over it.
TMenuRow Item(QMenu* F::*in, const char* text, QAction* F::*item, TMenuHandler handler,
              QList<QKeySequence> keys = {}, TEnabledWhen enabledWhen = {}) {
  return {in, text, nullptr, item, std::move(keys), std::move(handler), std::move(enabledWhen)};
}

// Qt flips the check before it emits triggered, so the handler already finds the new state in the
// action.
TMenuRow Check(QMenu* F::*in, const char* text, QAction* F::*item, TMenuHandler handler,
               QList<QKeySequence> keys = {}) {
  TMenuRow row = Item(in, text, item, std::move(handler), std::move(keys));
  row.Checkable = true;
  return row;
}

// A row with neither Menu nor Item is read as a separator. Its in must name a menu that exists by
// then, as the menu bar is no choice here.
TMenuRow Separator(QMenu* F::*in) {
  return {in};
}

// Menu and Item are both null here too, so only the flag tells this row from a separator.
TMenuRow ToolItems(QMenu* F::*in) {
  TMenuRow row{in};
  row.ToolItems = true;
  return row;
}

// Only with a folder to list.
TMenuRow LevelsItem() {
  TMenuRow row = Check(&F::mnuView, "&Levels", &F::mnuViewLevels, &F::mnuViewLevelsClick);
  // Check takes no condition, so it is set on the finished row. The null test matters because
  // BuildMenus evaluates the conditions at its end, whether or not the dock has been made.
  row.EnabledWhen = [](const F& f) {
    return f.dckLevels != nullptr && !f.dckLevels->Folder().empty();
  };
  return row;
}

// A bare key such as Qt::Key_F8 converts to a QKeyCombination as well, so single keys and chords
// are written the same way.
QKeySequence Keys(QKeyCombination combination) {
  return QKeySequence(combination);
}

}  // namespace

// The table is made at the first call and then lives until the program ends. The connections made
// from it rely on that, as they keep references to its rows. The handlers and conditions get the
// form as an argument, so no row is tied to one form.
const std::vector<TMenuRow>& TMainForm::MenuRows() {
  // Cut, Copy and Delete take the selection; without one they would do nothing.
  static const TEnabledWhen Selected = [](const F& f) { return f.HasSelection(); };
  // CompareLink is empty until CreateCompare has run, which counts as no differences. Later
  // changes reach the two items through OnStateChanged, which calls UpdateActions.
  static const TEnabledWhen hasDifferences = [](const F& f) {
    return f.CompareLink && f.CompareLink->HasRows();
  };
  static const TEnabledWhen hasTabs = [](const F& f) { return f.Tabs && f.Tabs->Count() > 1; };
  // The order of the rows is the order on screen, and also a rule: a menu's row must come before
  // the rows that name it as their in. The "&File" row fills mnuFile, for example, and only then
  // can "&New" be added to it.
  static const std::vector<TMenuRow> rows{
      Menu(nullptr, "&File", &F::mnuFile),
      Item(&F::mnuFile, "&New", &F::mnuFileNew, &F::mnuFileNewClick, {Keys(Qt::CTRL | Qt::Key_N)}),
      Item(&F::mnuFile, "&Open...", &F::mnuFileOpen, &F::mnuFileOpenClick,
           {Keys(Qt::CTRL | Qt::Key_O)}),
      Item(&F::mnuFile, "Open in New &Tab...", &F::mnuFileOpenInNewTab,
           [](F& f, QObject*) { f.OpenInNewTabClick(); }, {Keys(Qt::CTRL | Qt::Key_T)}),
      // The game folder; its check item is in the Levels dock's menu as well.
      Item(&F::mnuFile, "Open Fo&lder...", &F::mnuFileOpenFolder, &F::mnuFileOpenFolderClick,
           {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}),
      Check(&F::mnuFile, "Reopen This Folder at S&tart", &F::mnuFolderReopenAtStart,
            &F::mnuFolderReopenAtStartClick),
      Menu(&F::mnuFile, "Open &Recent", &F::mnuFileRecent,
           [](F& f, QObject*) {
             // Rebuilt each time it opens, so that a file that has gone since shows disabled.
             f.RebuildRecentMenu();
           }),
      Item(&F::mnuFile, "&Save", &F::mnuFileSave, &F::mnuFileSaveClick,
           {Keys(Qt::CTRL | Qt::Key_S)}),
      Item(&F::mnuFile, "Save &As...", &F::mnuFileSaveAs, &F::mnuFileSaveAsClick,
           {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
      Item(
          &F::mnuFile, "Save A&ll", &F::mnuFileSaveAll, [](F& f, QObject*) { f.SaveAll(); }, {},
          [](const F& f) { return f.AnyModified(); }),
      Item(&F::mnuFile, "Close Ta&b", &F::mnuFileCloseTab,
           [](F& f, QObject*) { f.CloseDocument(f.EditorDocument()); },
           {Keys(Qt::CTRL | Qt::Key_W)}),
      Item(
          &F::mnuFile, "Next Tab", &F::mnuFileNextTab, [](F& f, QObject*) { f.SwitchTab(1); },
          {Keys(Qt::CTRL | Qt::Key_Tab), Keys(Qt::CTRL | Qt::Key_PageDown)}, hasTabs),
      Item(
          &F::mnuFile, "Previous Tab", &F::mnuFilePreviousTab,
          [](F& f, QObject*) { f.SwitchTab(-1); },
          {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), Keys(Qt::CTRL | Qt::Key_PageUp)}, hasTabs),
      // Nothing to go back to while the level is untitled. Its mnemonic is the v, as Open
      // Recent has the R.
      Item(&F::mnuFile, "Re&vert", &F::mnuFileRevert, &F::mnuFileRevertClick, {},
           [](const F& f) { return f.EditorDoc != nullptr && !f.EditorDoc->Untitled(); }),
      // The compare of the editor level with another level, or with a merge's conflicts.
      Separator(&F::mnuFile),
      Item(&F::mnuFile, "Compare &With...", &F::mnuFileCompare, &F::mnuFileCompareClick),
      Item(&F::mnuFile, "Compare With Save&d Version", &F::mnuFileCompareSaved,
           &F::mnuFileCompareSavedClick, {},
           [](const F& f) { return f.EditorDoc != nullptr && !f.EditorDoc->Untitled(); }),
      Item(&F::mnuFile, "Next Di&fference", &F::mnuFileNextDifference,
           &F::mnuFileNextDifferenceClick, {Keys(Qt::Key_F8)}, hasDifferences),
      Item(&F::mnuFile, "&Previous Difference", &F::mnuFilePreviousDifference,
           &F::mnuFilePreviousDifferenceClick, {Keys(Qt::SHIFT | Qt::Key_F8)}, hasDifferences),
      Item(&F::mnuFile, "Stop &Comparing", &F::mnuFileStopComparing, &F::mnuFileStopComparingClick,
           {}, [](const F& f) { return f.CompareLink && f.CompareLink->Active(); }),
      Separator(&F::mnuFile),
      Menu(&F::mnuFile, "&Export", &F::mnuFileExport),
      Item(&F::mnuFileExport, "&Image...", &F::mnuFileExportImage,
           [](F& f, QObject*) { f.Exports->ExportImage(); }),
      Item(&F::mnuFileExport, "&Tiled Map...", &F::mnuFileExportMap,
           [](F& f, QObject*) { f.Exports->ExportTiledMap(); }),
      Menu(&F::mnuFile, "&Import", &F::mnuFileImport),
      Item(&F::mnuFileImport, "&Tiled Map...", &F::mnuFileImportMap,
           [](F& f, QObject*) { f.Exports->ImportTiledMap(); }),
      Separator(&F::mnuFile),
      Item(&F::mnuFile, "Settings...", &F::mnuFileSettings, &F::mnuFileSettingsClick),
      Separator(&F::mnuFile),
      Item(&F::mnuFile, "E&xit", &F::mnuFileExit, &F::mnuFileExitClick,
           {Keys(Qt::CTRL | Qt::Key_Q)}),

      Menu(nullptr, "&Edit", &F::mnuEdit),
      Item(&F::mnuEdit, "&Undo", &F::mnuEditUndo, &F::mnuEditUndoClick,
           {Keys(Qt::CTRL | Qt::Key_Z)}, [](const F& f) { return !f.UndoStepName(false).empty(); }),
      Item(&F::mnuEdit, "&Redo", &F::mnuEditRedo, &F::mnuEditRedoClick,
           {Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Keys(Qt::CTRL | Qt::Key_Y)},
           [](const F& f) { return !f.UndoStepName(true).empty(); }),
      Separator(&F::mnuEdit),
      Item(&F::mnuEdit, "Cu&t", &F::mnuEditCut, &F::mnuEditCutClick,
           {QKeySequence(QKeySequence::Cut)}, Selected),
      Item(&F::mnuEdit, "&Copy", &F::mnuEditCopy, &F::mnuEditCopyClick,
           {QKeySequence(QKeySequence::Copy)}, Selected),
      Item(&F::mnuEdit, "&Paste", &F::mnuEditPaste, &F::mnuEditPasteClick,
           {QKeySequence(QKeySequence::Paste)}),
      Item(&F::mnuEdit, "&Delete", &F::mnuEditDelete, &F::mnuEditDeleteClick,
           {QKeySequence(QKeySequence::Delete)}, Selected),
      Item(&F::mnuEdit, "Select &All", &F::mnuEditSelectAll, &F::mnuEditSelectAllClick,
           {QKeySequence(QKeySequence::SelectAll)}),
      Item(&F::mnuEdit, "Select &None", &F::mnuEditDeselect, &F::mnuEditDeselectClick,
           {Keys(Qt::Key_Escape)}),
      Separator(&F::mnuEdit),
      Item(&F::mnuEdit, "&Find Code...", &F::mnuEditFind, [](F& f, QObject*) { f.FindCommand(0); },
           {Keys(Qt::CTRL | Qt::Key_F)}),
      Item(&F::mnuEdit, "Find Ne&xt", &F::mnuEditFindNext, [](F& f, QObject*) { f.FindCommand(1); },
           {Keys(Qt::Key_F3)}),
      Item(&F::mnuEdit, "Find Pre&vious", &F::mnuEditFindPrevious,
           [](F& f, QObject*) { f.FindCommand(-1); }, {Keys(Qt::SHIFT | Qt::Key_F3)}),

      // The grid may have changed in the settings dialog since the menu was last open.
      Menu(nullptr, "&View", &F::mnuView,
           [](F& f, QObject*) {
             // setChecked does not emit triggered, so bringing the check up to date does not run
             // mnuViewShowGridClick.
             f.mnuViewShowGrid->setChecked(Settings != nullptr && Settings->DrawGrid);
           }),
      Check(&F::mnuView, "&Tool Bar", &F::mnuViewToolBar, &F::mnuViewToolBarClick),
      Check(&F::mnuView, "Show Stamp &Preview", &F::mnuViewStampPreview,
            &F::mnuViewStampPreviewClick),
      Check(&F::mnuView, "Show Code &Bits", &F::mnuViewCodeBits, &F::mnuViewCodeBitsClick),
      Check(&F::mnuView, "Cell &Inspector", &F::mnuViewCellDock, &F::mnuViewCellDockClick),
      Separator(&F::mnuView),
      // Ctrl and "=" as well, the key "+" shares on many keyboards.
      Item(&F::mnuView, "&Zoom In", &F::mnuViewZoomIn,
           [](F& f, QObject*) { f.ZoomTarget().ZoomIn(); },
           {QKeySequence(QKeySequence::ZoomIn), Keys(Qt::CTRL | Qt::Key_Equal)}),
      Item(&F::mnuView, "Zoom &Out", &F::mnuViewZoomOut,
           [](F& f, QObject*) { f.ZoomTarget().ZoomOut(); }, {QKeySequence(QKeySequence::ZoomOut)}),
      Item(&F::mnuView, "&Actual Size", &F::mnuViewActualSize,
           [](F& f, QObject*) { f.ZoomTarget().ZoomTo(ActualSize); }, {Keys(Qt::CTRL | Qt::Key_0)}),
      Item(&F::mnuView, "&Fit", &F::mnuViewFit, [](F& f, QObject*) { f.ZoomTarget().Fit(); }),
      Check(&F::mnuView, "O&verview", &F::mnuViewOverview, &F::mnuViewOverviewClick),
      LevelsItem(),
      Separator(&F::mnuView),
      Check(&F::mnuView, "Show &Grid", &F::mnuViewShowGrid, &F::mnuViewShowGridClick,
            {Keys(Qt::CTRL | Qt::Key_G)}),
      Item(&F::mnuView, "Cycle Library &Height", &F::mnuViewLibraryHeight,
           [](F& f, QObject*) { f.CycleLibraryHeight(); }, {Keys(Qt::Key_F9)}),

      Menu(nullptr, "&Tools", &F::mnuTools),
      ToolItems(&F::mnuTools),
      Separator(&F::mnuTools),
      Check(&F::mnuTools, "S&kip Code 0 When Stamping", &F::mnuToolsSkipZero,
            &F::mnuToolsSkipZeroClick),

      Menu(nullptr, "&Help", &F::mnuHelp),
      // Help itself, read from the menus and the docs: F1 is kept for the manual.
      Item(&F::mnuHelp, "&User Manual", &F::mnuHelpManual,
           [](F& f, QObject*) { OpenUserManual(&f); }, {Keys(Qt::Key_F1)}),
      Item(&F::mnuHelp, "&Keyboard Shortcuts...", &F::mnuHelpShortcuts,
           [](F& f, QObject*) {
             TShortcutsForm form(ShortcutsOf(*f.MainMenu1), &f);
             ShowModal(form);
           }),
      Separator(&F::mnuHelp),
      Item(&F::mnuHelp, "&About...", &F::About1, &F::About1Click),
  };
  return rows;
}

// One pass over the table makes everything, so this is to be called once; a second call would add
// each menu again. MainMenu1 must exist already.
void TMainForm::BuildMenus() {
  for (const TMenuRow& row : MenuRows()) {
    // The cast gives both branches the same type. QWidget is enough, as only its addAction is used
    // through this pointer.
    QWidget* in = row.In == nullptr ? static_cast<QWidget*>(MainMenu1) : this->*row.In;
    // Tested first: with its Menu and Item null, a tools row would otherwise end up as a
    // separator.
    if (row.ToolItems) {
      AddToolItems(*(this->*row.In));
    } else if (row.Menu != nullptr) {
      // The window is the parent and owns the menu, since adding its menuAction hands over no
      // ownership. It is also how ShowKeysInToolTips finds the menu among the window's children.
      QMenu* menu = new QMenu(QString::fromUtf8(row.Text), this);
      in->addAction(menu->menuAction());
      // Stored at once, because the next row may already name this menu as its in.
      this->*row.Menu = menu;
      if (row.Handler) {
        // aboutToShow comes before the menu is drawn, so what the handler changes is seen in the
        // same opening. The captured reference is to the row in the static table, not to the
        // loop's variable.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, &row] { row.Handler(*this, menu); });
      }
    } else if (row.Item == nullptr) {
      (this->*row.In)->addSeparator();
    } else {
      AddItem(*(this->*row.In), row);
    }
  }
  // F9 itself is seen by the form's key handler, as it always was; the menu only names it.
  mnuViewLibraryHeight->setShortcutContext(Qt::WidgetShortcut);
  // Walks the actions that exist now, so it has to follow the loop.
  ShowKeysInToolTips();
  // New actions start enabled; this gives them their first true state. Each item with a condition
  // must have been made by now, as its pointer is used unchecked.
  UpdateActions();
}

// Qt menus do not show their items' tool tips unless told to. The search goes through submenus as
// well.
void TMainForm::ShowKeysInToolTips() {
  for (QMenu* menu : findChildren<QMenu*>()) {
    menu->setToolTipsVisible(true);
    for (QAction* action : menu->actions()) {
      // shortcut gives the first key of an item's list. Separators and items without keys have
      // none and keep the tool tip they had.
      if (!action->shortcut().isEmpty()) {
        action->setToolTip(KeyToolTip(*action));
      }
    }
  }
}

// The action belongs to the menu; the form's member only points to it.
void TMainForm::AddItem(QMenu& menu, const TMenuRow& row) {
  QAction* action = menu.addAction(QString::fromUtf8(row.Text));
  // The menu shows the first key, but all of them work: Next Tab shows Ctrl+Tab and also answers
  // to Ctrl+PageDown. An empty list leaves the item without a key.
  action->setShortcuts(row.Keys);
  action->setCheckable(row.Checkable);
  // Connected to triggered and not to toggled, so a check set by code does not run the handler,
  // while a click or a key does.
  connect(action, &QAction::triggered, this, [this, action, &row] { row.Handler(*this, action); });
  this->*row.Item = action;
}

// Called again whenever the selection, the documents or the compare change, not just when a menu
// opens: a disabled action ignores its keys too, so an outdated state would block a shortcut.
// BuildMenus must have made the items first.
void TMainForm::UpdateActions() {
  for (const TMenuRow& row : MenuRows()) {
    // Rows without a condition are left alone, so a state set elsewhere is not overwritten.
    if (row.EnabledWhen) {
      (this->*row.Item)->setEnabled(row.EnabledWhen(*this));
    }
  }
}
