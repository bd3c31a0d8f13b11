// The main window's Tools: the active tool of both level views and the tools' options.
#include "mainwindow/MainPrivate.h"

void TMainForm::SelectTool(TTool& tool) {
  EndGestures();
  Tools.SetActive(tool);
  EditorView->SetTool(tool);
  LibraryView->SetTool(tool);
  for (std::size_t i = 0; i < mnuToolsItems.size(); ++i) {
    mnuToolsItems[i]->setChecked(Tools.All()[i].get() == &tool);
  }
}

void TMainForm::mnuToolsSkipZeroClick(QObject*) {
  TogglePref(*mnuToolsSkipZero, TPref::SkipZero, [this](bool on) { Tools.Options.SkipZero = on; });
}
