#include "mainwindow/Main.h"

#include "level/TclipBlockU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/TclipboardU.h"
#include "mainwindow/TrecoveryLinkU.h"
#include "mainwindow/TwindowGeometryU.h"
#include "platform/Applicationu.h"
#include "platform/Tinifileu.h"
#include "platform/TuserFilesU.h"
#include "settings/Tsettingsu.h"
#include "ui_Main.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <tuple>

TEditBuffer* EditBuffer = nullptr;
TEditLevel* EditorLevel = nullptr;
TEditLevel* LibraryLevel = nullptr;
int LibraryHeightStep = 0;
TMainForm* MainForm = nullptr;

namespace {

constexpr const char* WorldFilter =
    "World Files (*.vt?)|*.vt1;*.vt2;*.vt3;*.vt0|All Files (*.*)|*.*";
constexpr const char* StartFileName = "worldal?.vt?";
constexpr int PreviewSize = 256;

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

std::string PaletteFileName() {
  return ProgramDirectory() + "tilepalette.bmp";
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

// Each level picture is drawn in this many bands of rows at start-up, each on a helper thread.
constexpr int StartUpDrawBands = 3;

// ---- Construction -----------------------------------------------------------------------------

TMainForm::TMainForm() : Form(std::make_unique<Ui::TMainForm>()) {
  Form->setupUi(this);
  setAcceptDrops(true);
  BindComponents();
  BindEvents();
  SetUpDialogs();
  ApplyDesignedGeometry();
  InstallHooks();
}

TMainForm::~TMainForm() {
  FinishStartUpDrawing();
  RemoveHooks();
  // Before the view it watches, which goes with the window's other children.
  delete dckOverview;
  dckOverview = nullptr;
  hide();
  FormDestroy(this);
  if (MainForm == this) {
    MainForm = nullptr;
  }
}

void TMainForm::DoCreate() {
  FormCreate(this);
}

void TMainForm::BindComponents() {
  MainMenu1 = Form->MainMenu1;
  mnuFile = Form->mnuFile;
  mnuFileNew = Form->mnuFileNew;
  mnuFileOpen = Form->mnuFileOpen;
  mnuFileSave = Form->mnuFileSave;
  mnuFileSaveAs = Form->mnuFileSaveAs;
  mnuFileSettings = Form->mnuFileSettings;
  mnuFileExit = Form->mnuFileExit;
  mnuEdit = Form->mnuEdit;
  mnuEditUndo = Form->mnuEditUndo;
  mnuEditRedo = Form->mnuEditRedo;
  mnuHelp = Form->mnuHelp;
  About1 = Form->About1;
  spltLeftRight = Form->spltLeftRight;
  pnlLeft = Form->pnlLeft;
  pnlRight = Form->pnlRight;
  pnlPaletteTitle = Form->pnlPaletteTitle;
  sbxPalette = Form->sbxPalette;
  imgPalette = Form->imgPalette;
  spltLeft = Form->spltLeft;
  pnlBufferTitle = Form->pnlBufferTitle;
  sbxBuffer = Form->sbxBuffer;
  imgBuffer = Form->imgBuffer;
  pnlLibraryTitle = Form->pnlLibraryTitle;
  sbxLibrary = Form->sbxLibrary;
  imgLibrary = Form->imgLibrary;
  spltRight = Form->spltRight;
  pnlEditorTitle = Form->pnlEditorTitle;
  sbxEditor = Form->sbxEditor;
  imgEditor = Form->imgEditor;
  StatusBar1 = Form->StatusBar1;
  lblStatusBuffer = new QLabel(StatusBar1);
  StatusBar1->addPermanentWidget(lblStatusBuffer);
  lblStatusPalette = new QLabel(StatusBar1);
  StatusBar1->addPermanentWidget(lblStatusPalette);
  lblStatusPalette->hide();
  lblStatusModified = new QLabel(StatusBar1);
  lblStatusModified->setObjectName(QStringLiteral("lblStatusModified"));
  StatusBar1->addPermanentWidget(lblStatusModified);
  lblStatusModified->hide();
  StatusBar1->setSizeGripEnabled(false);
  BuildFileItems();
  BuildEditItems();
  BuildToolsMenu();
  BuildZoomItems();

  // The top panes keep their size when the window grows, as docked panels do; the lower pane
  // takes the rest.
  for (QSplitter* splitter : {spltLeftRight, spltLeft, spltRight}) {
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
  }
  QPalette strip = pnlPaletteTitle->palette();
  strip.setColor(QPalette::Window, QColor::fromRgb(ColorToRgb(clInactiveCaption)));
  for (QLabel* title : {pnlPaletteTitle, pnlBufferTitle, pnlLibraryTitle, pnlEditorTitle}) {
    title->setPalette(strip);
  }
  // The images show a hand of their own; every other control keeps its own cursor.
  for (TImage* image : {imgPalette, imgLibrary, imgEditor}) {
    image->setCursor(Qt::PointingHandCursor);
  }
}

void TMainForm::BindEvents() {
  imgEditor->OnMouseDown = [this](auto... a) { imgEditorMouseDown(a...); };
  imgEditor->OnMouseMove = [this](auto... a) { imgEditorMouseMove(a...); };
  imgEditor->OnMouseUp = [this](auto... a) { imgEditorMouseUp(a...); };
  imgLibrary->OnMouseDown = [this](auto... a) { imgLibraryMouseDown(a...); };
  imgLibrary->OnMouseMove = [this](auto... a) { imgLibraryMouseMove(a...); };
  imgLibrary->OnMouseUp = [this](auto... a) { imgLibraryMouseUp(a...); };
  imgPalette->OnMouseDown = [this](auto... a) { imgPaletteMouseDown(a...); };
  const auto watchScrolling = [this](TScrollBox* box, TImage* image, auto view) {
    for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()}) {
      connect(bar, &QScrollBar::valueChanged, this, [this, box, image, view] {
        if (this->*view) {
          ViewScrolled(*box, *image, *(this->*view));
        }
      });
    }
  };
  watchScrolling(sbxEditor, imgEditor, &TMainForm::EditorView);
  watchScrolling(sbxLibrary, imgLibrary, &TMainForm::LibraryView);
  imgPalette->OnMouseMove = [this](auto... a) { imgPaletteMouseMove(a...); };

