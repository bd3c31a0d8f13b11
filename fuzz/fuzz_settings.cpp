// Settings text against the settings store and its integer parser.
//
// The first byte picks one of two runs; the rest is the input proper.
//  - Odd: the rest is a whole settings file. The store reads it from disk; every field must be
//    what the text says (or the default), the integer parser must agree with an independent one
//    on every value, the store's write-back must produce exactly the text that setting the eleven
//    keys one by one gives, a second store must read the new values back, and every other key of
//    the file must keep its value.
//  - Even: a section, a key and a value, then an arbitrary text. Setting the key must make it
//    read back as written, change nothing else of the text but the value (or one inserted run),
//    and leave every other key's value as it was.
#include "FuzzSupport.h"
#include "platform/Tinifileu.h"
#include "settings/Tsettingsu.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---- An integer parser written from the rules, not from the store's code. -------------------

bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) {
      return false;
    }
  }
  return !text.empty();
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits[0] == '0') {
    digits.remove_prefix(1);
  }
  return digits;
}

std::optional<std::int32_t> Decimal(std::string_view digits, bool negative) {
  if (!AllOf(digits, IsDecimalDigit)) {
    return std::nullopt;
  }
  digits = WithoutLeadingZeros(digits);
  if (digits.size() > 10) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
  }
  if (negative) {
    value = -value;
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> Hexadecimal(std::string_view digits) {
  if (!AllOf(digits, IsHexDigit)) {
    return std::nullopt;
  }
  digits = WithoutLeadingZeros(digits);
  if (digits.size() > 8) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = IsDecimalDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ReferenceInteger(std::string text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = "$" + text.substr(2);
  }
  std::string_view rest(text);
  while (!rest.empty() && rest[0] == ' ') {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return std::nullopt;
  }
  if (rest[0] == '-' || rest[0] == '+') {
    return Decimal(rest.substr(1), rest[0] == '-');
  }
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    return Hexadecimal(rest.substr(1));
  }
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    return Hexadecimal(rest.substr(2));
  }
  return Decimal(rest, false);
}

void CheckParser(std::string_view text) {
  FUZZ_CHECK(ParseProfileInteger(text) == ReferenceInteger(std::string(text)));
}

// ---- Names found in a text, by a scan of its own. ------------------------------------------

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

using TNamePair = std::pair<std::string, std::string>;

// Every (section, key) that the text seems to hold; a rough scan is enough, since the names only
// serve as questions whose answers must not change.
std::vector<TNamePair> NamesIn(std::string_view text) {
  std::vector<TNamePair> names;
  std::string section;
  while (!text.empty() && names.size() < 48) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line[0] == '[') {
      const std::size_t close = line.find(']');
      if (close != std::string_view::npos) {
        section = std::string(TrimBlanks(line.substr(1, close - 1)));
      }
    } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      names.emplace_back(section, std::string(TrimBlanks(line.substr(0, equals))));
    }
  }
  return names;
}

void CheckOtherKeysKept(std::string_view before, std::string_view after,
                        const std::vector<TNamePair>& written) {
  for (const auto& [section, key] : NamesIn(before)) {
    bool isWritten = false;
    for (const auto& [writtenSection, writtenKey] : written) {
      isWritten = isWritten || (SameNameIgnoringCase(section, writtenSection) &&
                                SameNameIgnoringCase(key, writtenKey));
    }
    if (!isWritten) {
      FUZZ_CHECK(FindProfileValue(before, section, key) == FindProfileValue(after, section, key));
    }
  }
}

// ---- The settings store on a real file. -----------------------------------------------------

enum TKind { kBool, kInt };

struct TKey {
  const char* Section;
  const char* Key;
  TKind Kind;
};

constexpr TKey Keys[11] = {
    {"General", "RememberWindowPositions", kBool},
    {"Grid", "DrawGrid", kBool},
    {"Grid", "GridColor", kInt},
    {"MainWindow", "Maximized", kBool},
    {"MainWindow", "Left", kInt},
    {"MainWindow", "Top", kInt},
    {"MainWindow", "Width", kInt},
    {"MainWindow", "Height", kInt},
    {"Splits", "Left", kInt},
    {"Splits", "LeftRight", kInt},
    {"Splits", "Right", kInt},
};

// The eleven fields in key order; booleans as 0 and 1.
using TFields = std::vector<std::int32_t>;

TFields FieldsOf(const TSettings& s) {
  return {s.RememberWindowPositions,
          s.DrawGrid,
          s.GridColor,
          s.Maximized,
          s.Left,
          s.Top,
          s.Width,
          s.Height,
          s.SplitLeft,
          s.SplitLeftRight,
          s.SplitRight};
}

void SetFields(TSettings& s, const TFields& f) {
  s.RememberWindowPositions = f[0] != 0;
  s.DrawGrid = f[1] != 0;
  s.GridColor = f[2];
  s.Maximized = f[3] != 0;
  s.Left = f[4];
  s.Top = f[5];
  s.Width = f[6];
  s.Height = f[7];
  s.SplitLeft = f[8];
  s.SplitLeftRight = f[9];
  s.SplitRight = f[10];
}

