// Recovery copies: while a level has unsaved changes, a copy of it is kept in the user's state
// folder, so that a crash, a kill or a power cut loses at most the last few seconds of editing.
// The editor offers the copies of a process that no longer runs at its next start.
//
// Files, all in one private folder (0700), per process ("owner" = <pid>-<16 hex random>):
//   <owner>.lock                  held with flock for as long as the owner lives
//   <owner>-<slot>-0.vt, -1.vt    the level's 23040 bytes, written alternately
//   <owner>-<slot>.info           the sidecar: which of the two holds the copy, its checksum,
//                                 the file name and its identity, the time and the owner's
//                                 process identity
// Every file is written through WriteFileSafely. A copy goes into the .vt file that the sidecar
// does not name, and only then is the sidecar replaced: the sidecar's rename is the one moment a
// copy changes, so a kill at any point leaves the old copy or the new one, each whole and
// matching its sidecar. (With one .vt file, a kill between the two renames would leave new bytes
// under the old sidecar, and the last copy would be lost.)
//
// Why a random part in the name: process ids are reused, after a reboot even soon, and a new
// editor that got the pid of a crashed one must neither overwrite nor remove its copies.
//
// Whose folder: the folder is read only when it is ours, nobody else may write into it, it is no
// link, and the folders above it cannot be changed by others either; copies that someone else
// could have planted are never offered.
//
// Whose copies may be taken: a process holds its lock file from its first copy to its end; the
// kernel lets go of it when the process dies in any way, SIGKILL included. Listing the copies of
// another owner first takes that owner's lock without waiting (an owner without a lock file
// holds none, and the look makes no file for it), and the copies are offered only
// when that succeeds AND the owner's process identity (pid, boot id and start time from
// /proc/<pid>/stat, recorded in the sidecar) no longer runs; either sign of life is enough to
// leave them alone, so a file system without flock still works, and a reused pid (other start
// time or other boot) does not keep a dead editor's copies hidden. The lock taken while listing
// stays held as long as any TRecoveryCopy of that owner exists: two editors starting together
// never both offer, take or delete the same copies.
#pragma once

#include "level/Tlevelu.h"
#include "platform/TfileIdentityU.h"
#include "platform/TprocessIdentityU.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TLevelDocument;

// The levels the editor keeps copies of.
enum class TRecoverySlot { Editor, Library };
// "editor", "library": the word in the file names and the sidecar.
const char* RecoverySlotName(TRecoverySlot slot);
std::optional<TRecoverySlot> RecoverySlotFromName(const std::string& name);

// $XDG_STATE_HOME/mapwright/recovery, or ~/.local/state/mapwright/recovery when that is unset or
// not an absolute path; empty when there is no home folder either.
std::string DefaultRecoveryFolder();

// The checksum that sidecars keep: SHA-256 of the world file's bytes, as 64 hex digits.
std::string RecoveryChecksum(const TWorldFileBytes& bytes);
std::string RecoveryChecksum(const TRawLevel& level);

class TRecoveryClaim;

// A copy left by a process that no longer runs, as Stale() lists it.
struct TRecoveryCopy {
  TRecoverySlot Slot = TRecoverySlot::Editor;
  // The file the level belongs to, or "Untitled"; empty for a damaged copy whose sidecar is
  // unreadable.
  std::string FileName;
  // The file as the level last loaded it or saved it, when the copy was written; none for an
  // untitled level or a sidecar that does not say.
  std::optional<TFileIdentity> FileIdentity;
  std::int64_t Time = 0;  // when it was written, seconds since the epoch
  TProcessId Pid = 0;     // of the process that wrote it
  std::string Checksum;
  // A copy that cannot be taken: the sidecar does not parse, or the bytes it names are missing
  // or do not match its checksum. Listed so that the user can discard it; never loaded.
  bool Damaged = false;
  std::string Problem;  // why, for the user, when Damaged

  // The files, for the store.
  std::string Owner;
  std::string SidecarPath;
  std::string LevelPath;
  // The owner's lock while this copy (or a copy of it) exists.
  std::shared_ptr<TRecoveryClaim> Claim;
};

// How many stray files (a dead owner's, without any copy among them) one look at the folder
// removes at most; the rest go at the next start, so that many of them cannot hold it up.
constexpr int RecoveryStrayRemovalsPerLook = 1000;

// Runs the store's file work on a thread of its own (TrecoveryU.cpp).
class TRecoveryWriter;

// How a copy written in the background came out, for the thread that asked for it.
class TRecoveryTicket {
 public:
  bool Done() const { return Finished.load(std::memory_order_acquire); }
  // Only once Done.
  bool Ok() const { return Succeeded; }
  const std::string& Error() const { return Reason; }