  const auto bind = [this](QAction* action, void (TMainForm::*handler)(QObject*)) {
    connect(action, &QAction::triggered, this,
            [this, action, handler] { (this->*handler)(action); });
  };
  bind(mnuFileNew, &TMainForm::mnuFileNewClick);
  bind(mnuFileOpen, &TMainForm::mnuFileOpenClick);
  bind(mnuFileSave, &TMainForm::mnuFileSaveClick);
  bind(mnuFileSaveAs, &TMainForm::mnuFileSaveAsClick);
  connect(mnuFileExportImage, &QAction::triggered, this, [this] { Exports->ExportImage(); });
  connect(mnuFileExportMap, &QAction::triggered, this, [this] { Exports->ExportTiledMap(); });
  connect(mnuFileImportMap, &QAction::triggered, this, [this] { Exports->ImportTiledMap(); });
  bind(mnuFileRevert, &TMainForm::mnuFileRevertClick);
  bind(mnuFileSettings, &TMainForm::mnuFileSettingsClick);
  bind(mnuFileExit, &TMainForm::mnuFileExitClick);
  bind(mnuEditUndo, &TMainForm::mnuEditUndoClick);
  bind(mnuEditRedo, &TMainForm::mnuEditRedoClick);
  bind(About1, &TMainForm::About1Click);
  bind(mnuEditCut, &TMainForm::mnuEditCutClick);
  bind(mnuEditCopy, &TMainForm::mnuEditCopyClick);
  bind(mnuEditPaste, &TMainForm::mnuEditPasteClick);
  bind(mnuEditDelete, &TMainForm::mnuEditDeleteClick);
  bind(mnuEditSelectAll, &TMainForm::mnuEditSelectAllClick);
  bind(mnuEditDeselect, &TMainForm::mnuEditDeselectClick);
  bind(mnuToolsSkipZero, &TMainForm::mnuToolsSkipZeroClick);
  bind(mnuViewToolBar, &TMainForm::mnuViewToolBarClick);
  bind(mnuViewStampPreview, &TMainForm::mnuViewStampPreviewClick);
  bind(mnuViewCodeBits, &TMainForm::mnuViewCodeBitsClick);
  bind(mnuViewCellDock, &TMainForm::mnuViewCellDockClick);
  bind(mnuViewShowGrid, &TMainForm::mnuViewShowGridClick);
  bind(mnuViewOverview, &TMainForm::mnuViewOverviewClick);
  connect(mnuViewZoomIn, &QAction::triggered, this, [this] { ZoomTarget().ZoomIn(); });
  connect(mnuViewZoomOut, &QAction::triggered, this, [this] { ZoomTarget().ZoomOut(); });
  connect(mnuViewActualSize, &QAction::triggered, this,
          [this] { ZoomTarget().ZoomTo(ActualSize); });
  connect(mnuViewFit, &QAction::triggered, this, [this] { ZoomTarget().Fit(); });
  connect(mnuViewLibraryHeight, &QAction::triggered, this, [this] { CycleLibraryHeight(); });
  // The grid may have changed in the settings dialog since the menu was last open.
  connect(mnuView, &QMenu::aboutToShow, this,
          [this] { mnuViewShowGrid->setChecked(Settings != nullptr && Settings->DrawGrid); });
  for (std::size_t i = 0; i < TToolBox::Entries.size(); ++i) {
    const TToolKind kind = TToolBox::Entries[i].Kind;
    connect(mnuToolsItems[i], &QAction::triggered, this, [this, kind] { SelectTool(kind); });
  }
  mnuEditRedo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  UpdateEditMenu();

  // Seen before whichever control has the focus, the way a form previews its keys.
  qApp->installEventFilter(this);
}

