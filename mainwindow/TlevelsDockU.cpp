#include "mainwindow/TlevelsDockU.h"

#include "level/TgameFolderU.h"
#include "mainwindow/TwindowGeometryU.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

namespace {

// Files drawn by one worker task: enough to make a task worth its hand-over, few enough that a
// thousand levels keep every worker busy and each batch shown costs the window little.
constexpr std::size_t FilesPerTask = 16;
// Reading and drawing a level takes a fraction of a millisecond, so a few workers keep up with a
// folder of a thousand; more would take the cores that the window's own painting hands work to,
// and leave it waiting for them (at all 15 cores of the benchmark's machine a paint took 20 ms).
constexpr int MostWorkers = 4;
constexpr int WorkerNice = 10;
constexpr int WatchesPerTurn = 100;
constexpr int SettleMs = 100;
constexpr int FollowMs = 1000;

std::string NormalPath(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
  return (error ? std::filesystem::path(fileName) : absolute).lexically_normal().string();
}

// Workers yield to the window's thread and its helpers whenever the cores are all busy: on Linux
// a thread's nice value is its own. Once a thread is enough.
void YieldToTheWindow() {
  thread_local bool lowered = false;
  if (!lowered) {
    lowered = true;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WorkerNice);
  }
}

bool HoldsALevel(const TFileIdentity& identity) {
  return identity.Regular && identity.Size == static_cast<std::uintmax_t>(WorldFileSize);
}

// The window's open levels, found by their file's path or, for a name that leads to the same
// file another way, by its identity.
class TOpenLevels {
 public:
  explicit TOpenLevels(const std::vector<TLevelDocument*>& documents) {
    for (TLevelDocument* document : documents) {
      if (document == nullptr || document->Untitled()) {
        continue;
      }
      ByPath.emplace(NormalPath(document->FileName()), document);
      if (const TFileIdentity& identity = document->DiskIdentity(); identity.Exists) {
        ByFile.emplace(std::pair(identity.Device, identity.Inode), document);
      }
    }
  }

  TLevelDocument* Of(const std::string& path, const TFileIdentity& identity) const {
    if (const auto found = ByPath.find(path); found != ByPath.end()) {
      return found->second;
    }
    if (!identity.Exists) {
      return nullptr;
    }
    const auto found = ByFile.find(std::pair(identity.Device, identity.Inode));
    return found != ByFile.end() ? found->second : nullptr;
  }

 private:
  std::unordered_map<std::string, TLevelDocument*> ByPath;
  std::map<std::pair<std::uint64_t, std::uint64_t>, TLevelDocument*> ByFile;
};

std::vector<std::int16_t> CellsOf(const TLevelDocument& document) {
  const auto& cells = document.Level().Cells;
  return {std::begin(cells), std::end(cells)};
}

bool SameCells(const std::vector<std::int16_t>& drawn, const TLevelDocument& document) {
  return drawn.size() == static_cast<std::size_t>(LevelCells) &&
         std::memcmp(drawn.data(), document.Level().Cells, sizeof document.Level().Cells) == 0;
}

std::string MarksOf(const TFileIdentity& identity, const TLevelDocument* document) {
  std::vector<std::string> marks;
  if (document != nullptr) {
    marks.emplace_back("open");
    if (document->Modified()) {
      marks.emplace_back("unsaved changes");
    }
  }
  if (!HoldsALevel(identity)) {
    marks.push_back("not a level: " + std::to_string(identity.Size) + " bytes");
  }
  std::string text;
  for (const std::string& mark : marks) {
    text += (text.empty() ? "" : ", ") + mark;
  }
  return text;
}

// The events after which the dock may be on a screen of another density: another screen, a
// screen whose density changed (Qt 6.6 on), or shown again, docked or floating.
bool MayChangeDensity(QEvent::Type type) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  if (type == QEvent::DevicePixelRatioChange) {
    return true;
  }
#endif
  return type == QEvent::ScreenChangeInternal || type == QEvent::Show;
}

}  // namespace

// ---- The list ---------------------------------------------------------------------------------

