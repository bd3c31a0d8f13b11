// The levels that save_loop_helper writes, one per save number, each telling its own number and
// checkable cell by cell, so that a file that mixes two saves or stops short is caught.
#pragma once

#include "level/Tlevelu.h"

#include <cstdint>
#include <optional>
#include <vector>

inline std::int16_t SaveLoopCode(std::uint32_t number, int cell) {
  if (cell == 0) {
    return static_cast<std::int16_t>(number & 0xFFFF);
  }
  if (cell == 1) {
    return static_cast<std::int16_t>(number >> 16);
  }
  std::uint32_t mix = number * 2654435761u + static_cast<std::uint32_t>(cell) * 40503u;
  mix ^= mix >> 15;
  return static_cast<std::int16_t>(mix & 0xFFFF);
}

inline void FillSaveLoopLevel(TRawLevel& level, std::uint32_t number) {
  for (int cell = 0; cell < LevelCells; ++cell) {
    level.Cells[cell] = SaveLoopCode(number, cell);
  }
}

// The save number that a world file's bytes hold, or nothing when they are not exactly one
// whole level of the pattern.
inline std::optional<std::uint32_t> SaveLoopNumber(const std::vector<unsigned char>& bytes) {
  if (bytes.size() != static_cast<std::size_t>(WorldFileSize)) {
    return std::nullopt;
  }
  const auto code = [&](int cell) {
    return static_cast<std::int16_t>(bytes[2 * cell] | (bytes[2 * cell + 1] << 8));
  };
  const std::uint32_t number = static_cast<std::uint16_t>(code(0)) |
                               (std::uint32_t{static_cast<std::uint16_t>(code(1))} << 16);
  for (int cell = 2; cell < LevelCells; ++cell) {
    if (code(cell) != SaveLoopCode(number, cell)) {
      return std::nullopt;
    }
  }
  return number;
}