// Export and Import, before Settings; the standard keys for Save As and Exit.
void TMainForm::BuildFileItems() {
  mnuFileRecent = new QMenu(QStringLiteral("Open &Recent"), this);
  mnuFileRecent->setToolTipsVisible(true);
  mnuFile->insertMenu(mnuFileSave, mnuFileRecent);
  connect(mnuFileRecent, &QMenu::aboutToShow, this, &TMainForm::RebuildRecentMenu);
  // Revert follows Save As; it has nothing to go back to while the level is untitled. Its
  // mnemonic is the v, as Open Recent has the R.
  const QList<QAction*> items = mnuFile->actions();
  const qsizetype after = items.indexOf(mnuFileSaveAs) + 1;
  mnuFileRevert = new QAction(QStringLiteral("Re&vert"), mnuFile);
  mnuFile->insertAction(after < items.size() ? items[after] : nullptr, mnuFileRevert);
  mnuFileRevert->setEnabled(false);
  QAction* before = mnuFileSettings;
  mnuFileExport = new QMenu(QStringLiteral("&Export"), this);
  mnuFileExportImage = mnuFileExport->addAction(QStringLiteral("&Image..."));
  mnuFileExportMap = mnuFileExport->addAction(QStringLiteral("&Tiled Map..."));
  mnuFileImport = new QMenu(QStringLiteral("&Import"), this);
  mnuFileImportMap = mnuFileImport->addAction(QStringLiteral("&Tiled Map..."));
  mnuFile->insertMenu(before, mnuFileExport);
  mnuFile->insertMenu(before, mnuFileImport);
  mnuFile->insertSeparator(before);
  mnuFileSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  mnuFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TMainForm::BuildEditItems() {
  const auto item = [this](const char* text, QKeySequence shortcut) {
    QAction* action = mnuEdit->addAction(QString::fromUtf8(text));
    action->setShortcut(shortcut);
    return action;
  };
  mnuEdit->addSeparator();
  mnuEditCut = item("Cu&t", QKeySequence::Cut);
  mnuEditCopy = item("&Copy", QKeySequence::Copy);
  mnuEditPaste = item("&Paste", QKeySequence::Paste);
  mnuEditDelete = item("&Delete", QKeySequence::Delete);
  mnuEditSelectAll = item("Select &All", QKeySequence::SelectAll);
  mnuEditDeselect = item("Select &None", QKeySequence(Qt::Key_Escape));
}

// The tools, as a menu before Help and as a tool bar above the views; one is checked.
void TMainForm::BuildToolsMenu() {
  mnuTools = new QMenu(QStringLiteral("&Tools"), this);
  MainMenu1->insertMenu(mnuHelp->menuAction(), mnuTools);
  tbTools = new QToolBar(QStringLiteral("Tools"), this);
  tbTools->setObjectName(QStringLiteral("tbTools"));
  tbTools->setMovable(false);
  tbTools->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, tbTools);
  auto* group = new QActionGroup(this);
  const TToolDrawings drawings = ToolDrawings.get();
  for (std::size_t i = 0; i < TToolBox::Entries.size(); ++i) {
    const TToolEntry& entry = TToolBox::Entries[i];
    QAction* action = mnuTools->addAction(QString::fromUtf8(entry.Text));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(QString::fromUtf8(entry.Shortcut)));
    action->setIcon(ToolIcon(entry.Icon, drawings));
    action->setToolTip(QString("%1 (%2)").arg(QString::fromUtf8(entry.Text).remove('&'),
                                              QString::fromUtf8(entry.Shortcut)));
    action->setChecked(entry.Kind == Tools.ActiveKind());
    group->addAction(action);
    tbTools->addAction(action);
    mnuToolsItems[i] = action;
  }
  mnuTools->addSeparator();
  mnuToolsSkipZero = mnuTools->addAction(QStringLiteral("S&kip Code 0 When Stamping"));
  mnuToolsSkipZero->setCheckable(true);
  mnuView = new QMenu(QStringLiteral("&View"), this);
  MainMenu1->insertMenu(mnuTools->menuAction(), mnuView);
  const auto check = [this](const char* text) {
    QAction* action = mnuView->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    return action;
  };
  mnuViewToolBar = check("&Tool Bar");
  mnuViewStampPreview = check("Show Stamp &Preview");
  mnuViewCodeBits = check("Show Code &Bits");
  mnuViewCellDock = check("Cell &Inspector");
  // Shown and hidden from the View menu alone, so that the menu and the preference agree.
  dckCell = new TCellDock(this);
  dckCell->setObjectName(QStringLiteral("dckCell"));
  dckCell->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::RightDockWidgetArea, dckCell);
  dckCell->hide();
}