void TLevelsList::mousePressEvent(QMouseEvent* event) {
  const bool opens = event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton;
  PressedRow = opens ? indexAt(event->position().toPoint()).row() : -1;
  QListWidget::mousePressEvent(event);
}

// A release over the row pressed opens it. The second click of a double click comes as a double
// click, not a press, so its release opens nothing: the level is neither loaded nor asked about
// twice.
void TLevelsList::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  const int row = indexAt(event->position().toPoint()).row();
  const bool middle = event->button() == Qt::MiddleButton;
  if (row < 0 || row != PressedRow || (!middle && event->button() != Qt::LeftButton)) {
    return;
  }
  PressedRow = -1;
  if (OnOpen) {
    OnOpen(row, middle || event->modifiers().testFlag(Qt::ControlModifier));
  }
}

// The tools' one-letter keys (B, E, F, R, S, I) would otherwise take the letters of a name typed
// to find it: "worldal" would pick the Rectangle Fill on its "r". A letter or digit typed without
// Ctrl or Alt is the list's, as in any list; keys with them stay the window's shortcuts.
bool TLevelsList::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint()) {
      event->accept();
      return true;
    }
  }
  return QListWidget::event(event);
}

void TLevelsList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || currentRow() < 0) {
    QListWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (OnOpen) {
    OnOpen(currentRow(), event->modifiers().testFlag(Qt::ControlModifier));
  }
}

// ---- The dock ---------------------------------------------------------------------------------

TLevelsDock::TLevelsDock(TLevelsHost& host, QWidget* parent)
    : QDockWidget(QStringLiteral("Levels"), parent), Host(host) {
  setObjectName(QStringLiteral("dckLevels"));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  // The menu is there from the start: the window adds its own items to it.
  DockMenu = new QMenu(QStringLiteral("Levels"), this);
  QAction* reload = DockMenu->addAction(QStringLiteral("&Reload List"));
  connect(reload, &QAction::triggered, this, [this] { StartListing(); });
  Workers.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, MostWorkers));
  Settle.setSingleShot(true);
  Settle.setInterval(SettleMs);
  WatchMore.setInterval(0);
  Follow.setInterval(FollowMs);
  installEventFilter(this);
  if (parent != nullptr) {
    parent->installEventFilter(this);
  }
  connect(&Settle, &QTimer::timeout, this, [this] { StartListing(); });
  connect(&WatchMore, &QTimer::timeout, this, [this] { WatchFiles(); });
  connect(&Follow, &QTimer::timeout, this, [this] { FollowOpenLevels(); });
}

// No worker may outlive what it reports to.
TLevelsDock::~TLevelsDock() {
  Workers.clear();
  Workers.waitForDone();
}

void TLevelsDock::setVisible(bool visible) {
  if (visible) {
    BuildContents();
  }
  QDockWidget::setVisible(visible);
}

// Hidden unless a game folder is open, and most starts have none: the list, the folder's line
// and the watcher are left out of the window's start-up.
void TLevelsDock::BuildContents() {
  if (LevelList != nullptr) {
    return;
  }
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  FolderLabel = new QLabel(body);
  FolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path or reason must not widen the dock: it is cut, and whole in the tool tip.
  FolderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FolderLabel->setText(QString::fromStdString(FolderName));
  FolderLabel->setToolTip(FolderLabel->text());
  top->addWidget(FolderLabel, 1);
  MenuButton = new QToolButton(body);
  MenuButton->setText(QStringLiteral("\u2630"));
  MenuButton->setToolTip(QStringLiteral("The Levels menu"));
  MenuButton->setPopupMode(QToolButton::InstantPopup);
  MenuButton->setAutoRaise(true);
  MenuButton->setMenu(DockMenu);
  top->addWidget(MenuButton);
  layout->addLayout(top);
  LevelList = new TLevelsList(body);
  LevelList->setObjectName(QStringLiteral("lstLevels"));
  LevelList->setIconSize(QSize(LevelWidth, LevelHeight));
  LevelList->setUniformItemSizes(true);
  LevelList->setSelectionMode(QAbstractItemView::SingleSelection);
  LevelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LevelList->setFocusPolicy(Qt::StrongFocus);
  LevelList->setContextMenuPolicy(Qt::CustomContextMenu);
  LevelList->OnOpen = [this](int row, bool beside) { Open(row, beside); };
  connect(LevelList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DockMenu->popup(LevelList->viewport()->mapToGlobal(at)); });
  layout->addWidget(LevelList, 1);
  setWidget(body);
  setFocusProxy(LevelList);
  Placeholder = QImage(LevelWidth, LevelHeight, QImage::Format_ARGB32_Premultiplied);
  Placeholder.fill(Qt::transparent);
  Watcher = std::make_unique<QFileSystemWatcher>();
  connect(Watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] { Signalled(); });
  connect(Watcher.get(), &QFileSystemWatcher::fileChanged, this, [this] { Signalled(); });
}

