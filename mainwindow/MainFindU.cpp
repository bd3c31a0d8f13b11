// The main window's Find: Edit > Find Code, Find Next and Find Previous, and what the Find dock
// asks of the window, all in this one file, where the window's levels are named.
#include "mainwindow/MainPrivate.h"

#include "mainwindow/TfindDockU.h"
#include "mainwindow/TfindLinkU.h"

class TMainFindHost : public TFindHost {
 public:
  explicit TMainFindHost(TMainForm& form) : Form(form) {}

  std::vector<TLevelDocument*> OpenLevels() override {
    std::vector<TLevelDocument*> levels = Form.EditorDocuments();
    levels.push_back(&Form.LibraryDocument());
    return levels;
  }

  TLevelDocument& ActiveLevel() override { return Form.ActiveLevelView()->Document(); }

  std::string GameFolder() override { return Form.GameFolder(); }

  // A level of the game folder that is not open yet comes in a tab of its own, or is already
  // open in one.
  TLevelDocument* OpenLevel(const std::string& fileName) override {
    return Form.OpenInNewTab(fileName);
  }

  void ShowCell(TLevelDocument& document, int col, int row) override {
    Form.ActivateDocument(document);
    TLevelView& view = Form.ViewOf(document);
    view.ShowCell(col, row);
    Form.SelectTool(Form.Tools.Find<TSelectTool>());
    Select(view, {col, row, col, row});
    Form.UseLevelView(view);
  }

  void LevelReplaced(TLevelDocument& document, const TCellRect& cells) override {
    Form.RedrawCells(document, cells);
    Form.LevelEdited(document);
  }

  void FinishGestures() override { Form.EndGestures(); }
  std::int16_t BufferCode() override { return EditBuffer->GetCell(0, 0); }
  void ShowStatus(const std::string& text) override { Form.ShowStatus(text); }

 private:
  TMainForm& Form;
};

void TMainForm::CreateFind() {
  dckFind = new TFindDock(this);
  dckFind->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                       QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::RightDockWidgetArea, dckFind);
  dckFind->hide();
  FindHost = std::make_unique<TMainFindHost>(*this);
  FindLink = std::make_unique<TFindLink>(*dckFind, *FindHost);
}

void TMainForm::FindCommand(int step) {
  if (!FindLink) {
    return;
  }
  if (step == 0) {
    FindLink->Open();
  } else {
    FindLink->Go(step);
  }
}
