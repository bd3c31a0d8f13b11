// The main window's part of the Levels dock: what it asks of the window, the folder it shows,
// the palette it draws with, and its View item.
#include "mainwindow/MainPrivate.h"
#include "mainwindow/TlevelsDockU.h"

// The dock's requests, answered by the window: a level opens as File > Open does, or in a tab of
// its own beside the others.
class TMainLevelsHost : public TLevelsHost {
 public:
  explicit TMainLevelsHost(TMainForm& form) : Form(form) {}

  std::vector<TLevelDocument*> OpenDocuments() override {
    std::vector<TLevelDocument*> open = Form.EditorDocuments();
    open.push_back(&Form.LibraryDocument());
    return open;
  }
  void OpenLevel(const std::string& fileName) override { Form.OpenFile(fileName); }
  void OpenLevelBeside(const std::string& fileName) override { Form.OpenInNewTab(fileName); }

 private:
  TMainForm& Form;
};

void TMainForm::CreateLevelsDock() {
  LevelsHost = std::make_unique<TMainLevelsHost>(*this);
  dckLevels = new TLevelsDock(*LevelsHost, this);
  addDockWidget(Qt::RightDockWidgetArea, dckLevels);
  dckLevels->hide();
}

// The folder's own choice sits with the folder's list, as well as in the File menu.
void TMainForm::AddLevelsMenuItems() {
  dckLevels->Menu()->addAction(mnuFolderReopenAtStart);
}

void TMainForm::ShowLevelsOf(const std::string& folder) {
  dckLevels->ShowFolder(folder);
  LevelsPaletteChanged();
  dckLevels->setVisible(!folder.empty());
  mnuViewLevels->setChecked(!folder.empty());
  UpdateActions();
}

void TMainForm::LevelsPaletteChanged() {
  dckLevels->SetPalette(imgPalette->Picture());
}

void TMainForm::mnuViewLevelsClick(QObject*) {
  dckLevels->setVisible(mnuViewLevels->isChecked());
}
