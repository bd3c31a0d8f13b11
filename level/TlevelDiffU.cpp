/*
 * Compares levels cell by cell, merges two changed levels against their common base, and stores
 * the conflicts as text. Merge yields a complete level plus the cells where both sides changed
 * differently; TMergeSidecar writes those to a file and reads them back. Format and Parse share
 * Header and the field order, so a change to one needs the same change in the other. Parsing is
 * strict: the first bad line refuses the whole text with a reason.
 */
#include "level/TlevelDiffU.h"

#include "platform/Tsafefileu.h"

#include <set>
#include <utility>

namespace {

bool IsBackground(std::int16_t code) {
  // Codes from 0x8000 up are negative as signed numbers and would wrongly count as below 0x3000
  // without the cast.
  return static_cast<std::uint16_t>(code) < 0x3000;
}

const std::string Header = "mapwright-merge " + std::to_string(TMergeSidecar::Version);

// A whole number of at most three digits, without a sign or a leading zero, below `limit`.
bool ParseIndex(const std::string& text, int limit, int& value) {
  // The length limit keeps std::stoi within range, and refusing leading zeros leaves one spelling
  // for each number: "0" and "12" pass, "012" does not.
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0') ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  // The value is stored even when it is too large, so callers must go by the result.
  value = std::stoi(text);
  return value < limit;
}

// "0x" and exactly four hexadecimal digits.
bool ParseCode(const std::string& text, std::int16_t& code) {
  if (text.size() != 6 || text.compare(0, 2, "0x") != 0 ||
      text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
    return false;
  }
  // Going through the unsigned type keeps the bit pattern: "0xFFFF" becomes -1.
  code = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(std::stoul(text.substr(2), nullptr, 16)));
  return true;
}

