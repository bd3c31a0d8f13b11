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

TRecoveryLink::TRecoveryLink(TCommandHost& host, TLevelDocument& library,
                             std::function<void(TLevelDocument&)> edited,
                             std::function<TLevelDocument&()> newEditor, const std::string& folder)
    : Host(host),
      Library(library),
      Edited(std::move(edited)),
      NewEditor(std::move(newEditor)),
      Folder(folder),
      RecoveryStore(folder, ::getpid()),
      LibraryKeeper(RecoveryStore, TRecoverySlot::Library, library) {
  Timer.setSingleShot(true);
  connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
}

// The keepers go before their stores, which the vector's entries own.
TRecoveryLink::~TRecoveryLink() {
  for (TKept& kept : Editors) {
    kept.Keeper.reset();
  }
}

void TRecoveryLink::Add(TLevelDocument& editor) {
  if (KeptOf(editor) != nullptr) {
    return;
  }
  const bool sharedTaken =
      std::any_of(Editors.begin(), Editors.end(), [](const TKept& kept) { return !kept.OwnStore; });
  TKept kept;
  kept.Document = &editor;
  if (sharedTaken) {
    kept.OwnStore = std::make_unique<TRecoveryStore>(Folder, ::getpid());
  }
  kept.Keeper = std::make_unique<TRecoveryKeeper>(kept.Store(RecoveryStore), TRecoverySlot::Editor,
                                                  editor, KeeperClock);
  Editors.push_back(std::move(kept));
  DocumentsChanged();
}

void TRecoveryLink::Remove(const TLevelDocument& editor) {
  const auto kept = std::find_if(Editors.begin(), Editors.end(),
                                 [&editor](const TKept& k) { return k.Document == &editor; });
  if (kept == Editors.end()) {
    return;
  }
  kept->Keeper->Drop();
  kept->Keeper.reset();
  Editors.erase(kept);
  Schedule();
}

TRecoveryLink::TKept* TRecoveryLink::KeptOf(const TLevelDocument& document) {
  for (TKept& kept : Editors) {
    if (kept.Document == &document) {
      return &kept;
    }
  }
  return nullptr;
}

template <class TVisit>
void TRecoveryLink::ForEachKeeper(TVisit visit) {
  for (TKept& kept : Editors) {
    visit(*kept.Keeper);
  }
  visit(LibraryKeeper);
}

void TRecoveryLink::SetTimes(TRecoveryClock::TDuration interval, TRecoveryClock::TDuration idle) {
  KeeperClock = TRecoveryClock(interval, idle);
  ForEachKeeper([this](TRecoveryKeeper& keeper) { keeper.SetClock(KeeperClock); });
  DocumentsChanged();
}

void TRecoveryLink::DocumentsChanged() {
  const TRecoveryClock::TTime now = Now();
  ForEachKeeper([now](TRecoveryKeeper& keeper) { keeper.DocumentChanged(now); });
  Schedule();
}

void TRecoveryLink::Schedule() {
  std::optional<TRecoveryClock::TTime> due;
  ForEachKeeper([&due](const TRecoveryKeeper& keeper) {
    if (const auto at = keeper.DueAt(); at && (!due || *at < *due)) {
      due = at;
    }
  });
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
  ForEachKeeper([this, now](TRecoveryKeeper& keeper) {
    const std::string error = keeper.TickInBackground(now);
    if (!error.empty()) {
      Host.ShowStatus("Cannot keep a recovery copy: " + error);
    }
  });
  Schedule();
}

void TRecoveryLink::Closed() {
  Timer.stop();
  ForEachKeeper([](TRecoveryKeeper& keeper) { keeper.Drop(); });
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

// The newest whole copy of the library is loaded, then the editor levels of the editor that
// left the newest whole editor copy, each in a tab of its own, the newest last, so that the
// Edit menu undoes its restore first. Older or damaged copies stay for another time.
void TRecoveryLink::Restore(const std::vector<TRecoveryCopy>& copies) {
  const auto whole = [](TRecoverySlot slot) {
    return [slot](const TRecoveryCopy& c) { return c.Slot == slot && !c.Damaged; };
  };
  if (const auto library =
          std::find_if(copies.begin(), copies.end(), whole(TRecoverySlot::Library));
      library != copies.end()) {
    RestoreInto(Library, RecoveryStore, *library);
  }
  const auto newest = std::find_if(copies.begin(), copies.end(), whole(TRecoverySlot::Editor));
  if (newest == copies.end() || Editors.empty()) {
    return;
  }
  std::vector<const TRecoveryCopy*> session;
  for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
    if (whole(TRecoverySlot::Editor)(*copy) && copy->Pid == newest->Pid) {
      session.push_back(&*copy);
    }
  }
  for (const TRecoveryCopy* copy : session) {
    TLevelDocument& document = copy == session.front() ? *Editors.front().Document : NewEditor();
    if (TKept* kept = KeptOf(document)) {
      RestoreInto(document, kept->Store(RecoveryStore), *copy);
    }
  }
}

void TRecoveryLink::RestoreInto(TLevelDocument& document, TRecoveryStore& store,
                                const TRecoveryCopy& copy) {
  TRawLevel level;
  std::string error;
  if (store.Take(copy, level, error)) {
    if (!RestoreRecoveredLevel(document, level, copy.FileName, copy.FileIdentity) &&
        !document.SuggestedFileName().empty()) {
      std::string note = '"' + DisplayedName(copy.FileName);
      note += "\" is not the file the recovered " + document.Name();
      note += " level was made of: the level is untitled";
      Host.ShowStatus(note);
    }
    Edited(document);
    Host.RedrawLevel(document);
  }
  if (!error.empty()) {
    Host.ShowStatus("Cannot keep the recovered " + document.Name() + " level: " + error);
  }
}
