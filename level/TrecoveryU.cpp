/*
 * Keeps copies of unsaved levels in a private folder and finds those left by processes that have
 * ended. A keeper per slot asks its clock when a copy is due and hands the level to the store,
 * which writes it at once or on a writer thread. A copy is a level file and a sidecar with its
 * checksum and the writing process; the sidecar is replaced last, so it names a whole level. File
 * names begin with an owner, "<pid>-<token>", whose lock is held while its process lives. Store
 * operations that change or list files first wait for queued writes.
 */
#include "level/TrecoveryU.h"

#include "level/Tdocumentu.h"
#include "platform/TlockFileU.h"
#include "platform/TprivateFolderU.h"
#include "platform/TprocessIdentityU.h"
#include "platform/Tsafefileu.h"
#include "platform/Tsyscallsu.h"
#include "platform/TuserFoldersU.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

// The lock of an owner's copies, held by the process that lists them while it offers them.
class TRecoveryClaim {
 public:
  explicit TRecoveryClaim(TDescriptor lock) : Lock(std::move(lock)) {}
  // False when the lock could not be taken; Stale then leaves the owner's copies to whoever holds
  // it.
  bool Held() const { return Lock.Valid(); }

 private:
  TDescriptor Lock;
};

namespace {

constexpr const char* SidecarHeader = "mapwright recovery copy 1";
constexpr std::size_t MaxSidecarBytes = 64 * 1024;
// 16 hex digits spell the 64 bits that RandomToken draws, and OwnerOf demands exactly as many, so
// the two must change together.
constexpr int TokenDigits = 16;

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// ---- Names. -------------------------------------------------------------------------------------

std::string RandomToken() {
  std::random_device device;
  // The first draw fills the high 32 bits, the second the low ones. The digits are then written
  // lowest first: a value of 0x1F gives "f1" and fourteen zeros.
  const std::uint64_t value = (std::uint64_t{device()} << 32) ^ device();
  static const char digits[] = "0123456789abcdef";
  std::string token(TokenDigits, '0');
  for (int i = 0; i < TokenDigits; ++i) {
    token[static_cast<std::size_t>(i)] = digits[(value >> (4 * i)) & 0xF];
  }
  return token;
}

// The owner a file name in the folder belongs to ("<pid>-<token>"), with what follows it in
// `rest`; nothing for a name that is none of ours. Temporary files of the safe writer
// (".mapwright-<name>.tmp") belong to the owner of <name>.
std::optional<std::string> OwnerOf(std::string name, std::string& rest) {
  const std::string temporary = SafeTemporaryPrefix;
  if (name.rfind(temporary, 0) == 0) {
    name.erase(0, temporary.size());
  }
  std::size_t at = 0;
  // Ten digits are enough for the largest pid, 2147483647. An eleventh digit would stand where the
  // '-' must be, so the name is refused below.
  while (at < name.size() && at < 10 && name[at] >= '0' && name[at] <= '9') {
    ++at;
  }
  // A leading zero is refused because std::to_string, which makes the owner's name, writes none.
  if (at == 0 || name[0] == '0' || at >= name.size() || name[at] != '-') {
    return std::nullopt;
  }
  const std::size_t tokenStart = at + 1;
  for (at = tokenStart; at < name.size() && at < tokenStart + TokenDigits; ++at) {
    const char c = name[at];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return std::nullopt;
    }
  }
  // The name ended before the token was complete.
  if (at != tokenStart + TokenDigits) {
    return std::nullopt;
  }
  // "123-00112233445566aa-editor.info" gives the owner "123-00112233445566aa" and the rest
  // "-editor.info". What follows the token is not checked here; callers look at `rest`.
  rest = name.substr(at);
  return name.substr(0, at);
}

// 0 for a number no process can have.
TProcessId PidOfOwner(const std::string& owner) {
  // The conversion stops at the '-', so the token plays no part. Ten digits can exceed the range,
  // as 9999999999 does, and then give 0.
  const long long pid = std::strtoll(owner.c_str(), nullptr, 10);
  return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<TProcessId>(pid) : 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

std::string LockPath(const std::string& folder, const std::string& owner) {
  return Join(folder, owner + ".lock");
}

std::string SidecarPath(const std::string& folder, const std::string& owner, TRecoverySlot slot) {
  return Join(folder, owner + "-" + RecoverySlotName(slot) + ".info");
}

std::string LevelPath(const std::string& folder, const std::string& owner, TRecoverySlot slot,
                      int which) {
  return Join(folder, owner + "-" + RecoverySlotName(slot) + "-" + std::to_string(which) + ".vt");
}

// ---- The sidecar. -------------------------------------------------------------------------------

// A file name may hold any byte but NUL, line breaks included.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // The backslash is doubled too, or a name that holds a backslash followed by an n would come
    // back with a line break in it.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end escapes nothing; the text is refused rather than guessed at, and
    // so is an unknown escape below.
    if (++i == text.size()) {
      return std::nullopt;
    }
    const char c = text[i];
    if (c != '\\' && c != 'n' && c != 'r') {
      return std::nullopt;
    }
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : '\\';
  }
  return out;
}

// For people who read the sidecar: ParseSidecar demands the key but takes the time from "time". A
// time that cannot be converted gives an empty text.
std::string TimeText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  char text[32] = "";
  if (::gmtime_r(&time, &parts) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  }
  return text;
}