 private:
  friend class TRecoveryStore;
  void Finish(bool ok, std::string error);

  std::atomic<bool> Finished{false};
  bool Succeeded = false;
  std::string Reason;
};

class TRecoveryStore {
 public:
  // `folder` is created (0700, missing parents too) on the first Write; `pid` is the process
  // whose copies these are, the running process in the editor.
  TRecoveryStore(std::string folder, TProcessId pid);
  ~TRecoveryStore();
  TRecoveryStore(const TRecoveryStore&) = delete;
  TRecoveryStore& operator=(const TRecoveryStore&) = delete;

  const std::string& Folder() const { return FolderPath; }
  const std::string& Owner() const { return OwnerName; }

  // Replaces this process's copy of `slot` with `level`, belonging to `fileName`, whose file
  // was `identity` when the level last loaded or saved it (Named false: no file). Takes one
  // write of the level and one of the sidecar; never throws. False, with the reason in `error`,
  // when the copy could not be written: the previous copy, if any, is then still whole.
  bool Write(TRecoverySlot slot, const TRawLevel& level, const std::string& fileName,
             std::string& error, const TFileIdentity& identity = {});
  // The same on the store's writer thread: the cells are copied now, the files are written and
  // synced there, after any copy asked for before. The ticket says when it is done and how.
  std::shared_ptr<const TRecoveryTicket> WriteLater(TRecoverySlot slot, const TRawLevel& level,
                                                    const std::string& fileName,
                                                    const TFileIdentity& identity = {});
  // Returns once every copy asked for with WriteLater is written or has failed. Every other
  // call below (and the destructor) does this first, so that nothing of theirs runs alongside
  // a copy in flight, and a Remove that follows a copy removes it.
  void Settle() const;
  // Removes this process's copy of `slot`, if any: saved, discarded or closed cleanly.
  void Remove(TRecoverySlot slot);
  // Whether this process has a copy of `slot` in the folder; a copy still in flight counts
  // once it is written. Does not wait.
  bool Has(TRecoverySlot slot) const;

  // The copies of processes that no longer run, newest first; damaged ones included (marked).
  // Copies of a running editor, and those another editor is offering, are never listed. Stray
  // files of dead owners without any sidecar are cleaned up on the way, at most
  // RecoveryStrayRemovalsPerLook of them. A folder that another user owns or may write into, or
  // that is a link, is not read at all: nothing is listed, and `refused` (when given) says why.
  // A look at an owner never creates its lock file: without one, the owner holds no lock.
  std::vector<TRecoveryCopy> Stale(std::string* refused = nullptr);
  // Loads the copy into `level` and makes it this process's copy of its slot (same file name
  // and time), written before the old one is removed, so that a crash right after a restore
  // loses nothing. False, with the reason, when the copy is damaged or gone; true with a
  // non-empty `error` when the level was loaded but could not be kept as this process's copy
  // (the old copy then stays where it was).
  bool Take(const TRecoveryCopy& copy, TRawLevel& level, std::string& error);
  // Deletes the copy; the last one of its owner takes the owner's other files along.
  void Discard(const TRecoveryCopy& copy);
  // The same for many copies, with one look at the folder for all of them.
  void Discard(const std::vector<TRecoveryCopy>& copies);

 private:
  bool WriteAt(TRecoverySlot slot, const TRawLevel& level, const std::string& fileName,
               const TFileIdentity& identity, std::int64_t time, std::string& error);
  bool HoldOwnLock(std::string& error);
  void QueueWrite(TRecoverySlot slot, std::shared_ptr<const TRawLevel> cells,
                  const std::string& fileName, const TFileIdentity& identity, std::int64_t now,
                  const std::shared_ptr<TRecoveryTicket>& ticket);

  std::string FolderPath;
  TProcessId Pid;
  std::string OwnerName;
  // The process identity that tells a reused pid apart; empty where /proc does not say.
  std::string Boot;
  std::string Start;
  int LockFd = -1;
  // Which of the two .vt files holds each slot's copy; -1 for none. Written by the writer
  // thread while a copy is in flight.
  std::atomic<int> Current[2] = {-1, -1};
  // Made with the first WriteLater.
  mutable std::unique_ptr<TRecoveryWriter> Writer;
};

// When to write a copy, on a clock the caller gives (steady time in the editor, a made-up one in
// tests). After a change a copy is due once the changes have gone unwritten for `interval` (so
// no copy is older than that much editing) or once `idle` has passed since the last change.
class TRecoveryClock {
 public:
  using TTime = std::chrono::steady_clock::time_point;
  using TDuration = std::chrono::milliseconds;

