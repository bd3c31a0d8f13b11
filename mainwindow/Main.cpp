#include "mainwindow/Main.h"

#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"
#include "ui_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>

#include <cstdio>
#include <stdexcept>

TEditBuffer* EditBuffer = nullptr;
TEditLevel* EditorLevel = nullptr;
TEditLevel* LibraryLevel = nullptr;
TMouseMode MouseMode = mmIdle;
int LibraryHeightStep = 0;
TMainForm* MainForm = nullptr;

namespace {

constexpr const char* Untitled = "Untitled";
constexpr const char* WorldFilter =
    "World Files (*.vt?)|*.vt1;*.vt2;*.vt3;*.vt0|All Files (*.*)|*.*";
constexpr const char* StartFileName = "worldal?.vt?";
constexpr int SplitterWidth = 4;
constexpr int PreviewSize = 256;

// Pixel to cell, truncating toward zero as the whole editor does.
int CellOf(int pixel) {
  return pixel / TileSize;
}

int Clamped(int value, int low, int high) {
  TEditBuffer::ClampTo(value, low, high);
  return value;
}

std::string Hex4(std::int16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X",
                static_cast<unsigned>(static_cast<std::uint16_t>(code)));
  return text;
}

// Gives a splitter's first pane an exact size. The second pane stretches, so it takes whatever
// is left, now and whenever the window is resized or first laid out.
void SetFirstPaneSize(QSplitter& splitter, int size) {
  int total = 0;
  for (int s : splitter.sizes()) {
    total += s;
  }
  splitter.setSizes({size, std::max(total - size, 1)});
}

}  // namespace

std::string DescribeCode(std::int16_t code) {
  const auto c = static_cast<std::uint16_t>(code);
  const int index = TRawLevel::CodeToIndex(code);
  if (c < 0x3000) {
    return "background tile " + std::to_string(index);
  }
  if (c < 0x3000 + 96) {
    return "object " + std::to_string(index);
  }
  return "no tile";
}

// ---- Construction -----------------------------------------------------------------------------

TMainForm::TMainForm() : Form(std::make_unique<Ui::TMainForm>()) {
  Form->setupUi(this);
  BindComponents();
  BindEvents();
  SetUpDialogs();
  ApplyDesignedGeometry();
  InstallHooks();
}

TMainForm::~TMainForm() {
  RemoveHooks();
  hide();
  FormDestroy(this);
  if (MainForm == this) {
    MainForm = nullptr;
  }
}

void TMainForm::DoCreate() {
  FormCreate(this);
  Created = true;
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
  StatusBar1->setSizeGripEnabled(false);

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
  imgPalette->OnMouseMove = [this](auto... a) { imgPaletteMouseMove(a...); };

  const auto bind = [this](QAction* action, void (TMainForm::*handler)(QObject*)) {
    connect(action, &QAction::triggered, this,
            [this, action, handler] { (this->*handler)(action); });
  };
  bind(mnuFileNew, &TMainForm::mnuFileNewClick);
  bind(mnuFileOpen, &TMainForm::mnuFileOpenClick);
  bind(mnuFileSave, &TMainForm::mnuFileSaveClick);
  bind(mnuFileSaveAs, &TMainForm::mnuFileSaveAsClick);
  bind(mnuFileSettings, &TMainForm::mnuFileSettingsClick);
  bind(mnuFileExit, &TMainForm::mnuFileExitClick);
  bind(mnuEditUndo, &TMainForm::mnuEditUndoClick);
  bind(mnuEditRedo, &TMainForm::mnuEditRedoClick);
  bind(About1, &TMainForm::About1Click);
  mnuEditRedo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  UpdateEditMenu();

  // Seen before whichever control has the focus, the way a form previews its keys.
  qApp->installEventFilter(this);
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
  move(left, top);
  const QSize frame = frameGeometry().size() - size();
  resize(width - frame.width(), height - frame.height());
  if (!isVisible()) {
    PendingOuterSize = QSize(width, height);
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only a shown window knows its frame; the outer size asked for earlier is made good now.
  if (PendingOuterSize && !isMaximized() && frameGeometry().size() != *PendingOuterSize) {
    const QSize frame = frameGeometry().size() - size();
    resize(*PendingOuterSize - frame);
  }
  PendingOuterSize.reset();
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
  OpenDialog1.InitialDir = ProgramDirectory();
  SaveDialog1.InitialDir = ProgramDirectory();
  Settings = new TSettings();
  EditBuffer = new TEditBuffer();
  if (Settings->RememberWindowPositions) {
    ApplyRememberedGeometry();
  }
  imgPalette->SetBounds(0, 0, 256, 480);
  imgBuffer->SetBounds(0, 0, PreviewSize, PreviewSize);
  imgLibrary->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize);
  imgEditor->SetBounds(0, 0, LevelWidth * TileSize, LevelHeight * TileSize);
  LoadPalette();
  ShowBufferPreview(imgPalette->Canvas(), 0, 0, 0, 0);
  EditorLevel = new TEditLevel();
  UpdateTitle();
  LibraryLevel = new TEditLevel();
  LibraryLevel->Load(ProgramDirectory() + "library.vt0");
  LibraryLevel->Draw(imgLibrary->Canvas(), imgPalette->Canvas());
  EditorLevel->Draw(imgEditor->Canvas(), imgPalette->Canvas());
  ShowBufferStatus();
}

