// The main window: the form with its four views, its layout and geometry, and the bindings of
// its menu items, images and keys to the level views and the commands. Main.cpp holds the form,
// its handlers and bindings; its other parts, one file a concern, share MainPrivate.h: the menus'
// table (MainActionsU), the File, Edit and View commands (MainFileCommandsU, MainEditCommandsU,
// MainViewCommandsU), the tools (MainToolsU), start-up and geometry (MainStartUpU), the
// compare with another level or a merge's conflicts (MainCompareU), and the editor levels in
// tabs (MainTabsU).
#pragma once

#include "level/TassetChoiceU.h"
#include "level/Tdocumentu.h"
#include "level/Tlevelu.h"
#include "mainwindow/TactiveViewU.h"
#include "mainwindow/TcellDockLinkU.h"
#include "mainwindow/TcellDockU.h"
#include "mainwindow/Tcommandsu.h"
#include "mainwindow/TdocumentTabsU.h"
#include "mainwindow/TexportCommandsU.h"
#include "mainwindow/TfileWatchU.h"
#include "mainwindow/TlevelOverviewU.h"
#include "mainwindow/TlevelsDockU.h"
#include "mainwindow/Tlevelviewu.h"
#include "mainwindow/TviewZoomU.h"
#include "mainwindow/TwindowGeometryU.h"
#include "mainwindow/tools/Tgestureu.h"
#include "mainwindow/tools/ToolIconsU.h"
#include "mainwindow/tools/TtoolBoxU.h"
#include "platform/Dialogsu.h"
#include "platform/Timageu.h"
#include "platform/TsurfaceReserveU.h"
#include "settings/TeditorPrefsU.h"
#include "settings/TopenTabsU.h"
#include "settings/TrecentFilesU.h"

#include <QMainWindow>
#include <QSize>

#include <array>
#include <bitset>
#include <functional>
#include <future>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TMainForm;
}
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabBar;
class QToolBar;
class QTimer;
class TRecoveryLink;
class TCompareLink;
class TDifferencesDock;
class TFindDock;
class TFindHost;
class TFindLink;
struct TMenuRow;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The objects every part of the window works on, owned by the main window from its create event
// to its destruction.
extern TEditBuffer* EditBuffer;
extern TEditLevel* EditorLevel;
extern TEditLevel* LibraryLevel;
extern int LibraryHeightStep;

class TMainForm : public QMainWindow, private TViewHost, private TCommandHost {
  Q_OBJECT

 public:
  TMainForm();
  ~TMainForm() override;

  // The create event, fired by the application once the constructor has finished.
  void DoCreate();
  // A world file named on the command line or dropped on the window, opened as Open would.
  void OpenFile(const std::string& fileName);

  // The game folder: the folder of levels the user works on, whose own palette and library
  // the window then uses (level/TassetChoiceU.h).
  struct TStartAssets {
    std::string Palette;  // --palette, empty when not given
    std::string Library;  // --library, empty when not given
    std::string Folder;   // the folder named on the command line, empty when none
  };
  // What the command line asks of the next window made; before it is made.
  static void StartWith(TStartAssets start);
  // Empty while there is none.
  std::string GameFolder() const { return Places.GameFolder; }
  // Makes `dir` the game folder. A library of its own asks about the current library's changes
  // first; Cancel keeps the folder there was. A folder that cannot be read is reported.
  void OpenGameFolder(const std::string& dir);
  // The palette in use and where it comes from.
  const TAssetChoice& Assets() const { return Chosen; }
  QAction* mnuFileOpenFolder;
  QAction* mnuFolderReopenAtStart;
  void mnuFileOpenFolderClick(QObject* Sender);
  void mnuFolderReopenAtStartClick(QObject* Sender);
  TOpenDialog FolderDialog;