  explicit TRecoveryClock(TDuration interval = std::chrono::seconds(10),
                          TDuration idle = std::chrono::milliseconds(1500));

  // The level changed and still differs from its file.
  void Changed(TTime now);
  bool Due(TTime now) const;
  // When Due turns true, for a single-shot timer; none while nothing is waiting to be written.
  std::optional<TTime> DueAt() const;
  // A copy of the level as it is at `now` was written.
  void Written(TTime now);
  // Writing failed: the changes stay waiting, and the next attempt is due one interval later.
  void Failed(TTime now);
  // A copy taken as written when it was started has failed: the changes unwritten since
  // `unwrittenSince` (UnwrittenSince before the copy) are waiting again, as Failed says.
  void Failed(TTime now, TTime unwrittenSince);
  // Since when changes have gone unwritten; none while nothing is waiting.
  std::optional<TTime> UnwrittenSince() const;
  // The level equals its file again (saved, discarded, loaded, new): nothing to write.
  void Cleared();

 private:
  TDuration Interval;
  TDuration Idle;
  bool Pending = false;
  TTime FirstUnwritten{};
  TTime LastChange{};
  std::optional<TTime> RetryAt;
};

// The recovery copy of one document, the way the window keeps it: tell it after every change of
// the document, and call Tick when DueAt comes. A drag tells of its start and its end only, so
// while an edit is open the keeper looks again one idle time after each copy; a level that did
// not change since its last copy is not written again.
class TRecoveryKeeper {
 public:
  TRecoveryKeeper(TRecoveryStore& store, TRecoverySlot slot, const TLevelDocument& document,
                  TRecoveryClock clock = TRecoveryClock());

  // After anything that may have changed the document or its Modified flag: an edit, undo,
  // redo, save, load, new. An unmodified document has its copy removed.
  void DocumentChanged(TRecoveryClock::TTime now);
  // Writes a copy when one is due. Returns the reason of a failed write the first time writing
  // fails (for the status bar), and empty otherwise, also while it keeps failing.
  std::string Tick(TRecoveryClock::TTime now);
  // The same, with the files written on the store's writer thread: this only copies the cells
  // and starts the copy; a later call, due LookAgain after, takes in how it came out and says
  // a failure as Tick would.
  std::string TickInBackground(TRecoveryClock::TTime now);
  std::optional<TRecoveryClock::TTime> DueAt() const;
  // How soon a copy in flight is looked at again.
  static constexpr std::chrono::milliseconds LookAgain{4};
  // The copy is no longer wanted although the document may still be modified: the user chose
  // to discard the changes, or closes the editor cleanly.
  void Drop();
  // Starts over with another clock (other times); nothing is waiting afterwards.
  void SetClock(TRecoveryClock clock) { Clock = clock; }

 private:
  bool SameAsWritten() const;
  // Whether a copy is to be written now; an unmodified document loses its copy instead, and an
  // unchanged one counts as written at `now`.
  bool WantsCopy(TRecoveryClock::TTime now);
  void Record(const TRawLevel& level, const std::string& name, const TFileIdentity& identity);
  std::string Report(const std::string& error);
  std::string TakeInFlight(TRecoveryClock::TTime now);

  TRecoveryStore& Store;
  TRecoverySlot Slot;
  const TLevelDocument& Document;
  TRecoveryClock Clock;
  bool Failing = false;
  // What the copy in the store holds, while there is one.
  bool HaveWritten = false;
  TRawLevel Written;
  std::string WrittenName;
  TFileIdentity WrittenIdentity;
  // A copy on the writer thread: what it holds, and since when its changes were unwritten.
  struct TInFlight {
    std::shared_ptr<const TRecoveryTicket> Ticket;
    TRawLevel Level;
    std::string Name;
    TFileIdentity Identity;
    std::optional<TRecoveryClock::TTime> UnwrittenSince;
    TRecoveryClock::TTime LookAt;
  };
  std::shared_ptr<TInFlight> InFlight;
};

// Puts a recovered level into the document as a modified level, the recovered cells one step
// named "Recover". When `fileName` is still the file the copy was made of (it loads, and it is
// `identity`), it becomes the state that Undo returns to and the level keeps its name. Otherwise
// the level starts from an empty, untitled one, with `fileName` only suggested for Save As: a
// file that is not the one the level was edited from is never written over without asking.
// True when the level kept its name.
bool RestoreRecoveredLevel(TLevelDocument& document, const TRawLevel& level,
                           const std::string& fileName,
                           const std::optional<TFileIdentity>& identity);