// A palette that cannot be loaded is reported, and the editor carries on with a black palette
// so that every view and command still has what it needs.
void TMainForm::LoadPalette() {
  try {
    imgPalette->LoadPictureFromFile(ProgramDirectory() + "tilepalette.bmp");
  } catch (const std::exception& error) {
    QImage black(256, 480, QImage::Format_RGB32);
    black.fill(Qt::black);
    imgPalette->SetPicture(black);
    ShowException(error);
  }
}

void TMainForm::ApplyRememberedGeometry() {
  SetOuterGeometry(Settings->Left, Settings->Top, Settings->Width, Settings->Height);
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
  if (Key != Qt::Key_F9) {
    return;
  }
  const int h = ClientHeight();
  const int heights[] = {10, h / 2, h - 40, h / 2};
  SetLibraryHeight(heights[LibraryHeightStep]);
  if (++LibraryHeightStep > 3) {
    LibraryHeightStep = 0;
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    PreviewedKey = nullptr;
  }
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
  delete EditorLevel;
  EditorLevel = nullptr;
  delete LibraryLevel;
  LibraryLevel = nullptr;
  delete EditBuffer;
  EditBuffer = nullptr;
  if (Settings != nullptr) {
    // A settings file that cannot be written is reported, and shutdown goes on.
    try {
      Settings->Save();
    } catch (const std::exception& error) {
      ShowException(error);
    }
    delete Settings;
    Settings = nullptr;
  }
}

// ---- Pointer editing --------------------------------------------------------------------------

TMainForm::TLevelView TMainForm::EditorView() {
  return {EditorLevel, imgEditor, EditorRect, EditorHistory, "Editor"};
}

TMainForm::TLevelView TMainForm::LibraryView() {
  return {LibraryLevel, imgLibrary, LibraryRect, LibraryHistory, "Library"};
}

void TMainForm::ToggleEditorRect() {
  ToggleRect(EditorView());
}

void TMainForm::ToggleLibraryRect() {
  ToggleRect(LibraryView());
}

