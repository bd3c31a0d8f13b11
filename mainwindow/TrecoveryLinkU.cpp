#include "mainwindow/TrecoveryLinkU.h"

#include "mainwindow/RecoveryFormU.h"
#include "platform/Dialogsu.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

TRecoveryClock::TTime Now() {
  return std::chrono::steady_clock::now();
}

}  // namespace

TRecoveryLink::TRecoveryLink(TCommandHost& host, TLevelDocument& editor, TLevelDocument& library,
                             std::function<void(TLevelDocument&)> edited, const std::string& folder)
    : Host(host),
      Editor(editor),
      Library(library),
      Edited(std::move(edited)),
      RecoveryStore(folder, ::getpid()),
      Keepers{TRecoveryKeeper(RecoveryStore, TRecoverySlot::Editor, editor),
              TRecoveryKeeper(RecoveryStore, TRecoverySlot::Library, library)} {
  Timer.setSingleShot(true);
  connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
}

TLevelDocument& TRecoveryLink::DocumentOf(TRecoverySlot slot) {
  return slot == TRecoverySlot::Library ? Library : Editor;
}

void TRecoveryLink::SetTimes(TRecoveryClock::TDuration interval, TRecoveryClock::TDuration idle) {
  for (TRecoveryKeeper& keeper : Keepers) {
    keeper.SetClock(TRecoveryClock(interval, idle));
  }
  DocumentsChanged();
}

void TRecoveryLink::DocumentsChanged() {
  const TRecoveryClock::TTime now = Now();
  for (TRecoveryKeeper& keeper : Keepers) {
    keeper.DocumentChanged(now);
  }
  Schedule();
}

void TRecoveryLink::Schedule() {
  std::optional<TRecoveryClock::TTime> due;
  for (const TRecoveryKeeper& keeper : Keepers) {
    if (const auto at = keeper.DueAt(); at && (!due || *at < *due)) {
      due = at;
    }
  }
  if (!due) {
    Timer.stop();
    return;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Now());
  Timer.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
}

// A copy that cannot be written is said once in the status bar; editing goes on, and the
// keeper tries again later. The files are written on the store's own thread, so that their
// fsyncs never hold up the window: a tick takes in the last copy or starts the next one.
void TRecoveryLink::Tick() {
  const TRecoveryClock::TTime now = Now();
  for (TRecoveryKeeper& keeper : Keepers) {
    const std::string error = keeper.TickInBackground(now);
    if (!error.empty()) {
      Host.ShowStatus("Cannot keep a recovery copy: " + error);
    }
  }
  Schedule();
}

void TRecoveryLink::Closed() {
  Timer.stop();
  for (TRecoveryKeeper& keeper : Keepers) {
    keeper.Drop();
  }
}

// A library copy that names another file than the library's own is none of the library's: it
// is listed as damaged, to be discarded, and never restored under that name.
void TRecoveryLink::RefuseForeignLibraryCopies(std::vector<TRecoveryCopy>& copies) const {
  for (TRecoveryCopy& copy : copies) {
    if (copy.Slot == TRecoverySlot::Library && !copy.Damaged &&
        copy.FileName != Library.FileName() && copy.FileName != TEditLevel().FileName) {
      copy.Damaged = true;
      copy.Problem = "it names \"" + copy.FileName + "\", not the library's file";
    }
  }
}

void TRecoveryLink::Offer() {
  std::string refused;
  std::vector<TRecoveryCopy> copies = RecoveryStore.Stale(&refused);
  if (!refused.empty()) {
    Host.ShowStatus("Recovery copies not read: " + DisplayedName(refused));
    return;
  }
  if (copies.empty()) {
    return;
  }
  RefuseForeignLibraryCopies(copies);
  TRecoveryForm form(copies, &Host.Window());
  CentreOver(form, Host.Window());
  ShowModal(form);
  switch (form.Choice()) {
    case TRecoveryChoice::Restore:
      Restore(copies);
      break;
    case TRecoveryChoice::Discard:
      RecoveryStore.Discard(copies);
      break;
    case TRecoveryChoice::Later:
      break;
  }
}

// The newest whole copy of each level is loaded, the editor's last, so that the Edit menu
// undoes its restore first; older or damaged copies stay for another time.
void TRecoveryLink::Restore(const std::vector<TRecoveryCopy>& copies) {
  for (const TRecoverySlot slot : {TRecoverySlot::Library, TRecoverySlot::Editor}) {
    const auto copy = std::find_if(copies.begin(), copies.end(), [slot](const TRecoveryCopy& c) {
      return c.Slot == slot && !c.Damaged;
    });
    if (copy == copies.end()) {
      continue;
    }
    TLevelDocument& document = DocumentOf(slot);
    TRawLevel level;
    std::string error;
    if (RecoveryStore.Take(*copy, level, error)) {
      if (!RestoreRecoveredLevel(document, level, copy->FileName, copy->FileIdentity) &&
          !document.SuggestedFileName().empty()) {
        Host.ShowStatus("\"" + DisplayedName(copy->FileName) + "\" is not the file the recovered " +
                        document.Name() + " level was made of: the level is untitled");
      }
      Edited(document);
      Host.RedrawLevel(document);
    }
    if (!error.empty()) {
      Host.ShowStatus("Cannot keep the recovered " + document.Name() + " level: " + error);
    }
  }
}
