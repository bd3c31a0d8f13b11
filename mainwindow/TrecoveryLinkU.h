// The window's side of recovery copies: one keeper per document, a single-shot timer at the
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

#include <array>
#include <functional>
#include <string>

class TRecoveryLink : public QObject {
  Q_OBJECT

 public:
  // `edited` is told of a document that a restore changed, as an edit would be (it becomes
  // the Edit menu's target and the window follows). `folder` is where the copies go.
  TRecoveryLink(TCommandHost& host, TLevelDocument& editor, TLevelDocument& library,
                std::function<void(TLevelDocument&)> edited,
                const std::string& folder = DefaultRecoveryFolder());

  // After anything that may have changed a document or its Modified flag.
  void DocumentsChanged();
  // The copies of editors that no longer run, if any, offered in one dialog; a recovery folder
  // that is not private is not read, and the status bar says why.
  void Offer();
  // The window closes cleanly: whatever was not saved was meant to be dropped.
  void Closed();

  // Shorter times than the editor's, for tests and the test driver that kills the editor.
  void SetTimes(TRecoveryClock::TDuration interval, TRecoveryClock::TDuration idle);
  TRecoveryStore& Store() { return RecoveryStore; }

 private:
  void Schedule();
  void Tick();
  void Restore(const std::vector<TRecoveryCopy>& copies);
  void RefuseForeignLibraryCopies(std::vector<TRecoveryCopy>& copies) const;
  TLevelDocument& DocumentOf(TRecoverySlot slot);

  TCommandHost& Host;
  TLevelDocument& Editor;
  TLevelDocument& Library;
  std::function<void(TLevelDocument&)> Edited;
  TRecoveryStore RecoveryStore;
  std::array<TRecoveryKeeper, 2> Keepers;
  QTimer Timer;
};