// Zooming the view under the pointer, the grid and the library's height, after the View menu's
// own items.
void TMainForm::BuildZoomItems() {
  const auto item = [this](const char* text, std::initializer_list<QKeySequence> keys) {
    QAction* action = mnuView->addAction(QString::fromUtf8(text));
    action->setShortcuts(QList<QKeySequence>(keys));
    return action;
  };
  mnuView->addSeparator();
  // Ctrl and "=" as well, the key "+" shares on many keyboards.
  mnuViewZoomIn = item(
      "&Zoom In", {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  mnuViewZoomOut = item("Zoom &Out", {QKeySequence(QKeySequence::ZoomOut)});
  mnuViewActualSize = item("&Actual Size", {QKeySequence(Qt::CTRL | Qt::Key_0)});
  mnuViewFit = item("&Fit", {});
  mnuViewOverview = item("O&verview", {});
  mnuViewOverview->setCheckable(true);
  dckOverview = new QDockWidget(QStringLiteral("Overview"), this);
  dckOverview->setObjectName(QStringLiteral("dckOverview"));
  dckOverview->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  Overview = new TLevelOverview(*sbxEditor, *imgEditor, dckOverview);
  dckOverview->setWidget(Overview);
  addDockWidget(Qt::RightDockWidgetArea, dckOverview);
  dckOverview->hide();
  mnuView->addSeparator();
  mnuViewShowGrid = item("Show &Grid", {QKeySequence(Qt::CTRL | Qt::Key_G)});
  mnuViewShowGrid->setCheckable(true);
  mnuViewLibraryHeight = item("Cycle Library &Height", {});
  // F9 itself is seen by the form's key handler, as it always was; the menu only names it.
  mnuViewLibraryHeight->setShortcut(QKeySequence(Qt::Key_F9));
  mnuViewLibraryHeight->setShortcutContext(Qt::WidgetShortcut);
}

void TMainForm::CreateZooms() {
  const std::array<std::tuple<TScrollBox*, TImage*, QLabel*>, ZoomViewCount> views{{
      {sbxPalette, imgPalette, pnlPaletteTitle},
      {sbxBuffer, imgBuffer, pnlBufferTitle},
      {sbxLibrary, imgLibrary, pnlLibraryTitle},
      {sbxEditor, imgEditor, pnlEditorTitle},
  }};
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto [box, image, title] = views[i];
    auto zoom = std::make_unique<TViewZoom>(*box, *image, *title, [this] { return SpaceHeld; });
    const auto view = static_cast<TZoomView>(i);
    zoom->ZoomAbout(Prefs->Zoom(view), QPointF());
    zoom->OnZoomed = [this, view](TViewZoom& zoomed) {
      LastZoomed = &zoomed;
      Prefs->SetZoom(view, zoomed.Zoom());
    };
    zoom->OnUsed = [this](TViewZoom& used) { LastZoomed = &used; };
    Zooms[i] = std::move(zoom);
  }
}

TViewZoom& TMainForm::ZoomTarget() {
  for (const auto& zoom : Zooms) {
    if (zoom->UnderPointer()) {
      return *zoom;
    }
  }
  return LastZoomed != nullptr ? *LastZoomed : ZoomOf(TZoomView::Editor);
}

void TMainForm::StoreZooms() {
  for (std::size_t i = 0; i < Zooms.size(); ++i) {
    if (Zooms[i]) {
      Prefs->SetZoom(static_cast<TZoomView>(i), Zooms[i]->Zoom());
    }
  }
  Prefs->SaveZooms();
}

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
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  ApplyPendingOuterGeometry();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplyPendingOuterGeometry();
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

void TMainForm::InstallHooks() {
  OldPaletteWndProc = imgPalette->WindowProc;
  OldBufferWndProc = imgBuffer->WindowProc;
  OldLibraryWndProc = imgLibrary->WindowProc;
  OldEditorWndProc = imgEditor->WindowProc;
  imgPalette->WindowProc = [this](TMessage& m) { PaletteWndProc(m); };
  imgBuffer->WindowProc = [this](TMessage& m) { BufferWndProc(m); };
  imgLibrary->WindowProc = [this](TMessage& m) { LibraryWndProc(m); };
  imgEditor->WindowProc = [this](TMessage& m) { EditorWndProc(m); };
  HooksInstalled = true;
}

void TMainForm::RemoveHooks() {
  if (!HooksInstalled) {
    return;
  }
  imgPalette->WindowProc = OldPaletteWndProc;
  imgBuffer->WindowProc = OldBufferWndProc;
  imgLibrary->WindowProc = OldLibraryWndProc;
  imgEditor->WindowProc = OldEditorWndProc;
  HooksInstalled = false;
}

// ---- Start-up, layout and shutdown ------------------------------------------------------------

void TMainForm::FormCreate(QObject*) {
  // The program directory, unless the user cannot write there (an installed editor).
  OpenDialog1.InitialDir = DialogStartFolder(ProgramDirectory());
  SaveDialog1.InitialDir = OpenDialog1.InitialDir;
  Settings = new TSettings();
  EditBuffer = new TEditBuffer();
  if (Settings->RememberWindowPositions) {
    ApplyRememberedGeometry();
  }
  // The palette is loaded before its image is sized, so that it needs no white surface first:
  // the picture it loads, or the black one it shows instead, replaces it anyway.
  LoadPalette();
  imgPalette->SetBounds(0, 0, 256, 480);
  imgBuffer->SetBounds(0, 0, PreviewSize, PreviewSize);
  imgLibrary->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize, &LevelSurfaces);
  imgEditor->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize, &LevelSurfaces);
  ShowBufferPreview(imgPalette->Canvas(), 0, 0, 0, 0);
  ApplyPrefs();
  CreateLevels();
  StartUpDrawing = std::make_unique<TLevelsDrawing>(
      std::vector<TLevelSurface>{{LibraryLevel, &imgLibrary->Canvas()},
                                 {EditorLevel, &imgEditor->Canvas()}},
      imgPalette->Canvas(), StartUpDrawBands);
  for (TImage* image : {imgLibrary, imgEditor}) {
    image->FinishBeforeUse([this] { FinishStartUpDrawing(); });
  }
  // Before anything the message loop runs, so that every command finds both pictures drawn.
  QMetaObject::invokeMethod(
      this, [this] { FinishStartUpDrawing(); }, Qt::QueuedConnection);
  BufferChanged();
}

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

