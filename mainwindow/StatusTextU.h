// What the status bar and the Edit menu say, as plain functions of what they describe.
#pragma once

#include <cstdint>
#include <string>

// What a tile code shows: "background tile 37", "object 402", "no tile".
std::string DescribeCode(std::int16_t code);
// "0x04A0": the code's 16 bits in hexadecimal.
std::string Hex4(std::int16_t code);
// "Editor (2, 3): 0x04A0 background tile 37".
std::string CellStatusText(const std::string& view, int col, int row, std::int16_t code);
// "Library: selecting 5 x 3 cells", for a selection from pixel (anchorX, anchorY) to (x, y),
// counted within the grid.
std::string SelectionStatusText(const std::string& view, int anchorX, int anchorY, int x, int y);
// "Palette index 35: a click puts code 0x0460 into the buffer".
// "... into the Find field" while a palette click goes there instead.
std::string PaletteStatusText(int index, bool intoFindField = false);
// "Buffer 5 x 3".
std::string BufferStatusText(int width, int height);
// What a tool will do, after the view's name: "Erase 3 x 2 cells", "Fill a rectangle with the
// 3 x 2 buffer", "Pick code 0x04A0, background tile 37", "Select cells", "Move 4 x 3 cells".
std::string EraseStatusText(int width, int height);
std::string RectangleFillStatusText(int width, int height);
std::string PickStatusText(std::int16_t code);
// What a pick says with the way round a window manager that keeps Alt+click for itself, as
// openbox and most desktops do: with the Picker chosen, that a right click picks in any tool;
// with Alt held, that a right click does what Alt+click would.
enum class TPickBy { PickerTool, AltClick };
std::string PickNoteStatusText(std::int16_t code, TPickBy by);
std::string SelectStatusText(int width, int height, bool inSelection);
// "moving 4 x 3 cells": a selection being dragged to its new place.
std::string MovingStatusText(int width, int height);
// "Pasted 4 x 3 cells from the clipboard into the buffer".
std::string PasteStatusText(int width, int height);
// "&Undo Fill in Editor" for a step named `action` to undo in `view`, "&Undo" when `action` is
// empty (nothing to undo); likewise Redo.
std::string UndoMenuText(const std::string& action, const std::string& view);
std::string RedoMenuText(const std::string& action, const std::string& view);
