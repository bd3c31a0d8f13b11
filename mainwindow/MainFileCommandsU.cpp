// The main window's File commands beyond the ones Main.cpp hands to the commands: the file
// dialogs, the title, the recent list, drops, and what the window shows of its documents.
#include "mainwindow/MainPrivate.h"

namespace {

constexpr const char* WorldFilter =
    "World Files (*.vt?)|*.vt1;*.vt2;*.vt3;*.vt0|All Files (*.*)|*.*";
constexpr const char* StartFileName = "worldal?.vt?";

// The one local file a drag carries, or an empty text when it carries anything else.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
      !data->urls()[0].isLocalFile()) {
    return {};
  }
  const QString path = data->urls()[0].toLocalFile();
  return QFileInfo(path).isDir() ? QString() : path;
}

}  // namespace

void TMainForm::SetUpDialogs() {
  for (TFileDialog* dialog :
       {static_cast<TFileDialog*>(&OpenDialog1), static_cast<TFileDialog*>(&SaveDialog1)}) {
    dialog->DefaultExt = "vt1";
    dialog->FileName = StartFileName;
    dialog->Filter = WorldFilter;
  }
  OpenDialog1.Title = "Open Level";
  OpenDialog1.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
  SaveDialog1.Title = "Save Level";
  SaveDialog1.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing;
}

void TMainForm::OpenInNewTabClick() {
  EndGestures();
  OpenDialog1.FileName = StartFileName;
  if (OpenDialog1.Execute(this)) {
    OpenInNewTab(OpenDialog1.FileName);
  }
  OpenDialog1.InitialDir = ExtractFilePath(OpenDialog1.FileName);
}

void TMainForm::UpdateTitle() {
  ZoomOf(TZoomView::Editor).SetTitle(QString::fromStdString("Editor - " + EditorLevel->FileName));
}

void TMainForm::DocumentsChanged() {
  UpdateTitle();
  UpdateEditMenu();
  UpdateModifiedLabel();
  if (CompareLink) {
    CompareLink->Refresh();
  }
  UpdateActions();
  for (TLevelDocument* document : {EditorDoc, LibraryDoc.get()}) {
    if (const std::string notice = document ? document->TakeHistoryNotice() : ""; !notice.empty()) {
      ShowStatus(notice);
    }
  }
  if (Tabs) {
    Tabs->Refresh();
  }
  if (CellLink) {
    CellLink->Refresh();
  }
  if (RecoveryLink) {
    RecoveryLink->DocumentsChanged();
  }
  if (dckLevels) {
    dckLevels->DocumentsChanged();
  }
}

// With several tabs, each modified one is named by its file.
void TMainForm::UpdateModifiedLabel() {
  const bool byFile = Tabs && Tabs->Count() > 1;
  std::vector<const TLevelDocument*> documents;
  if (Tabs) {
    const std::vector<TLevelDocument*> tabs = Tabs->Documents();
    documents.assign(tabs.begin(), tabs.end());
  }
  documents.push_back(LibraryDoc.get());
  QStringList levels;
  for (const TLevelDocument* document : documents) {
    if (document == nullptr || !document->Modified()) {
      continue;
    }
    levels << (byFile && document != LibraryDoc.get()
                   ? QFileInfo(QString::fromStdString(document->FileName())).fileName()
                   : QString::fromStdString(document->Name()));
  }
  lblStatusModified->setText(QStringLiteral("Unsaved changes: ") +
                             levels.join(QStringLiteral(", ")));
  lblStatusModified->setVisible(!levels.isEmpty());
}

void TMainForm::FileUsed(const std::string& fileName) {
  try {
    Recent->Add(fileName);
  } catch (const EIniFileException& error) {
    ShowStatus(std::string("The recent files cannot be kept: ") + error.what());
  }
  RebuildRecentMenu();
}