// The editor level starts empty and untitled, the library comes from the program directory;
// the views and the commands work on them from here on.
void TMainForm::CreateLevels() {
  EditorDoc = std::make_unique<TLevelDocument>("Editor");
  EditorLevel = &EditorDoc->Level();
  UpdateTitle();
  LibraryDoc = std::make_unique<TLevelDocument>("Library");
  LibraryLevel = &LibraryDoc->Level();
  for (TLevelDocument* document : {EditorDoc.get(), LibraryDoc.get()}) {
    document->SetUndoLimit(Prefs->UndoLimitBytes());
  }
  TViewHost& viewHost = *this;
  TCommandHost& commandHost = *this;
  Commands =
      std::make_unique<TCommands>(commandHost, *EditorDoc, *LibraryDoc, OpenDialog1, SaveDialog1);
  Commands->OpenLibrary(LibraryFileName(ProgramDirectory()));
  Exports =
      std::make_unique<TExportCommands>(commandHost, *Commands, *EditorDoc, PaletteFileName());
  for (TFileDialog* dialog : {static_cast<TFileDialog*>(&Exports->ImageDialog),
                              static_cast<TFileDialog*>(&Exports->MapDialog),
                              static_cast<TFileDialog*>(&Exports->ImportDialog)}) {
    dialog->InitialDir = OpenDialog1.InitialDir;
  }
  EditorWatch = std::make_unique<TFileWatch>(commandHost, *EditorDoc,
                                             [this] { return Commands->ReloadEditor(); });
  RecoveryLink = std::make_unique<TRecoveryLink>(
      commandHost, *EditorDoc, *LibraryDoc, [this](TLevelDocument& d) { Commands->Edited(d); });
  // Told once the window is up, so that the box has the window it speaks of behind it.
  QTimer::singleShot(0, this, [this] {
    if (Commands) {
      Commands->ReportStartUpProblems();
      RecoveryLink->Offer();
    }
  });
  EditorView =
      std::make_unique<TLevelView>(*EditorDoc, *imgEditor, *imgPalette, EditorRect, *EditBuffer,
                                   viewHost, Tools.ActiveTool(), Tools.Options);
  LibraryView =
      std::make_unique<TLevelView>(*LibraryDoc, *imgLibrary, *imgPalette, LibraryRect, *EditBuffer,
                                   viewHost, Tools.ActiveTool(), Tools.Options);
  CellLink = std::make_unique<TCellDockLink>(*dckCell);
}

std::future<TBitmapFile> TMainForm::ReadPaletteAhead() {
  return std::async(std::launch::async,
                    [file = PaletteFileName()] { return ReadBitmapFile(file); });
}

// A palette that cannot be loaded is reported, and the editor carries on with a black palette
// so that every view and command still has what it needs.
void TMainForm::LoadPalette() {
  try {
    imgPalette->LoadPicture(PaletteFile.get());
    // A palette of the wrong size still loads; the user is told what is wrong with it.
    const std::string note = imgPalette->PictureNote();
    lblStatusPalette->setText(QString::fromStdString(note));
    lblStatusPalette->setVisible(!note.empty());
  } catch (const std::exception& error) {
    QImage black(256, 480, QImage::Format_RGB32);
    black.fill(Qt::black);
    imgPalette->SetPicture(black);
    ShowException(error);
  }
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

void TMainForm::FormKeyDown(QObject*, int& Key, TShiftState) {
  if (Key == Qt::Key_F9) {
    CycleLibraryHeight();
  }
}

void TMainForm::CycleLibraryHeight() {
  const int h = ClientHeight();
  const int heights[] = {10, h / 2, h - 40, h / 2};
  SetLibraryHeight(heights[LibraryHeightStep]);
  if (++LibraryHeightStep > 3) {
    LibraryHeightStep = 0;
  }
}

// Space held turns a left drag into a pan. A release that went to another window while this
// one was inactive must not leave it held.
void TMainForm::TrackSpace(const QObject* watched, const QEvent& event) {
  if (watched == this && event.type() == QEvent::WindowDeactivate) {
    SpaceHeld = false;
    return;
  }
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) {
    return;
  }
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.key() == Qt::Key_Space && !key.isAutoRepeat()) {
    SpaceHeld = event.type() == QEvent::KeyPress;
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    PreviewedKey = nullptr;
  }
  TrackSpace(watched, *event);
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
      static_cast<QWidget*>(watched)->window() != this) {
    return false;
  }
  // A key press travels up from the focused control; take it once, where it starts.
  if (event != PreviewedKey) {
    PreviewedKey = event;
    int key = static_cast<QKeyEvent*>(event)->key();
    FormKeyDown(this, key,
                static_cast<TShiftState>(static_cast<QKeyEvent*>(event)->modifiers().toInt()));
  }
  return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(this, canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  TCloseAction action = caFree;
  FormClose(this, action);
  event->accept();
}