// What the store must read from `text`, worked out key by key.
TFields ExpectedFields(std::string_view text) {
  TFields fields;
  std::int32_t height = 400;
  for (const TKey& key : Keys) {
    std::int32_t fallback = 0;
    const std::string_view name = key.Key;
    if (key.Kind == kBool) {
      fallback = name == "RememberWindowPositions" ? 1 : 0;
    } else if (name == "GridColor") {
      fallback = 0x808080;
    } else if (name == "Width") {
      fallback = 600;
    } else if (name == "Height") {
      fallback = 400;
    } else if (name == "LeftRight") {
      fallback = 280;
    } else if (std::string_view(key.Section) == "Splits") {
      fallback = height / 2;
    }
    std::string value;
    if (const auto found = FindProfileValue(text, key.Section, key.Key)) {
      value = std::string(found->substr(0, ProfileBufferSize - 1));
    }
    CheckParser(value);
    std::int32_t read = ReferenceInteger(value).value_or(fallback);
    if (key.Kind == kBool) {
      read = read != 0 ? 1 : 0;
    }
    if (name == "Height") {
      height = read;
    }
    fields.push_back(read);
  }
  return fields;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  FUZZ_CHECK(out.good());
}

// New values for the write-back, picked by the text so that every input writes something of
// its own, the extremes included.
TFields NewFields(std::string_view text) {
  static constexpr std::int32_t choices[] = {0,
                                             1,
                                             -1,
                                             255,
                                             -200,
                                             123456789,
                                             std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()};
  std::uint32_t mix = 2166136261u;
  for (const char c : text) {
    mix = (mix ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  TFields fields;
  for (const TKey& key : Keys) {
    mix = mix * 1103515245u + 12345u;
    const std::int32_t value = choices[(mix >> 16) % 8];
    fields.push_back(key.Kind == kBool ? (value != 0 ? 1 : 0) : value);
  }
  return fields;
}

void RunStore(std::string_view text) {
  const std::filesystem::path file = ScratchFolder() / SettingsFileName;
  WriteText(file, text);
  const TFields fresh = NewFields(text);
  std::string expected(text);
  std::vector<TNamePair> written;
  for (std::size_t i = 0; i < std::size(Keys); ++i) {
    const std::string value =
        Keys[i].Kind == kBool ? (fresh[i] ? "1" : "0") : std::to_string(fresh[i]);
    expected = SetProfileValue(expected, Keys[i].Section, Keys[i].Key, value);
    written.emplace_back(Keys[i].Section, Keys[i].Key);
  }
  {
    TSettings store;
    FUZZ_CHECK(FieldsOf(store) == ExpectedFields(text));
    FUZZ_CHECK(!store.Changed);
    SetFields(store, fresh);
    store.Save();
  }
  const std::string after = ReadText(file);
  FUZZ_CHECK(after == expected);
  CheckOtherKeysKept(text, after, written);
  TSettings again;
  FUZZ_CHECK(FieldsOf(again) == fresh);
  again.Save();
  // Writing the same values again changes nothing.
  FUZZ_CHECK(ReadText(file) == after);
}

// ---- One key set in an arbitrary text. ------------------------------------------------------

bool HasOuterBlank(std::string_view part) {
  return !part.empty() &&
         (part.front() == ' ' || part.front() == '\t' || part.back() == ' ' || part.back() == '\t');
}

// Names and values that a written file reads back as they were; the store writes no others.
bool CanBeWritten(std::string_view section, std::string_view key, std::string_view value) {
  for (const std::string_view part : {section, key, value}) {
    if (part.find_first_of("\r\n") != std::string_view::npos || HasOuterBlank(part)) {
      return false;
    }
  }
  return !section.empty() && section.find(']') == std::string_view::npos && !key.empty() &&
         key.find('=') == std::string_view::npos && key[0] != '[' && key[0] != ';' && key[0] != '#';
}

// `after` is `before` with one occurrence of `old` (for an empty one: the empty text right after
// an "=") replaced by `value`.
bool ReplacedOnce(std::string_view before, std::string_view after, std::string_view old,
                  std::string_view value) {
  if (after.size() + old.size() != before.size() + value.size()) {
    return false;
  }
  for (std::size_t at = 0; at <= before.size(); ++at) {
    const bool candidate =
        old.empty() ? at > 0 && before[at - 1] == '=' : before.substr(at, old.size()) == old;
    if (candidate && after.substr(0, at) == before.substr(0, at) &&
        after.substr(at, value.size()) == value &&
        after.substr(at + value.size()) == before.substr(at + old.size())) {
      return true;
    }
  }
  return false;
}

// `after` is `before` with one run of text inserted, and that run holds `entry`.
bool InsertedOnce(std::string_view before, std::string_view after, const std::string& entry) {
  if (after.size() < before.size()) {
    return false;
  }
  std::size_t prefix = 0;
  while (prefix < before.size() && before[prefix] == after[prefix]) {
    ++prefix;
  }
  const std::size_t inserted = after.size() - before.size();
  return after.substr(prefix + inserted) == before.substr(prefix) &&
         after.find(entry) != std::string_view::npos;
}

void RunSetValue(FuzzedDataProvider& input) {
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string value = input.ConsumeRandomLengthString(40);
  const std::string text = input.ConsumeRemainingBytesAsString();
  CheckParser(value);
  if (const auto found = FindProfileValue(text, section, key)) {
    CheckParser(*found);
  }
  if (!CanBeWritten(section, key, value)) {
    return;
  }
  const std::string after = SetProfileValue(text, section, key, value);
  FUZZ_CHECK(FindProfileValue(after, section, key) == std::optional<std::string_view>(value));
  const auto old = FindProfileValue(text, section, key);
  if (old) {
    FUZZ_CHECK(ReplacedOnce(text, after, *old, value));
  } else {
    FUZZ_CHECK(InsertedOnce(text, after, key + "=" + value));
  }
  CheckOtherKeysKept(text, after, {{section, key}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The store finds its bare file name in the configuration folder.
  ::setenv("XDG_CONFIG_HOME", ScratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  if ((data[0] & 1) != 0) {
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckParser(text);
    RunStore(text);
  } else {
    FuzzedDataProvider input(data + 1, size - 1);
    RunSetValue(input);
  }
  return 0;
}
