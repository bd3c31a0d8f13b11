// The window's side of recovery copies: one keeper per document (the library and each editor
// tab), a single-shot timer at the
// moment the next copy is due, the start-up offer of the copies an ended editor left, and the
// removal of this editor's copies when it closes cleanly.
//
// The window tells the link after every change of a document (DocumentsChanged). Discarding
// needs no call of its own: the changes are gone when New or Open replace the level (the
// document is unmodified again, so its copy goes) or when the window closes (Closed); a save
// prompt answered No but followed by a cancelled Open leaves the changes, and so the copy.
#pragma once

#include "level/Tdocumentu.h"
#include "level/TrecoveryU.h"
#include "mainwindow/Tcommandsu.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRecoveryLink : public QObject {
  Q_OBJECT

 public:
  // `edited` is told of a document that a restore changed, as an edit would be (it becomes
  // the Edit menu's target and the window follows). `newEditor` gives an editor document for
  // a restored level beyond the first, in a tab of its own, and shows it. `folder` is where the
  // copies go.
  TRecoveryLink(TCommandHost& host, TLevelDocument& library,
                std::function<void(TLevelDocument&)> edited,
                std::function<TLevelDocument&()> newEditor,
                const std::string& folder = DefaultRecoveryFolder());
  ~TRecoveryLink() override;

  // An editor document (a tab) whose copy is kept from now on, and one whose copy goes: its
  // tab is closed, and what it did not save was meant to be dropped.
  void Add(TLevelDocument& editor);
  void Remove(const TLevelDocument& editor);

  // After anything that may have changed a document or its Modified flag.
  void DocumentsChanged();
  // The copies of editors that no longer run, if any, offered in one dialog; a recovery folder
  // that is not private is not read, and the status bar says why.
  void Offer();
  // The window closes cleanly: whatever was not saved was meant to be dropped.
  void Closed();

  // Shorter times than the editor's, for tests and the test driver that kills the editor.
  void SetTimes(TRecoveryClock::TDuration interval, TRecoveryClock::TDuration idle);
  // The store of the library and the first editor document.
  TRecoveryStore& Store() { return RecoveryStore; }

 private:
  // One document's copy. A store holds one level of each slot, so each editor document beyond
  // the first keeps its copy in a store of its own (an owner of its own in the folder, with its
  // own lock, which this process holds as it holds the first).
  struct TKept {
    TLevelDocument* Document = nullptr;
    std::unique_ptr<TRecoveryStore> OwnStore;
    std::unique_ptr<TRecoveryKeeper> Keeper;
    TRecoveryStore& Store(TRecoveryStore& shared) { return OwnStore ? *OwnStore : shared; }
  };

  void Schedule();
  void Tick();
  void Restore(const std::vector<TRecoveryCopy>& copies);
  void RestoreInto(TLevelDocument& document, TRecoveryStore& store, const TRecoveryCopy& copy);
  void RefuseForeignLibraryCopies(std::vector<TRecoveryCopy>& copies) const;
  TKept* KeptOf(const TLevelDocument& document);
  template <class TVisit>
  void ForEachKeeper(TVisit visit);

  TCommandHost& Host;
  TLevelDocument& Library;
  std::function<void(TLevelDocument&)> Edited;
  std::function<TLevelDocument&()> NewEditor;
  std::string Folder;
  TRecoveryStore RecoveryStore;
  TRecoveryKeeper LibraryKeeper;
  // The editor documents, in the order they were added.
  std::vector<TKept> Editors;
  TRecoveryClock KeeperClock;
  QTimer Timer;
};
