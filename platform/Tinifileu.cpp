#include "platform/Tinifileu.h"

#include "platform/Tsafefileu.h"
#include "platform/TuserFoldersU.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// ---- Scanning the text, one line at a time. ----------------------------------------------------

enum TLineKind { lkOther, lkSection, lkKey };

struct TProfileLine {
  TLineKind Kind = lkOther;
  std::string_view Name;       // section or key name, blanks removed
  std::size_t ValueBegin = 0;  // offsets of a key's value in the whole text, blanks removed
  std::size_t ValueEnd = 0;
  std::size_t Next = 0;   // where the following line starts
  bool HasBreak = false;  // false for a last line without a line break
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) {
    ++pos;
  }
  return pos;
}

std::size_t TrimEnd(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return end;
}

std::string_view Trim(std::string_view text) {
  const std::size_t begin = SkipBlanks(text, 0);
  return text.substr(begin, TrimEnd(text, begin, text.size()) - begin);
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// "[name]" with anything after the bracket; without a closing bracket the line is junk.
void ClassifySection(std::string_view text, std::size_t open, std::size_t end, TProfileLine& line) {
  const std::size_t close = text.substr(0, end).find(']', open + 1);
  if (close == std::string_view::npos) {
    return;
  }
  line.Kind = lkSection;
  line.Name = Trim(text.substr(open + 1, close - open - 1));
}

// "name = value"; a line whose name is empty is junk.
void ClassifyKey(std::string_view text, std::size_t begin, std::size_t end, TProfileLine& line) {
  const std::size_t equals = text.substr(0, end).find('=', begin);
  if (equals == std::string_view::npos) {
    return;
  }
  line.Name = Trim(text.substr(begin, equals - begin));
  if (line.Name.empty()) {
    return;
  }
  line.Kind = lkKey;
  line.ValueBegin = SkipBlanks(text.substr(0, end), equals + 1);
  line.ValueEnd = TrimEnd(text, line.ValueBegin, end);
  if (line.ValueBegin == line.ValueEnd) {
    line.ValueBegin = line.ValueEnd = equals + 1;  // an empty value is written right after "="
  }
}

TProfileLine ScanLine(std::string_view text, std::size_t begin) {
  TProfileLine line;
  const std::size_t lineBreak = text.find('\n', begin);
  line.HasBreak = lineBreak != std::string_view::npos;
  std::size_t end = line.HasBreak ? lineBreak : text.size();
  line.Next = line.HasBreak ? lineBreak + 1 : end;
  // A CR that ends the text belongs to the line end too: the last line reads the same before
  // and after a write adds a line break behind it.
  if (end > begin && text[end - 1] == '\r') {
    --end;
  }
  const std::size_t first = SkipBlanks(text.substr(0, end), begin);
  if (first == end || text[first] == ';' || text[first] == '#') {
    return line;
  }
  if (text[first] == '[') {
    ClassifySection(text, first, end, line);
  } else {
    ClassifyKey(text, first, end, line);
  }
  return line;
}

// Where a key stands, or where it would go.
struct TProfileSpot {
  bool SectionFound = false;
  bool KeyFound = false;
  // The key's line when found; otherwise the section's last key line, or its header.
  TProfileLine Anchor;
};

TProfileSpot FindSpot(std::string_view text, std::string_view section, std::string_view key) {
  TProfileSpot spot;
  for (std::size_t begin = 0; begin < text.size();) {
    const TProfileLine line = ScanLine(text, begin);
    begin = line.Next;
    if (line.Kind == lkSection) {
      if (spot.SectionFound) {
        break;  // only the first section of that name counts
      }
      spot.SectionFound = SameName(line.Name, section);
      spot.Anchor = line;
    } else if (spot.SectionFound && line.Kind == lkKey) {
      spot.Anchor = line;
      if (SameName(line.Name, key)) {
        spot.KeyFound = true;
        break;
      }
    }
  }
  return spot;
}

// A file keeps the line break style of its first line; a file without one gets LF.
std::string_view LineBreakOf(std::string_view text) {
  const std::size_t lineBreak = text.find('\n');
  return lineBreak != std::string_view::npos && lineBreak > 0 && text[lineBreak - 1] == '\r'
             ? "\r\n"
             : "\n";
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string result;
  result.reserve(a.size() + b.size() + c.size());
  return result.append(a).append(b).append(c);
}

// ---- Integers. ----------------------------------------------------------------------------------

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  if (digits.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    if (value > limit) {
      return std::nullopt;
    }
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const char lower = LowerAscii(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool StartsWithHexMark(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// ---- Files. -------------------------------------------------------------------------------------

bool IsBareName(const std::string& fileName) {
  return fileName.find('/') == std::string::npos;
}

// The names and the value must read back as they were given.
bool IsWritableEntry(std::string_view section, std::string_view key, std::string_view value) {
  for (const std::string_view part : {section, key, value}) {
    if (part.find_first_of("\r\n") != std::string_view::npos || Trim(part) != part) {
      return false;
    }
  }
  return !section.empty() && section.find(']') == std::string_view::npos && !key.empty() &&
         key.find('=') == std::string_view::npos && key[0] != '[' && key[0] != ';' && key[0] != '#';
}

// No settings file of ours comes near this; a larger one is not read, nor written over.
constexpr std::size_t MaxProfileFileBytes = std::size_t(16) << 20;

// The whole file; a missing file is an empty one. nullopt when it exists but cannot be read,
// is too large, or is no regular file (a FIFO put in its place cannot hang the program).
std::optional<std::string> LoadProfileFile(const std::filesystem::path& path) {
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  std::string error;
  if (ReadRegularFile(path.string(), MaxProfileFileBytes + 1, bytes, size, error)) {
    if (bytes.size() > MaxProfileFileBytes) {
      return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
  }
  std::error_code missing;
  if (!std::filesystem::exists(path, missing) && !missing) {
    return std::string();
  }
  return std::nullopt;
}

// Creates missing folders as private ones (0700), as configuration folders should be.
bool EnsureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) {
    return true;  // an empty parent is the current folder
  }
  if (folder == folder.parent_path() || !EnsureFolder(folder.parent_path())) {
    return false;
  }
  return ::mkdir(folder.c_str(), 0700) == 0 ||
         (errno == EEXIST && std::filesystem::is_directory(folder, error));
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
  const TProfileSpot spot = FindSpot(text, section, key);
  if (!spot.KeyFound) {
    return std::nullopt;
  }
  return text.substr(spot.Anchor.ValueBegin, spot.Anchor.ValueEnd - spot.Anchor.ValueBegin);
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
  const TProfileSpot spot = FindSpot(text, section, key);
  const TProfileLine& anchor = spot.Anchor;
  std::string result(text);
  if (spot.KeyFound) {
    return result.replace(anchor.ValueBegin, anchor.ValueEnd - anchor.ValueBegin, value);
  }
  const std::string_view lineBreak = LineBreakOf(text);
  // Ending the last line: a line cut off after its CR gets back the LF it lost, as a second
  // break would add a CR to its value.
  const std::string_view closing = !text.empty() && text.back() == '\r' ? "\n" : lineBreak;
  std::string entry = Joined(key, "=", value);
  if (spot.SectionFound) {
    // After a last line without a line break, the file goes on without one.
    return result.insert(
        anchor.Next, anchor.HasBreak ? Joined(entry, lineBreak, "") : Joined(closing, entry, ""));
  }
  entry = Joined(Joined("[", section, "]"), lineBreak, entry);
  if (text.empty() || text.back() == '\n') {
    return result.append(entry).append(lineBreak);
  }
  return result.append(closing).append(entry);
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
  // A leading "0x" needs no rewriting to "$" first: it is one of the hexadecimal marks anyway.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  if (text.empty()) {
    return std::nullopt;
  }
  if (text[0] == '-' || text[0] == '+') {
    return ParseDecimal(text.substr(1), text[0] == '-');
  }
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    return ParseHex(text.substr(1));
  }
  if (StartsWithHexMark(text)) {
    return ParseHex(text.substr(2));
  }
  return ParseDecimal(text, false);
}

std::filesystem::path ProfileFilePath(const std::string& fileName) {
  if (!IsBareName(fileName)) {
    return fileName;
  }
  const std::string config = UserFolder(TUserFolder::Config);
  return config.empty() ? std::filesystem::path() : std::filesystem::path(config) / fileName;
}

namespace {

std::string ValueIn(const std::optional<std::string>& text, std::string_view section,
                    std::string_view key, std::string_view defaultValue) {
  std::optional<std::string_view> found;
  if (text) {
    found = FindProfileValue(*text, section, key);
  }
  return std::string(found.value_or(defaultValue).substr(0, ProfileBufferSize - 1));
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& fileName) {
  return ValueIn(LoadProfileFile(ProfileFilePath(fileName)), section, key, defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  if (!IsWritableEntry(section, key, value)) {
    return false;
  }
  const std::filesystem::path path = ProfileFilePath(fileName);
  if (path.empty() || (IsBareName(fileName) && !EnsureFolder(FolderOf(path)))) {
    return false;
  }
  const std::optional<std::string> text = LoadProfileFile(path);
  if (!text) {
    return false;
  }
  // The writer keeps the file's permission bits and follows a link into somebody's dotfiles,
  // so that it stays a link.
  const std::string replaced = SetProfileValue(*text, section, key, value);
  std::string error;
  return WriteFileSafely(path.string(), replaced.data(), replaced.size(), error);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
  return ParseProfileInteger(GetPrivateProfileString(section, key, "", FFileName))
      .value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key,
                            std::int32_t value) const {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return GetPrivateProfileString(section, key, defaultValue, FFileName);
}

void TIniFile::WriteString(std::string_view section, std::string_view key,
                           std::string_view value) const {
  if (!WritePrivateProfileString(section, key, value, FFileName)) {
    throw EIniFileException("Unable to write to " + FFileName);
  }
}

TIniSnapshot::TIniSnapshot(const std::string& fileName)
    : Text(LoadProfileFile(ProfileFilePath(fileName))) {}

std::string TIniSnapshot::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
  return ValueIn(Text, section, key, defaultValue);
}

std::int32_t TIniSnapshot::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t defaultValue) const {
  return ParseProfileInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniSnapshot::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}