void TMainForm::FormClose(QObject*, TCloseAction&) {
  RemoveHooks();
  if (RecoveryLink) {
    RecoveryLink->Closed();
  }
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

void TMainForm::FormDestroy(QObject*) {
  if (Settings != nullptr) {
    StoreGeometry();
  }
  if (EditorView) {
    EndGestures();
  }
  CellLink.reset();
  Exports.reset();
  EditorWatch.reset();
  RecoveryLink.reset();
  Commands.reset();
  EditorView.reset();
  LibraryView.reset();
  EditorLevel = nullptr;
  EditorDoc.reset();
  LibraryLevel = nullptr;
  LibraryDoc.reset();
  delete EditBuffer;
  EditBuffer = nullptr;
  if (Settings != nullptr) {
    // A settings file that cannot be written is reported, and shutdown goes on.
    try {
      Settings->Save();
      if (Prefs) {
        StoreZooms();
      }
    } catch (const std::exception& error) {
      ShowException(error);
    }
    delete Settings;
    Settings = nullptr;
  }
}

// ---- Pointer editing --------------------------------------------------------------------------
// The level views do the work; the handlers and hooks the form binds hand the events on.

void TMainForm::imgEditorMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  EditorView->MouseDown(Button, Shift, X, Y);
}

void TMainForm::imgEditorMouseMove(QObject*, TShiftState Shift, int X, int Y) {
  EditorView->MouseMove(Shift, X, Y);
}

void TMainForm::imgEditorMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
  EditorView->MouseUp(X, Y);
}

void TMainForm::imgLibraryMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) {
  LibraryView->MouseDown(Button, Shift, X, Y);
}

void TMainForm::imgLibraryMouseMove(QObject*, TShiftState Shift, int X, int Y) {
  LibraryView->MouseMove(Shift, X, Y);
}

void TMainForm::imgLibraryMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
  LibraryView->MouseUp(X, Y);
}

void TMainForm::ToggleEditorRect() {
  EditorView->ToggleRect();
}

void TMainForm::ToggleLibraryRect() {
  LibraryView->ToggleRect();
}

// Before the create event there are no views yet, and nothing to watch.
void TMainForm::EditorWndProc(TMessage& Message) {
  if (EditorView) {
    EditorView->WndProc(Message, OldEditorWndProc);
  } else {
    OldEditorWndProc(Message);
  }
}

void TMainForm::LibraryWndProc(TMessage& Message) {
  if (LibraryView) {
    LibraryView->WndProc(Message, OldLibraryWndProc);
  } else {
    OldLibraryWndProc(Message);
  }
}

// The hand comes from the palette's own cursor; nothing else is watched here.
void TMainForm::PaletteWndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSELEAVE) {
    StatusBar1->clearMessage();
  }
  OldPaletteWndProc(Message);
}

void TMainForm::BufferWndProc(TMessage& Message) {
  OldBufferWndProc(Message);
}

void TMainForm::EndGestures() {
  EditorView->EndGesture();
  LibraryView->EndGesture();
}

void TMainForm::RedrawEditorView() {
  EditorView->Redraw();
}

void TMainForm::RedrawLibraryView() {
  LibraryView->Redraw();
}

void TMainForm::ViewScrolled(TScrollBox& box, TImage& image, TLevelView& view) {
  const QPoint pointer = QCursor::pos();
  if (!box.viewport()->rect().contains(box.viewport()->mapFromGlobal(pointer))) {
    return;
  }
  const QPoint at = image.PictureAt(image.mapFromGlobal(QPointF(pointer)));
  view.ShowStatusAt(at.x(), at.y());
}

TLevelView& TMainForm::ViewOf(const TLevelDocument& document) {
  return &document == EditorDoc.get() ? *EditorView : *LibraryView;
}

void TMainForm::RedrawLevel(TLevelDocument& document) {
  ViewOf(document).Redraw();
}

void TMainForm::RedrawCells(TLevelDocument& document, const TCellRect& cells) {
  ViewOf(document).RedrawCells(cells);
}

// ---- Palette picking and the buffer preview ---------------------------------------------------

void TMainForm::imgPaletteMouseDown(QObject*, TMouseButton, TShiftState, int X, int Y) {
  const int col = CellOf(X);
  const int row = CellOf(Y);
  const std::int16_t code = TRawLevel::IndexToCode(row * PaletteColumns + col);
  EditBuffer->SetCell(0, 0, code);
  EditBuffer->SetSize(1, 1);
  ShowBufferPreview(imgPalette->Canvas(), col, row, col, row);
  BufferChanged();
}

