#include "settings/Tsettingsu.h"

#include "platform/Tinifileu.h"

TSettings* Settings = nullptr;

TSettings::TSettings() {
  const TIniFile ini(SettingsFileName);
  RememberWindowPositions = ini.ReadBool("General", "RememberWindowPositions", true);
  DrawGrid = ini.ReadBool("Grid", "DrawGrid", false);
  GridColor = ini.ReadInteger("Grid", "GridColor", 0x808080);
  Maximized = ini.ReadBool("MainWindow", "Maximized", false);
  Left = ini.ReadInteger("MainWindow", "Left", 0);
  Top = ini.ReadInteger("MainWindow", "Top", 0);
  Width = ini.ReadInteger("MainWindow", "Width", 600);
  Height = ini.ReadInteger("MainWindow", "Height", 400);
  // Both split heights start as half of the window's height as just read.
  SplitLeft = ini.ReadInteger("Splits", "Left", Height / 2);
  SplitLeftRight = ini.ReadInteger("Splits", "LeftRight", 280);
  SplitRight = ini.ReadInteger("Splits", "Right", Height / 2);
  Changed = false;
}

// A destructor must not throw, so the main window calls Save first, where a failed write can
// still reach the error display; this is only the fallback for a store nobody saved.
TSettings::~TSettings() {
  try {
    Save();
  } catch (...) {
    // Nobody is left to tell; the keys before the failing one are in the file.
  }
}

void TSettings::Save() {
  if (Saved) {
    return;
  }
  Saved = true;
  const TIniFile ini(SettingsFileName);
  ini.WriteBool("General", "RememberWindowPositions", RememberWindowPositions);
  ini.WriteBool("Grid", "DrawGrid", DrawGrid);
  ini.WriteInteger("Grid", "GridColor", GridColor);
  ini.WriteBool("MainWindow", "Maximized", Maximized);
  ini.WriteInteger("MainWindow", "Left", Left);
  ini.WriteInteger("MainWindow", "Top", Top);
  ini.WriteInteger("MainWindow", "Width", Width);
  ini.WriteInteger("MainWindow", "Height", Height);
  ini.WriteInteger("Splits", "Left", SplitLeft);
  ini.WriteInteger("Splits", "LeftRight", SplitLeftRight);
  ini.WriteInteger("Splits", "Right", SplitRight);
}
