// The main window's Tools: the active tool of both level views and the tools' options.
#include "mainwindow/MainPrivate.h"
#include "mainwindow/TscrollBarStyleU.h"

// Above the views; it holds the tools' items.
void TMainForm::CreateToolBar() {
  tbTools = new QToolBar(QStringLiteral("Tools"), this);
  tbTools->setObjectName(QStringLiteral("tbTools"));
  tbTools->setMovable(false);
  tbTools->setIconSize(QSize(16, 16));
  // Its first paint is part of the window's first; its edge lines stay on the GUI thread.
  tbTools->setStyle(&TScrollBarStyle::Shared());
  addToolBar(Qt::TopToolBarArea, tbTools);
}

// One item a tool, in the menu and on the tool bar, as the tool describes itself; one is checked.
void TMainForm::AddToolItems(QMenu& menu) {
  auto* group = new QActionGroup(this);
  const TToolDrawings drawings = ToolDrawings.get();
  for (std::size_t i = 0; i < Tools.All().size(); ++i) {
    TTool& tool = *Tools.All()[i];
    QAction* action = menu.addAction(QString::fromUtf8(tool.Text()));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(QString::fromUtf8(tool.Shortcut())));
    action->setIcon(ToolIcon(drawings[i]));
    action->setChecked(&tool == &Tools.ActiveTool());
    group->addAction(action);
    tbTools->addAction(action);
    connect(action, &QAction::triggered, this, [this, &tool] { SelectTool(tool); });
    mnuToolsItems.push_back(action);
  }
}

void TMainForm::SelectTool(TTool& tool) {
  EndGestures();
  Tools.SetActive(tool);
  EditorView->SetTool(tool);
  LibraryView->SetTool(tool);
  for (std::size_t i = 0; i < mnuToolsItems.size(); ++i) {
    mnuToolsItems[i]->setChecked(Tools.All()[i].get() == &tool);
  }
  RefreshPointer();
}

void TMainForm::mnuToolsSkipZeroClick(QObject*) {
  TogglePref(*mnuToolsSkipZero, TPref::SkipZero, [this](bool on) { Tools.Options.SkipZero = on; });
}