// The items' tool tips give the whole paths.
void TMainForm::RebuildRecentMenu() {
  mnuFileRecent->clear();
  mnuFileRecent->setToolTipsVisible(true);
  int number = 0;
  for (const std::string& fileName : Recent->Files()) {
    const QString path = QString::fromStdString(fileName);
    QString name = QString::fromStdString(TRecentFiles::ShownName(fileName))
                       .replace('&', QStringLiteral("&&"));
    ++number;
    const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
    QAction* item = mnuFileRecent->addAction(key + ' ' + name);
    item->setToolTip(path);
    item->setEnabled(QFileInfo::exists(path));
    // A level's item can open in a new tab as well (MainTabsU); a folder's only as the folder.
    if (!TRecentFiles::IsFolderEntry(fileName)) {
      item->setData(path);
    }
    connect(item, &QAction::triggered, this, [this, fileName] {
      if (TRecentFiles::IsFolderEntry(fileName)) {
        OpenGameFolder(TRecentFiles::FolderOf(fileName));
      } else {
        Commands->OpenFile(fileName);
      }
    });
  }
  mnuFileRecent->addSeparator();
  mnuFileRecentClear = mnuFileRecent->addAction(QStringLiteral("&Clear Recent Files"));
  mnuFileRecentClear->setEnabled(number > 0);
  connect(mnuFileRecentClear, &QAction::triggered, this, [this] {
    try {
      Recent->Clear();
    } catch (const EIniFileException& error) {
      ShowException(error);
    }
  });
  AddReopenTabsItem();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

// Opened once the drop is over: the save prompt must not hold the program the file came from.
void TMainForm::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) {
    return;
  }
  event->acceptProposedAction();
  // Unsaved changes stay where they are: the file comes in a tab of its own.
  QTimer::singleShot(0, this, [this, fileName = path.toStdString()] {
    if (Commands && EditorDoc->Modified()) {
      OpenInNewTab(fileName);
    } else if (Commands) {
      OpenFile(fileName);
    }
  });
}

void TMainForm::AddReopenTabsItem() {
  mnuFileRecent->addSeparator();
  mnuFileRecentReopenTabs = mnuFileRecent->addAction(QStringLiteral("Reopen &Tabs at Start"));
  mnuFileRecentReopenTabs->setCheckable(true);
  mnuFileRecentReopenTabs->setChecked(OpenTabs && OpenTabs->Reopen());
  mnuFileRecentReopenTabs->setToolTip(
      QStringLiteral("The levels open in tabs when the editor closes come back at its next start"));
  connect(mnuFileRecentReopenTabs, &QAction::toggled, this, [this](bool reopen) {
    try {
      OpenTabs->SetReopen(reopen);
    } catch (const EIniFileException& error) {
      ShowException(error);
    }
  });
}

// The tabs' files, when the user chose to have them back; untitled levels have no file to
// come back from.
void TMainForm::RememberTabs() {
  if (!OpenTabs || !OpenTabs->Reopen() || !Tabs) {
    return;
  }
  std::vector<std::string> files;
  int active = 0;
  for (const TLevelDocument* document : Tabs->Documents()) {
    if (document == EditorDoc) {
      active = static_cast<int>(files.size());
    }
    if (!document->Untitled()) {
      files.push_back(document->FileName());
    }
  }
  try {
    OpenTabs->Store(files, active);
  } catch (const EIniFileException& error) {
    ShowException(error);
  }
}

// The first file goes into the tab the editor starts with while that is still empty and
// untitled; a file that has gone since is left out, and the status bar says so. A level named
// on the command line, or restored, stays the one shown.
void TMainForm::ReopenTabs() {
  if (!OpenTabs || !OpenTabs->Reopen() || OpenTabs->Files().empty()) {
    return;
  }
  TLevelDocument* shown = EditorDoc->Untitled() && !EditorDoc->Modified() ? nullptr : EditorDoc;
  const bool keepShown = shown != nullptr;
  int gone = 0;
  for (std::size_t i = 0; i < OpenTabs->Files().size(); ++i) {
    const std::string& fileName = OpenTabs->Files()[i];
    if (!QFileInfo::exists(QString::fromStdString(fileName))) {
      ++gone;
      continue;
    }
    TLevelDocument* document = nullptr;
    if (Tabs->Count() == 1 && EditorDoc->Untitled() && !EditorDoc->Modified()) {
      document = Commands->OpenWithoutPrompt(fileName) ? EditorDoc : nullptr;
    } else {
      document = OpenInNewTab(fileName);
    }
    if (static_cast<int>(i) == OpenTabs->Active() && document != nullptr && !keepShown) {
      shown = document;
    }
  }
  if (shown != nullptr) {
    ActivateDocument(*shown);
  }
  if (gone > 0) {
    ShowStatus(std::to_string(gone) +
               " of the tabs open at the last close cannot be opened again: " +
               (gone == 1 ? "its file has" : "their files have") + " gone");
  }
}
