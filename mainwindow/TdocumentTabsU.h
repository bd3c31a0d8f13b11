// The editor levels open in tabs: each tab one document of its own, with its file watch, its
// recovery copy and the place its view was left at (zoom and scrolling). One of them is the
// active one, which the editor view, the commands and the exports work on; the buffer, the
// palette and the library are shared by all. The tab bar shows only once there is more than
// one tab, so that the window with one level looks as it always did.
#pragma once

#include "level/Tdocumentu.h"
#include "mainwindow/Tcommandsu.h"
#include "mainwindow/TfileWatchU.h"

#include <QObject>
#include <QPoint>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTabBar;
class TRecoveryLink;

// Where a tab's view was left: its zoom in percent and the scroll bars' values; Known is false
// until the tab is first left.
struct TViewPlace {
  bool Known = false;
  int Zoom = 100;
  QPoint Scroll;
};

class TDocumentTabs : public QObject {
 public:
  // `reload(document)` loads the document again from its file, for its watch. `undoLimit` is
  // each new document's (0: the history's default).
  TDocumentTabs(QTabBar& bar, TCommandHost& host, std::size_t undoLimit,
                std::function<bool(TLevelDocument&)> reload);
  ~TDocumentTabs() override;
  TDocumentTabs(const TDocumentTabs&) = delete;
  TDocumentTabs& operator=(const TDocumentTabs&) = delete;

  // Every document keeps a recovery copy through `link` from here on (none: no more copies
  // are added or removed through it).
  void SetRecovery(TRecoveryLink* link);

  int Count() const { return static_cast<int>(Tabs.size()); }
  TLevelDocument& Active() const;
  // Every document, in tab order.
  std::vector<TLevelDocument*> Documents() const;
  int IndexOf(const TLevelDocument& document) const;
  TLevelDocument& At(int index) const;
  // The tab whose level belongs to the same file as `fileName`, if any.
  TLevelDocument* Find(const std::string& fileName) const;
  TFileWatch& WatchOf(const TLevelDocument& document) const;
  TViewPlace& PlaceOf(const TLevelDocument& document);

  // A new empty, untitled document in a tab at the end; the active tab stays active.
  TLevelDocument& Add();
  // The document's tab goes, with its watch and its recovery copy; never the last tab, nor the
  // active one.
  void Remove(TLevelDocument& document);
  // Marks the document's tab as the active one; what the window shows is the caller's to change.
  void SetActive(const TLevelDocument& document);

  // Titles, tool tips and the bar's visibility follow the documents; every watch follows its
  // document's file.
  void Refresh();

  // The user picked a tab, or pressed its close button or the middle button over it. Tabs
  // dragged to another place keep the documents in the order shown.
  std::function<void(TLevelDocument&)> OnPicked;
  std::function<void(TLevelDocument&)> OnCloseAsked;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TTab;

  void Moved(int from, int to);

  TTab& TabOf(const TLevelDocument& document) const;

  QTabBar& Bar;
  TCommandHost& Host;
  std::size_t UndoLimit;
  std::function<bool(TLevelDocument&)> Reload;
  TRecoveryLink* Recovery = nullptr;
  std::vector<std::unique_ptr<TTab>> Tabs;
  int ActiveIndex = 0;
  // The bar is being changed from here: its signals are not the user's.
  bool Updating = false;
};

// The name a tab shows for its level: the file's name, and a mark while it has unsaved changes.
std::string TabTitle(const TLevelDocument& document);
