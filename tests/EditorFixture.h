// A real editor window for tests: its own program directory with a palette whose every tile is
// distinct, its own configuration folder, scripted dialogs, and helpers that send the window
// real mouse and key events.
#pragma once

#include "DialogScript.h"
#include "TempDir.h"
#include "level/Tlevelu.h"
#include "mainwindow/AboutFormU.h"
#include "mainwindow/Main.h"
#include "platform/Applicationu.h"
#include "platform/Tcanvasu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>

#include <memory>
#include <string>

// Tile i of the test palette: red 1 + i % 255 and a gradient, so no two tiles are alike and no
// pixel is black or navy, which the preview's background uses.
QImage MakeTestPalette(int width = 256, int height = 480);
// The tile of palette index `index`, 16 x 16.
QImage PaletteTile(const QImage& palette, int index);
// What a fresh Draw of `level` from `palette` looks like, on a new surface.
QImage FreshDraw(const TEditLevel& level, const QImage& palette);
// A pixel rectangle given as the drawing operations take it: right and bottom exclusive.
QRect PixelRect(int left, int top, int right, int bottom);
// What a not-xor outline with `pen` does to `picture`: the border pixels of `outline` (as far as
// they lie on the picture) become the inverse of pen XOR pixel; a white brush leaves the inside.
QImage WithOutline(QImage picture, const QRect& outline, TColor pen);
// The cell-aligned outline of a view rectangle: both corner cells included, divisions truncating
// toward zero.
QRect OutlineOf(const TViewRect& r);

class EditorTest : public ::testing::Test {
 protected:
  TTempDir ProgramDir;
  TTempDir ConfigDir;
  // XDG_STATE_HOME: each test's recovery copies are its own.
  TTempDir StateDir;
  // XDG_DATA_HOME: no palette of the user's own unless a test puts one there.
  TTempDir DataDir;
  std::unique_ptr<TScriptedDialogs> Dialogs;
  QImage Palette;

  void SetUp() override;
  void TearDown() override;

  // Writes "MAPWRIGHT.INI" into the configuration folder before the editor starts.
  void WriteSettings(const std::string& text);
  std::string ReadSettings() const;
  std::string SettingsPath() const { return ConfigDir.File("MAPWRIGHT.INI"); }

  // Creates, shows and lays out the window the way the program does at start-up.
  void StartEditor();
  // Destroys the window (and with it the levels and the settings store, which writes its file).
  void StopEditor();
  TMainForm& Form() { return *MainForm; }

 public:
  // Real events, delivered to the image as the window system would.
  static void Press(QWidget* target, Qt::MouseButton button, int x, int y);
  static void Move(QWidget* target, int x, int y, Qt::MouseButtons held = Qt::NoButton);
  static void Release(QWidget* target, Qt::MouseButton button, int x, int y);
  static void Enter(QWidget* target, int x = 0, int y = 0);
  static void Leave(QWidget* target);
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};