  // Components, named as in the form.
  QMenuBar* MainMenu1;
  QMenu* mnuFile;
  QAction* mnuFileNew;
  QAction* mnuFileOpen;
  QAction* mnuFileSave;
  QAction* mnuFileSaveAs;
  QMenu* mnuFileRecent;
  QAction* mnuFileRecentClear;
  QMenu* mnuFileExport;
  QAction* mnuFileExportImage;
  QAction* mnuFileExportMap;
  QMenu* mnuFileImport;
  QAction* mnuFileImportMap;
  QAction* mnuFileRevert;
  QAction* mnuFileCompare;
  QAction* mnuFileCompareSaved;
  QAction* mnuFileNextDifference;
  QAction* mnuFilePreviousDifference;
  QAction* mnuFileStopComparing;
  QAction* mnuFileSettings;
  QAction* mnuFileExit;
  QMenu* mnuEdit;
  QAction* mnuEditUndo;
  QAction* mnuEditRedo;
  QAction* mnuEditCut;
  QAction* mnuEditCopy;
  QAction* mnuEditPaste;
  QAction* mnuEditDelete;
  QAction* mnuEditSelectAll;
  QAction* mnuEditDeselect;
  // Edit > Find Code and its dock (MainFindU).
  QAction* mnuEditFind;
  QAction* mnuEditFindNext;
  QAction* mnuEditFindPrevious;
  TFindDock* dckFind = nullptr;
  QMenu* mnuTools;
  QToolBar* tbTools;
  // One item per tool, in the tool box's order; checked: the active tool.
  std::vector<QAction*> mnuToolsItems;
  QAction* mnuToolsSkipZero;
  QMenu* mnuView;
  QAction* mnuViewToolBar;
  QAction* mnuViewStampPreview;
  QAction* mnuViewCodeBits;
  QAction* mnuViewCellDock;
  QAction* mnuViewZoomIn;
  QAction* mnuViewZoomOut;
  QAction* mnuViewActualSize;
  QAction* mnuViewFit;
  QAction* mnuViewOverview;
  QAction* mnuViewShowGrid;
  QAction* mnuViewLibraryHeight;
  TCellDock* dckCell;
  // The cells that differ from the level compared with, or a merge's conflicts; hidden unless
  // there is a compare.
  TDifferencesDock* dckDifferences;
  // The whole editor level scaled down, with the part its view shows; hidden unless asked for.
  QDockWidget* dckOverview;
  TLevelOverview* Overview;
  // A folder's world files, with thumbnails; hidden until a folder is shown.
  TLevelsDock* dckLevels = nullptr;
  QAction* mnuViewLevels;
  QMenu* mnuHelp;
  QAction* mnuHelpManual;
  QAction* mnuHelpShortcuts;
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
  // What is wrong with the palette, shown for as long as the program runs; hidden when nothing.
  QLabel* lblStatusPalette;
  // Which levels have unsaved changes; hidden while none has.
  QLabel* lblStatusModified;

  TWndMethod OldPaletteWndProc;
  TWndMethod OldBufferWndProc;
  TWndMethod OldLibraryWndProc;
  TWndMethod OldEditorWndProc;
  TViewRect EditorRect;
  TViewRect LibraryRect;

  TOpenDialog OpenDialog1;
  TSaveDialog SaveDialog1;
  TOpenDialog CompareDialog;

  // The two levels on screen, each with its history; they exist from the create event on. The
  // editor's is the active tab's: ask for it each time, it changes with the tab.
  TLevelDocument& EditorDocument() { return *EditorDoc; }
  TLevelDocument& LibraryDocument() { return *LibraryDoc; }
  // The watch on the editor level's file (the active tab's).
  TFileWatch& EditorFileWatch() { return *EditorWatch; }

