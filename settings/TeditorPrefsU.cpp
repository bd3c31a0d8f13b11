#include "settings/TeditorPrefsU.h"

#include "platform/Tinifileu.h"
#include "settings/Tsettingsu.h"

namespace {

struct TPrefKey {
  const char* Section;
  const char* Key;
  bool Default;
};

// In the order of TPref.
constexpr std::array<TPrefKey, 5> Keys{{
    {"Tools", "SkipZero", false},
    {"View", "ToolBar", true},
    {"View", "StampPreview", true},
    {"View", "CodeBits", false},
    {"View", "CellInspector", false},
}};

}  // namespace

TEditorPrefs::TEditorPrefs() {
  const TIniFile file(SettingsFileName);
  for (std::size_t i = 0; i < Keys.size(); ++i) {
    Values[i] = file.ReadBool(Keys[i].Section, Keys[i].Key, Keys[i].Default);
  }
}

void TEditorPrefs::Set(TPref pref, bool value) {
  const auto i = static_cast<std::size_t>(pref);
  Values[i] = value;
  TIniFile(SettingsFileName).WriteBool(Keys[i].Section, Keys[i].Key, value);
}