void TMainForm::ToggleRect(TLevelView view) {
  const TViewRect& r = view.Rect;
  const int x1 = std::min(r.AnchorX, r.EndX);
  const int y1 = std::min(r.AnchorY, r.EndY);
  const int x2 = std::max(r.AnchorX, r.EndX);
  const int y2 = std::max(r.AnchorY, r.EndY);
  // The first and the last pixel column and row of the cells the outline goes round.
  const int left = CellOf(x1) * TileSize;
  const int top = CellOf(y1) * TileSize;
  const int lastX = CellOf(x2) * TileSize + TileSize - 1;
  const int lastY = CellOf(y2) * TileSize + TileSize - 1;
  // The border alone, each pixel once (a line leaves out its end point): the same pixels a
  // not-xor rectangle with the white brush changes, without reading and writing the whole inside,
  // and only the four lines are reported for repainting.
  TCanvas& canvas = view.Image->Canvas();
  canvas.Pen.Mode = pmNotXor;
  canvas.MoveTo(left, top);
  canvas.LineTo(lastX, top);
  canvas.LineTo(lastX, lastY);
  canvas.LineTo(left, lastY);
  canvas.LineTo(left, top);
  canvas.Pen.Mode = pmCopy;
  view.Rect.RectShown = !view.Rect.RectShown;
}

namespace {

void SetFootprint(TViewRect& rect, int x, int y) {
  rect.AnchorX = x;
  rect.AnchorY = y;
  rect.EndX = x + TileSize * EditBuffer->Width - TileSize;
  rect.EndY = y + TileSize * EditBuffer->Height - TileSize;
}

}  // namespace

void TMainForm::StampAt(TLevelView view, int col, int row) {
  const int c = Clamped(col, 0, LevelWidth - 1);
  const int r = Clamped(row, 0, LevelHeight - 1);
  view.History.RecordBlock(*view.Level, c, r, EditBuffer->Width, EditBuffer->Height);
  EditBuffer->PasteInto(view.Level, col, row);
  view.Level->Modified = true;
  view.Level->DrawRegion(view.Image->Canvas(), imgPalette->Canvas(), c, r,
                         c + EditBuffer->Width - 1, r + EditBuffer->Height - 1);
  LastChanged = &view.History;
}

// Closes the stamping gesture in progress, if any, as one undo step.
void TMainForm::FinishStamp() {
  if (EditorHistory.Recording()) {
    EditorHistory.EndStep(*EditorLevel);
  }
  if (LibraryHistory.Recording()) {
    LibraryHistory.EndStep(*LibraryLevel);
  }
  UpdateEditMenu();
}

void TMainForm::ViewMouseDown(TLevelView view, TMouseButton button, int x, int y) {
  if (view.Rect.RectShown) {
    ToggleRect(view);
  }
  if (button == mbLeft) {
    FinishStamp();
    MouseMode = mmStamp;
    view.History.BeginStep();
    StampAt(view, CellOf(x), CellOf(y));
    SetFootprint(view.Rect, x, y);
    ToggleRect(view);
  } else if (button == mbRight) {
    FinishStamp();
    MouseMode = mmSelect;
    view.Rect.AnchorX = view.Rect.EndX = x;
    view.Rect.AnchorY = view.Rect.EndY = y;
  }
  if (!view.Rect.RectShown) {
    ToggleRect(view);
  }
  ShowViewStatus(view, x, y);
}

void TMainForm::ViewMouseMove(TLevelView view, int x, int y) {
  if (view.Rect.RectShown) {
    ToggleRect(view);
  }
  const int col = CellOf(x);
  const int row = CellOf(y);
  if (MouseMode == mmSelect) {
    view.Rect.EndX = x;
    view.Rect.EndY = y;
  } else if (MouseMode == mmStamp && (col != view.Rect.LastCol || row != view.Rect.LastRow)) {
    StampAt(view, col, row);
    view.Rect.LastCol = col;
    view.Rect.LastRow = row;
    SetFootprint(view.Rect, x, y);
  } else if (MouseMode == mmIdle) {
    SetFootprint(view.Rect, x, y);
  }
  if (!view.Rect.RectShown) {
    ToggleRect(view);
  }
  ShowViewStatus(view, x, y);
}

