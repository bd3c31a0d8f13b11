// The texts of the status bar and the Edit menu, as functions of what they describe.
#include "mainwindow/StatusTextU.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the wording of the status bar and Edit menu texts by calling plain functions with fixed
// arguments, so no window is needed. Both tests walk a table of cases and share no state, so a new
// case is just a new row. The code table sits on the range edges: a background code counts 32 to a
// tile, so 0x0025 (37) is still tile 1 and 0x04A0 (1184) is tile 37, while objects run one by one
// from 0x3000 as 384 to 0x305F as 479, and 0x3060 is already no tile.
TEST(DescribeCode, NamesWhatACodeShows) {
  const struct {
    // An int, because 0xFFFF does not fit in a 16-bit signed value and would be a narrowing error
    // inside the braces; the cast in the loop turns it into -1.
    int Code;
    const char* Text;
  } cases[] = {{0x0025, "background tile 1"}, {0x04A0, "background tile 37"},
               {0x3000, "object 384"},        {0x3012, "object 402"},
               {0x305F, "object 479"},        {0x3060, "no tile"},
               {0x3100, "no tile"},           {0xFFFF, "no tile"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeCode(static_cast<std::int16_t>(c.Code)), c.Text);
  }
}

// Selections are given in pixels and reported in 16-pixel cells: 40 to 100 covers columns 2 to 6,
// hence 5, and 40 to 70 covers rows 2 to 4, hence 3. Ends outside the grid are cut to it, so -40
// to 3000 gives all 128 columns.
TEST(StatusText, SaysWhatEachPlaceShows) {
  const struct {
    // Holding the result as a std::string makes the check below compare characters, not pointers.
    std::string Text;
    const char* Expected;
  } cases[] = {
      {CellStatusText("Editor", 2, 3, 0x04A0), "Editor (2, 3): 0x04A0 background tile 37"},
      {CellStatusText("Library", 127, 89, static_cast<std::int16_t>(0x8000)),
       "Library (127, 89): 0x8000 no tile"},
      {CellStatusText("Editor", 0, 0, 0x3012), "Editor (0, 0): 0x3012 object 402"},
      // Either direction, both end cells included; only cells of the grid are counted.
      {SelectionStatusText("Library", 40, 40, 100, 70), "Library: selecting 5 x 3 cells"},
      {SelectionStatusText("Library", 100, 70, 40, 40), "Library: selecting 5 x 3 cells"},
      {SelectionStatusText("Editor", 5, 5, 5, 5), "Editor: selecting 1 x 1 cells"},
      {SelectionStatusText("Editor", -40, -40, 3000, 2000), "Editor: selecting 128 x 90 cells"},
      {PaletteStatusText(35), "Palette index 35: a click puts code 0x0460 into the buffer"},
      {PaletteStatusText(384), "Palette index 384: a click puts code 0x3000 into the buffer"},
      {PaletteStatusText(479), "Palette index 479: a click puts code 0x0000 into the buffer"},
      {PaletteStatusText(35, true),
       "Palette index 35: a click puts code 0x0460 into the Find field"},
      {BufferStatusText(5, 3), "Buffer 5 x 3"},
      {EraseStatusText(3, 2), "Erase 3 x 2 cells"},
      {EraseStatusText(1, 1), "Erase 1 cell"},
      {RectangleFillStatusText(1, 1), "Fill a rectangle with the 1 x 1 buffer"},
      {PickStatusText(0x04A5), "Pick code 0x04A5, background tile 37"},
      {PickStatusText(static_cast<std::int16_t>(0xFFFF)), "Pick code 0xFFFF, no tile"},
      {PickNoteStatusText(0x04A5, TPickBy::PickerTool),
       "Pick code 0x04A5, background tile 37 (a right click picks in any tool)"},
      {PickNoteStatusText(0x3012, TPickBy::AltClick),
       "Pick code 0x3012, object 402 (if the window manager takes Alt+click, right-click)"},
      {SelectStatusText(4, 3, true), "Move 4 x 3 cells"},
      {SelectStatusText(1, 1, true), "Move 1 cell"},
      {SelectStatusText(4, 3, false), "Select cells"},
      {MovingStatusText(6, 4), "moving 6 x 4 cells"},
      {MovingStatusText(1, 1), "moving 1 cell"},
      {PasteStatusText(2, 1), "Pasted 2 x 1 cells from the clipboard into the buffer"},
      {UndoMenuText("Stamp", "Editor"), "&Undo Stamp in Editor"},
      {UndoMenuText("", "Library"), "&Undo"},
      {RedoMenuText("Fill", "Library"), "&Redo Fill in Library"},
      {RedoMenuText("", "Editor"), "&Redo"},
      {Hex4(static_cast<std::int16_t>(-1)), "0xFFFF"},
  };
  // The whole table is built before the first check, and a mismatch does not stop the loop, so one
  // run reports every wrong text.
  for (const auto& c : cases) {
    EXPECT_EQ(c.Text, c.Expected);
  }
}

}  // namespace