  // ---- The editor levels in tabs (MainTabsU) ----
  // Every tab's document, in tab order.
  std::vector<TLevelDocument*> EditorDocuments();
  // Opens the file in a tab of its own and shows it; a file already open shows its tab. None,
  // after the error box, when it cannot be opened.
  TLevelDocument* OpenInNewTab(const std::string& fileName);
  // Shows the document's tab; the editor view, the commands and the watch work on it then.
  void ActivateDocument(TLevelDocument& document);
  // Closes the document's tab after the save prompt; the last tab is made new instead, as
  // File > New does. False when the prompt was cancelled.
  bool CloseDocument(TLevelDocument& document);
  // Saves every tab with unsaved changes, then the library; stops at a Save dialog cancelled
  // or a save that failed, with that tab shown.
  void SaveAll();
  // The next (step 1) or the previous (step -1) tab, round the end.
  void SwitchTab(int step);
  // The save prompt of each modified tab in tab order, then the library's; false at a Cancel.
  bool CanCloseAll();
  QTabBar* tabEditor = nullptr;
  QAction* mnuFileOpenInNewTab;
  QAction* mnuFileCloseTab;
  QAction* mnuFileSaveAll;
  QAction* mnuFileNextTab;
  QAction* mnuFilePreviousTab;
  QAction* mnuFileRecentReopenTabs = nullptr;
  // The recovery copies of both levels; exists from the create event on.
  TRecoveryLink& Recovery() { return *RecoveryLink; }
  // The compare of the editor level with another level or with a merge's conflicts; exists
  // from the create event on.
  TCompareLink& Comparison() { return *CompareLink; }
  // The search for a code; exists from the create event on.
  TFindLink& Finder() { return *FindLink; }
  // The cells the editor view marks as differing.
  const std::bitset<LevelCells>& EditorMarks() const;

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
  // Ends the gesture of both level views.
  void EndGestures() override;

  // Palette picking and the buffer preview.
  void imgPaletteMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void imgPaletteMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void ShowBufferPreview(const TCanvas& Source, int X1, int Y1, int X2, int Y2) override;

  // Menu commands.
  bool ConfirmSaveEditor();
  bool ConfirmSaveLibrary();
  void mnuFileNewClick(QObject* Sender);
  void mnuFileOpenClick(QObject* Sender);
  // File > Open in New Tab: the Open dialog, then the file in a tab of its own.
  void OpenInNewTabClick();
  void mnuFileSaveClick(QObject* Sender);
  void mnuFileSaveAsClick(QObject* Sender);
  void mnuFileRevertClick(QObject* Sender);
  void mnuFileCompareClick(QObject* Sender);
  void mnuFileCompareSavedClick(QObject* Sender);
  void mnuFileNextDifferenceClick(QObject* Sender);
  void mnuFilePreviousDifferenceClick(QObject* Sender);
  void mnuFileStopComparingClick(QObject* Sender);
  void mnuFileSettingsClick(QObject* Sender);
  void mnuFileExitClick(QObject* Sender);
  void mnuEditUndoClick(QObject* Sender);
  void mnuEditRedoClick(QObject* Sender);
  void mnuEditCutClick(QObject* Sender);
  void mnuEditCopyClick(QObject* Sender);
  void mnuEditPasteClick(QObject* Sender);
  void mnuEditDeleteClick(QObject* Sender);
  void mnuEditSelectAllClick(QObject* Sender);
  void mnuEditDeselectClick(QObject* Sender);
  void mnuToolsSkipZeroClick(QObject* Sender);
  void mnuViewToolBarClick(QObject* Sender);
  void mnuViewStampPreviewClick(QObject* Sender);
  void mnuViewCodeBitsClick(QObject* Sender);
  void mnuViewCellDockClick(QObject* Sender);
  void mnuViewShowGridClick(QObject* Sender);
  void mnuViewOverviewClick(QObject* Sender);
  // The next of the library's four heights, as F9 gives it.
  void CycleLibraryHeight();
  // The zoom and scrolling of each of the four views; they exist from the create event on.
  TViewZoom& ZoomOf(TZoomView view) { return *Zooms[static_cast<int>(view)]; }
  // The view the zoom keys and items act on: the active one.
  TViewZoom& ZoomTarget();
  // Which view is active; exists from the create event on.
  TActiveView& ActiveViewTracker() { return *ActiveViews; }
  // Makes `tool` the tool of both level views; a gesture in progress ends first.
  void SelectTool(TTool& tool);
  void About1Click(QObject* Sender);