// One .info file in memory. Pid, Boot and Start describe the process that wrote the copy, so that
// Stale can ask whether that very process still runs, even if its pid was given out again.
struct TSidecar {
  TRecoverySlot Slot = TRecoverySlot::Editor;
  std::string FileName;
  std::optional<TFileIdentity> FileIdentity;
  std::int64_t Time = 0;
  int Which = 0;  // the .vt file that holds the copy
  // SHA-256 of the encoded world file, as 64 hex digits.
  std::string Checksum;
  TProcessId Pid = 0;
  std::string Boot;
  std::string Start;
};

// "<link> <exists> <regular> <device> <inode> <size> <seconds> <nanoseconds>", or empty for none.
std::string IdentityText(const std::optional<TFileIdentity>& identity) {
  // An identity that is not named is stored like none at all, which is why ParseIdentity may set
  // Named on whatever it reads.
  if (!identity || !identity->Named) {
    return "";
  }
  std::ostringstream text;
  text << int{identity->Link} << ' ' << int{identity->Exists} << ' ' << int{identity->Regular}
       << ' ' << identity->Device << ' ' << identity->Inode << ' ' << identity->Size << ' '
       << identity->ModifiedSeconds << ' ' << identity->ModifiedNanoseconds;
  return text.str();
}

// Nothing for an empty text; false for one that is not IdentityText's.
bool ParseIdentity(const std::string& text, std::optional<TFileIdentity>& identity) {
  identity.reset();
  if (text.empty()) {
    return true;
  }
  std::istringstream fields(text);
  TFileIdentity parsed;
  parsed.Named = true;
  int link = 0, exists = 0, regular = 0;
  fields >> link >> exists >> regular >> parsed.Device >> parsed.Inode >> parsed.Size >>
      parsed.ModifiedSeconds >> parsed.ModifiedNanoseconds;
  std::string rest;
  // A missing or non-numeric field leaves the stream failed. A ninth field that can still be read
  // means trailing text, which is refused as well.
  if (!fields || (fields >> rest) || link < 0 || link > 1 || exists < 0 || exists > 1 ||
      regular < 0 || regular > 1) {
    return false;
  }
  parsed.Link = link == 1;
  parsed.Exists = exists == 1;
  parsed.Regular = regular == 1;
  identity = parsed;
  return true;
}

