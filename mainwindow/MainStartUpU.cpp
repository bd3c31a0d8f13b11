// The main window's start-up and geometry: the palette and the levels it begins with, the
// preferences, the window's place and size and its split panes.
#include "level/TgameFolderU.h"
#include "mainwindow/MainPrivate.h"

#include <algorithm>

namespace {

// Gives a splitter's first pane an exact size. The second pane stretches, so it takes whatever
// is left, now and whenever the window is resized or first laid out. Any stored value is taken:
// the splitter fits what it is given to the window.
void SetFirstPaneSize(QSplitter& splitter, int size) {
  std::int64_t total = 0;
  for (int s : splitter.sizes()) {
    total += s;
  }
  const int first = AcceptedPaneSize(size);
  splitter.setSizes({first, std::max(AcceptedPaneSize(total - first), 1)});
}

// What the command line asked of the window, kept until the window is made.
TMainForm::TStartAssets& StartAssets() {
  static TMainForm::TStartAssets start;
  return start;
}

TScreenLayout CurrentScreens() {
  TScreenLayout layout;
  for (const QScreen* screen : QGuiApplication::screens()) {
    layout.Screens.push_back(screen->geometry());
  }
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    layout.Available = primary->availableGeometry();
  }
  return layout;
}

}  // namespace

void TMainForm::FinishStartUpDrawing() {
  if (StartUpDrawing == nullptr) {
    return;
  }
  const std::unique_ptr<TLevelsDrawing> drawing = std::move(StartUpDrawing);
  for (TImage* image : {imgLibrary, imgEditor}) {
    image->FinishBeforeUse(nullptr);
  }
  drawing->Finish();
}

void TMainForm::ApplyPrefs() {
  Prefs = std::make_unique<TEditorPrefs>();
  Recent = std::make_unique<TRecentFiles>();
  OpenTabs = std::make_unique<TOpenTabs>();
  RebuildRecentMenu();
  Tools.Options.SkipZero = Prefs->Get(TPref::SkipZero);
  Tools.Options.ShowStampPreview = Prefs->Get(TPref::StampPreview);
  Tools.Options.ShowCodeBits = Prefs->Get(TPref::CodeBits);
  mnuToolsSkipZero->setChecked(Tools.Options.SkipZero);
  mnuViewToolBar->setChecked(Prefs->Get(TPref::ToolBar));
  mnuViewStampPreview->setChecked(Tools.Options.ShowStampPreview);
  mnuViewCodeBits->setChecked(Tools.Options.ShowCodeBits);
  tbTools->setVisible(Prefs->Get(TPref::ToolBar));
  mnuViewCellDock->setChecked(Prefs->Get(TPref::CellDock));
  dckCell->setVisible(Prefs->Get(TPref::CellDock));
  mnuViewOverview->setChecked(Prefs->Get(TPref::Overview));
  dckOverview->setVisible(Prefs->Get(TPref::Overview));
  CreateZooms();
}

// The editor level starts empty and untitled in the one tab, the library comes from the program
// directory; the views and the commands work on them from here on.
void TMainForm::CreateLevels() {
  CreateTabs();
  UpdateTitle();
  LibraryDoc = std::make_unique<TLevelDocument>("Library");
  LibraryLevel = &LibraryDoc->Level();
  LibraryDoc->SetUndoLimit(Prefs->UndoLimitBytes());
  TViewHost& viewHost = *this;
  TCommandHost& commandHost = *this;
  Commands =
      std::make_unique<TCommands>(commandHost, *EditorDoc, *LibraryDoc, OpenDialog1, SaveDialog1);
  Commands->OpenLibrary(Chosen.Library);
  Exports = std::make_unique<TExportCommands>(commandHost, *Commands, *EditorDoc, Chosen.Palette);
  for (TFileDialog* dialog : {static_cast<TFileDialog*>(&Exports->ImageDialog),
                              static_cast<TFileDialog*>(&Exports->MapDialog),
                              static_cast<TFileDialog*>(&Exports->ImportDialog)}) {
    dialog->InitialDir = OpenDialog1.InitialDir;
  }
  RecoveryLink = std::make_unique<TRecoveryLink>(
      commandHost, *LibraryDoc, [this](TLevelDocument& d) { Commands->Edited(d); },
      [this]() -> TLevelDocument& { return AddTab(); });
  Tabs->SetRecovery(RecoveryLink.get());
  // Told once the window is up, so that the box has the window it speaks of behind it.
  QTimer::singleShot(0, this, [this] {
    if (Commands) {
      Commands->ReportStartUpProblems();
      RecoveryLink->Offer();
      // After a file named on the command line, which is shown then.
      QTimer::singleShot(0, this, [this] {
        if (Commands) {
          ReopenTabs();
        }
      });
    }
  });
  TTool& picker = Tools.Find<TPickerTool>();
  EditorView =
      std::make_unique<TLevelView>(*EditorDoc, *imgEditor, *imgPalette, EditorRect, *EditBuffer,
                                   viewHost, Tools.ActiveTool(), picker, Tools.Options);
  LibraryView =
      std::make_unique<TLevelView>(*LibraryDoc, *imgLibrary, *imgPalette, LibraryRect, *EditBuffer,
                                   viewHost, Tools.ActiveTool(), picker, Tools.Options);
  CellLink = std::make_unique<TCellDockLink>(*dckCell);
  CreateCompare();
  CreateFind();
}

