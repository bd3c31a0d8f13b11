// The program's persistent settings: read once from "MAPWRIGHT.INI" when created, written back
// whole at shutdown.
#pragma once

#include <cstdint>

inline constexpr const char* SettingsFileName = "MAPWRIGHT.INI";

class TSettings {
 public:
  bool DrawGrid = false;
  std::int32_t GridColor = 0x808080;
  bool RememberWindowPositions = true;
  bool Maximized = false;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 600;
  std::int32_t Height = 400;
  std::int32_t SplitLeft = 200;
  std::int32_t SplitLeftRight = 280;
  std::int32_t SplitRight = 200;
  bool Changed = false;

  // Reads every key; never fails on account of the file.
  TSettings();
  // Writes every key unless Save already ran; never throws.
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // Writes the eleven keys in order. A failed write raises EIniFileException ("Unable to write
  // to MAPWRIGHT.INI") at the failing key, the keys before it written. Runs at most once, so a
  // failure is reported once and the destructor does not try again.
  void Save();

 private:
  bool Saved = false;
};

// The one settings record, owned by the main window.
extern TSettings* Settings;
