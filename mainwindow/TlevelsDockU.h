// The Levels dock: the world files of a folder, each with a thumbnail, its name and what is
// special about it (open, unsaved changes, not a level). It follows the folder as other programs
// change it, and every look at the disk and every thumbnail is made on worker threads, so that a
// folder of a thousand levels never holds up the window.
#pragma once

#include "level/Tdocumentu.h"
#include "level/TlevelThumbnailU.h"
#include "platform/TfileIdentityU.h"

#include <QDockWidget>
#include <QFileSystemWatcher>
#include <QImage>
#include <QListWidget>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QLabel;
class QMenu;
class QToolButton;

// What the dock asks of the window around it.
class TLevelsHost {
 public:
  virtual ~TLevelsHost() = default;
  // Every level the window has open, in any view.
  virtual std::vector<TLevelDocument*> OpenDocuments() = 0;
  // Opens the level as File > Open does, asking about unsaved changes first.
  virtual void OpenLevel(const std::string& fileName) = 0;
  // Opens the level beside the others, in a view of its own.
  virtual void OpenLevelBeside(const std::string& fileName) = 0;
};

// The list itself: a click opens (middle button or Ctrl: beside the others), so do Return and
// Enter (with Ctrl: beside); everything else, type-ahead included, is a plain list's.
class TLevelsList : public QListWidget {
 public:
  explicit TLevelsList(QWidget* parent) : QListWidget(parent) {}
  std::function<void(int row, bool beside)> OnOpen;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The row a press went down on, for the release to open; -1: none.
  int PressedRow = -1;
};

class TLevelsDock : public QDockWidget {
 public:
  TLevelsDock(TLevelsHost& host, QWidget* parent);
  ~TLevelsDock() override;
  TLevelsDock(const TLevelsDock&) = delete;
  TLevelsDock& operator=(const TLevelsDock&) = delete;

  // Lists `folder`'s world files from now on; empty: none.
  void ShowFolder(const std::string& folder);
  const std::string& Folder() const { return FolderName; }
  // The palette the thumbnails are drawn with; a new one redraws them all.
  void SetPalette(const QImage& palette);
  // The window's levels were opened, closed, saved, reloaded, edited or brought to the front: the
  // marks follow at once when what they show moved. An open level's thumbnail follows its edits
  // at most once a second.
  void DocumentsChanged();
  // The dock's own menu, for its tool button and for the window to add to.
  QMenu* Menu() { return DockMenu; }
  // The list, built first if it was not yet.
  TLevelsList* List() {
    BuildContents();
    return LevelList;
  }
  // Whether the list and the folder's line were built: not before the dock is first shown or
  // given a folder.
  bool Built() const { return LevelList != nullptr; }
  // Builds the contents before the dock is first shown.
  void setVisible(bool visible) override;

  // For tests and benchmarks: the path of each row, in order; whether nothing is being looked
  // at, watched or drawn any more; how many listings and thumbnails have come back.
  std::vector<std::string> Paths() const;
  bool Settled() const;
  int Listings() const { return ListingCount; }
  int ThumbnailsDrawn() const { return ThumbnailCount; }
  // The once-a-second look at the open levels, which a test may hold.
  QTimer& FollowTimer() { return Follow; }
  // The device pixels a cell takes each way in the thumbnails.
  int Scale() const { return ThumbnailPixels; }

 private:
  struct TEntry {
    std::string Name;
    std::string Path;
    TFileIdentity Identity;
  };
  // A row of the list: its file as last seen, and what its thumbnail and marks show.
  struct TRow {
    TEntry File;
    // The thumbnail asked for last; a drawing that comes back for an earlier one is stale.
    std::uint64_t Ticket = 0;
    bool Drawn = false;
    // The open level's cells the thumbnail was drawn from; empty: drawn from the file.
    std::vector<std::int16_t> DrawnCells;
    std::string Marks;
  };
  struct TDrawing {
    std::string Path;
    std::uint64_t Ticket;
    QImage Thumbnail;
  };
  // What of an open level the marks show: which file it is and whether it has unsaved changes.
  struct TMarkedLevel {
    std::string FileName;
    TFileIdentity Identity;
    bool Modified;
    bool operator==(const TMarkedLevel&) const = default;
  };
  // Asked of the workers: the file of a row, or an open level's cells.
  struct TDrawJob {
    std::string Path;
    std::uint64_t Ticket;
    std::vector<std::int16_t> Cells;
  };

  void BuildContents();
  void Signalled();
  void StartListing();
  void ListingArrived(std::uint64_t generation, const std::vector<TEntry>& entries,
                      const std::string& error);
  void Merge(const std::vector<TEntry>& entries);
  void ReindexRows();
  void QueueWatches();
  void WatchFiles();
  static std::vector<TMarkedLevel> MarkedOf(const std::vector<TLevelDocument*>& documents);
  void RefreshMarks();
  int TextWidth(const QListWidgetItem* item) const;
  void FitRows(int text);
  void Widen(int needed);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void RequestDrawings(const std::vector<int>& rows);
  void Post(std::vector<TDrawJob> jobs);
  void DrawingsArrived(std::uint64_t palette, const std::vector<TDrawing>& drawings);
  void RedrawAll();
  void FollowScreen();
  void FollowOpenLevels();
  void Open(int row, bool beside);

  TLevelsHost& Host;
  // Null until the dock is first shown or given a folder.
  TLevelsList* LevelList = nullptr;
  // The folder shown, and why it could not be read when it could not.
  QLabel* FolderLabel = nullptr;
  QMenu* DockMenu = nullptr;
  QToolButton* MenuButton = nullptr;
  std::string FolderName;
  std::vector<TRow> Rows;
  std::unordered_map<std::string, int> RowOfPath;
  QImage Placeholder;
  // The palette's tile colours, worked out on a worker at the screen's device pixels; a new
  // palette or screen starts a new generation.
  QImage PaletteImage;
  int ThumbnailPixels = 1;
  std::shared_future<TTileColors> Colors;
  // The open levels as the marks last showed them.
  std::vector<TMarkedLevel> MarkedLevels;
  std::uint64_t PaletteGeneration = 0;
  std::uint64_t NextTicket = 1;
  int DrawingsOut = 0;
  int ThumbnailCount = 0;
  // A listing runs on a worker; a change signalled meanwhile asks for one more after it.
  std::uint64_t FolderGeneration = 0;
  bool Listing = false;
  bool ListAgain = false;
  int ListingCount = 0;
  // The widest name or mark line the dock was widened for, in pixels; 0 after a new folder. The
  // width that needs, while the window was too small to give it: it is asked again as the window
  // grows; 0 once the dock had it.
  int FittedText = 0;
  int WidthShort = 0;
  // The widest line not yet fitted, while the dock is not on screen.
  int PendingText = 0;
  // Made with the contents: it takes an inotify descriptor and a notifier of its own.
  std::unique_ptr<QFileSystemWatcher> Watcher;
  std::vector<std::string> FilesToWatch;
  // Bursts of signals (a program writing in pieces) give one listing.
  QTimer Settle;
  // Adds the files' watches a few at a time, so that a large folder never holds the window up.
  QTimer WatchMore;
  // An open level's thumbnail follows its edits at most once a second.
  QTimer Follow;
  QThreadPool Workers;
};