void TLevelsDock::ShowFolder(const std::string& folder) {
  if (folder.empty() && LevelList == nullptr) {
    FolderName.clear();
    return;
  }
  BuildContents();
  ++FolderGeneration;
  Rows.clear();
  RowOfPath.clear();
  LevelList->clear();
  FilesToWatch.clear();
  WatchMore.stop();
  const QStringList watched = Watcher->files() + Watcher->directories();
  if (!watched.isEmpty()) {
    Watcher->removePaths(watched);
  }
  FolderName = folder;
  FittedText = 0;
  PendingText = 0;
  WidthShort = 0;
  FolderLabel->setText(QString::fromStdString(folder));
  FolderLabel->setToolTip(FolderLabel->text());
  if (folder.empty()) {
    Follow.stop();
    return;
  }
  Watcher->addPath(QString::fromStdString(folder));
  StartListing();
  Follow.start();
}

void TLevelsDock::Signalled() {
  if (!Settle.isActive()) {
    Settle.start();
  }
}

// The listing goes ahead of the drawings waiting for a worker: a change is shown first.
void TLevelsDock::StartListing() {
  if (FolderName.empty()) {
    return;
  }
  if (Listing) {
    ListAgain = true;
    return;
  }
  Listing = true;
  Workers.start(
      [this, folder = FolderName, generation = FolderGeneration] {
        YieldToTheWindow();
        TGameFolderListing listing = ListWorldFiles(folder);
        std::vector<TEntry> entries;
        entries.reserve(listing.Files.size());
        for (const TGameFolderFile& file : listing.Files) {
          entries.push_back({file.Name, NormalPath(file.Path), FileIdentityOf(file.Path)});
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, entries = std::move(entries), error = std::move(listing.Error)] {
              ListingArrived(generation, entries, error);
            },
            Qt::QueuedConnection);
      },
      1);
}

void TLevelsDock::ListingArrived(std::uint64_t generation, const std::vector<TEntry>& entries,
                                 const std::string& error) {
  Listing = false;
  if (generation == FolderGeneration) {
    ++ListingCount;
    const QString folder = QString::fromStdString(FolderName);
    const QString said =
        error.empty() ? folder : folder + QStringLiteral(": ") + QString::fromStdString(error);
    FolderLabel->setText(said);
    FolderLabel->setToolTip(said);
    Merge(entries);
  }
  if (std::exchange(ListAgain, false)) {
    StartListing();
  }
}

