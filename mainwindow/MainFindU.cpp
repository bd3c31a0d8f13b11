// The main window's Find: Edit > Find Code, Find Next and Find Previous, and what the Find dock
// asks of the window, all in this one file, where the window's levels are named.
#include "mainwindow/MainPrivate.h"

#include "mainwindow/TfindDockU.h"
#include "mainwindow/TfindLinkU.h"

class TMainFindHost : public TFindHost {
 public:
  explicit TMainFindHost(TMainForm& form) : Form(form) {}

  std::vector<TLevelDocument*> OpenLevels() override {
    return {Form.EditorDoc.get(), Form.LibraryDoc.get()};
  }

  TLevelDocument& ActiveLevel() override {
    return Form.ActiveView != nullptr ? Form.ActiveView->Document() : *Form.EditorDoc;
  }

  std::string GameFolder() override { return Form.GameFolder(); }

  // The level when it is the one open; a window of one level has nowhere else to open it.
  TLevelDocument* OpenLevel(const std::string& fileName) override {
    for (TLevelDocument* document : OpenLevels()) {
      if (!document->Untitled() && QFileInfo(QString::fromStdString(document->FileName())) ==
                                       QFileInfo(QString::fromStdString(fileName))) {
        return document;
      }
    }
    Form.ShowStatus("\"" + fileName + "\" is not open");
    return nullptr;
  }

  void ShowCell(TLevelDocument& document, int col, int row) override {
    TLevelView& view = Form.ViewOf(document);
    view.ShowCell(col, row);
    Form.SelectTool(Form.Tools.Find<TSelectTool>());
    Select(view, {col, row, col, row});
    Form.ActiveView = &view;
  }

  void LevelReplaced(TLevelDocument& document, const TCellRect& cells) override {
    Form.ViewOf(document).RedrawCells(cells);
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
