/*
 * Builds the surroundings of an editor test and plays the user's part in it. SetUp prepares the
 * directories, palette and dialog script, but the forms appear when a test calls StartEditor, so
 * WriteSettings can come before that. The input helpers send events straight to a widget and
 * return once they are handled. The picture helpers compute expected images to compare with what
 * the editor draws.
 */
#include "EditorFixture.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>

QImage MakeTestPalette(int width, int height) {
  QImage palette(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int index = (y / TileSize) * PaletteColumns + x / TileSize;
      // Red and green tell tiles apart, while green and blue also vary by row and column inside
      // the tile, so a shifted or swapped tile shows. Tile 0 starts at (1, 0, 20) and tile 255 at
      // (1, 128, 20).
      palette.setPixel(
          x, y, qRgb(1 + index % 255, (index / 255) * 128 + (y % 16) * 7, 20 + (x % 16) * 13));
    }
  }
  return palette;
}

QImage PaletteTile(const QImage& palette, int index) {
  return palette.copy((index % PaletteColumns) * TileSize, (index / PaletteColumns) * TileSize,
                      TileSize, TileSize);
}

QImage FreshDraw(const TEditLevel& level, const QImage& palette) {
  QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  surface.fill(Qt::white);
  QImage source = palette.convertToFormat(QImage::Format_RGB32);
  TCanvas dest(surface);
  TCanvas from(source);
  level.Draw(dest, from);
  return surface;
}

QRect PixelRect(int left, int top, int right, int bottom) {
  // QRect's corner points are inclusive, hence the minus 1: PixelRect(0, 0, 16, 16) covers pixels
  // 0 to 15.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QImage WithOutline(QImage picture, const QRect& outline, TColor pen) {
  const QRgb color = ColorToRgb(pen) & 0xFFFFFFu;
  const auto flip = [&](int x, int y) {
    if (picture.rect().contains(x, y)) {
      // Each pixel becomes the inverse of itself XOR the pen, so flipping it twice restores it. A
      // black pen turns white into black.
      picture.setPixel(x, y, (~(picture.pixel(x, y) ^ color) & 0xFFFFFFu) | 0xFF000000u);
    }
  };
  for (int x = outline.left(); x <= outline.right(); ++x) {
    flip(x, outline.top());
    flip(x, outline.bottom());
  }
  // The columns skip the top and bottom rows, whose corners are already flipped; a second flip
  // would undo them.
  for (int y = outline.top() + 1; y < outline.bottom(); ++y) {
    flip(outline.left(), y);
    flip(outline.right(), y);
  }
  return picture;
}

QRect OutlineOf(const TViewRect& r) {
  const int x1 = std::min(r.AnchorX, r.EndX);
  const int y1 = std::min(r.AnchorY, r.EndY);
  const int x2 = std::max(r.AnchorX, r.EndX);
  const int y2 = std::max(r.AnchorY, r.EndY);
  // Grows the rectangle to whole 16-pixel cells, whichever way it was dragged: from x 40 back to
  // 10 it spans pixels 0 to 47.
  return PixelRect(x1 / 16 * 16, y1 / 16 * 16, x2 / 16 * 16 + 16, y2 / 16 * 16 + 16);
}

void EditorTest::SetUp() {
  QCoreApplication::setApplicationName("Vantor 1 Edit 3.0");
  setenv("XDG_CONFIG_HOME", ConfigDir.Path().c_str(), 1);
  setenv("XDG_STATE_HOME", StateDir.Path().c_str(), 1);
  setenv("XDG_DATA_HOME", DataDir.Path().c_str(), 1);
  SetProgramDirectory(ProgramDir.Path().string());
  Palette = MakeTestPalette();
  // The palette must be on disk in the program directory before a test starts the editor.
  ASSERT_TRUE(Palette.save(QString::fromStdString(ProgramDir.File("tilepalette.bmp")), "BMP"));
  Dialogs = std::make_unique<TScriptedDialogs>();
}

void EditorTest::TearDown() {
  // The forms go first, while the script can still answer a dialog raised as they close.
  // Destroying the script then checks for unused answers.
  StopEditor();
  Dialogs.reset();
}

void EditorTest::WriteSettings(const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step reads it.
  std::ofstream(SettingsPath(), std::ios::binary) << text;
}

std::string EditorTest::ReadSettings() const {
  std::ifstream in(SettingsPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void EditorTest::StartEditor() {
  MainForm = new TMainForm();
  MainForm->DoCreate();
  SettingsForm = new TSettingsForm(TFormBuild::WhenNeeded);
  AboutForm = new TAboutForm(TFormBuild::WhenNeeded);
  MainForm->show();
  QApplication::processEvents();
}

// Deletes in reverse order of creation and clears each pointer, so TearDown may call this again
// after a test has stopped the editor itself.
void EditorTest::StopEditor() {
  delete AboutForm;
  AboutForm = nullptr;
  delete SettingsForm;
  SettingsForm = nullptr;
  delete MainForm;
  MainForm = nullptr;
}

namespace {

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               int x, int y) {
  // Half a pixel is added to aim at the pixel's centre.
  const QPointF local(x + 0.5, y + 0.5);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

}  // namespace

void EditorTest::Press(QWidget* target, Qt::MouseButton button, int x, int y) {
  // Qt counts the pressed button among those held during a press, but no longer during its
  // release, which therefore passes NoButton.
  SendMouse(target, QEvent::MouseButtonPress, button, button, x, y);
}

void EditorTest::Move(QWidget* target, int x, int y, Qt::MouseButtons held) {
  SendMouse(target, QEvent::MouseMove, Qt::NoButton, held, x, y);
}

void EditorTest::Release(QWidget* target, Qt::MouseButton button, int x, int y) {
  SendMouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton, x, y);
}

void EditorTest::Enter(QWidget* target, int x, int y) {
  const QPointF local(x, y);
  QEnterEvent event(local, local, target->mapToGlobal(local));
  QApplication::sendEvent(target, &event);
}

void EditorTest::Leave(QWidget* target) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(target, &event);
}

void EditorTest::Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}
