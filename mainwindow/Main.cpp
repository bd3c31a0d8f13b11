/*
 * Runs the editor's main window: it builds the controls, routes events to the level views and the
 * menu commands, and takes everything down in order. Set-up has two stages: the constructor binds
 * widgets, handlers and window-procedure hooks, and DoCreate then makes the settings, the buffer,
 * the levels and their first pictures. Handlers that can run between the two test the views for
 * null. Pointer and key events go to EditorView or LibraryView, menu clicks to Commands, and a
 * palette click fills the shared EditBuffer. Closing asks first and then unhooks; the destructor
 * frees what the second stage made.
 */
#include "mainwindow/MainPrivate.h"

// Made in FormCreate and deleted in FormDestroy; null outside that span.
TEditBuffer* EditBuffer = nullptr;
TEditLevel* EditorLevel = nullptr;
TEditLevel* LibraryLevel = nullptr;
int LibraryHeightStep = 0;
TMainForm* MainForm = nullptr;

namespace {

// The side of the square buffer preview in pixels; a larger block of tiles is shrunk to fit it.
constexpr int PreviewSize = 256;
// Each level picture is drawn in this many bands of rows at start-up, each on a helper thread.
constexpr int StartUpDrawBands = 3;

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

TMainForm::TMainForm() : Form(std::make_unique<Ui::TMainForm>()) {
  // First, as BindComponents copies its widget pointers out of Form; the hooks come last because
  // they replace procedures on those images.
  Form->setupUi(this);
  setAcceptDrops(true);
  BindComponents();
  BindEvents();
  SetUpDialogs();
  ApplyDesignedGeometry();
  InstallHooks();
}

TMainForm::~TMainForm() {
  // Ahead of everything else: the helper threads work with the levels and image surfaces that the
  // rest of the destructor takes away.
  FinishStartUpDrawing();
  RemoveHooks();
  // Before the view it watches, which goes with the window's other children.
  delete dckOverview;
  dckOverview = nullptr;
  // Before the levels its host hands it.
  delete dckLevels;
  dckLevels = nullptr;
  hide();
  FormDestroy(this);
  // The global is cleared only if it names this window, so destroying another instance leaves it
  // alone.
  if (MainForm == this) {
    MainForm = nullptr;
  }
}

// The second stage of set-up, kept out of the constructor: until it runs, Settings, the views and
// Commands are not there.
void TMainForm::DoCreate() {
  FormCreate(this);
}

void TMainForm::BindComponents() {
  MainMenu1 = Form->MainMenu1;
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
  CreateToolBar();
  CreateDocks();
  CreateLevelsDock();
  BuildMenus();
  AddLevelsMenuItems();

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
  // The palette shows a hand of its own, the level views their tool's pointer; every other
  // control keeps its own cursor.
  imgPalette->setCursor(Qt::PointingHandCursor);
  // The level views take the keyboard for their cell cursor, by a click or Tab.
  for (TImage* image : {imgLibrary, imgEditor}) {
    image->setFocusPolicy(Qt::StrongFocus);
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
  // Takes a pointer to the view member, not the view itself: this runs in the constructor, before
  // the views exist. The member is read again at each scroll, so scrolling before then does
  // nothing and later scrolling finds the current view.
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

  UpdateEditMenu();

  // Seen before whichever control has the focus, the way a form previews its keys.
  qApp->installEventFilter(this);
}

void TMainForm::InstallHooks() {
  // The old procedures are saved before any is replaced, as each hook passes its messages on to
  // the saved one. Saved afterwards, a hook would hold itself and call itself without end.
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
  // FormClose and the destructor both call this; the flag makes the second call do nothing.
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
  // Made before the remembered geometry, which is applied only if this setting asks for it.
  Settings = new TSettings();
  EditBuffer = new TEditBuffer();
  if (Settings->RememberWindowPositions) {
    ApplyRememberedGeometry();
  }
  // The palette is loaded before its image is sized, so that it needs no white surface first:
  // the picture it loads, or the black one it shows instead, replaces it anyway.
  LoadPalette();
  // Room for 16 by 30 tiles of 16 pixels.
  imgPalette->SetBounds(0, 0, 256, 480);
  imgBuffer->SetBounds(0, 0, PreviewSize, PreviewSize);
  imgLibrary->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize, &LevelSurfaces);
  imgEditor->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize, &LevelSurfaces);
  ShowBufferPreview(imgPalette->Canvas(), 0, 0, 0, 0);
  ApplyPrefs();
  CreateLevels();
  StartGameFolder();
  // The drawing takes pointers to the levels and canvases, so it starts after CreateLevels and
  // after SetBounds has given the images their size. Held in a member, it outlives this function
  // while the helper threads work.
  StartUpDrawing = std::make_unique<TLevelsDrawing>(
      std::vector<TLevelSurface>{{LibraryLevel, &imgLibrary->Canvas()},
                                 {EditorLevel, &imgEditor->Canvas()}},
      imgPalette->Canvas(), StartUpDrawBands);
  // Whoever needs a level image before the queued call below has run ends the start-up drawing
  // through this callback.
  for (TImage* image : {imgLibrary, imgEditor}) {
    image->FinishBeforeUse([this] { FinishStartUpDrawing(); });
  }
  // Before anything the message loop runs, so that every command finds both pictures drawn.
  QMetaObject::invokeMethod(
      this, [this] { FinishStartUpDrawing(); }, Qt::QueuedConnection);
  BufferChanged();
}

