// Keeps an eye on the file of one document, so that a change another program makes to it is
// seen while the editor runs: a rewrite or a replacement reloads the level (after asking, when
// it has unsaved changes), and a file that is deleted or moved away leaves the level counting
// as modified. The editor's own saves are told apart by the file's identity, which the document
// records at every load and save, so they never count as a change.
#pragma once

#include "level/Tdocumentu.h"
#include "mainwindow/Tcommandsu.h"
#include "platform/TfileIdentityU.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <functional>
#include <string>

class TFileWatch {
 public:
  // `reload` loads the document again from its file and shows it; false, with the reason in the
  // document's LastError, when it could not be loaded.
  TFileWatch(TCommandHost& host, TLevelDocument& document, std::function<bool()> reload);
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  // The document may have been loaded, saved or renewed: from here on the file it belongs to now
  // is watched, as it is now. Cheap when nothing of that changed.
  void Follow();
  // How often the file has been looked at after the system signalled a change; for tests, which
  // wait for the watch to have seen what they did.
  int Checks() const { return CheckCount; }
  // How often a look was put off because a dialog was up or a question was being asked.
  int Deferrals() const { return DeferCount; }

 private:
  void Arm();
  void Signalled(bool fileItself);
  void Check();
  void Changed(const TFileIdentity& now);
  void Reload();
  // The level counts as modified because its file went away or changed, or no longer does.
  void Detach(bool detached);

  TCommandHost& Host;
  TLevelDocument& Document;
  std::function<bool()> ReloadDocument;
  QFileSystemWatcher Watcher;
  // A burst of signals (a program writing the file in pieces) is looked at once it is over.
  QTimer Settle;
  // The name watched (empty for an untitled level), the document's identity of its file when it
  // was taken up, and what was last seen under the name.
  std::string WatchedName;
  TFileIdentity Followed;
  TFileIdentity Seen;
  bool Reacting = false;
  int CheckCount = 0;
  int DeferCount = 0;
};
