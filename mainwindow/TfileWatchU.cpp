#include "mainwindow/TfileWatchU.h"

#include "platform/Dialogsu.h"

#include <QApplication>
#include <QFileInfo>

#include <utility>

namespace {

// Long enough for a program that writes a file in a few pieces to have finished.
constexpr int SettleMilliseconds = 150;

std::string Quoted(const std::string& fileName) {
  return "\"" + fileName + "\"";
}

}  // namespace

TFileWatch::TFileWatch(TCommandHost& host, TLevelDocument& document, std::function<bool()> reload)
    : Host(host), Document(document), ReloadDocument(std::move(reload)) {
  Settle.setSingleShot(true);
  Settle.setInterval(SettleMilliseconds);
  QObject::connect(&Settle, &QTimer::timeout, &Watcher, [this] { Check(); });
  QObject::connect(&Watcher, &QFileSystemWatcher::fileChanged, &Watcher,
                   [this] { Signalled(true); });
  QObject::connect(&Watcher, &QFileSystemWatcher::directoryChanged, &Watcher,
                   [this] { Signalled(false); });
  Follow();
}

void TFileWatch::Follow() {
  const std::string name = Document.Untitled() ? std::string() : Document.FileName();
  if (name == WatchedName && Document.DiskIdentity() == Followed) {
    return;
  }
  WatchedName = name;
  Followed = Document.DiskIdentity();
  Seen = Followed;
  Arm();
}

// The system watches the file that was under the name when the watch was set; once it has been
// replaced, the watch is set again on the file there now. The folder is watched as well, so that
// a file that comes back under the name is seen; its watch stays through the editor's own saves,
// whose traces in it are then looked at, and found to be ours.
void TFileWatch::Arm() {
  const QString file = QString::fromStdString(WatchedName);
  const QString folder = WatchedName.empty() ? QString() : QFileInfo(file).absolutePath();
  if (!Watcher.files().isEmpty()) {
    Watcher.removePaths(Watcher.files());
  }
  for (const QString& watched : Watcher.directories()) {
    if (watched != folder) {
      Watcher.removePath(watched);
    }
  }
  if (WatchedName.empty()) {
    return;
  }
  if (QFileInfo::exists(file)) {
    Watcher.addPath(file);
  }
  if (!Watcher.directories().contains(folder)) {
    Watcher.addPath(folder);
  }
}

// The file's own signals put the look off until they stop; the folder's only start the wait, so
// that a busy folder cannot put it off for ever.
void TFileWatch::Signalled(bool fileItself) {
  if (fileItself || !Settle.isActive()) {
    Settle.start();
  }
}

// A dialog that is up, or a question this watch is asking, is let be: the file is looked at
// again once it is gone, so that nothing changes under a command that is running.
void TFileWatch::Check() {
  if (WatchedName.empty()) {
    return;
  }
  if (Reacting || QApplication::activeModalWidget() != nullptr) {
    ++DeferCount;
    Settle.start();
    return;
  }
  ++CheckCount;
  Arm();
  const TFileIdentity now = FileIdentityOf(WatchedName);
  if (now == Seen) {
    return;
  }
  Seen = now;
  if (now == Document.DiskIdentity()) {
    Detach(false);  // the file is back as it was, or this was our own save
    return;
  }
  Reacting = true;
  Changed(now);
  Reacting = false;
}

// The window's signs of unsaved changes follow at once: the label, the prompts, the title.
void TFileWatch::Detach(bool detached) {
  if (Document.Detached() != detached) {
    Document.SetDetached(detached);
    Host.DocumentsChanged();
  }
}

void TFileWatch::Changed(const TFileIdentity& now) {
  Host.EndGestures();
  const std::string name = Quoted(WatchedName);
  if (!now.Regular) {
    Detach(true);
    Host.ShowStatus(name + " was deleted or moved: the level counts as modified");
    return;
  }
  if (Document.Modified()) {
    Host.ShowDocument(Document);
  }
  if (Document.Modified() &&
      MessageBoxYesNo(&Host.Window(), name + " has changed on disk. Reload and lose your changes?",
                      Document.Name()) != mrYes) {
    Detach(true);
    Host.ShowStatus(name + " has changed on disk: the level keeps your changes");
    return;
  }
  Reload();
}

void TFileWatch::Reload() {
  const std::string name = Quoted(WatchedName);
  if (ReloadDocument()) {
    Host.ShowStatus(name + " changed on disk and was reloaded");
    return;
  }
  Detach(true);
  Host.ShowStatus(name + " changed on disk and cannot be loaded: " + Document.LastError() +
                  ". The level counts as modified");
}