void TMainForm::StartWith(TStartAssets start) {
  StartAssets() = std::move(start);
}

// The command line's palette and library, then the folder it names or, when the user asked for
// that, the one open last.
TAssetPlaces TMainForm::StartUpPlaces() {
  const TStartAssets& start = StartAssets();
  TAssetPlaces places;
  places.PaletteOption = start.Palette;
  places.LibraryOption = start.Library;
  places.GameFolder =
      start.Folder.empty() ? TFolderMemory::FolderToReopen() : FolderPathName(start.Folder);
  places.ProgramDirectory = ProgramDirectory();
  places.DataFolder = TUserFiles(places.ProgramDirectory).DataFolder();
  places.ProgramLibrary = LibraryFileName(places.ProgramDirectory);
  return places;
}

std::future<TBitmapFile> TMainForm::ReadPaletteAhead(const std::string& fileName) {
  return std::async(std::launch::async, [fileName] { return ReadBitmapFile(fileName); });
}

void TMainForm::LoadPalette() {
  ShowPalette([this] { return PaletteFile.get(); });
}

// A palette that cannot be loaded is reported, and the editor carries on with a black palette
// so that every view and command still has what it needs.
void TMainForm::ShowPalette(const std::function<TBitmapFile()>& read) {
  try {
    imgPalette->LoadPicture(read());
  } catch (const std::exception& error) {
    QImage black(256, 480, QImage::Format_RGB32);
    black.fill(Qt::black);
    imgPalette->SetPicture(black);
    ShowException(error);
  }
  // A palette of the wrong size still loads; the user is told what is wrong with it, and where
  // it comes from when it is not the program's own.
  const std::string note = PaletteNote();
  lblStatusPalette->setText(QString::fromStdString(note));
  lblStatusPalette->setVisible(!note.empty());
}

std::string TMainForm::PaletteNote() const {
  return PaletteInUseNote(Chosen, imgPalette->PictureNote());
}

void TMainForm::SetOuterGeometry(int left, int top, int width, int height) {
  const TWindowLimits limits = Limits();
  const QSize outer = AcceptedOuterSize(width, height, limits);
  move(left, top);
  resize(outer.shrunkBy(limits.Frame));
  if (isVisible()) {
    PendingOuterGeometry.reset();
  } else {
    PendingOuterGeometry = QRect(QPoint(left, top), outer);
  }
}

TWindowLimits TMainForm::Limits() const {
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  return {minimumSize().expandedTo(minimumSizeHint()), maximumSize(), frame};
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  ApplyPendingOuterGeometry();
  KeepDocksToAShare();
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  ApplyPendingOuterGeometry();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyPendingOuterGeometry();
  KeepDocksToAShare();
}