// Both lists are in natural order, so one walk along them keeps every row that stayed, with its
// thumbnail, selection and place, and touches only what came, went or changed.
void TLevelsDock::Merge(const std::vector<TEntry>& entries) {
  std::vector<TRow> merged;
  merged.reserve(entries.size());
  std::vector<int> changed;
  std::size_t old = 0;
  for (const TEntry& entry : entries) {
    const int at = static_cast<int>(merged.size());
    while (old < Rows.size() && NaturalLess(Rows[old].File.Name, entry.Name)) {
      delete LevelList->takeItem(at);
      ++old;
    }
    if (old < Rows.size() && Rows[old].File.Name == entry.Name) {
      merged.push_back(std::move(Rows[old++]));
      if (!(merged.back().File.Identity == entry.Identity)) {
        merged.back().File = entry;
        changed.push_back(at);
      }
      continue;
    }
    auto* item = new QListWidgetItem;
    item->setData(Qt::DecorationRole, Placeholder);
    LevelList->insertItem(at, item);
    TRow row;
    row.File = entry;
    merged.push_back(std::move(row));
    changed.push_back(at);
  }
  while (old < Rows.size()) {
    delete LevelList->takeItem(static_cast<int>(merged.size()));
    ++old;
  }
  Rows = std::move(merged);
  ReindexRows();
  RefreshMarks();
  RequestDrawings(changed);
  QueueWatches();
}

void TLevelsDock::ReindexRows() {
  RowOfPath.clear();
  RowOfPath.reserve(Rows.size());
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    RowOfPath.emplace(Rows[i].File.Path, static_cast<int>(i));
  }
}

// Every listed file is watched as well as the folder: a program that rewrites a file in place
// tells the folder nothing.
void TLevelsDock::QueueWatches() {
  const QStringList watched = Watcher->files();
  std::unordered_set<std::string> have;
  for (const QString& path : watched) {
    have.insert(path.toStdString());
  }
  QStringList gone;
  for (const QString& path : watched) {
    if (RowOfPath.count(path.toStdString()) == 0) {
      gone.append(path);
    }
  }
  if (!gone.isEmpty()) {
    Watcher->removePaths(gone);
  }
  FilesToWatch.clear();
  for (const TRow& row : Rows) {
    if (have.count(row.File.Path) == 0) {
      FilesToWatch.push_back(row.File.Path);
    }
  }
  if (!FilesToWatch.empty()) {
    WatchMore.start();
  }
}

void TLevelsDock::WatchFiles() {
  QStringList paths;
  while (!FilesToWatch.empty() && paths.size() < WatchesPerTurn) {
    paths.append(QString::fromStdString(FilesToWatch.back()));
    FilesToWatch.pop_back();
  }
  if (!paths.isEmpty()) {
    Watcher->addPaths(paths);
  }
  if (FilesToWatch.empty()) {
    WatchMore.stop();
  }
}

void TLevelsDock::RefreshMarks() {
  const std::vector<TLevelDocument*> documents = Host.OpenDocuments();
  MarkedLevels = MarkedOf(documents);
  if (LevelList == nullptr) {
    return;  // no rows without a folder
  }
  const TOpenLevels open(documents);
  int widest = 0;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    TRow& row = Rows[i];
    std::string marks = MarksOf(row.File.Identity, open.Of(row.File.Path, row.File.Identity));
    QListWidgetItem* item = LevelList->item(static_cast<int>(i));
    if (marks == row.Marks && !item->text().isEmpty()) {
      continue;
    }
    row.Marks = std::move(marks);
    const std::string text = row.File.Name + (row.Marks.empty() ? "" : "\n" + row.Marks);
    item->setText(QString::fromStdString(text));
    item->setToolTip(QString::fromStdString(row.File.Path));
    widest = std::max(widest, TextWidth(item));
  }
  FitRows(widest);
}

// The widest line of a row's name and marks, in pixels.
int TLevelsDock::TextWidth(const QListWidgetItem* item) const {
  const QFontMetrics metrics(LevelList->font());
  int most = 0;
  for (const QString& line : item->text().split(QLatin1Char('\n'))) {
    most = std::max(most, metrics.horizontalAdvance(line));
  }
  return most;
}