  // The Levels dock (MainLevelsU): lists `folder`'s world files and shows the dock; empty: none.
  void ShowLevelsOf(const std::string& folder);
  // The palette in use changed: the dock draws its thumbnails again with it.
  void LevelsPaletteChanged();
  void mnuViewLevelsClick(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What the level views and the commands ask of the window.
  void BufferChanged() override;
  void ShowStatus(const std::string& text) override;
  void LevelEdited(TLevelDocument& document) override;
  QWidget& Window() override { return *this; }
  void RedrawLevel(TLevelDocument& document) override;
  void RedrawCells(TLevelDocument& document, const TCellRect& cells) override;
  void DocumentsChanged() override;
  void FileUsed(const std::string& fileName) override;
  void EditorReplaced() override;
  std::vector<TLevelDocument*> LevelsOnScreen() override;
  void CreateCompare();
  // The tab set, with the one untitled tab the editor starts with.
  void CreateTabs();
  TLevelDocument& AddTab();
  void DropTab(TLevelDocument& document);
  // Whether any level, a tab's or the library, has unsaved changes.
  bool AnyModified() const;
  bool ShowOpenTab(const std::string& fileName) override;
  void ShowDocument(TLevelDocument& document) override;
  bool ReloadTab(TLevelDocument& document);
  void StoreViewPlace();
  void ApplyViewPlace();
  // Middle-click or Ctrl+click on a recent file opens it in a new tab.
  bool RecentMenuClick(QObject* watched, QEvent& event);
  // The tabs open at the last close, when the user chose to have them back.
  void ReopenTabs();
  void RememberTabs();
  // Open Recent's check item for the tabs to come back at the next start.
  void AddReopenTabsItem();
  // The Find dock and its tie to the levels (MainFindU); step 0 opens the dock, 1 and -1 go to
  // the next and previous result.
  friend class TMainFindHost;
  void CreateFind();
  void FindCommand(int step);
  std::unique_ptr<TFindHost> FindHost;
  std::unique_ptr<TFindLink> FindLink;
  void RebuildRecentMenu();
  void UpdateModifiedLabel();

  TLevelView& ViewOf(const TLevelDocument& document);
  // Content scrolled under a pointer that stayed put: the status names the cell now under it.
  void ViewScrolled(TScrollBox& box, TImage& image, TLevelView& view);
  // The status bar of the view under the pointer, as it is now: after a command or a tool
  // change, or a modifier key going down or up (`shift`: the keys held now).
  void RefreshPointer(TShiftState shift);
  void RefreshPointer();
  // A modifier key going down or up changes what a click would do.
  void TrackModifiers(const QObject* watched, const QEvent& event);

  void BindComponents();
  // The menus and their items, from one table; each item's handler and when it can be chosen.
  static const std::vector<TMenuRow>& MenuRows();
  void BuildMenus();
  void AddItem(QMenu& menu, const TMenuRow& row);
  void UpdateActions();
  // Every menu shows its items' tool tips, and an item with a key names it there.
  void ShowKeysInToolTips();
  void CreateToolBar();
  void AddToolItems(QMenu& menu);
  void CreateDocks();
  void CreateLevelsDock();
  void AddLevelsMenuItems();
  // The name of the step Undo (or Redo) would take back; empty when there is none.
  std::string UndoStepName(bool redo) const;
  // The level Undo (or Redo) would act on; none when there is nothing to take back.
  const TLevelDocument* UndoRedoTarget(bool redo) const;
  void CreateZooms();
  void StoreZooms();
  void ApplyPrefs();
  void TogglePref(QAction& item, TPref pref, const std::function<void(bool)>& apply);
  void OverlaysChanged();
  // The level view the Edit menu's commands act on: the active one, or the one that was active
  // last while the palette or the buffer is; none before the views exist.
  TLevelView* ActiveLevelView() const;
  // Makes `view` the active one, as a press in it would.
  void UseLevelView(TLevelView& view);
  // The active level view when it has a selection for Cut, Copy and Delete to take.
  TLevelView* SelectionView() const;
  bool HasSelection() const { return SelectionView() != nullptr; }
  void SelectionChanged() override;
  void SelectByKeys(TLevelView& view, const TCellRect& cells) override;
  // The keys a focused level view takes: its cursor's, and Space released without a drag.
  bool ViewKey(QObject* watched, QEvent& event);
  void ViewUsed(TLevelView& view) override { UseLevelView(view); }
  void CellHovered(TLevelView& view, int col, int row) override;
  void BindEvents();
  void TrackSpace(const QObject* watched, const QEvent& event);
  void InstallHooks();
  void RemoveHooks();
  void SetUpDialogs();
  void ApplyDesignedGeometry();
  void ApplyRememberedGeometry();
  // The window's size limits and the frame around it, as far as the window system has told.
  TWindowLimits Limits() const;
  void ApplyPendingOuterGeometry();
  void WaitForFrame();
  // The docks beside the level views keep to a share of the window's width.
  void KeepDocksToAShare();
  static std::future<TBitmapFile> ReadPaletteAhead(const std::string& fileName);
  void LoadPalette();
  // The game folder's part of start-up and of a change of folder.
  static TAssetPlaces StartUpPlaces();
  void ShowPalette(const std::function<TBitmapFile()>& read);
  std::string PaletteNote() const;
  void ShowBufferCells();
  void SwitchLibrary();
  void RememberFolder();
  void StartGameFolder();
  void CreateLevels();
  // Waits for the drawing of both levels that the create event began, and forgets it.
  void FinishStartUpDrawing();
  void StoreGeometry();
  void UpdateTitle();
  void UpdateEditMenu();

  // Made and read on helper threads while the constructor builds the widgets: the two level
  // views' surfaces and the palette file, which the create event then takes, and the tools'
  // icon drawings, which the constructor takes once the menus are built.
  TSurfaceReserve LevelSurfaces{LevelWidth * TileSize, LevelHeight* TileSize, 2};
  // Where the palette and the library come from, decided before the palette is read.
  TAssetPlaces Places = StartUpPlaces();
  TAssetChoice Chosen = ChooseAssets(Places);
  std::future<TBitmapFile> PaletteFile = ReadPaletteAhead(Chosen.Palette);
  TToolBox Tools;
  std::future<TToolDrawings> ToolDrawings =
      std::async(std::launch::async, [this] { return DrawToolIcons(Tools.All()); });
  std::unique_ptr<Ui::TMainForm> Form;
  // The active tab's document, which the tabs own.
  TLevelDocument* EditorDoc = nullptr;
  std::unique_ptr<TDocumentTabs> Tabs;
  std::unique_ptr<TLevelDocument> LibraryDoc;
  // Both level pictures, drawn on helper threads while the rest of the window is built, shown
  // and first painted; finished at the latest when the message loop first runs.
  std::unique_ptr<TLevelsDrawing> StartUpDrawing;
  std::unique_ptr<TEditorPrefs> Prefs;
  std::unique_ptr<TRecentFiles> Recent;
  std::unique_ptr<TOpenTabs> OpenTabs;
  std::unique_ptr<TLevelView> EditorView;
  std::unique_ptr<TLevelView> LibraryView;
  std::unique_ptr<TCommands> Commands;
  std::unique_ptr<TExportCommands> Exports;
  // The active tab's watch.
  TFileWatch* EditorWatch = nullptr;
  std::unique_ptr<TCellDockLink> CellLink;
  std::unique_ptr<TRecoveryLink> RecoveryLink;
  std::unique_ptr<TCompareLink> CompareLink;
  std::unique_ptr<TLevelsHost> LevelsHost;
  bool HooksInstalled = false;
  // The outer geometry asked for before the window system could tell how thick its frame is.
  std::optional<QRect> PendingOuterGeometry;
  // Looks for the frame once more while the outer geometry waits for it: a window manager may
  // frame the window without moving or resizing it, and Qt reports no event when it learns of
  // the frame.
  QTimer* FrameWait = nullptr;
  int FrameWaitsLeft = 0;
  std::array<std::unique_ptr<TViewZoom>, ZoomViewCount> Zooms;
  std::unique_ptr<TActiveView> ActiveViews;
  // Space is down: a left drag moves the view under the pointer instead of editing.
  bool SpaceHeld = false;
  // Space went down on a focused level view and no button has been pressed since: its release
  // is a click at the cursor, not the end of a pan.
  bool SpaceClick = false;
  // The key press already seen on its way up from the focused control.
  const QEvent* PreviewedKey = nullptr;
};

extern TMainForm* MainForm;