void TMainForm::FormKeyDown(QObject*, int& Key, TShiftState) {
  if (Key == Qt::Key_F9) {
    CycleLibraryHeight();
  }
}

// Sees the application's events before their receivers do. The order matters: a key that a level
// view takes ends here, so FormKeyDown never sees it; any other key is previewed and still goes on
// to the focused control, as the result is false.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    // Presses are told apart by the address of their event, and a later press may get the same
    // address. Forgetting it on release keeps that press from being taken for one already seen.
    PreviewedKey = nullptr;
  }
  TrackSpace(watched, *event);
  TrackModifiers(watched, *event);
  if (RecentMenuClick(watched, *event)) {
    return true;
  }
  if (ViewKey(watched, *event)) {
    return true;
  }
  // The cast is valid for widgets only, and keys typed in another window, such as a dialog, are
  // not this form's.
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

// Returns true when the event is used up. Focus changes are passed to the view but still return
// false, so the image gets them as well.
bool TMainForm::ViewKey(QObject* watched, QEvent& event) {
  // Checked before the view is looked up, so a press on any watched object counts: a Space held
  // during a mouse press no longer edits when it is let go.
  if (event.type() == QEvent::MouseButtonPress) {
    SpaceClick = false;
  }
  TLevelView* view = watched == imgEditor    ? EditorView.get()
                     : watched == imgLibrary ? LibraryView.get()
                                             : nullptr;
  // Also the case for the level images themselves while their views have not been made.
  if (view == nullptr) {
    return false;
  }
  if (event.type() == QEvent::FocusIn || event.type() == QEvent::FocusOut) {
    view->FocusChanged(event.type() == QEvent::FocusIn,
                       static_cast<const QFocusEvent&>(event).reason());
    return false;
  }
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) {
    return false;
  }
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.key() == Qt::Key_Space) {
    // Space acts on release, once per press: the press sets SpaceClick, the repeats of a held key
    // are skipped, and the release applies the tool at the cell cursor. Press, mouse click,
    // release applies nothing.
    if (!key.isAutoRepeat()) {
      if (event.type() == QEvent::KeyPress) {
        SpaceClick = true;
      } else if (SpaceClick) {
        SpaceClick = false;
        view->ApplyAtCursor();
      }
    }
    // Press, repeat and release are all taken, so none reaches the image or the form's key
    // preview.
    return true;
  }
  return event.type() == QEvent::KeyPress && view->KeyPress(key.key(), key.modifiers());
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(this, canClose);
  // A refusal returns before FormClose, so the window stays open with its hooks still in place.
  if (!canClose) {
    event->ignore();
    return;
  }
  TCloseAction action = caFree;
  FormClose(this, action);
  event->accept();
}

// Reached only once the close has been agreed to. The tabs are remembered here, while they still
// exist; FormDestroy drops them later.
void TMainForm::FormClose(QObject*, TCloseAction&) {
  RemoveHooks();
  RememberTabs();
  if (RecoveryLink) {
    RecoveryLink->Closed();
  }
}