std::string SidecarText(const TSidecar& s) {
  std::ostringstream text;
  // The header must come first; the order of the other lines does not matter to ParseSidecar. The
  // file name is the one value escaped here, so the others must hold no line break.
  text << SidecarHeader << "\n"
       << "file=" << Escape(s.FileName) << "\n"
       << "identity=" << IdentityText(s.FileIdentity) << "\n"
       << "time=" << s.Time << "\n"
       << "time-text=" << TimeText(s.Time) << "\n"
       << "slot=" << RecoverySlotName(s.Slot) << "\n"
       << "copy=" << s.Which << "\n"
       << "checksum=" << s.Checksum << "\n"
       << "pid=" << s.Pid << "\n"
       << "boot=" << s.Boot << "\n"
       << "start=" << s.Start << "\n";
  return text.str();
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
  // 19 characters hold the largest 64-bit value, 9223372036854775807; a number of that length that
  // is still too large is caught by errno below.
  if (text.empty() || text.size() > 19) {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  // strtoll would skip leading spaces and take a '+', hence the look at the first character. A
  // lone '-' fails because the conversion then stops at the start, not at the end.
  return errno == 0 && *end == '\0' && value >= low && value <= high &&
         (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

// Every key exactly once, every value well-formed; anything else is a damaged sidecar.
std::optional<TSidecar> ParseSidecar(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != SidecarHeader) {
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  while (std::getline(lines, line)) {
    // The line is split at its first '=', so a file name may contain more of them. A line without
    // one, even an empty line, makes the sidecar damaged, as does a repeated key; unknown keys are
    // let through and ignored.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos ||
        !values.emplace(line.substr(0, equals), line.substr(equals + 1)).second) {
      return std::nullopt;
    }
  }
  // "identity" is left out of this list because it may be missing.
  for (const char* key :
       {"file", "time", "time-text", "slot", "copy", "checksum", "pid", "boot", "start"}) {
    if (values.count(key) == 0) {
      return std::nullopt;
    }
  }
  TSidecar s;
  const std::optional<std::string> fileName = Unescape(values["file"]);
  const std::optional<TRecoverySlot> slot = RecoverySlotFromName(values["slot"]);
  long long time = 0, which = 0, pid = 0;
  // Sidecars of an editor before identities were kept have none: their file is taken as changed.
  if (values.count("identity") != 0 && !ParseIdentity(values["identity"], s.FileIdentity)) {
    return std::nullopt;
  }
  // The copy number must be 0 or 1, since it becomes part of a file name. Of the checksum just the
  // length is tested here; LoadCopy compares its value.
  if (!fileName || !slot || !ParseInteger(values["time"], 0, 1ll << 40, time) ||
      !ParseInteger(values["copy"], 0, 1, which) ||
      !ParseInteger(values["pid"], 1, 0x7FFFFFFF, pid) || values["checksum"].size() != 64) {
    return std::nullopt;
  }
  s.FileName = *fileName;
  s.Slot = *slot;
  s.Time = time;
  s.Which = static_cast<int>(which);
  s.Checksum = values["checksum"];
  s.Pid = static_cast<TProcessId>(pid);
  s.Boot = values["boot"];
  s.Start = values["start"];
  return s;
}

void RemoveFile(const std::string& path) {
  // The result is ignored: callers also name files that may not exist, such as the second level
  // file of a slot written once.
  Syscalls().Unlink(path.c_str());
}

// The paths are full ones, gathered by ListOwners.
struct TOwnerFiles {
  std::vector<std::string> Sidecars;
  std::vector<std::string> Others;  // level files, temporaries; the lock is known by name
};

// Everything of one owner, the lock last, so that its lock guards the rest until the end; at
// most `budget` files, the rest (the lock among them) left for another time.
void RemoveOwner(const std::string& folder, const std::string& owner, const TOwnerFiles& files,
                 int& budget) {
  // Sidecars go first, so that a removal cut short by the budget leaves level files without a
  // description and not a description without its level.
  for (const std::vector<std::string>* paths : {&files.Sidecars, &files.Others}) {
    for (const std::string& path : *paths) {
      if (budget <= 0) {
        return;
      }
      --budget;
      RemoveFile(path);
    }
  }
  // With two files and a budget of 3, both go and then the lock. With a budget of 2 the lock
  // stays, and a later look finds the owner again through it.
  if (budget > 0) {
    --budget;
    RemoveFile(LockPath(folder, owner));
  }
}

void RemoveOwner(const std::string& folder, const std::string& owner, const TOwnerFiles& files) {
  // For owners whose files must go now, whatever their number.
  int unbounded = std::numeric_limits<int>::max();
  RemoveOwner(folder, owner, files, unbounded);
}

// One copy's files, the sidecar first: without it the level files are no copy any more.
void RemoveCopy(const std::string& folder, const std::string& owner, TRecoverySlot slot) {
  RemoveFile(SidecarPath(folder, owner, slot));
  RemoveFile(LevelPath(folder, owner, slot, 0));
  RemoveFile(LevelPath(folder, owner, slot, 1));
}

// Where the folder is named at all; the reason in `error` otherwise.
bool HasFolder(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "no folder for recovery copies: neither XDG_STATE_HOME nor HOME is set";
    return false;
  }
  return true;
}

// The files of every owner in the folder, in one pass over it; nothing, with the reason in
// `refused`, when the folder is not private.
std::map<std::string, TOwnerFiles> ListOwners(const std::string& folder, std::string& refused) {
  std::map<std::string, TOwnerFiles> owners;
  std::vector<std::string> names;
  if (!HasFolder(folder, refused) || !ListPrivateFolder(folder, names, refused)) {
    return owners;
  }
  for (const std::string& name : names) {
    std::string rest;
    const std::optional<std::string> owner = OwnerOf(name, rest);
    if (!owner) {
      continue;
    }
    // The entry is made before the kind of file is known, so an owner with nothing but a lock file
    // is listed too and can be cleared away.
    TOwnerFiles& files = owners[*owner];
    // A leading dot marks a temporary file, which is no sidecar whatever its ending. The '-' and
    // the length above 5 also keep ReadCopy's substring within `rest`.
    const bool sidecar = name[0] != '.' && rest.size() > 5 && rest[0] == '-' &&
                         rest.compare(rest.size() - 5, 5, ".info") == 0;
    if (sidecar) {
      files.Sidecars.push_back(Join(folder, name));
    } else if (rest != ".lock") {
      files.Others.push_back(Join(folder, name));
    }
  }
  return owners;
}

// What the listing knows of one sidecar of a dead or living owner.
TRecoveryCopy ReadCopy(const std::string& folder, const std::string& owner,
                       const std::string& sidecarPath, std::optional<TSidecar>& sidecar) {
  // A copy that cannot be read is still returned, marked damaged with the reason, so that it can
  // be shown and discarded. `sidecar` is left set just for a good description.
  TRecoveryCopy copy;
  copy.Owner = owner;
  copy.Pid = PidOfOwner(owner);
  copy.SidecarPath = sidecarPath;
  std::string rest;
  // The name passed OwnerOf in ListOwners, so this call is made for `rest` alone. For
  // "-editor.info", 12 characters, the 6 after the dash are the slot, "editor".
  OwnerOf(std::filesystem::path(sidecarPath).filename().string(), rest);
  // "-<slot>.info"
  const std::optional<TRecoverySlot> named = RecoverySlotFromName(rest.substr(1, rest.size() - 6));
  // An unknown slot name falls back to Editor so that the field has a value; such a copy ends up
  // damaged either way.
  copy.Slot = named.value_or(TRecoverySlot::Editor);
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  std::string error;
  if (!ReadRegularFile(sidecarPath, MaxSidecarBytes, bytes, size, error)) {
    copy.Damaged = true;
    copy.Problem = "the description cannot be read: " + error;
    return copy;
  }
  sidecar = ParseSidecar(std::string(bytes.begin(), bytes.end()));
  // The sidecar must agree with its own file name on slot and pid; a description moved under
  // another owner's or slot's name is not believed.
  if (!named || !sidecar || sidecar->Slot != *named || sidecar->Pid != copy.Pid) {
    sidecar.reset();
    copy.Damaged = true;
    copy.Problem = "the description is damaged";
    return copy;
  }
  copy.FileName = sidecar->FileName;
  copy.FileIdentity = sidecar->FileIdentity;
  copy.Time = sidecar->Time;
  copy.Checksum = sidecar->Checksum;
  // The path is built from the owner, the slot and the copy number; the sidecar itself holds no
  // path to the level file.
  copy.LevelPath = LevelPath(folder, owner, copy.Slot, sidecar->Which);
  return copy;
}

// The copy's level, checked against its sidecar; false with the reason otherwise.
bool LoadCopy(const TRecoveryCopy& copy, TRawLevel& level, std::string& error) {
  if (copy.Damaged) {
    error = copy.Problem;
    return false;
  }
  // Loaded into a level of its own, so that the caller's stays untouched when a check fails.
  TRawLevel loaded;
  if (!loaded.TRawLevel::Load(copy.LevelPath)) {
    error = "the level cannot be read: " + loaded.LastError;
    return false;
  }
  // The checksum is taken of the level encoded again, not of the file as it lies on disk, so the
  // file's length has to be checked separately.
  if (loaded.LoadedFileSize != static_cast<std::uintmax_t>(WorldFileSize) ||
      RecoveryChecksum(loaded) != copy.Checksum) {
    error = "the level does not match its description";
    return false;
  }
  std::copy(std::begin(loaded.Cells), std::end(loaded.Cells), std::begin(level.Cells));
  return true;
}

}  // namespace