// The line's fields between single spaces; an empty field (two spaces, a space at an end) is
// kept, so that the count refuses it.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // "a  b" with two spaces gives "a", "" and "b". The push after the loop means even an empty line
  // yields one field.
  for (std::size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1) {
    fields.push_back(line.substr(start, space - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// One conflict line, or the reason it is none.
std::string ParseConflict(const std::string& line, TMergeConflict& conflict) {
  const std::vector<std::string> fields = Fields(line);
  // Reading the first field before the count is checked works because Fields returns at least one.
  const std::size_t comma = fields[0].find(',');
  if (fields.size() != 4 || comma == std::string::npos) {
    return "is not \"col,row base ours theirs\"";
  }
  // The split is at the first comma, so "3,4,5" leaves "4,5" for the row, which ParseIndex
  // refuses.
  if (!ParseIndex(fields[0].substr(0, comma), LevelWidth, conflict.Col) ||
      !ParseIndex(fields[0].substr(comma + 1), LevelHeight, conflict.Row)) {
    return "names no cell of the level: " + fields[0];
  }
  if (!ParseCode(fields[1], conflict.Base) || !ParseCode(fields[2], conflict.Ours) ||
      !ParseCode(fields[3], conflict.Theirs)) {
    return "has a code that is not 0x and four hexadecimal digits";
  }
  // The same condition under which Merge reports a cell, so a line that Merge could not have
  // produced is refused.
  if (conflict.Base == conflict.Ours || conflict.Base == conflict.Theirs ||
      conflict.Ours == conflict.Theirs) {
    return "is no conflict: its three codes are not all different";
  }
  return {};
}

}  // namespace

bool TLevelDiff::OnlyDataBitsDiffer(std::int16_t a, std::int16_t b) {
  const auto x = static_cast<std::uint16_t>(a), y = static_cast<std::uint16_t>(b);
  // Both codes must be background codes, and equal once the bits of DataBitsMask are cleared;
  // identical codes are no difference and give false.
  return a != b && IsBackground(a) && IsBackground(b) && (x & ~DataBitsMask) == (y & ~DataBitsMask);
}

std::vector<TCellDifference> TLevelDiff::Compare(const TRawLevel& before, const TRawLevel& after) {
  std::vector<TCellDifference> changes;
  for (int i = 0; i < LevelCells; ++i) {
    const std::int16_t a = before.Cells[i], b = after.Cells[i];
    if (a != b) {
      // Cells are stored row by row, so the remainder is the column and the quotient the row; the
      // result comes out in that order too.
      changes.push_back({i % LevelWidth, i / LevelWidth, a, b, OnlyDataBitsDiffer(a, b)});
    }
  }
  return changes;
}

std::size_t TLevelDiff::CountOnlyDataBits(const std::vector<TCellDifference>& changes) {
  std::size_t count = 0;
  for (const TCellDifference& change : changes) {
    count += change.OnlyDataBits ? 1 : 0;
  }
  return count;
}

std::vector<TMergeConflict> TLevelDiff::Merge(const TRawLevel& base, const TRawLevel& ours,
                                              const TRawLevel& theirs, TRawLevel& merged) {
  std::vector<TMergeConflict> conflicts;
  for (int i = 0; i < LevelCells; ++i) {
    const std::int16_t b = base.Cells[i], o = ours.Cells[i], t = theirs.Cells[i];
    // A side that left the cell alone gives way to the other: base 1, ours 1, theirs 2 gives 2.
    // With base 1, ours 2, theirs 3 ours stays in the merged level and the cell is also reported.
    // The three codes are read before this write, so `merged` may be one of the inputs.
    merged.Cells[i] = o == b ? t : o;
    if (o != b && t != b && o != t) {
      conflicts.push_back({i % LevelWidth, i / LevelWidth, b, o, t});
    }
  }
  return conflicts;
}

std::string TLevelDiff::Hex(std::int16_t code) {
  std::string text;
  AppendHex(text, code);
  return text;
}

void TLevelDiff::AppendHex(std::string& text, std::int16_t code) {
  text += "0x";
  AppendHexDigits(text, code);
}

void TLevelDiff::AppendHexDigits(std::string& text, std::int16_t code) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const auto value = static_cast<std::uint16_t>(code);
  // The unsigned value keeps the top shift from going negative as an index. For 0x3A0F the four
  // indexes are 3, 10, 0 and 15, giving "3A0F".
  const char hex[4] = {digits[value >> 12], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                       digits[value & 15]};
  text.append(hex, 4);
}

void TLevelDiff::AppendCell(std::string& text, int col, int row) {
  text += std::to_string(col);
  text += ',';
  text += std::to_string(row);
}

std::string TMergeSidecar::NameFor(const std::string& levelFile) {
  return levelFile + ".conflicts";
}

std::string TMergeSidecar::Format(const std::vector<TMergeConflict>& conflicts) {
  // Parse skips the second line because it starts with '#'.
  std::string text = Header + "\n# col,row base ours theirs\n";
  for (const TMergeConflict& c : conflicts) {
    TLevelDiff::AppendCell(text, c.Col, c.Row);
    // ParseConflict reads the codes back in this same order.
    for (std::int16_t code : {c.Base, c.Ours, c.Theirs}) {
      text += ' ';
      TLevelDiff::AppendHex(text, code);
    }
    text += '\n';
  }
  return text;
}

bool TMergeSidecar::Parse(const std::string& text, std::vector<TMergeConflict>& conflicts,
                          std::string& error) {
  if (text.size() > MaxBytes) {
    error = "holds more than " + std::to_string(MaxBytes) + " bytes";
    return false;
  }
  // The newline is part of the comparison, so a longer version number that merely starts with the
  // same digits does not pass.
  if (text.compare(0, Header.size() + 1, Header + "\n") != 0) {
    error = "is not a merge sidecar of version " + std::to_string(Version) +
            " (its first line is not \"" + Header + "\")";
    return false;
  }
  // The header check has shown that the text is not empty, so back() is valid. A newline at the
  // very end also means that each search in the loop below finds one.
  if (text.back() != '\n') {
    error = "does not end with a whole line";
    return false;
  }
  std::vector<TMergeConflict> read;
  std::set<std::pair<int, int>> cells;
  std::size_t lineNumber = 1;
  for (std::size_t start = Header.size() + 1, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    ++lineNumber;
    if (line.rfind('#', 0) == 0) {
      continue;
    }
    TMergeConflict conflict;
    std::string problem = ParseConflict(line, conflict);
    // The insert fails when the cell is already in the set; it is tried only for a line that
    // parsed, since otherwise the column and row may be unset.
    if (problem.empty() && !cells.insert({conflict.Col, conflict.Row}).second) {
      problem = "names the cell " + std::to_string(conflict.Col) + "," +
                std::to_string(conflict.Row) + " a second time";
    }
    if (!problem.empty()) {
      error = "line " + std::to_string(lineNumber) + " " + problem;
      return false;
    }
    read.push_back(conflict);
  }
  // The caller's list is replaced only after every line has passed; a refused text leaves it as it
  // was.
  conflicts = std::move(read);
  error.clear();
  return true;
}

bool TMergeSidecar::Write(const std::string& fileName, const std::vector<TMergeConflict>& conflicts,
                          std::string& error) {
  const std::string text = Format(conflicts);
  return WriteFileSafely(fileName, text.data(), text.size(), error);
}

bool TMergeSidecar::Read(const std::string& fileName, std::vector<TMergeConflict>& conflicts,
                         std::string& error) {
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  // One byte more than the cap, so that Parse sees a file too long as such.
  return ReadRegularFile(fileName, MaxBytes + 1, bytes, size, error) &&
         Parse(std::string(bytes.begin(), bytes.end()), conflicts, error);
}
