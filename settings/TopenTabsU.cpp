/*
 * Loads the tab list from numbered slots, keeps it without gaps in memory and writes back what
 * changed. Entries holds the usable names, while Stored mirrors the file slot by slot, and both
 * Store and SetReopen(false) end in Write.
 */
#include "settings/TopenTabsU.h"

#include "platform/Tinifileu.h"
#include "settings/TrecentFilesU.h"
#include "settings/Tsettingsu.h"

namespace {

constexpr const char* Section = "Tabs";

std::string SlotKey(std::size_t slot) {
  return "File" + std::to_string(slot + 1);
}

}  // namespace

TOpenTabs::TOpenTabs() : Stored(Limit) {
  const TIniSnapshot file(SettingsFileName);
  ReopenChosen = file.ReadBool(Section, "Reopen", false);
  for (std::size_t slot = 0; slot < Limit; ++slot) {
    Stored[slot] = file.ReadString(Section, SlotKey(slot), "");
    if (StorableFileName(Stored[slot])) {
      Entries.push_back(Stored[slot]);
    }
  }
  StoredActive = file.ReadInteger(Section, "Active", 0);
  ActiveIndex = StoredActive;
  if (ActiveIndex < 0 || static_cast<std::size_t>(ActiveIndex) >= Entries.size()) {
    ActiveIndex = 0;
  }
}

void TOpenTabs::SetReopen(bool reopen) {
  TIniFile(SettingsFileName).WriteBool(Section, "Reopen", reopen);
  ReopenChosen = reopen;
  if (!reopen) {
    Store({}, 0);
  }
}

void TOpenTabs::Store(const std::vector<std::string>& files, int active) {
  Entries.clear();
  ActiveIndex = 0;
  for (std::size_t i = 0; i < files.size() && Entries.size() < Limit; ++i) {
    if (StorableFileName(files[i])) {
      if (static_cast<int>(i) == active) {
        // The position counts kept names: for an empty name, "a" and "b" with active 2, "b"
        // becomes index 1.
        ActiveIndex = static_cast<int>(Entries.size());
      }
      Entries.push_back(files[i]);
    }
  }
  Write();
}

void TOpenTabs::Write() {
  const TIniFile file(SettingsFileName);
  for (std::size_t slot = 0; slot < Limit; ++slot) {
    // Slots past the end are blanked, so a shorter list leaves no old names behind.
    const std::string value = slot < Entries.size() ? Entries[slot] : std::string();
    if (value != Stored[slot]) {
      file.WriteString(Section, SlotKey(slot), value);
      // Updated after the write succeeds, so a slot whose write raised is tried again next time.
      Stored[slot] = value;
    }
  }
  if (ActiveIndex != StoredActive) {
    file.WriteInteger(Section, "Active", ActiveIndex);
    StoredActive = ActiveIndex;
  }
}
