// The main window: the four views, the pointer editing on the two level views, palette picking
// with the buffer preview, and the menu commands with their save prompts.
#pragma once

#include "level/Thistoryu.h"
#include "level/Tlevelu.h"
#include "platform/Dialogsu.h"
#include "platform/Timageu.h"

#include <QMainWindow>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TMainForm;
}
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;

enum TMouseMode : std::uint8_t { mmIdle = 0, mmSelect = 1, mmStamp = 3 };

// Where a level view's outline lies and whether it is drawn into the picture right now.
struct TViewRect {
  int AnchorX = 0;
  int AnchorY = 0;
  int EndX = 0;
  int EndY = 0;
  int LastCol = 0;
  int LastRow = 0;
  bool RectShown = false;
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The objects every part of the window works on, owned by the main window from its create event
// to its destruction.
extern TEditBuffer* EditBuffer;
extern TEditLevel* EditorLevel;
extern TEditLevel* LibraryLevel;
extern TMouseMode MouseMode;
extern int LibraryHeightStep;

// What the status bar says of a tile code: "background tile 37", "object 402", "no tile".
std::string DescribeCode(std::int16_t code);

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  TMainForm();
  ~TMainForm() override;

  // The create event, fired by the application once the constructor has finished.
  void DoCreate();

  // Components, named as in the form.
  QMenuBar* MainMenu1;
  QMenu* mnuFile;
  QAction* mnuFileNew;
  QAction* mnuFileOpen;
  QAction* mnuFileSave;
  QAction* mnuFileSaveAs;
  QAction* mnuFileSettings;
  QAction* mnuFileExit;
  QMenu* mnuEdit;
  QAction* mnuEditUndo;
  QAction* mnuEditRedo;
  QMenu* mnuHelp;
  QAction* About1;
  QSplitter* spltLeftRight;
  QWidget* pnlLeft;
  QWidget* pnlRight;
  QLabel* pnlPaletteTitle;
  TScrollBox* sbxPalette;
  TImage* imgPalette;
  QSplitter* spltLeft;
  QLabel* pnlBufferTitle;
  TScrollBox* sbxBuffer;
  TImage* imgBuffer;
  QLabel* pnlLibraryTitle;
  TScrollBox* sbxLibrary;
  TImage* imgLibrary;
  QSplitter* spltRight;
  QLabel* pnlEditorTitle;
  TScrollBox* sbxEditor;
  TImage* imgEditor;
  QStatusBar* StatusBar1;
  QLabel* lblStatusBuffer;

  TWndMethod OldPaletteWndProc;
  TWndMethod OldBufferWndProc;
  TWndMethod OldLibraryWndProc;
  TWndMethod OldEditorWndProc;
  TViewRect EditorRect;
  TViewRect LibraryRect;

  TOpenDialog OpenDialog1;
  TSaveDialog SaveDialog1;

  // Each level's undo history.
  TLevelHistory EditorHistory;
  TLevelHistory LibraryHistory;

  // Start-up, layout and shutdown.
  void FormCreate(QObject* Sender);
  void FormDestroy(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void FormCloseQuery(QObject* Sender, bool& CanClose);
  void FormKeyDown(QObject* Sender, int& Key, TShiftState Shift);

  // Heights and widths of the split areas, as the settings store them.
  int ClientHeight() const;
  // Places the window by its outer frame, as the settings keep it.
  void SetOuterGeometry(int left, int top, int width, int height);
  void SetLeftPanelWidth(int width);
  void SetPaletteHeight(int height);
  void SetLibraryHeight(int height);

  // Pointer editing.
  void imgEditorMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void imgEditorMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void imgEditorMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void imgLibraryMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void imgLibraryMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void imgLibraryMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ToggleEditorRect();
  void ToggleLibraryRect();
  void PaletteWndProc(TMessage& Message);
  void BufferWndProc(TMessage& Message);
  void LibraryWndProc(TMessage& Message);
  void EditorWndProc(TMessage& Message);

  // Repaints a whole level view, taking a shown outline off first and putting it back after,
  // so that the outline's flag always tells the truth about the picture.
  void RedrawEditorView();
  void RedrawLibraryView();

  // Palette picking and the buffer preview.
  void imgPaletteMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void imgPaletteMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void ShowBufferPreview(const TCanvas& Source, int X1, int Y1, int X2, int Y2);

  // Menu commands.
  bool ConfirmSaveEditor();
  bool ConfirmSaveLibrary();
  void mnuFileNewClick(QObject* Sender);
  void mnuFileOpenClick(QObject* Sender);
  void mnuFileSaveClick(QObject* Sender);
  void mnuFileSaveAsClick(QObject* Sender);
  void mnuFileSettingsClick(QObject* Sender);
  void mnuFileExitClick(QObject* Sender);
  void mnuEditUndoClick(QObject* Sender);
  void mnuEditRedoClick(QObject* Sender);
  void About1Click(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Everything one level view's pointer editing works on; both views share the code.
  struct TLevelView {
    TEditLevel* Level;
    TImage* Image;
    TViewRect& Rect;
    TLevelHistory& History;
    const char* Name;
  };
  TLevelView EditorView();
  TLevelView LibraryView();

  void BindComponents();
  void BindEvents();
  void InstallHooks();
  void RemoveHooks();
  void SetUpDialogs();
  void ApplyDesignedGeometry();
  void ApplyRememberedGeometry();
  void LoadPalette();
  void StoreGeometry();

  void ViewMouseDown(TLevelView view, TMouseButton button, int x, int y);
  void ViewMouseMove(TLevelView view, int x, int y);
  void ViewMouseUp(TLevelView view, int x, int y);
  void ViewWndProc(TLevelView view, TMessage& message, const TWndMethod& saved);
  void ToggleRect(TLevelView view);
  void StampAt(TLevelView view, int col, int row);
  void FinishStamp();
  void RedrawView(TLevelView view);
  void RedrawCells(TLevelView view, const TCellRect& cells);
  void UndoRedo(bool redo);

  void UpdateTitle();
  void UpdateEditMenu();
  void ShowViewStatus(TLevelView view, int x, int y);
  void ShowBufferStatus();
  void ReportFailure(const std::string& action, const std::string& fileName,
                     const std::string& reason);
  bool SaveEditorTo(const std::string& fileName);
  bool SaveLibrary();

  std::unique_ptr<Ui::TMainForm> Form;
  bool HooksInstalled = false;
  // The outer size asked for before the window system could tell how thick its frame is.
  std::optional<QSize> PendingOuterSize;
  // The key press already seen on its way up from the focused control.
  const QEvent* PreviewedKey = nullptr;
  bool Created = false;
  // The level the Edit menu acts on: the one changed last.
  TLevelHistory* LastChanged = nullptr;
};

extern TMainForm* MainForm;