// The names and marks are what tells one level from another ("worldal1" from "worldal10"): the
// dock is widened to show them whole when a row's `text` needs more room than the dock was given
// for this folder before, and only then, so that a dock the user made narrower stays so until a
// longer line comes. A dock not on screen is widened when it shows.
void TLevelsDock::FitRows(int text) {
  if (text > FittedText) {
    PendingText = std::max(PendingText, text);
  }
  if (PendingText == 0 || LevelList->count() == 0 || isFloating() || !isVisible()) {
    return;
  }
  FittedText = std::exchange(PendingText, 0);
  // The delegate's room for a row beyond its text: the thumbnail and the margins.
  const QListWidgetItem* first = LevelList->item(0);
  const int row = LevelList->sizeHintForIndex(LevelList->indexFromItem(first)).width() -
                  TextWidth(first) + FittedText;
  const QScrollBar* bar = LevelList->verticalScrollBar();
  const int barRoom = bar->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  Widen(width() - LevelList->viewport()->width() + barRoom + row + 2 * LevelList->spacing());
}

void TLevelsDock::Widen(int needed) {
  auto* window = qobject_cast<QMainWindow*>(parentWidget());
  WidthShort = 0;
  if (window != nullptr && needed > width()) {
    // No wider than the window lets a side's docks be; the rest comes when the window grows.
    const int allowed = std::max(DockSideShare(window->width()), minimumSizeHint().width());
    window->resizeDocks({this}, {std::min(needed, allowed)}, Qt::Horizontal);
    WidthShort = needed;
  }
}

// Shown, or the window has grown: the dock takes the width its rows asked for and did not get.
bool TLevelsDock::eventFilter(QObject* watched, QEvent* event) {
  // However the dock comes to be shown, it has its contents by its first paint.
  if (watched == this && event->type() == QEvent::Show) {
    BuildContents();
  }
  if (watched == this && MayChangeDensity(event->type())) {
    FollowScreen();
  }
  const bool shown = watched == this && event->type() == QEvent::Show;
  const bool grown = watched == parentWidget() && event->type() == QEvent::Resize;
  if ((shown && PendingText > 0) || (grown && WidthShort > 0)) {
    QTimer::singleShot(0, this, [this] {
      if (PendingText > 0) {
        FitRows(0);
      } else if (WidthShort > width() && !isFloating() && isVisible()) {
        Widen(WidthShort);
      }
    });
  }
  return QDockWidget::eventFilter(watched, event);
}

// An open level is drawn from its cells, which may differ from its file; any other from its file.
void TLevelsDock::RequestDrawings(const std::vector<int>& rows) {
  if (!Colors.valid() || rows.empty()) {
    return;
  }
  const TOpenLevels open(Host.OpenDocuments());
  std::vector<TDrawJob> jobs;
  jobs.reserve(rows.size());
  for (const int i : rows) {
    TRow& row = Rows[static_cast<std::size_t>(i)];
    row.Ticket = NextTicket++;
    row.Drawn = false;
    const TLevelDocument* document = open.Of(row.File.Path, row.File.Identity);
    row.DrawnCells = document != nullptr ? CellsOf(*document) : std::vector<std::int16_t>{};
    if (document == nullptr && !HoldsALevel(row.File.Identity)) {
      row.Drawn = true;
      LevelList->item(i)->setData(Qt::DecorationRole, Placeholder);
      continue;
    }
    jobs.push_back({row.File.Path, row.Ticket, row.DrawnCells});
  }
  Post(std::move(jobs));
}

void TLevelsDock::Post(std::vector<TDrawJob> jobs) {
  for (std::size_t first = 0; first < jobs.size(); first += FilesPerTask) {
    const std::size_t last = std::min(jobs.size(), first + FilesPerTask);
    std::vector<TDrawJob> batch(std::make_move_iterator(jobs.begin() + first),
                                std::make_move_iterator(jobs.begin() + last));
    ++DrawingsOut;
    Workers.start([this, batch = std::move(batch), colors = Colors, palette = PaletteGeneration] {
      YieldToTheWindow();
      std::vector<TDrawing> drawings;
      drawings.reserve(batch.size());
      for (const TDrawJob& job : batch) {
        TRawLevel level;
        const bool read = !job.Cells.empty() || level.Load(job.Path);
        if (!job.Cells.empty()) {
          std::copy(job.Cells.begin(), job.Cells.end(), level.Cells);
        }
        drawings.push_back(
            {job.Path, job.Ticket, read ? LevelThumbnail(level, colors.get()) : QImage()});
      }
      QMetaObject::invokeMethod(
          this,
          [this, palette, drawings = std::move(drawings)] { DrawingsArrived(palette, drawings); },
          Qt::QueuedConnection);
    });
  }
}

