/*
 * Loads the switches, zooms and undo limit from one snapshot of the settings file, after which the
 * getters answer from memory. Set writes its switch to the file at once, while SetZoom changes
 * memory and leaves the writing to SaveZooms. The key tables match their enums by position, so a
 * new enumerator needs its entry at the same place.
 */
#include "settings/TeditorPrefsU.h"

#include "platform/Tinifileu.h"
#include "platform/TzoomU.h"
#include "settings/Tsettingsu.h"

namespace {

struct TPrefKey {
  const char* Section;
  const char* Key;
  bool Default;
};

// In the order of TPref.
constexpr std::array<TPrefKey, PrefCount> Keys{{
    {"Tools", "SkipZero", false},
    {"View", "ToolBar", true},
    {"View", "StampPreview", true},
    {"View", "CodeBits", false},
    {"View", "CellDock", false},
    {"View", "Overview", false},
}};

constexpr const char* ZoomSection = "Zoom";
constexpr int UndoLimitMaxMB = 65536;
// In the order of TZoomView.
constexpr std::array<const char*, ZoomViewCount> ZoomKeys{"Palette", "Buffer", "Library", "Editor"};

}  // namespace

TEditorPrefs::TEditorPrefs() {
  const TIniSnapshot file(SettingsFileName);
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    Values[i] = file.ReadBool(Keys[i].Section, Keys[i].Key, Keys[i].Default);
  }
  for (std::size_t i = 0; i < ZoomKeys.size(); ++i) {
    const int percent = file.ReadInteger(ZoomSection, ZoomKeys[i], ActualSize);
    // Keeps the number as read, even one that is no zoom, so that SaveZooms sees the difference
    // and replaces it.
    StoredZooms[i] = percent;
    Zooms[i] = IsZoom(percent) ? percent : ActualSize;
  }
  const int megabytes = file.ReadInteger("Undo", "LimitMB", 0);
  // Checked before the cast, so a negative number cannot become a huge size; 3 gives 3145728
  // bytes.
  UndoLimit = megabytes >= 1 && megabytes <= UndoLimitMaxMB ? std::size_t(megabytes) << 20 : 0;
}

void TEditorPrefs::SetZoom(TZoomView view, int percent) {
  if (IsZoom(percent)) {
    Zooms[static_cast<std::size_t>(view)] = percent;
  }
}

void TEditorPrefs::SaveZooms() {
  const TIniFile file(SettingsFileName);
  for (std::size_t i = 0; i < ZoomKeys.size(); ++i) {
    if (Zooms[i] != StoredZooms[i]) {
      file.WriteInteger(ZoomSection, ZoomKeys[i], Zooms[i]);
      StoredZooms[i] = Zooms[i];
    }
  }
}

void TEditorPrefs::Set(TPref pref, bool value) {
  const auto i = static_cast<std::size_t>(pref);
  Values[i] = value;
  TIniFile(SettingsFileName).WriteBool(Keys[i].Section, Keys[i].Key, value);
}
