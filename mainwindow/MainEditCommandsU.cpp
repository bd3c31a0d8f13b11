// The main window's Edit commands: the selection's Cut, Copy, Paste and Delete, Select All
// and None, and the Undo and Redo items' texts.
#include "mainwindow/MainPrivate.h"

TLevelView* TMainForm::ActiveLevelView() const {
  if (!ActiveViews) {
    return EditorView.get();
  }
  return ActiveViews->Level() == TZoomView::Library ? LibraryView.get() : EditorView.get();
}

void TMainForm::UseLevelView(TLevelView& view) {
  if (ActiveViews) {
    ActiveViews->Used(&view == LibraryView.get() ? TZoomView::Library : TZoomView::Editor);
  }
}

TLevelView* TMainForm::SelectionView() const {
  TLevelView* view = ActiveLevelView();
  return view != nullptr && !view->Selection().Empty() ? view : nullptr;
}

void TMainForm::SelectionChanged() {
  UpdateActions();
}

void TMainForm::SelectByKeys(TLevelView& view, const TCellRect& cells) {
  TTool& select = Tools.Find<TSelectTool>();
  if (&Tools.ActiveTool() != &select) {
    SelectTool(select);
  }
  UseLevelView(view);
  Select(view, cells);
}

void TMainForm::mnuEditCopyClick(QObject*) {
  EndGestures();
  if (TLevelView* view = SelectionView(); view != nullptr && CopySelection(*view)) {
    PutBlockOnClipboard(TClipBlock::FromBuffer(*EditBuffer));
  }
}

void TMainForm::mnuEditCutClick(QObject*) {
  EndGestures();
  if (TLevelView* view = SelectionView(); view != nullptr && CopySelection(*view)) {
    PutBlockOnClipboard(TClipBlock::FromBuffer(*EditBuffer));
    ClearSelection(*view, "Cut");
    RefreshPointer();
  }
}

void TMainForm::mnuEditDeleteClick(QObject*) {
  EndGestures();
  if (TLevelView* view = SelectionView(); view != nullptr) {
    ClearSelection(*view, "Delete");
    RefreshPointer();
  }
}

// The whole level of the active level view, in the select tool.
void TMainForm::mnuEditSelectAllClick(QObject*) {
  SelectTool(Tools.Find<TSelectTool>());
  Select(*ActiveLevelView(), {0, 0, LevelWidth - 1, LevelHeight - 1});
  RefreshPointer();
}

// The other level keeps its selection, as each level keeps its own undo steps.
void TMainForm::mnuEditDeselectClick(QObject*) {
  EndGestures();
  DropSelection(*ActiveLevelView());
  RefreshPointer();
}

// The clipboard's block becomes the buffer, ready to stamp.
void TMainForm::mnuEditPasteClick(QObject*) {
  EndGestures();
  TClipBlock block;
  std::string reason;
  if (!TakeBlockFromClipboard(block, reason) || !block.ToBuffer(*EditBuffer)) {
    ShowStatus(reason.empty() ? "The clipboard holds no block of tile codes" : reason);
    return;
  }
  // The preview shows the block as a level view would draw it.
  ShowBufferCells();
  BufferChanged();
  SelectTool(Tools.Find<TStampTool>());
  // Said last: what the pointer's place tells would otherwise cover it.
  ShowStatus(PasteStatusText(block.Width, block.Height));
}

std::string TMainForm::UndoStepName(bool redo) const {
  const TLevelDocument* target = UndoRedoTarget(redo);
  if (target == nullptr) {
    return {};
  }
  return redo ? target->RedoName() : target->UndoName();
}

const TLevelDocument* TMainForm::UndoRedoTarget(bool redo) const {
  if (!Commands) {
    return nullptr;
  }
  return redo ? Commands->RedoTarget() : Commands->UndoTarget();
}

// Whether they can be chosen is the menus' table's to say. Each names its own level, as Undo
// and Redo may act on different ones.
void TMainForm::UpdateEditMenu() {
  const auto levelName = [this](bool redo) -> std::string {
    const TLevelDocument* target = UndoRedoTarget(redo);
    return target != nullptr ? target->Name() : "Editor";
  };
  mnuEditUndo->setText(QString::fromStdString(UndoMenuText(UndoStepName(false), levelName(false))));
  mnuEditRedo->setText(QString::fromStdString(RedoMenuText(UndoStepName(true), levelName(true))));
}