// A file that changed between its listing and its reading is drawn again after the listing that
// its change brings.
void TLevelsDock::DrawingsArrived(std::uint64_t palette, const std::vector<TDrawing>& drawings) {
  --DrawingsOut;
  if (palette != PaletteGeneration) {
    return;
  }
  for (const TDrawing& drawing : drawings) {
    const auto found = RowOfPath.find(drawing.Path);
    if (found == RowOfPath.end() || Rows[found->second].Ticket != drawing.Ticket) {
      continue;
    }
    Rows[found->second].Drawn = true;
    ++ThumbnailCount;
    LevelList->item(found->second)
        ->setData(Qt::DecorationRole, drawing.Thumbnail.isNull() ? Placeholder : drawing.Thumbnail);
  }
}

void TLevelsDock::SetPalette(const QImage& palette) {
  PaletteImage = palette;
  ThumbnailPixels = ThumbnailScale(devicePixelRatioF());
  RedrawAll();
}

void TLevelsDock::RedrawAll() {
  ++PaletteGeneration;
  Colors = std::async(std::launch::async, [palette = PaletteImage, scale = ThumbnailPixels] {
             return TileColorsOf(palette, scale);
           }).share();
  std::vector<int> all(Rows.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i] = static_cast<int>(i);
  }
  RequestDrawings(all);
}

// A dock moved to a screen of another density, by its window or floating on its own, has its
// thumbnails drawn again for it.
void TLevelsDock::FollowScreen() {
  const int scale = ThumbnailScale(devicePixelRatioF());
  if (scale != ThumbnailPixels && Colors.valid()) {
    ThumbnailPixels = scale;
    RedrawAll();
  }
}

std::vector<TLevelsDock::TMarkedLevel> TLevelsDock::MarkedOf(
    const std::vector<TLevelDocument*>& documents) {
  std::vector<TMarkedLevel> levels;
  for (const TLevelDocument* document : documents) {
    if (document != nullptr && !document->Untitled()) {
      levels.push_back({document->FileName(), document->DiskIdentity(), document->Modified()});
    }
  }
  return levels;
}

// Called on every edit: the rows are gone through only when a mark may have moved.
void TLevelsDock::DocumentsChanged() {
  if (MarkedOf(Host.OpenDocuments()) != MarkedLevels) {
    RefreshMarks();
  }
}

// Open levels whose cells moved on since their thumbnail was drawn, and levels no longer open
// whose thumbnail still shows their cells rather than their file.
void TLevelsDock::FollowOpenLevels() {
  const TOpenLevels open(Host.OpenDocuments());
  std::vector<int> stale;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const TRow& row = Rows[i];
    const TLevelDocument* document = open.Of(row.File.Path, row.File.Identity);
    if (document != nullptr ? !SameCells(row.DrawnCells, *document) : !row.DrawnCells.empty()) {
      stale.push_back(static_cast<int>(i));
    }
  }
  RequestDrawings(stale);
  RefreshMarks();
}

void TLevelsDock::Open(int row, bool beside) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) {
    return;
  }
  // Copied: the prompt before the opening runs the event loop, and a listing may change the rows.
  const std::string path = Rows[static_cast<std::size_t>(row)].File.Path;
  if (beside) {
    Host.OpenLevelBeside(path);
  } else {
    Host.OpenLevel(path);
  }
  RefreshMarks();
}

std::vector<std::string> TLevelsDock::Paths() const {
  std::vector<std::string> paths;
  for (const TRow& row : Rows) {
    paths.push_back(row.File.Path);
  }
  return paths;
}

bool TLevelsDock::Settled() const {
  return !Listing && !ListAgain && !Settle.isActive() && FilesToWatch.empty() && DrawingsOut == 0 &&
         std::all_of(Rows.begin(), Rows.end(), [](const TRow& row) { return row.Drawn; });
}
