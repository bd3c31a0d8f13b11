// The main window's editor tabs: opening a level in a tab of its own, switching, closing with the
// save prompt, Save All, the prompts on exit, and the place each tab's view was left at.
#include "mainwindow/MainPrivate.h"

#include <QTabBar>

void TMainForm::CreateTabs() {
  tabEditor = new QTabBar(Form->pnlEditorArea);
  tabEditor->setObjectName(QStringLiteral("tabEditor"));
  // The keys switch tabs; the focus goes on moving between the views as it always did.
  tabEditor->setFocusPolicy(Qt::NoFocus);
  Form->layEditorArea->insertWidget(1, tabEditor);
  TCommandHost& commandHost = *this;
  Tabs = std::make_unique<TDocumentTabs>(*tabEditor, commandHost, Prefs->UndoLimitBytes(),
                                         [this](TLevelDocument& d) { return ReloadTab(d); });
  Tabs->OnPicked = [this](TLevelDocument& d) { ActivateDocument(d); };
  Tabs->OnCloseAsked = [this](TLevelDocument& d) { CloseDocument(d); };
  EditorDoc = &Tabs->Active();
  EditorLevel = &EditorDoc->Level();
  EditorWatch = &Tabs->WatchOf(*EditorDoc);
}

std::vector<TLevelDocument*> TMainForm::EditorDocuments() {
  return Tabs->Documents();
}

TLevelDocument& TMainForm::AddTab() {
  TLevelDocument& document = Tabs->Add();
  ActivateDocument(document);
  return document;
}

void TMainForm::DropTab(TLevelDocument& document) {
  Commands->Forget(document);
  Tabs->Remove(document);
  DocumentsChanged();
}

// The watch of a tab in the background shows that tab before its level is loaded again.
bool TMainForm::ReloadTab(TLevelDocument& document) {
  ActivateDocument(document);
  return Commands->ReloadEditor();
}

void TMainForm::ShowDocument(TLevelDocument& document) {
  ActivateDocument(document);
}

bool TMainForm::ShowOpenTab(const std::string& fileName) {
  TLevelDocument* open = Tabs->Find(fileName);
  if (open == nullptr || open == EditorDoc) {
    return false;
  }
  ActivateDocument(*open);
  return true;
}

TLevelDocument* TMainForm::OpenInNewTab(const std::string& fileName) {
  EndGestures();
  if (TLevelDocument* open = Tabs->Find(fileName)) {
    ActivateDocument(*open);
    return open;
  }
  TLevelDocument& previous = *EditorDoc;
  TLevelDocument& document = AddTab();
  if (Commands->OpenWithoutPrompt(fileName)) {
    return &document;
  }
  ActivateDocument(previous);
  DropTab(document);
  return nullptr;
}

void TMainForm::ActivateDocument(TLevelDocument& document) {
  if (&document == EditorDoc || Tabs->IndexOf(document) < 0) {
    return;
  }
  EndGestures();
  StoreViewPlace();
  Tabs->SetActive(document);
  EditorDoc = &document;
  EditorLevel = &document.Level();
  EditorWatch = &Tabs->WatchOf(document);
  Commands->SetEditor(document);
  Exports->SetEditor(document);
  if (CompareLink) {
    CompareLink->Stop();
  }
  EditorView->SetDocument(document);
  ApplyViewPlace();
  DocumentsChanged();
  RefreshPointer();
}

void TMainForm::StoreViewPlace() {
  TViewPlace& place = Tabs->PlaceOf(*EditorDoc);
  place.Known = true;
  place.Zoom = ZoomOf(TZoomView::Editor).Zoom();
  place.Scroll = {sbxEditor->horizontalScrollBar()->value(),
                  sbxEditor->verticalScrollBar()->value()};
}

// A tab shown for the first time keeps the zoom of the one before, from the top left.
void TMainForm::ApplyViewPlace() {
  const TViewPlace& place = Tabs->PlaceOf(*EditorDoc);
  if (place.Known) {
    ZoomOf(TZoomView::Editor).ZoomAbout(place.Zoom, QPointF(0, 0));
  }
  sbxEditor->horizontalScrollBar()->setValue(place.Scroll.x());
  sbxEditor->verticalScrollBar()->setValue(place.Scroll.y());
}

// A tab in the background without changes goes without being shown; one with changes is shown
// for its prompt.
bool TMainForm::CloseDocument(TLevelDocument& document) {
  if (Tabs->IndexOf(document) < 0) {
    return false;
  }
  if (&document != EditorDoc && !document.Modified()) {
    EndGestures();
    DropTab(document);
    return true;
  }
  ActivateDocument(document);
  if (!Commands->ConfirmSaveEditor()) {
    return false;
  }
  if (Tabs->Count() == 1) {
    Commands->Renew();
    return true;
  }
  const int index = Tabs->IndexOf(document);
  ActivateDocument(Tabs->At(index + 1 < Tabs->Count() ? index + 1 : index - 1));
  DropTab(document);
  return true;
}

void TMainForm::SwitchTab(int step) {
  const int count = Tabs->Count();
  ActivateDocument(Tabs->At(((Tabs->IndexOf(*EditorDoc) + step) % count + count) % count));
}

void TMainForm::SaveAll() {
  EndGestures();
  TLevelDocument& shown = *EditorDoc;
  for (TLevelDocument* document : Tabs->Documents()) {
    if (!document->Modified()) {
      continue;
    }
    ActivateDocument(*document);
    Commands->Save();
    if (document->Modified()) {
      return;
    }
  }
  ActivateDocument(shown);
  Commands->SaveLibraryChanges();
}

// With one tab, exactly the prompts the window always asked.
bool TMainForm::CanCloseAll() {
  if (Tabs->Count() == 1) {
    return Commands->CanClose();
  }
  EndGestures();
  for (TLevelDocument* document : Tabs->Documents()) {
    if (!document->Modified()) {
      continue;
    }
    ActivateDocument(*document);
    if (!Commands->ConfirmSaveEditor()) {
      return false;
    }
  }
  return Commands->ConfirmSaveLibrary();
}

bool TMainForm::AnyModified() const {
  const std::vector<TLevelDocument*> documents =
      Tabs ? Tabs->Documents() : std::vector<TLevelDocument*>{};
  return (LibraryDoc && LibraryDoc->Modified()) ||
         std::any_of(documents.begin(), documents.end(),
                     [](const TLevelDocument* d) { return d->Modified(); });
}

// Released over one of the recent files with the middle button, or the left with Ctrl.
bool TMainForm::RecentMenuClick(QObject* watched, QEvent& event) {
  if (watched != mnuFileRecent || event.type() != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto& click = static_cast<const QMouseEvent&>(event);
  const bool newTab =
      click.button() == Qt::MiddleButton ||
      (click.button() == Qt::LeftButton && click.modifiers().testFlag(Qt::ControlModifier));
  const QAction* item = mnuFileRecent->actionAt(click.position().toPoint());
  if (!newTab || item == nullptr || !item->isEnabled() || !item->data().isValid()) {
    return false;
  }
  const std::string fileName = item->data().toString().toStdString();
  mnuFileRecent->hide();
  mnuFile->hide();
  QTimer::singleShot(0, this, [this, fileName] {
    if (Commands) {
      OpenInNewTab(fileName);
    }
  });
  return true;
}