// ---- Free functions. ----------------------------------------------------------------------------

const char* RecoverySlotName(TRecoverySlot slot) {
  // These words are part of the file names and of the sidecar; changing one would make copies
  // already on disk unreadable.
  return slot == TRecoverySlot::Library ? "library" : "editor";
}

std::optional<TRecoverySlot> RecoverySlotFromName(const std::string& name) {
  // Goes through RecoverySlotName, so that the words stand in one place. A new slot must be added
  // to this list or its copies are listed as damaged.
  for (const TRecoverySlot slot : {TRecoverySlot::Editor, TRecoverySlot::Library}) {
    if (name == RecoverySlotName(slot)) {
      return slot;
    }
  }
  return std::nullopt;
}

std::string DefaultRecoveryFolder() {
  // An empty result means that there is no state folder; HasFolder turns it into the error the
  // user sees.
  const std::string state = UserFolder(TUserFolder::State);
  return state.empty() ? state : (std::filesystem::path(state) / "mapwright" / "recovery").string();
}

std::string RecoveryChecksum(const TWorldFileBytes& bytes) {
  // The view does not copy the bytes. 32 bytes of hash make 64 hex digits, the length ParseSidecar
  // demands.
  const QByteArray hash =
      QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256);
  return hash.toHex().toStdString();
}

std::string RecoveryChecksum(const TRawLevel& level) {
  // Encoding first gives the same checksum as WriteAt took of the bytes it wrote.
  return RecoveryChecksum(EncodeWorldFile(level));
}

// ---- TRecoveryWriter. ---------------------------------------------------------------------------

// Runs file work on a thread of its own, one task after the other in the order given, so that
// the fsyncs of a copy never hold up the window. The thread starts with the first task.
class TRecoveryWriter {
 public:
  TRecoveryWriter() = default;
  // Waits for every task given.
  ~TRecoveryWriter();
  TRecoveryWriter(const TRecoveryWriter&) = delete;
  TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

  void Queue(std::function<void()> task);
  // Returns once every task given so far has run.
  void Settle();

 private:
  void Run();

  // Guards Tasks, Running and Stopping, and is released while a task runs.
  std::mutex Lock;
  // Tells the thread that there is a task or that it should end.
  std::condition_variable Wake;
  // Tells Settle and the destructor that a task has finished.
  std::condition_variable Idle;
  std::deque<std::function<void()>> Tasks;
  bool Running = false;  // a task is being run
  bool Stopping = false;
  std::thread Thread;
};

TRecoveryWriter::~TRecoveryWriter() {
  {
    std::unique_lock<std::mutex> hold(Lock);
    // The queue is drained before Stopping is set; the thread then finds no task left and returns,
    // and join can end.
    Idle.wait(hold, [this] { return Tasks.empty() && !Running; });
    Stopping = true;
  }
  Wake.notify_all();
  if (Thread.joinable()) {
    Thread.join();
  }
}

void TRecoveryWriter::Queue(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Tasks.push_back(std::move(task));
    if (!Thread.joinable()) {
      Thread = std::thread([this] { Run(); });
    }
  }
  Wake.notify_one();
}

void TRecoveryWriter::Settle() {
  std::unique_lock<std::mutex> hold(Lock);
  Idle.wait(hold, [this] { return Tasks.empty() && !Running; });
}

void TRecoveryWriter::Run() {
  std::unique_lock<std::mutex> hold(Lock);
  for (;;) {
    Wake.wait(hold, [this] { return Stopping || !Tasks.empty(); });
    // An empty queue here means Stopping. Tasks still queued at that point would be run first.
    if (Tasks.empty()) {
      return;
    }
    std::function<void()> task = std::move(Tasks.front());
    Tasks.pop_front();
    // Set under the same lock under which the task left the queue; otherwise Settle could see an
    // empty queue and return while the task had yet to run.
    Running = true;
    hold.unlock();
    // Run without the lock, so that Queue can add a task meanwhile. An exception leaving the task
    // would end the program, so a task has to catch its own.
    task();
    hold.lock();
    Running = false;
    Idle.notify_all();
  }
}

