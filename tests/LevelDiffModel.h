// Random levels with edits of every kind a merge tells apart, and what a comparison and a merge
// of them must give, worked out one cell at a time by the rules as a user states them.
#pragma once

#include "level/Tlevelu.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

// What both sides did to one cell.
enum class TMergeCase { Untouched, OursOnly, TheirsOnly, BothSame, Conflict };

// A base and two sides edited from it: about one cell in 24 each changed on ours only, on
// theirs only, on both to one code and on both to different codes; about half of the changes to
// background codes are only in their data bits.
struct TThreeLevels {
  TRawLevel Base, Ours, Theirs;

  explicit TThreeLevels(unsigned seed) {
    std::mt19937 random(seed);
    for (std::int16_t& code : Base.Cells) {
      code = RandomCode(random);
    }
    for (int i = 0; i < LevelCells; ++i) {
      const std::int16_t b = Base.Cells[i];
      const int pick = static_cast<int>(random() % 24);
      const std::int16_t one = Changed(b, random), other = ChangedAgain(b, one, random);
      Ours.Cells[i] = pick == 0 || pick == 2 || pick == 3 ? one : b;
      Theirs.Cells[i] = pick == 1 || pick == 2 ? one : pick == 3 ? other : b;
    }
  }

  static std::int16_t RandomCode(std::mt19937& random) {
    // Mostly backgrounds, some objects, a few codes of no tile (high bit set too).
    const unsigned kind = random() % 10;
    const unsigned value = kind < 7   ? random() % 0x3000
                           : kind < 9 ? 0x3000 + random() % 96
                                      : random() % 0x10000;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }

  // Another code: half the time only other data bits, where the code has them.
  static std::int16_t Changed(std::int16_t code, std::mt19937& random) {
    const auto u = static_cast<std::uint16_t>(code);
    if (u < 0x3000 && random() % 2 == 0) {
      return static_cast<std::int16_t>((u & ~31u) | ((u + 1 + random() % 31) & 31));
    }
    std::int16_t other;
    do {
      other = RandomCode(random);
    } while (other == code);
    return other;
  }

  static std::int16_t ChangedAgain(std::int16_t base, std::int16_t first, std::mt19937& random) {
    std::int16_t other;
    do {
      other = Changed(base, random);
    } while (other == first);
    return other;
  }
};

inline TMergeCase CaseOf(std::int16_t base, std::int16_t ours, std::int16_t theirs) {
  if (ours == base && theirs == base) {
    return TMergeCase::Untouched;
  }
  if (theirs == base) {
    return TMergeCase::OursOnly;
  }
  if (ours == base) {
    return TMergeCase::TheirsOnly;
  }
  return ours == theirs ? TMergeCase::BothSame : TMergeCase::Conflict;
}

// The merged code by the rules: one side changed it, that side; both, ours (the same code, or
// ours' code in a conflict).
inline std::int16_t MergedCode(std::int16_t base, std::int16_t ours, std::int16_t theirs) {
  return CaseOf(base, ours, theirs) == TMergeCase::TheirsOnly ? theirs : ours;
}

// Background codes are those below 0x3000; their data bits are the low five.
inline bool ModelOnlyDataBits(std::int16_t a, std::int16_t b) {
  const auto x = static_cast<std::uint16_t>(a), y = static_cast<std::uint16_t>(b);
  return x != y && x < 0x3000 && y < 0x3000 && (x >> 5) == (y >> 5);
}

inline std::string ModelHex(std::int16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X",
                static_cast<unsigned>(static_cast<std::uint16_t>(code)));
  return text;
}