void TMainForm::ViewMouseUp(TLevelView view, int x, int y) {
  if (MouseMode == mmSelect) {
    if (view.Rect.RectShown) {
      ToggleRect(view);
    }
    view.Rect.EndX = x;
    view.Rect.EndY = y;
    const int c1 = CellOf(std::min(view.Rect.AnchorX, x));
    const int r1 = CellOf(std::min(view.Rect.AnchorY, y));
    const int c2 = CellOf(std::max(view.Rect.AnchorX, x));
    const int r2 = CellOf(std::max(view.Rect.AnchorY, y));
    EditBuffer->CopyFrom(view.Level, c1, r1, c2, r2);
    ShowBufferPreview(view.Image->Canvas(), Clamped(c1, 0, LevelWidth - 1),
                      Clamped(r1, 0, LevelHeight - 1), Clamped(c2, 0, LevelWidth - 1),
                      Clamped(r2, 0, LevelHeight - 1));
  }
  MouseMode = mmIdle;
  FinishStamp();
  ShowBufferStatus();
}

void TMainForm::ViewWndProc(TLevelView view, TMessage& message, const TWndMethod& saved) {
  if (message.Msg == CM_MOUSELEAVE) {
    if (view.Rect.RectShown) {
      ToggleRect(view);
    }
    MouseMode = mmIdle;
    FinishStamp();
    StatusBar1->clearMessage();
  } else if (message.Msg == CM_MOUSEENTER) {
    if (!view.Rect.RectShown) {
      ToggleRect(view);
    }
    MouseMode = mmIdle;
    FinishStamp();
  }
  saved(message);
}

void TMainForm::imgEditorMouseDown(QObject*, TMouseButton Button, TShiftState, int X, int Y) {
  ViewMouseDown(EditorView(), Button, X, Y);
}

void TMainForm::imgEditorMouseMove(QObject*, TShiftState, int X, int Y) {
  ViewMouseMove(EditorView(), X, Y);
}

void TMainForm::imgEditorMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
  ViewMouseUp(EditorView(), X, Y);
}

void TMainForm::imgLibraryMouseDown(QObject*, TMouseButton Button, TShiftState, int X, int Y) {
  ViewMouseDown(LibraryView(), Button, X, Y);
}

void TMainForm::imgLibraryMouseMove(QObject*, TShiftState, int X, int Y) {
  ViewMouseMove(LibraryView(), X, Y);
}

void TMainForm::imgLibraryMouseUp(QObject*, TMouseButton, TShiftState, int X, int Y) {
  ViewMouseUp(LibraryView(), X, Y);
}

void TMainForm::EditorWndProc(TMessage& Message) {
  ViewWndProc(EditorView(), Message, OldEditorWndProc);
}