void TRecoveryTicket::Finish(bool ok, std::string error) {
  Succeeded = ok;
  Reason = std::move(error);
  // Stored last and with release order: a thread that reads it with acquire order and finds it
  // true also sees the result and the reason written above.
  Finished.store(true, std::memory_order_release);
}

// ---- TRecoveryStore. ----------------------------------------------------------------------------

TRecoveryStore::TRecoveryStore(std::string folder, TProcessId pid)
    : FolderPath(std::move(folder)),
      Pid(pid),
      OwnerName(std::to_string(pid) + "-" + RandomToken()),
      Boot(BootId()),
      Start(ProcessStartTime(pid)) {}

TRecoveryStore::~TRecoveryStore() {
  // This must come first because queued tasks use this object's members.
  Writer.reset();  // the copies in flight written first
  if (LockFd < 0) {
    return;
  }
  // Copies left behind (the window did not remove them) are offered at the next start.
  if (Current[0] < 0 && Current[1] < 0) {
    // Removed while the lock is still held. When a copy stays behind, its lock file stays too, and
    // closing the descriptor below lets go of the lock.
    RemoveFile(LockPath(FolderPath, OwnerName));
  }
  Syscalls().Close(LockFd);
}

bool TRecoveryStore::HoldOwnLock(std::string& error) {
  // The lock is taken with the first copy and kept until the destructor, so a store that writes
  // nothing leaves no lock file.
  if (LockFd >= 0) {
    return true;
  }
  const std::string path = LockPath(FolderPath, OwnerName);
  // Another editor's listing holds it for a moment while it finds this process alive.
  const int fd = OpenLockFile(path, true, 101, std::chrono::milliseconds(2));
  if (fd < 0) {
    error = path + ": " + ErrnoText(errno);
    return false;
  }
  LockFd = fd;
  return true;
}

bool TRecoveryStore::Write(TRecoverySlot slot, const TRawLevel& level, const std::string& fileName,
                           std::string& error, const TFileIdentity& identity) {
  // Read before waiting, so that the copy bears the moment it was asked for and not the moment the
  // queue ran empty.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // WriteAt uses LockFd and the slot's copy number without a lock of its own; waiting here keeps
  // it from running on two threads at once.
  Settle();
  return WriteAt(slot, level, fileName, identity, now, error);
}

std::shared_ptr<const TRecoveryTicket> TRecoveryStore::WriteLater(TRecoverySlot slot,
                                                                  const TRawLevel& level,
                                                                  const std::string& fileName,
                                                                  const TFileIdentity& identity) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Copied on the caller's thread, since the level may be edited while the writer is still busy.
  auto cells = std::make_shared<TRawLevel>();
  std::copy(std::begin(level.Cells), std::end(level.Cells), std::begin(cells->Cells));
  auto ticket = std::make_shared<TRecoveryTicket>();
  if (!Writer) {
    Writer = std::make_unique<TRecoveryWriter>();
  }
  // A thread the system will not start is a copy that could not be written, told as any other.
  try {
    QueueWrite(slot, std::move(cells), fileName, identity, now, ticket);
  } catch (const std::system_error& failure) {
    ticket->Finish(false, failure.what());
  }
  return ticket;
}

