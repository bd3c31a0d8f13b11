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
  for (TLevelDocument* document : {EditorDoc.get(), LibraryDoc.get()}) {
    if (const std::string notice = document ? document->TakeHistoryNotice() : ""; !notice.empty()) {
      ShowStatus(notice);
    }
  }
  if (EditorWatch) {
    EditorWatch->Follow();
  }
  if (CellLink) {
    CellLink->Refresh();
  }
  if (RecoveryLink) {
    RecoveryLink->DocumentsChanged();
  }
}

void TMainForm::UpdateModifiedLabel() {
  QStringList levels;
  for (const TLevelDocument* document : {EditorDoc.get(), LibraryDoc.get()}) {
    if (document != nullptr && document->Modified()) {
      levels << QString::fromStdString(document->Name());
    }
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
  QTimer::singleShot(0, this, [this, fileName = path.toStdString()] {
    if (Commands) {
      OpenFile(fileName);
    }
  });
}