void TMainForm::imgPaletteMouseMove(QObject*, TShiftState, int X, int Y) {
  ShowStatus(PaletteStatusText(CellOf(Y) * PaletteColumns + CellOf(X)));
}

void TMainForm::ShowBufferPreview(const TCanvas& Source, int X1, int Y1, int X2, int Y2) {
  const TRect source{TileSize * X1, TileSize * Y1, TileSize * X2 + TileSize,
                     TileSize * Y2 + TileSize};
  int w = source.Right - source.Left + 1;
  int h = source.Bottom - source.Top + 1;
  TCanvas& canvas = imgBuffer->Canvas();
  const int W = canvas.Width();
  const int H = canvas.Height();
  if (w > W || h > H) {
    int shrunkW = W;
    int shrunkH = (h * W) / w;
    if (shrunkH > H) {
      shrunkH = H;
      shrunkW = (w * H) / h;
    }
    w = shrunkW;
    h = shrunkH;
  }
  const int offX = (W - w) / 2;
  const int offY = (H - h) / 2;
  canvas.BeginUpdate();
  canvas.Brush.Color = clBlack;
  canvas.Brush.Style = bsSolid;
  canvas.Rectangle(0, 0, W, H);
  canvas.Brush.Color = clNavy;
  canvas.Brush.Style = bsDiagCross;
  canvas.Rectangle(0, 0, W, H);
  canvas.CopyRect({offX, offY, offX + w, offY + h}, Source, source);
  canvas.EndUpdate();
}

// ---- Status bar -------------------------------------------------------------------------------

void TMainForm::ShowStatus(const std::string& text) {
  if (text.empty()) {
    StatusBar1->clearMessage();
  } else {
    StatusBar1->showMessage(QString::fromStdString(text));
  }
}

void TMainForm::BufferChanged() {
  lblStatusBuffer->setText(
      QString::fromStdString(BufferStatusText(EditBuffer->Width, EditBuffer->Height)));
}

// ---- Menu commands ----------------------------------------------------------------------------

void TMainForm::UpdateTitle() {
  ZoomOf(TZoomView::Editor).SetTitle(QString::fromStdString("Editor - " + EditorLevel->FileName));
}