void TRecoveryStore::QueueWrite(TRecoverySlot slot, std::shared_ptr<const TRawLevel> cells,
                                const std::string& fileName, const TFileIdentity& identity,
                                std::int64_t now, const std::shared_ptr<TRecoveryTicket>& ticket) {
  // Everything but `this` is captured by value, so the task does not depend on the caller's
  // variables. `this` stays valid because the store's destructor first waits for the writer.
  Writer->Queue([this, slot, cells, fileName, identity, now, ticket] {
    std::string error;
    bool ok = false;
    try {
      ok = WriteAt(slot, *cells, fileName, identity, now, error);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    ticket->Finish(ok, std::move(error));
  });
}

void TRecoveryStore::Settle() const {
  // Without a writer nothing has been queued, so there is nothing to wait for.
  if (Writer) {
    Writer->Settle();
  }
}

bool TRecoveryStore::WriteAt(TRecoverySlot slot, const TRawLevel& level,
                             const std::string& fileName, const TFileIdentity& identity,
                             std::int64_t time, std::string& error) {
  // The order matters: the lock file lies in the folder, so the folder must be there and private
  // before the lock is taken, and the lock is held before a copy appears.
  if (!HasFolder(FolderPath, error) || !EnsurePrivateFolder(FolderPath, error) ||
      !HoldOwnLock(error)) {
    return false;
  }
  std::atomic<int>& current = Current[static_cast<int>(slot)];
  // The two level files take turns: no copy yet (-1) or 1 gives 0, and 0 gives 1. The file that
  // the present sidecar names is thus not the one written.
  const int next = current.load() == 0 ? 1 : 0;
  // The same bytes go to the file and into the checksum, so that the two cannot differ.
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  const std::string levelPath = LevelPath(FolderPath, OwnerName, slot, next);
  std::string reason;
  if (!WriteFileSafely(levelPath, bytes.data(), bytes.size(), reason)) {
    error = levelPath + ": " + reason;
    return false;
  }
  TSidecar sidecar;
  sidecar.Slot = slot;
  sidecar.FileName = fileName;
  if (identity.Named) {
    sidecar.FileIdentity = identity;
  }
  sidecar.Time = time;
  sidecar.Which = next;
  sidecar.Checksum = RecoveryChecksum(bytes);
  sidecar.Pid = Pid;
  sidecar.Boot = Boot;
  sidecar.Start = Start;
  const std::string text = SidecarText(sidecar);
  const std::string sidecarPath = SidecarPath(FolderPath, OwnerName, slot);
  if (!WriteFileSafely(sidecarPath, text.data(), text.size(), reason)) {
    // The old sidecar, if any, still names the old, whole level file.
    error = sidecarPath + ": " + reason;
    return false;
  }
  // Moved on after both files are in place. After a failure the number stays, and the next attempt
  // goes to the same spare file again.
  current = next;
  return true;
}

void TRecoveryStore::Remove(TRecoverySlot slot) {
  // A write still in the queue would otherwise put the copy back after its removal.
  Settle();
  RemoveCopy(FolderPath, OwnerName, slot);
  Current[static_cast<int>(slot)] = -1;
}

bool TRecoveryStore::Has(TRecoverySlot slot) const {
  // Does not wait for the writer: a queued copy counts once it has been written. The number is
  // atomic because the writer's thread may change it meanwhile.
  return Current[static_cast<int>(slot)] >= 0;
}

// Lists the copies of owners that have ended, newest first. For each owner it tries the lock,
// reads the sidecars, checks that the process is gone and claims the lock; failing at one of these
// steps leaves that owner's files alone.
std::vector<TRecoveryCopy> TRecoveryStore::Stale(std::string* refused) {
  Settle();
  std::string problem;
  const std::map<std::string, TOwnerFiles> owners = ListOwners(FolderPath, problem);
  if (refused != nullptr) {
    *refused = problem;
  }
  // Limits the clearing of leftovers, not the search: once it is used up, owners that have a
  // sidecar are still looked at.
  int budget = RecoveryStrayRemovalsPerLook;
  std::vector<TRecoveryCopy> copies;
  for (const auto& [owner, files] : owners) {
    if (owner == OwnerName || (files.Sidecars.empty() && budget <= 0)) {
      continue;
    }
    // Without a lock file the owner holds no lock; one is made only to claim copies for offer.
    const std::string lockPath = LockPath(FolderPath, owner);
    TDescriptor lock(TryLockFile(lockPath, false));
    // ENOENT means that there is no lock file and the look goes on. Other failures, such as a lock
    // held by another process, pass the owner over.
    if (!lock.Valid() && errno != ENOENT) {
      continue;
    }
    std::vector<TRecoveryCopy> found;
    std::optional<TSidecar> identity;
    for (const std::string& path : files.Sidecars) {
      std::optional<TSidecar> sidecar;
      found.push_back(ReadCopy(FolderPath, owner, path, sidecar));
      // The owner's first good sidecar speaks for the process; its slots were written by the same
      // one.
      if (sidecar && !identity) {
        identity = sidecar;
      }
    }
    // Boot id and start time tell the owner from a later process with the same pid. Without a good
    // sidecar there is just the pid in the owner's name to go by.
    const bool running = identity ? StillRunning(identity->Pid, identity->Boot, identity->Start)
                                  : StillRunning(PidOfOwner(owner), "", "");
    if (running) {
      continue;
    }
    if (found.empty()) {
      RemoveOwner(FolderPath, owner, files, budget);  // a kill's leftovers, no copy among them
      continue;
    }
    // One claim is shared by the owner's copies, so the lock is held until the last of them is
    // gone from the caller's list.
    const auto claim = std::make_shared<TRecoveryClaim>(
        lock.Valid() ? std::move(lock) : TDescriptor(TryLockFile(lockPath, true)));
    // Another process was quicker and offers these copies itself.
    if (!claim->Held()) {
      continue;
    }
    for (TRecoveryCopy& copy : found) {
      copy.Claim = claim;
      std::string error;
      TRawLevel level;
      // Loaded here just to check it, so that a broken level is reported in the list and not first
      // when the user picks it.
      if (!copy.Damaged && !LoadCopy(copy, level, error)) {
        copy.Damaged = true;
        copy.Problem = error;
      }
      copies.push_back(std::move(copy));
    }
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const TRecoveryCopy& a, const TRecoveryCopy& b) { return a.Time > b.Time; });
  return copies;
}

bool TRecoveryStore::Take(const TRecoveryCopy& copy, TRawLevel& level, std::string& error) {
  Settle();
  // Checked once more, as the files may have changed since they were listed.
  if (!LoadCopy(copy, level, error)) {
    return false;
  }
  // Written under this process's own name before the old copy is discarded, so that a crash in
  // between still finds a whole copy. The old time is kept, as the content is no newer.
  if (!WriteAt(copy.Slot, level, copy.FileName, copy.FileIdentity.value_or(TFileIdentity{}),
               copy.Time, error)) {
    // `error` stays set although the result is true: the caller has the level, but no copy under
    // this process's name yet.
    return true;  // loaded; the old copy stays until this one can be kept
  }
  error.clear();
  Discard(copy);
  return true;
}

void TRecoveryStore::Discard(const TRecoveryCopy& copy) {
  Discard(std::vector<TRecoveryCopy>{copy});
}

