// Inputs that the fuzz targets (fuzz/) once found wrong, kept as plain tests so that the bugs
// stay fixed in the ordinary test run.
#include "platform/Tinifileu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

// A settings file whose last line ends in a CR but no LF (a CRLF file cut short, or edited on a
// system that left it so). The CR used to count as part of the last value, until a write added
// a line after it and the CR became part of a line break: the unknown key's value changed
// without anyone writing it; and a CRLF added after such a CR left one CR in the value.
TEST(ProfileFinding, ACarriageReturnEndingTheFileIsNoPartOfTheValue) {
  const struct {
    std::string_view Text;
    std::string_view Section;
    std::string_view Key;
    std::optional<std::string_view> Value;
  } cases[] = {
      {"[Grid]\ngridcolor=$ff\r", "Grid", "GridColor", "$ff"},
      {"[Grid]\r\nGridColor=255 \r", "Grid", "GridColor", "255"},
      {"[Grid]\r", "Grid", "GridColor", std::nullopt},
      {"[Grid]\nGridColor=\r", "Grid", "GridColor", ""},
      // A CR inside a line is the value's own.
      {"[Grid]\nGridColor=1\r2\r", "Grid", "GridColor", "1\r2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.Text)));
    EXPECT_EQ(FindProfileValue(c.Text, c.Section, c.Key), c.Value);
    // Writing another key after the last line, in a new section or in the same one, leaves the
    // value alone and reads back itself.
    for (const std::string_view section : {"General", "Grid"}) {
      const std::string after = SetProfileValue(c.Text, section, "Written", "1");
      EXPECT_EQ(FindProfileValue(after, c.Section, c.Key), c.Value) << section;
      EXPECT_EQ(FindProfileValue(after, section, "Written"), std::optional<std::string_view>("1"))
          << section;
    }
  }
}

// The fuzzer's own input, with the key names that it made up.
TEST(ProfileFinding, TheOriginalInputKeepsItsUnknownKey) {
  const std::string_view text("[Gen\xe5ral]\nRemem# note\r\ngridcolor=$ff\r", 37);
  const std::string key("RememberWindowP\0\0\0\0\0\0\0\0", 23);
  const std::string after = SetProfileValue(text, "General", key, "");
  EXPECT_EQ(FindProfileValue(after, "Gen\xe5ral", "gridcolor"),
            FindProfileValue(text, "Gen\xe5ral", "gridcolor"));
  EXPECT_EQ(FindProfileValue(after, "General", key), std::optional<std::string_view>(""));
}

}  // namespace