// A dock widened by the user, or one from a wider window, keeps the level views their room
// once the window narrows: each side's docks take at most this share of the width, unless
// their contents need more.
void TMainForm::KeepDocksToAShare() {
  constexpr const char* WatchedProperty = "KeptToAShare";
  const QList<QDockWidget*> all = findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
  for (QDockWidget* dock : all) {
    if (!dock->property(WatchedProperty).toBool()) {
      dock->setProperty(WatchedProperty, true);
      connect(
          dock, &QDockWidget::visibilityChanged, this, [this] { KeepDocksToAShare(); },
          Qt::QueuedConnection);
    }
  }
  for (const Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea}) {
    QList<QDockWidget*> docks;
    int share = DockSideShare(width());
    for (QDockWidget* dock : all) {
      if (dock->isVisible() && !dock->isFloating() && dockWidgetArea(dock) == area) {
        docks.append(dock);
        share = std::max(share, dock->minimumSizeHint().width());
      }
    }
    const bool tooWide = std::any_of(docks.begin(), docks.end(), [share](const QDockWidget* dock) {
      return dock->width() > share;
    });
    if (tooWide) {
      const QList<int> widths(docks.size(), share);
      resizeDocks(docks, widths, Qt::Horizontal);
    }
  }
}

// Under a window manager the frame is not there at the first show: it comes when the manager
// takes the window into a frame of its own. The outer geometry asked for is made good once the
// frame is known, the place included, since the manager may have put the client area where the
// frame was meant to go. Without a window manager there is never a frame, and the client area
// already has the outer geometry.
void TMainForm::ApplyPendingOuterGeometry() {
  if (!PendingOuterGeometry || !isVisible()) {
    return;
  }
  if (isMaximized()) {
    PendingOuterGeometry.reset();
    return;
  }
  const QMargins frame = Limits().Frame;
  if (frame.isNull()) {
    WaitForFrame();
    return;
  }
  const QRect outer = *PendingOuterGeometry;
  PendingOuterGeometry.reset();
  if (frameGeometry() != outer) {
    move(outer.topLeft());
    resize(outer.size().shrunkBy(frame));
  }
}

// A few looks over the first second after the show; without a window manager no frame comes, and
// the client area has the outer geometry already.
void TMainForm::WaitForFrame() {
  constexpr int Looks = 40;
  constexpr int LookEveryMs = 25;
  if (FrameWait == nullptr) {
    FrameWait = new QTimer(this);
    FrameWait->setSingleShot(true);
    FrameWait->setInterval(LookEveryMs);
    FrameWaitsLeft = Looks;
    connect(FrameWait, &QTimer::timeout, this, [this] {
      if (--FrameWaitsLeft > 0) {
        ApplyPendingOuterGeometry();
      }
    });
  }
  if (FrameWaitsLeft > 0 && !FrameWait->isActive()) {
    FrameWait->start();
  }
}

void TMainForm::ApplyDesignedGeometry() {
  move(246, 160);
  resize(750, 550 + MainMenu1->sizeHint().height());
  SetLeftPanelWidth(280);
  SetPaletteHeight(300);
  SetLibraryHeight(133);
}

void TMainForm::ApplyRememberedGeometry() {
  const TWindowGeometry stored{Settings->Left, Settings->Top, Settings->Width, Settings->Height};
  const QRect outer = RememberedOuterRect(stored, CurrentScreens(), Limits());
  SetOuterGeometry(outer.left(), outer.top(), outer.width(), outer.height());
  if (Settings->Maximized) {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  SetLeftPanelWidth(Settings->SplitLeftRight);
  SetPaletteHeight(Settings->SplitLeft);
  SetLibraryHeight(Settings->SplitRight);
}

int TMainForm::ClientHeight() const {
  return height() - MainMenu1->height();
}

void TMainForm::SetLeftPanelWidth(int width) {
  SetFirstPaneSize(*spltLeftRight, width);
}

void TMainForm::SetPaletteHeight(int height) {
  SetFirstPaneSize(*spltLeft, height);
}

void TMainForm::SetLibraryHeight(int height) {
  SetFirstPaneSize(*spltRight, height);
}

void TMainForm::StoreGeometry() {
  Settings->SplitLeftRight = pnlLeft->width();
  Settings->SplitLeft = sbxPalette->height();
  Settings->SplitRight = sbxLibrary->height();
  Settings->Maximized = isMaximized();
  setWindowState(windowState() & ~Qt::WindowMaximized);
  const QRect frame = frameGeometry();
  Settings->Left = frame.left();
  Settings->Top = frame.top();
  Settings->Width = frame.width();
  Settings->Height = frame.height();
}