void TRecoveryStore::Discard(const std::vector<TRecoveryCopy>& copies) {
  Settle();
  std::set<std::string> owners;
  for (const TRecoveryCopy& copy : copies) {
    // The store's own copies are removed through Remove, which also resets the slot's copy number.
    if (copy.Owner.empty() || copy.Owner == OwnerName) {
      continue;
    }
    // A damaged sidecar may not be the one its slot's name gives.
    RemoveFile(copy.SidecarPath);
    RemoveCopy(FolderPath, copy.Owner, copy.Slot);
    owners.insert(copy.Owner);
  }
  if (owners.empty()) {
    return;
  }
  // An owner's last copy gone: its temporaries and its lock go too.
  std::string refused;
  // Listed again after the removals, because an owner may still have a copy in its other slot; its
  // lock and files must then stay.
  const std::map<std::string, TOwnerFiles> listed = ListOwners(FolderPath, refused);
  for (const std::string& owner : owners) {
    const auto files = listed.find(owner);
    if (files == listed.end()) {
      RemoveOwner(FolderPath, owner, TOwnerFiles{});
    } else if (files->second.Sidecars.empty()) {
      RemoveOwner(FolderPath, owner, files->second);
    }
  }
}

// ---- TRecoveryClock. ----------------------------------------------------------------------------

TRecoveryClock::TRecoveryClock(TDuration interval, TDuration idle)
    : Interval(interval), Idle(idle) {}

void TRecoveryClock::Changed(TTime now) {
  // FirstUnwritten keeps the time of the first change since the last copy, while LastChange moves
  // with each one; DueAt needs both.
  if (!Pending) {
    Pending = true;
    FirstUnwritten = now;
  }
  LastChange = now;
}

std::optional<TRecoveryClock::TTime> TRecoveryClock::DueAt() const {
  if (!Pending) {
    return std::nullopt;
  }
  // With an interval of 60 s and an idle time of 5 s, changes at 0 and 3 make a copy due at 8. If
  // changes never pause, it is due at 60 all the same.
  const TTime due = std::min(FirstUnwritten + Interval, LastChange + Idle);
  // After a failure the copy waits at least until the retry time, however long it has been due.
  return RetryAt ? std::max(due, *RetryAt) : due;
}

bool TRecoveryClock::Due(TTime now) const {
  const std::optional<TTime> due = DueAt();
  return due && now >= *due;
}

// `now` is the moment whose content the copy holds, not the moment the file was finished.
void TRecoveryClock::Written(TTime now) {
  RetryAt.reset();
  // A change stamped later than the copy's moment is not in it.
  if (LastChange <= now) {
    Pending = false;
  } else {
    // The later change opens a new waiting period, counted from its own time.
    FirstUnwritten = LastChange;
  }
}

void TRecoveryClock::Failed(TTime now) {
  // Pending is left as it is: the changes are still unwritten, and the next attempt comes one
  // interval later.
  RetryAt = now + Interval;
}

void TRecoveryClock::Failed(TTime now, TTime unwrittenSince) {
  // The earlier time wins. If a copy holding changes since 10 starts at 20, a change comes at 25
  // and the copy then fails, the unwritten changes date from 10 again, not from 25.
  if (!Pending || unwrittenSince < FirstUnwritten) {
    FirstUnwritten = unwrittenSince;
  }
  Pending = true;
  Failed(now);
}

std::optional<TRecoveryClock::TTime> TRecoveryClock::UnwrittenSince() const {
  return Pending ? std::optional<TTime>(FirstUnwritten) : std::nullopt;
}

void TRecoveryClock::Cleared() {
  Pending = false;
  RetryAt.reset();
}

// ---- TRecoveryKeeper. ---------------------------------------------------------------------------

TRecoveryKeeper::TRecoveryKeeper(TRecoveryStore& store, TRecoverySlot slot,
                                 const TLevelDocument& document, TRecoveryClock clock)
    : Store(store), Slot(slot), Document(document), Clock(clock) {}

void TRecoveryKeeper::DocumentChanged(TRecoveryClock::TTime now) {
  // A level without unsaved changes needs no copy, so an existing one is removed at once instead
  // of at the next tick.
  if (Document.Modified()) {
    Clock.Changed(now);
  } else {
    Drop();
  }
}

// Name and disk identity count as well as the cells, because the sidecar records them: the same
// cells under a new name need a new copy.
bool TRecoveryKeeper::SameAsWritten() const {
  return HaveWritten && Store.Has(Slot) && WrittenName == Document.FileName() &&
         WrittenIdentity == Document.DiskIdentity() &&
         std::equal(std::begin(Written.Cells), std::end(Written.Cells),
                    std::begin(Document.Level().Cells));
}

std::optional<TRecoveryClock::TTime> TRecoveryKeeper::DueAt() const {
  // While a copy is in flight the next thing to do is to look at its ticket; the clock's own time
  // matters again afterwards.
  return InFlight ? std::optional<TRecoveryClock::TTime>(InFlight->LookAt) : Clock.DueAt();
}

// More than a question: it removes the copy of a level that is no longer modified, and resets the
// clock when the last copy still holds everything.
bool TRecoveryKeeper::WantsCopy(TRecoveryClock::TTime now) {
  if (!Clock.Due(now)) {
    return false;
  }
  if (!Document.Modified()) {
    Drop();
    return false;
  }
  if (!SameAsWritten()) {
    return true;
  }
  Clock.Written(now);
  Failing = false;
  // An edit still open may go on changing cells, so the clock is started again and the level
  // compared once more when it is next due.
  if (Document.Editing()) {
    Clock.Changed(now);
  }
  return false;
}

