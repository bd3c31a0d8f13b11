/*
 * Keeps the list of recent entries and the last game folder in the settings file. TRecentFiles
 * loads its list once and rewrites changed slots after each change, with folders told from files
 * by a trailing slash. TFolderMemory holds no state and goes to the file on each call.
 */
#include "settings/TrecentFilesU.h"

#include "platform/Tinifileu.h"
#include "settings/Tsettingsu.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* Section = "RecentFiles";
constexpr const char* FolderSection = "GameFolder";

std::string SlotKey(std::size_t slot) {
  return "File" + std::to_string(slot + 1);
}

// The error_code overload does not throw for a path that cannot be examined; such a path counts as
// gone.
bool Gone(const std::string& fileName) {
  std::error_code error;
  return !std::filesystem::exists(fileName, error);
}

}  // namespace

// The test for an empty name comes first because front and back need at least one character.
bool StorableFileName(const std::string& fileName) {
  return !fileName.empty() && fileName.size() < ProfileBufferSize &&
         fileName.find_first_of("\r\n") == std::string::npos && fileName.front() != ' ' &&
         fileName.front() != '\t' && fileName.back() != ' ' && fileName.back() != '\t';
}

TRecentFiles::TRecentFiles() : Stored(Limit) {
  const TIniSnapshot file(SettingsFileName);
  for (std::size_t slot = 0; slot < Limit; ++slot) {
    Stored[slot] = file.ReadString(Section, SlotKey(slot), "");
    const std::string& name = Stored[slot];
    if (StorableFileName(name) &&
        std::find(Entries.begin(), Entries.end(), name) == Entries.end()) {
      Entries.push_back(name);
    }
  }
}

void TRecentFiles::Add(const std::string& fileName) {
  if (!StorableFileName(fileName)) {
    return;
  }
  // The old copy goes before the insert, so a name appears once. Other entries are checked on disk
  // here, not at load, so a vanished file stays listed until the next Add.
  std::erase_if(Entries,
                [&fileName](const std::string& entry) { return entry == fileName || Gone(entry); });
  Entries.insert(Entries.begin(), fileName);
  if (Entries.size() > Limit) {
    Entries.resize(Limit);
  }
  Store();
}

void TRecentFiles::Clear() {
  Entries.clear();
  Store();
}

void TRecentFiles::Store() {
  const TIniFile file(SettingsFileName);
  for (std::size_t slot = 0; slot < Limit; ++slot) {
    // Entries move down when one is put in front, so one Add can change many slots; slots past the
    // end become empty.
    const std::string value = slot < Entries.size() ? Entries[slot] : std::string();
    if (value == Stored[slot]) {
      continue;
    }
    file.WriteString(Section, SlotKey(slot), value);
    Stored[slot] = value;
  }
}

std::string TRecentFiles::FolderEntry(const std::string& folder) {
  return IsFolderEntry(folder) ? folder : folder + '/';
}

bool TRecentFiles::IsFolderEntry(const std::string& entry) {
  return !entry.empty() && entry.back() == '/';
}

std::string TRecentFiles::FolderOf(const std::string& entry) {
  // A lone "/" keeps its slash, since cutting it would leave an empty path.
  return IsFolderEntry(entry) && entry.size() > 1 ? entry.substr(0, entry.size() - 1) : entry;
}

std::string TRecentFiles::ShownName(const std::string& entry) {
  const std::string path = FolderOf(entry);
  // Without a slash rfind gives npos, and adding 1 wraps to 0, which takes the whole path.
  // "/games/one/" is shown as "one/".
  const std::string name = path.substr(path.rfind('/') + 1);
  return IsFolderEntry(entry) ? name + '/' : name;
}

std::string TFolderMemory::FolderToReopen() {
  if (!ReopenAtStart()) {
    return {};
  }
  const std::string folder = TIniFile(SettingsFileName).ReadString(FolderSection, "Last", "");
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error) ? folder : std::string();
}

bool TFolderMemory::ReopenAtStart() {
  return TIniFile(SettingsFileName).ReadBool(FolderSection, "ReopenAtStart", false);
}

void TFolderMemory::SetReopenAtStart(bool reopen) {
  TIniFile(SettingsFileName).WriteBool(FolderSection, "ReopenAtStart", reopen);
}

void TFolderMemory::SetLastFolder(const std::string& folder) {
  TIniFile(SettingsFileName).WriteString(FolderSection, "Last", folder);
}
