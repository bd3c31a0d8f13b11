// What the main window's own files share: the form's generated class and the units and Qt
// classes its parts work with. Only the main window's files include it: Main.cpp (the form, its
// handlers and bindings) and its parts by concern, MainActionsU (the menus and their table),
// MainFileCommandsU, MainEditCommandsU, MainViewCommandsU (View and zoom), MainToolsU and
// MainStartUpU (start-up and geometry), MainCompareU (the compare with another level), MainTabsU
// (the editor levels in tabs).
#pragma once

#include "level/TclipBlockU.h"
#include "mainwindow/Main.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/TclipboardU.h"
#include "mainwindow/TcompareLinkU.h"
#include "mainwindow/TdifferencesDockU.h"
#include "mainwindow/TfindDockU.h"
#include "mainwindow/TfindLinkU.h"
#include "mainwindow/TrecoveryLinkU.h"
#include "mainwindow/TwindowGeometryU.h"
#include "mainwindow/tools/TeditToolsU.h"
#include "mainwindow/tools/TselectToolU.h"
#include "mainwindow/tools/Tstamptoolu.h"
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

#include <functional>
#include <tuple>
#include <vector>

// What a menu row does when chosen, or, for a menu, when it opens; given the item or the menu.
using TMenuHandler = std::function<void(TMainForm&, QObject*)>;
// Whether an item can be chosen now.
using TEnabledWhen = std::function<bool(const TMainForm&)>;

// One row of the menus' table (TMainForm::MenuRows), in the order the menus show them: a menu,
// an item, a separator (neither), or the tool box's tools, one item each.
struct TMenuRow {
  // The menu the row goes in; none: the menu bar.
  QMenu* TMainForm::*In = nullptr;
  const char* Text = nullptr;
  QMenu* TMainForm::*Menu = nullptr;
  QAction* TMainForm::*Item = nullptr;
  QList<QKeySequence> Keys = {};
  TMenuHandler Handler = {};
  // None: always.
  TEnabledWhen EnabledWhen = {};
  bool Checkable = false;
  bool ToolItems = false;
};