void TRecoveryKeeper::Record(const TRawLevel& level, const std::string& name,
                             const TFileIdentity& identity) {
  Failing = false;
  HaveWritten = true;
  // Kept in full, so that SameAsWritten can compare cell by cell without reading the file back.
  std::copy(std::begin(level.Cells), std::end(level.Cells), std::begin(Written.Cells));
  WrittenName = name;
  WrittenIdentity = identity;
}

// Passes on the first failure of a row and answers with an empty text for the rest, so that the
// user is not told the same at each retry. A copy that succeeds or a Drop ends the row.
std::string TRecoveryKeeper::Report(const std::string& error) {
  if (Failing) {
    return "";
  }
  Failing = true;
  return error;
}

// Writes on the calling thread and returns the text to show, empty when there is nothing to tell.
std::string TRecoveryKeeper::Tick(TRecoveryClock::TTime now) {
  if (!WantsCopy(now)) {
    return "";
  }
  std::string error;
  if (!Store.Write(Slot, Document.Level(), Document.FileName(), error, Document.DiskIdentity())) {
    Clock.Failed(now);
    return Report(error);
  }
  Clock.Written(now);
  Record(Document.Level(), Document.FileName(), Document.DiskIdentity());
  if (Document.Editing()) {
    Clock.Changed(now);
  }
  return "";
}

// The copy counts as written from the moment it starts, so that changes made while it is in
// flight are waiting for the next one; a failure puts back what it was to hold.
std::string TRecoveryKeeper::TickInBackground(TRecoveryClock::TTime now) {
  // One copy at a time: no new one is started until this one's result has been taken.
  if (InFlight) {
    return TakeInFlight(now);
  }
  if (!WantsCopy(now)) {
    return "";
  }
  // Holds what is being written apart from the document, which may change meanwhile; Record must
  // later remember what went to disk, not what the document holds by then.
  auto copy = std::make_shared<TInFlight>();
  std::copy(std::begin(Document.Level().Cells), std::end(Document.Level().Cells),
            std::begin(copy->Level.Cells));
  copy->Name = Document.FileName();
  copy->Identity = Document.DiskIdentity();
  // Must be read before Clock.Written below, which clears it; a failure needs it to date the
  // unwritten changes.
  copy->UnwrittenSince = Clock.UnwrittenSince();
  copy->LookAt = now + LookAgain;
  copy->Ticket = Store.WriteLater(Slot, copy->Level, copy->Name, copy->Identity);
  InFlight = std::move(copy);
  Clock.Written(now);
  if (Document.Editing()) {
    Clock.Changed(now);
  }
  return "";
}

std::string TRecoveryKeeper::TakeInFlight(TRecoveryClock::TTime now) {
  if (!InFlight->Ticket->Done()) {
    InFlight->LookAt = now + LookAgain;
    return "";
  }
  // Moved out first, so that InFlight is empty on both ways out and the next tick can start a new
  // copy.
  const std::shared_ptr<TInFlight> copy = std::move(InFlight);
  if (copy->Ticket->Ok()) {
    Record(copy->Level, copy->Name, copy->Identity);
    return "";
  }
  Clock.Failed(now, copy->UnwrittenSince.value_or(now));
  return Report(copy->Ticket->Error());
}

void TRecoveryKeeper::Drop() {
  // A copy in flight is in the folder once it is written, and goes with the rest.
  if (InFlight) {
    // After this wait the store knows whether the copy was written, so that Has below answers for
    // it too.
    Store.Settle();
    InFlight.reset();
  }
  // Most commands leave an unmodified level: no files to touch then.
  if (Store.Has(Slot)) {
    Store.Remove(Slot);
  }
  Clock.Cleared();
  Failing = false;
  // Forgets the last written level, so that the next modified one is written even if it is equal
  // to it.
  HaveWritten = false;
}

// ---- Restoring. ---------------------------------------------------------------------------------

bool RestoreRecoveredLevel(TLevelDocument& document, const TRawLevel& level,
                           const std::string& fileName,
                           const std::optional<TFileIdentity>& identity) {
  // The name a fresh level starts with counts as no name, since it says nothing about a file the
  // user chose.
  const bool named = !fileName.empty() && fileName != TEditLevel().FileName;
  const bool ownFile =
      named && identity && document.Load(fileName) && document.DiskIdentity() == *identity;
  // The file is missing, unreadable or no longer the one the copy was made from, or its identity
  // is unknown. The level then goes into a new document, with the old name as a suggestion.
  if (!ownFile) {
    document.New();
    if (named) {
      document.SuggestFileName(fileName);
    }
  }
  // Put in as one edit over the loaded or new level, with the whole block recorded before its
  // cells are overwritten.
  document.BeginEdit("Recover");
  document.RecordBlock(0, 0, LevelWidth, LevelHeight);
  std::copy(std::begin(level.Cells), std::end(level.Cells), std::begin(document.Level().Cells));
  document.EndEdit(true);
  // True when the document is now the level's own file with the recovered cells over it, false
  // when it is a new one.
  return ownFile;
}