void TMainForm::LibraryWndProc(TMessage& Message) {
  ViewWndProc(LibraryView(), Message, OldLibraryWndProc);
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

void TMainForm::RedrawView(TLevelView view) {
  const bool shown = view.Rect.RectShown;
  if (shown) {
    ToggleRect(view);
  }
  view.Level->Draw(view.Image->Canvas(), imgPalette->Canvas());
  if (shown) {
    ToggleRect(view);
  }
}

void TMainForm::RedrawEditorView() {
  RedrawView(EditorView());
}

void TMainForm::RedrawLibraryView() {
  RedrawView(LibraryView());
}

void TMainForm::RedrawCells(TLevelView view, const TCellRect& cells) {
  if (cells.Empty()) {
    return;
  }
  const bool shown = view.Rect.RectShown;
  if (shown) {
    ToggleRect(view);
  }
  view.Level->DrawRegion(view.Image->Canvas(), imgPalette->Canvas(), cells.Left, cells.Top,
                         cells.Right, cells.Bottom);
  if (shown) {
    ToggleRect(view);
  }
}

// ---- Palette picking and the buffer preview ---------------------------------------------------

void TMainForm::imgPaletteMouseDown(QObject*, TMouseButton, TShiftState, int X, int Y) {
  const int col = CellOf(X);
  const int row = CellOf(Y);
  const int index = row * PaletteColumns + col;
  const std::int16_t code = EditorLevel->IndexToCode(index);
  EditBuffer->SetCell(0, 0, code);
  EditBuffer->SetSize(1, 1);
  ShowBufferPreview(imgPalette->Canvas(), col, row, col, row);
  ShowBufferStatus();
}

void TMainForm::imgPaletteMouseMove(QObject*, TShiftState, int X, int Y) {
  const int index = CellOf(Y) * PaletteColumns + CellOf(X);
  StatusBar1->showMessage(
      QString::fromStdString("Palette index " + std::to_string(index) + ": a click puts code " +
                             Hex4(TRawLevel::IndexToCode(index)) + " into the buffer"));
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

void TMainForm::ShowViewStatus(TLevelView view, int x, int y) {
  std::string text;
  if (MouseMode == mmSelect) {
    const int c1 = Clamped(CellOf(std::min(view.Rect.AnchorX, x)), 0, LevelWidth - 1);
    const int c2 = Clamped(CellOf(std::max(view.Rect.AnchorX, x)), 0, LevelWidth - 1);
    const int r1 = Clamped(CellOf(std::min(view.Rect.AnchorY, y)), 0, LevelHeight - 1);
    const int r2 = Clamped(CellOf(std::max(view.Rect.AnchorY, y)), 0, LevelHeight - 1);
    text = std::string(view.Name) + ": selecting " + std::to_string(c2 - c1 + 1) + " x " +
           std::to_string(r2 - r1 + 1) + " cells";
  } else {
    const int col = CellOf(x);
    const int row = CellOf(y);
    if (col < 0 || col >= LevelWidth || row < 0 || row >= LevelHeight || x < 0 || y < 0) {
      StatusBar1->clearMessage();
      return;
    }
    const std::int16_t code = view.Level->GetCell(col, row);
    text = std::string(view.Name) + " (" + std::to_string(col) + ", " + std::to_string(row) +
           "): " + Hex4(code) + " " + DescribeCode(code);
  }
  StatusBar1->showMessage(QString::fromStdString(text));
}

void TMainForm::ShowBufferStatus() {
  lblStatusBuffer->setText(QString::fromStdString("Buffer " + std::to_string(EditBuffer->Width) +
                                                  " x " + std::to_string(EditBuffer->Height)));
}

// ---- Menu commands ----------------------------------------------------------------------------

void TMainForm::UpdateTitle() {
  pnlEditorTitle->setText(QString::fromStdString("Editor - " + EditorLevel->FileName));
}

void TMainForm::ReportFailure(const std::string& action, const std::string& fileName,
                              const std::string& reason) {
  ShowException(std::runtime_error("Cannot " + action + " \"" + fileName + "\": " + reason));
}

bool TMainForm::ConfirmSaveEditor() {
  FinishStamp();
  if (!EditorLevel->Modified) {
    return true;
  }
  switch (MessageBoxYesNoCancel(this, "Save changes to Editor level?", "Editor")) {
    case mrYes:
      mnuFileSaveClick(this);
      return !EditorLevel->Modified;
    case mrNo:
      return true;
    default:
      return false;
  }
}

bool TMainForm::ConfirmSaveLibrary() {
  FinishStamp();
  if (!LibraryLevel->Modified) {
    return true;
  }
  switch (MessageBoxYesNoCancel(this, "Save changes to Library level?", "Library")) {
    case mrYes:
      return SaveLibrary();
    case mrNo:
      return true;
    default:
      return false;
  }
}

// A library that was never loaded belongs in the program directory, not in the current folder.
bool TMainForm::SaveLibrary() {
  const std::string fileName = LibraryLevel->FileName == Untitled
                                   ? ProgramDirectory() + "library.vt0"
                                   : LibraryLevel->FileName;
  if (!LibraryLevel->Save(fileName)) {
    ReportFailure("save", fileName, LibraryLevel->LastError);
    return false;
  }
  LibraryHistory.MarkSaved();
  return true;
}

bool TMainForm::SaveEditorTo(const std::string& fileName) {
  if (!EditorLevel->Save(fileName)) {
    ReportFailure("save", fileName, EditorLevel->LastError);
    return false;
  }
  EditorHistory.MarkSaved();
  return true;
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose) {
  if (!ConfirmSaveEditor()) {
    CanClose = false;
    return;
  }
  if (!ConfirmSaveLibrary()) {
    CanClose = false;
  }
}

void TMainForm::mnuFileNewClick(QObject*) {
  if (!ConfirmSaveEditor()) {
    return;
  }
  EditorLevel->New();
  EditorHistory.Clear();
  UpdateEditMenu();
  UpdateTitle();
  RedrawEditorView();
}

void TMainForm::mnuFileOpenClick(QObject*) {
  if (!ConfirmSaveEditor()) {
    return;
  }
  OpenDialog1.FileName = StartFileName;
  if (OpenDialog1.Execute(this)) {
    if (EditorLevel->Load(OpenDialog1.FileName)) {
      // The level now equals its file.
      EditorLevel->Modified = false;
      EditorHistory.Clear();
      UpdateEditMenu();
    } else {
      ReportFailure("open", OpenDialog1.FileName, EditorLevel->LastError);
    }
    UpdateTitle();
    RedrawEditorView();
  }
  OpenDialog1.InitialDir = ExtractFilePath(OpenDialog1.FileName);
}

void TMainForm::mnuFileSaveClick(QObject*) {
  FinishStamp();
  std::string fileName = EditorLevel->FileName;
  if (fileName == Untitled) {
    if (!SaveDialog1.Execute(this)) {
      return;
    }
    fileName = SaveDialog1.FileName;
  }
  SaveEditorTo(fileName);
  UpdateTitle();
}

void TMainForm::mnuFileSaveAsClick(QObject*) {
  FinishStamp();
  if (SaveDialog1.Execute(this)) {
    SaveEditorTo(SaveDialog1.FileName);
    UpdateTitle();
  }
  SaveDialog1.InitialDir = ExtractFilePath(SaveDialog1.FileName);
}

void TMainForm::mnuFileSettingsClick(QObject*) {
  CentreOver(*SettingsForm, *this);
  ShowModal(*SettingsForm);
  if (Settings->Changed) {
    RedrawLibraryView();
    RedrawEditorView();
  }
}

void TMainForm::mnuFileExitClick(QObject*) {
  close();
}

void TMainForm::About1Click(QObject*) {
  CentreOver(*AboutForm, *this);
  ShowModal(*AboutForm);
}

// ---- Undo and redo ----------------------------------------------------------------------------

void TMainForm::UndoRedo(bool redo) {
  FinishStamp();
  if (LastChanged == nullptr) {
    return;
  }
  const TLevelView view = LastChanged == &EditorHistory ? EditorView() : LibraryView();
  const TCellRect cells = redo ? view.History.Redo(*view.Level) : view.History.Undo(*view.Level);
  view.Level->Modified = !view.History.AtSavedState();
  RedrawCells(view, cells);
  UpdateEditMenu();
}

void TMainForm::mnuEditUndoClick(QObject*) {
  UndoRedo(false);
}

void TMainForm::mnuEditRedoClick(QObject*) {
  UndoRedo(true);
}

void TMainForm::UpdateEditMenu() {
  const char* name = LastChanged == &LibraryHistory ? "Library" : "Editor";
  const bool canUndo = LastChanged != nullptr && LastChanged->CanUndo();
  const bool canRedo = LastChanged != nullptr && LastChanged->CanRedo();
  mnuEditUndo->setEnabled(canUndo);
  mnuEditRedo->setEnabled(canRedo);
  mnuEditUndo->setText(canUndo ? QString("&Undo Stamp in %1").arg(name) : QString("&Undo"));
  mnuEditRedo->setText(canRedo ? QString("&Redo Stamp in %1").arg(name) : QString("&Redo"));
}