// Also copes with a window whose DoCreate never ran, hence the null tests. The settings go last,
// because the geometry is stored in them at the start and the zooms at the end.
void TMainForm::FormDestroy(QObject*) {
  if (Settings != nullptr) {
    StoreGeometry();
  }
  // EndGestures uses both views without testing them, so it must run before they are reset, and
  // only if they were made.
  if (EditorView) {
    EndGestures();
  }
  CellLink.reset();
  CompareLink.reset();
  FindLink.reset();
  Exports.reset();
  EditorWatch = nullptr;
  // Copies the window did not remove on closing stay, to be offered at the next start.
  if (Tabs) {
    // The tabs let go of the link before it is destroyed below, or they would keep a dangling
    // pointer.
    Tabs->SetRecovery(nullptr);
  }
  RecoveryLink.reset();
  Commands.reset();
  EditorView.reset();
  LibraryView.reset();
  Tabs.reset();
  // The level pointers are cleared and not deleted here, unlike EditBuffer and Settings, which
  // this function frees.
  EditorLevel = nullptr;
  EditorDoc = nullptr;
  LibraryLevel = nullptr;
  LibraryDoc.reset();
  delete EditBuffer;
  EditBuffer = nullptr;
  if (Settings != nullptr) {
    // A settings file that cannot be written is reported, and shutdown goes on.
    try {
      // If this throws, StoreZooms is skipped, but the settings object is still deleted below.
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
  // The pointer handlers use the views untested, so DoCreate must have run before mouse events
  // arrive.
  EditorView->MouseDown(Button, Shift, X, Y);
}

void TMainForm::imgEditorMouseMove(QObject*, TShiftState Shift, int X, int Y) {
  EditorView->MouseMove(Shift, X, Y);
}

void TMainForm::imgEditorMouseUp(QObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  EditorView->MouseUp(Shift, X, Y);
}

void TMainForm::imgLibraryMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) {
  LibraryView->MouseDown(Button, Shift, X, Y);
}

void TMainForm::imgLibraryMouseMove(QObject*, TShiftState Shift, int X, int Y) {
  LibraryView->MouseMove(Shift, X, Y);
}

void TMainForm::imgLibraryMouseUp(QObject*, TMouseButton, TShiftState Shift, int X, int Y) {
  LibraryView->MouseUp(Shift, X, Y);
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
    // The view gets the saved procedure along with the message, so that it can pass the message on
    // itself.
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
  // Clears the tile text that imgPaletteMouseMove put up, as no further move comes once the
  // pointer is outside.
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

// ---- Palette picking and the buffer preview ---------------------------------------------------

void TMainForm::imgPaletteMouseDown(QObject*, TMouseButton, TShiftState, int X, int Y) {
  const int col = CellOf(X);
  const int row = CellOf(Y);
  // Tiles are numbered row by row: pixel (40, 20) lies in column 2 of row 1, so its index is
  // PaletteColumns + 2.
  const std::int16_t code = TRawLevel::IndexToCode(row * PaletteColumns + col);
  // While the Find link takes the click for itself, the buffer and its preview stay as they were.
  if (FindLink && FindLink->PaletteClicked(code)) {
    return;
  }
  EditBuffer->SetCell(0, 0, code);
  // The buffer shrinks to the one tile picked, whatever block it held before.
  EditBuffer->SetSize(1, 1);
  ShowBufferPreview(imgPalette->Canvas(), col, row, col, row);
  BufferChanged();
}

void TMainForm::imgPaletteMouseMove(QObject*, TShiftState, int X, int Y) {
  ShowStatus(PaletteStatusText(CellOf(Y) * PaletteColumns + CellOf(X),
                               FindLink && FindLink->WantsPalette()));
}

// Shows a block of cells from Source in the middle of the buffer image. The corners are cell
// numbers and both are included: X1 = X2 = 3 is one column, pixels 48 to 64. Blocks that fit are
// centred without being enlarged to fill the image.
void TMainForm::ShowBufferPreview(const TCanvas& Source, int X1, int Y1, int X2, int Y2) {
  const TRect source{TileSize * X1, TileSize * Y1, TileSize * X2 + TileSize,
                     TileSize * Y2 + TileSize};
  int w = source.Right - source.Left + 1;
  int h = source.Bottom - source.Top + 1;
  TCanvas& canvas = imgBuffer->Canvas();
  const int W = canvas.Width();
  const int H = canvas.Height();
  // Fits the width first and falls back to the height if the result is too tall, keeping the
  // proportions. In a 256 by 256 image, 20 by 10 cells give w = 321 and h = 161, which become 256
  // and 128. With 10 by 20 cells the first try is 510 high, so the height is set to 256 and the
  // width to 128.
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
  // Two passes over the whole image: solid black wipes the last preview, then the navy hatching
  // goes on top and stays visible around a block smaller than the image.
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
  // An empty text clears the message instead of showing a blank one.
  if (text.empty()) {
    StatusBar1->clearMessage();
  } else {
    StatusBar1->showMessage(QString::fromStdString(text));
  }
}

// Reads the size from EditBuffer, so it has to be called after each change of that size, as
// imgPaletteMouseDown does.
void TMainForm::BufferChanged() {
  lblStatusBuffer->setText(
      QString::fromStdString(BufferStatusText(EditBuffer->Width, EditBuffer->Height)));
}

// ---- Menu commands ----------------------------------------------------------------------------

void TMainForm::OpenFile(const std::string& fileName) {
  Commands->OpenFile(fileName);
}

void TMainForm::LevelEdited(TLevelDocument& document) {
  Commands->Edited(document);
}

// The editor level is the one in front; the library is always on screen.
std::vector<TLevelDocument*> TMainForm::LevelsOnScreen() {
  // Built from the current documents on each call; a list kept across a change of the front level
  // would name the wrong one.
  return {&EditorDocument(), &LibraryDocument()};
}

bool TMainForm::ConfirmSaveEditor() {
  return Commands->ConfirmSaveEditor();
}

bool TMainForm::ConfirmSaveLibrary() {
  return Commands->ConfirmSaveLibrary();
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose) {
  // Only ever turns the answer to no, so the caller has to start with true, as closeEvent does.
  if (!CanCloseAll()) {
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
  // Goes through closeEvent, so leaving by the menu asks the same questions as the window's close
  // button.
  close();
}

void TMainForm::About1Click(QObject*) {
  Commands->About(PaletteNote());
}

void TMainForm::mnuEditUndoClick(QObject*) {
  Commands->Undo();
  // Undo can change cells under a pointer that has not moved, and no mouse event follows to report
  // it.
  RefreshPointer();
}

void TMainForm::mnuEditRedoClick(QObject*) {
  Commands->Redo();
  RefreshPointer();
}
