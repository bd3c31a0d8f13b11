/*
 * Builds the status bar and menu strings from plain values, keeping no state between calls. Tile
 * codes arrive as signed 16-bit numbers and are read as unsigned before they are compared or
 * printed. The longer texts are put together from the shorter ones: cell and pick texts use Hex4
 * and DescribeCode, and the tool texts that count cells share one helper for singular and plural.
 */
#include "mainwindow/StatusTextU.h"

#include "level/Tlevelu.h"

#include <algorithm>
#include <cstdio>

namespace {

// The cells from the pixel a to the pixel b along one axis, both ends included, within 0..count-1.
int CellSpan(int a, int b, int count) {
  // Clamping keeps a drag that leaves the grid on its edge cells: a pixel below 0 counts as cell
  // 0, one past the end as count - 1.
  const auto cell = [count](int pixel) { return std::clamp(pixel / TileSize, 0, count - 1); };
  // Ordering the ends first lets a drag run either way. From cell 4 back to cell 2 gives 4 - 2 + 1
  // = 3, and a drag within one cell gives 1.
  return cell(std::max(a, b)) - cell(std::min(a, b)) + 1;
}

}  // namespace

std::string DescribeCode(std::int16_t code) {
  // Without the unsigned value a negative code would pass the first test below: -1 is 0xFFFF here
  // and ends as "no tile".
  const auto c = static_cast<std::uint16_t>(code);
  const int index = TRawLevel::CodeToIndex(code);
  if (c < 0x3000) {
    return "background tile " + std::to_string(index);
  }
  // Object codes run from 0x3000 to 0x305F; 0x3060 and above show no tile.
  if (c < 0x3000 + 96) {
    return "object " + std::to_string(index);
  }
  return "no tile";
}

std::string Hex4(std::int16_t code) {
  char text[8];
  // Going through 16 bits unsigned stops sign extension, so -1 prints as "0xFFFF". That is six
  // characters and the terminator, within the eight of the array.
  std::snprintf(text, sizeof text, "0x%04X",
                static_cast<unsigned>(static_cast<std::uint16_t>(code)));
  return text;
}

std::string CellStatusText(const std::string& view, int col, int row, std::int16_t code) {
  return view + " (" + std::to_string(col) + ", " + std::to_string(row) + "): " + Hex4(code) + " " +
         DescribeCode(code);
}

std::string SelectionStatusText(const std::string& view, int anchorX, int anchorY, int x, int y) {
  return view + ": selecting " + std::to_string(CellSpan(anchorX, x, LevelWidth)) + " x " +
         std::to_string(CellSpan(anchorY, y, LevelHeight)) + " cells";
}

std::string PaletteStatusText(int index, bool intoFindField) {
  return "Palette index " + std::to_string(index) + ": a click puts code " +
         Hex4(TRawLevel::IndexToCode(index)) +
         (intoFindField ? " into the Find field" : " into the buffer");
}

std::string BufferStatusText(int width, int height) {
  return "Buffer " + std::to_string(width) + " x " + std::to_string(height);
}

namespace {

std::string Cells(int width, int height) {
  // Only 1 x 1 gets the singular; 1 x 3 still reads "1 x 3 cells".
  return width * height == 1 ? "1 cell"
                             : std::to_string(width) + " x " + std::to_string(height) + " cells";
}

}  // namespace

std::string EraseStatusText(int width, int height) {
  return "Erase " + Cells(width, height);
}

std::string RectangleFillStatusText(int width, int height) {
  return "Fill a rectangle with the " + std::to_string(width) + " x " + std::to_string(height) +
         " buffer";
}

std::string PickStatusText(std::int16_t code) {
  return "Pick code " + Hex4(code) + ", " + DescribeCode(code);
}

std::string PickNoteStatusText(std::int16_t code, TPickBy by) {
  return PickStatusText(code) + (by == TPickBy::PickerTool
                                     ? " (a right click picks in any tool)"
                                     : " (if the window manager takes Alt+click, right-click)");
}

std::string SelectStatusText(int width, int height, bool inSelection) {
  // The size is used only when inSelection is true.
  return inSelection ? "Move " + Cells(width, height) : "Select cells";
}

std::string MovingStatusText(int width, int height) {
  return "moving " + Cells(width, height);
}

std::string PasteStatusText(int width, int height) {
  return "Pasted " + Cells(width, height) + " from the clipboard into the buffer";
}

std::string UndoMenuText(const std::string& action, const std::string& view) {
  // An empty action also leaves out the view. The ampersand marks the menu's access key.
  return action.empty() ? "&Undo" : "&Undo " + action + " in " + view;
}

std::string RedoMenuText(const std::string& action, const std::string& view) {
  return action.empty() ? "&Redo" : "&Redo " + action + " in " + view;
}
