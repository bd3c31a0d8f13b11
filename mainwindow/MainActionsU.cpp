// The main window's menus and tool bar.
#include "mainwindow/MainPrivate.h"

// Export and Import, before Settings; the standard keys for Save As and Exit.
void TMainForm::BuildFileItems() {
  mnuFileRecent = new QMenu(QStringLiteral("Open &Recent"), this);
  mnuFileRecent->setToolTipsVisible(true);
  mnuFile->insertMenu(mnuFileSave, mnuFileRecent);
  connect(mnuFileRecent, &QMenu::aboutToShow, this, &TMainForm::RebuildRecentMenu);
  // Revert follows Save As; it has nothing to go back to while the level is untitled. Its
  // mnemonic is the v, as Open Recent has the R.
  const QList<QAction*> items = mnuFile->actions();
  const qsizetype after = items.indexOf(mnuFileSaveAs) + 1;
  mnuFileRevert = new QAction(QStringLiteral("Re&vert"), mnuFile);
  mnuFile->insertAction(after < items.size() ? items[after] : nullptr, mnuFileRevert);
  mnuFileRevert->setEnabled(false);
  QAction* before = mnuFileSettings;
  mnuFileExport = new QMenu(QStringLiteral("&Export"), this);
  mnuFileExportImage = mnuFileExport->addAction(QStringLiteral("&Image..."));
  mnuFileExportMap = mnuFileExport->addAction(QStringLiteral("&Tiled Map..."));
  mnuFileImport = new QMenu(QStringLiteral("&Import"), this);
  mnuFileImportMap = mnuFileImport->addAction(QStringLiteral("&Tiled Map..."));
  mnuFile->insertMenu(before, mnuFileExport);
  mnuFile->insertMenu(before, mnuFileImport);
  mnuFile->insertSeparator(before);
  mnuFileSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TMainForm::BuildEditItems() {
  const auto item = [this](const char* text, QKeySequence shortcut) {
    QAction* action = mnuEdit->addAction(QString::fromUtf8(text));
    action->setShortcut(shortcut);
    return action;
  };
  mnuEdit->addSeparator();
  mnuEditCut = item("Cu&t", QKeySequence::Cut);
  mnuEditCopy = item("&Copy", QKeySequence::Copy);
  mnuEditPaste = item("&Paste", QKeySequence::Paste);
  mnuEditDelete = item("&Delete", QKeySequence::Delete);
  mnuEditSelectAll = item("Select &All", QKeySequence::SelectAll);
  mnuEditDeselect = item("Select &None", QKeySequence(Qt::Key_Escape));
}

// The tools, as a menu before Help and as a tool bar above the views; one is checked.
void TMainForm::BuildToolsMenu() {
  mnuTools = new QMenu(QStringLiteral("&Tools"), this);
  MainMenu1->insertMenu(mnuHelp->menuAction(), mnuTools);
  tbTools = new QToolBar(QStringLiteral("Tools"), this);
  tbTools->setObjectName(QStringLiteral("tbTools"));
  tbTools->setMovable(false);
  tbTools->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, tbTools);
  auto* group = new QActionGroup(this);
  const TToolDrawings drawings = ToolDrawings.get();
  for (std::size_t i = 0; i < Tools.All().size(); ++i) {
    const TTool& tool = *Tools.All()[i];
    QAction* action = mnuTools->addAction(QString::fromUtf8(tool.Text()));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(QString::fromUtf8(tool.Shortcut())));
    action->setIcon(ToolIcon(drawings[i]));
    action->setToolTip(QString("%1 (%2)").arg(QString::fromUtf8(tool.Text()).remove('&'),
                                              QString::fromUtf8(tool.Shortcut())));
    action->setChecked(&tool == &Tools.ActiveTool());
    group->addAction(action);
    tbTools->addAction(action);
    mnuToolsItems.push_back(action);
  }
  mnuTools->addSeparator();
  mnuToolsSkipZero = mnuTools->addAction(QStringLiteral("S&kip Code 0 When Stamping"));
  mnuToolsSkipZero->setCheckable(true);
  mnuView = new QMenu(QStringLiteral("&View"), this);
  MainMenu1->insertMenu(mnuTools->menuAction(), mnuView);
  const auto check = [this](const char* text) {
    QAction* action = mnuView->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    return action;
  };
  mnuViewToolBar = check("&Tool Bar");
  mnuViewStampPreview = check("Show Stamp &Preview");
  mnuViewCodeBits = check("Show Code &Bits");
  mnuViewCellDock = check("Cell &Inspector");
  // Shown and hidden from the View menu alone, so that the menu and the preference agree.
  dckCell = new TCellDock(this);
  dckCell->setObjectName(QStringLiteral("dckCell"));
  dckCell->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::RightDockWidgetArea, dckCell);
  dckCell->hide();
}

// Zooming the view under the pointer, the grid and the library's height, after the View menu's
// own items.
void TMainForm::BuildZoomItems() {
  const auto item = [this](const char* text, std::initializer_list<QKeySequence> keys) {
    QAction* action = mnuView->addAction(QString::fromUtf8(text));
    action->setShortcuts(QList<QKeySequence>(keys));
    return action;
  };
  mnuView->addSeparator();
  // Ctrl and "=" as well, the key "+" shares on many keyboards.
  mnuViewZoomIn = item(
      "&Zoom In", {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mnuViewZoomOut = item("Zoom &Out", {QKeySequence(QKeySequence::ZoomOut)});
  mnuViewActualSize = item("&Actual Size", {QKeySequence(Qt::CTRL | Qt::Key_0)});
  mnuViewFit = item("&Fit", {});
  mnuViewOverview = item("O&verview", {});
  mnuViewOverview->setCheckable(true);
  dckOverview = new QDockWidget(QStringLiteral("Overview"), this);
  dckOverview->setObjectName(QStringLiteral("dckOverview"));
  dckOverview->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  Overview = new TLevelOverview(*sbxEditor, *imgEditor, dckOverview);
  dckOverview->setWidget(Overview);
  addDockWidget(Qt::RightDockWidgetArea, dckOverview);
  dckOverview->hide();
  mnuView->addSeparator();
  mnuViewShowGrid = item("Show &Grid", {QKeySequence(Qt::CTRL | Qt::Key_G)});
  mnuViewShowGrid->setCheckable(true);
  mnuViewLibraryHeight = item("Cycle Library &Height", {});
  // F9 itself is seen by the form's key handler, as it always was; the menu only names it.
  mnuViewLibraryHeight->setShortcut(QKeySequence(Qt::Key_F9));
  mnuViewLibraryHeight->setShortcutContext(Qt::WidgetShortcut);
}
