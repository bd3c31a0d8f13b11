// Two levels compared cell by cell, three merged cell by cell, and the merge sidecar: the small
// text file beside a merged level that names the cells both sides changed differently, so that
// the editor can show them after the merge.
#pragma once

#include "level/Tlevelu.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One cell that two levels hold differently.
struct TCellDifference {
  int Col = 0;
  int Row = 0;
  std::int16_t Before = 0;
  std::int16_t After = 0;
  // Both are background codes that differ in their low 5 bits (the extra data) only.
  bool OnlyDataBits = false;
};

// One cell that both sides of a merge changed, to different codes.
struct TMergeConflict {
  int Col = 0;
  int Row = 0;
  std::int16_t Base = 0;
  std::int16_t Ours = 0;
  std::int16_t Theirs = 0;

  bool operator==(const TMergeConflict&) const = default;
};

class TLevelDiff {
 public:
  // Background codes (below 0x3000) keep extra data in their low 5 bits.
  static constexpr std::uint16_t DataBitsMask = 31;

  static bool OnlyDataBitsDiffer(std::int16_t a, std::int16_t b);

  // The cells that differ, row after row, each with its code in `before` and in `after`.
  static std::vector<TCellDifference> Compare(const TRawLevel& before, const TRawLevel& after);
  static std::size_t CountOnlyDataBits(const std::vector<TCellDifference>& changes);

  // Every cell of `merged` gets the side that changed it from `base`, or the code both changed
  // it to; where they changed it to different codes it gets ours, and is a conflict, row after
  // row in the result.
  static std::vector<TMergeConflict> Merge(const TRawLevel& base, const TRawLevel& ours,
                                           const TRawLevel& theirs, TRawLevel& merged);

  // The codes as printed and as the sidecar holds them: "0x002A".
  static std::string Hex(std::int16_t code);
  // The same added to `text`, and without the "0x": the pieces of the long outputs, made
  // without a stream, which would cost many times the comparison.
  static void AppendHex(std::string& text, std::int16_t code);
  static void AppendHexDigits(std::string& text, std::int16_t code);
  // "col,row".
  static void AppendCell(std::string& text, int col, int row);
};

// The sidecar's text, version 1, one record a line, each line ending in "\n":
//   mapwright-merge 1
//   # col,row base ours theirs
//   12,34 0x0021 0x0022 0x0023
// The first line names the format and its version. Lines starting with "#" are comments. Each
// other line is one conflict: the column (0..127) and row (0..89) in decimal, then the base's,
// ours' and theirs' codes as 0x and four hexadecimal digits, single spaces between. No cell
// appears twice, and each is a real conflict: all three codes differ.
class TMergeSidecar {
 public:
  static constexpr int Version = 1;
  // Far more than the longest real one (every cell a conflict, with a comment line).
  static constexpr std::size_t MaxBytes = 512 * 1024;

  // The sidecar of the merged level `levelFile`: beside it, with ".conflicts" added.
  static std::string NameFor(const std::string& levelFile);

  static std::string Format(const std::vector<TMergeConflict>& conflicts);
  // True with the conflicts in the order of the text; false with the reason ("line 3: ...")
  // and `conflicts` untouched.
  static bool Parse(const std::string& text, std::vector<TMergeConflict>& conflicts,
                    std::string& error);

  // Through the safe writer: the sidecar is whole or not there.
  static bool Write(const std::string& fileName, const std::vector<TMergeConflict>& conflicts,
                    std::string& error);
  // A regular file of at most MaxBytes, parsed; false with the reason otherwise.
  static bool Read(const std::string& fileName, std::vector<TMergeConflict>& conflicts,
                   std::string& error);
};
