#include "settings/TeditorPrefsU.h"

#include "platform/Tinifileu.h"
#include "settings/Tsettingsu.h"

namespace {

constexpr const char* ToolsSection = "Tools";
constexpr const char* ViewSection = "View";

}  // namespace

TEditorPrefs::TEditorPrefs() {
  const TIniFile file(SettingsFileName);
  SkipZeroValue = file.ReadBool(ToolsSection, "SkipZero", false);
  ToolBarValue = file.ReadBool(ViewSection, "ToolBar", true);
}

void TEditorPrefs::SetSkipZero(bool value) {
  SkipZeroValue = value;
  TIniFile(SettingsFileName).WriteBool(ToolsSection, "SkipZero", value);
}

void TEditorPrefs::SetToolBarShown(bool value) {
  ToolBarValue = value;
  TIniFile(SettingsFileName).WriteBool(ViewSection, "ToolBar", value);
}