void TMainForm::DocumentsChanged() {
  UpdateTitle();
  UpdateEditMenu();
  UpdateModifiedLabel();
  for (TLevelDocument* document : {EditorDoc.get(), LibraryDoc.get()}) {
    if (const std::string notice = document ? document->TakeHistoryNotice() : ""; !notice.empty()) {
      ShowStatus(notice);
    }
  }
  mnuFileRevert->setEnabled(EditorDoc && !EditorDoc->Untitled());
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

// ---- Files: the recent list, the command line, drops -----------------------------------------

void TMainForm::FileUsed(const std::string& fileName) {
  try {
    Recent->Add(fileName);
  } catch (const EIniFileException& error) {
    ShowStatus(std::string("The recent files cannot be kept: ") + error.what());
  }
  RebuildRecentMenu();
}

// Rebuilt each time it opens, so that a file that has gone since shows disabled.
void TMainForm::RebuildRecentMenu() {
  mnuFileRecent->clear();
  int number = 0;
  for (const std::string& fileName : Recent->Files()) {
    const QString path = QString::fromStdString(fileName);
    QString name = QFileInfo(path).fileName().replace('&', QStringLiteral("&&"));
    ++number;
    const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
    QAction* item = mnuFileRecent->addAction(key + ' ' + name);
    item->setToolTip(path);
    item->setEnabled(QFileInfo::exists(path));
    connect(item, &QAction::triggered, this, [this, fileName] { Commands->OpenFile(fileName); });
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

void TMainForm::OpenFile(const std::string& fileName) {
  Commands->OpenFile(fileName);
}

namespace {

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

void TMainForm::LevelEdited(TLevelDocument& document) {
  Commands->Edited(document);
}

bool TMainForm::ConfirmSaveEditor() {
  return Commands->ConfirmSaveEditor();
}

bool TMainForm::ConfirmSaveLibrary() {
  return Commands->ConfirmSaveLibrary();
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose) {
  if (!Commands->CanClose()) {
    CanClose = false;
  }
}

void TMainForm::mnuFileNewClick(QObject*) {
  Commands->New();
}

void TMainForm::mnuFileOpenClick(QObject*) {
  Commands->Open();
}

void TMainForm::mnuFileSaveClick(QObject*) {
  Commands->Save();
}

void TMainForm::mnuFileSaveAsClick(QObject*) {
  Commands->SaveAs();
}

void TMainForm::mnuFileRevertClick(QObject*) {
  Commands->Revert();
}

void TMainForm::mnuFileSettingsClick(QObject*) {
  Commands->Settings();
}

void TMainForm::mnuFileExitClick(QObject*) {
  close();
}

void TMainForm::About1Click(QObject*) {
  Commands->About(imgPalette->PictureNote());
}

void TMainForm::mnuEditUndoClick(QObject*) {
  Commands->Undo();
}

void TMainForm::mnuEditRedoClick(QObject*) {
  Commands->Redo();
}

// ---- Tools and the selection -------------------------------------------------------------------

void TMainForm::SelectTool(TToolKind kind) {
  EndGestures();
  Tools.SetActive(kind);
  EditorView->SetTool(Tools.ActiveTool());
  LibraryView->SetTool(Tools.ActiveTool());
  for (std::size_t i = 0; i < TToolBox::Entries.size(); ++i) {
    mnuToolsItems[i]->setChecked(TToolBox::Entries[i].Kind == kind);
  }
}

// A checked menu item that sets a preference, remembered at once; `apply` makes it take effect.
void TMainForm::TogglePref(QAction& item, TPref pref, const std::function<void(bool)>& apply) {
  const bool on = item.isChecked();
  apply(on);
  try {
    Prefs->Set(pref, on);
  } catch (const std::exception& error) {
    ShowStatus(error.what());
  }
}

void TMainForm::mnuToolsSkipZeroClick(QObject*) {
  TogglePref(*mnuToolsSkipZero, TPref::SkipZero, [this](bool on) { Tools.Options.SkipZero = on; });
}

void TMainForm::mnuViewToolBarClick(QObject*) {
  TogglePref(*mnuViewToolBar, TPref::ToolBar, [this](bool on) { tbTools->setVisible(on); });
}

void TMainForm::mnuViewStampPreviewClick(QObject*) {
  TogglePref(*mnuViewStampPreview, TPref::StampPreview, [this](bool on) {
    Tools.Options.ShowStampPreview = on;
    OverlaysChanged();
  });
}

void TMainForm::mnuViewCodeBitsClick(QObject*) {
  TogglePref(*mnuViewCodeBits, TPref::CodeBits, [this](bool on) {
    Tools.Options.ShowCodeBits = on;
    OverlaysChanged();
  });
}

void TMainForm::mnuViewCellDockClick(QObject*) {
  TogglePref(*mnuViewCellDock, TPref::CellDock, [this](bool on) { dckCell->setVisible(on); });
}

void TMainForm::mnuViewOverviewClick(QObject*) {
  TogglePref(*mnuViewOverview, TPref::Overview, [this](bool on) { dckOverview->setVisible(on); });
}

// The grid as the settings dialog's OK sets it, both level views drawn again.
void TMainForm::mnuViewShowGridClick(QObject*) {
  EndGestures();
  Settings->DrawGrid = mnuViewShowGrid->isChecked();
  RedrawLibraryView();
  RedrawEditorView();
}

void TMainForm::CellHovered(TLevelView& view, int col, int row) {
  if (CellLink && dckCell->isVisible()) {
    CellLink->Track(view, col, row);
  }
}

void TMainForm::OverlaysChanged() {
  EditorView->OverlaysChanged();
  LibraryView->OverlaysChanged();
}

TLevelView* TMainForm::SelectionView() {
  if (ActiveView != nullptr && !ActiveView->Selection().Empty()) {
    return ActiveView;
  }
  for (TLevelView* view : {EditorView.get(), LibraryView.get()}) {
    if (!view->Selection().Empty()) {
      return view;
    }
  }
  return nullptr;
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
  }
}

void TMainForm::mnuEditDeleteClick(QObject*) {
  EndGestures();
  if (TLevelView* view = SelectionView(); view != nullptr) {
    ClearSelection(*view, "Delete");
  }
}

// The whole level of the view used last, in the select tool.
void TMainForm::mnuEditSelectAllClick(QObject*) {
  SelectTool(TToolKind::Select);
  TLevelView& view = ActiveView != nullptr ? *ActiveView : *EditorView;
  Select(view, {0, 0, LevelWidth - 1, LevelHeight - 1});
}

void TMainForm::mnuEditDeselectClick(QObject*) {
  EndGestures();
  for (TLevelView* view : {EditorView.get(), LibraryView.get()}) {
    DropSelection(*view);
  }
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
  TEditLevel shown;
  EditBuffer->PasteInto(&shown, 0, 0);
  QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  TCanvas canvas(surface);
  shown.DrawRegion(canvas, imgPalette->Canvas(), 0, 0, block.Width - 1, block.Height - 1);
  ShowBufferPreview(canvas, 0, 0, block.Width - 1, block.Height - 1);
  BufferChanged();
  SelectTool(TToolKind::Stamp);
}

void TMainForm::UpdateEditMenu() {
  const TLevelDocument* target = Commands ? Commands->UndoTarget() : nullptr;
  const std::string name = target != nullptr ? target->Name() : "Editor";
  const std::string undo = target != nullptr ? target->UndoName() : std::string();
  const std::string redo = target != nullptr ? target->RedoName() : std::string();
  mnuEditUndo->setEnabled(!undo.empty());
  mnuEditRedo->setEnabled(!redo.empty());
  mnuEditUndo->setText(QString::fromStdString(UndoMenuText(undo, name)));
  mnuEditRedo->setText(QString::fromStdString(RedoMenuText(redo, name)));
}
