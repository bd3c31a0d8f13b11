// The two files the generator makes, encoded byte for byte the same on every host, and written
// so that a failed or interrupted run never leaves half a file behind.
#pragma once

#include "tools/TileArtU.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr int WorldColumns = 128;
constexpr int WorldRows = 90;
constexpr int WorldBytes = WorldColumns * WorldRows * 2;  // 23040

using TBytes = std::vector<unsigned char>;

// A level as palette indices; every cell starts as the empty tile 0.
class TWorld {
 public:
  TWorld() { Index.fill(0); }
  int At(int col, int row) const { return Index[row * WorldColumns + col]; }
  // Cells outside the grid are ignored, so pieces may be laid out without bounds arithmetic.
  void Put(int col, int row, int index);

 private:
  std::array<std::int16_t, WorldColumns * WorldRows> Index;
};

// A 24-bit bottom-up Windows bitmap of the sheet.
TBytes EncodeBitmap(const TSheet& sheet);
// 90 rows of 128 codes, each low byte first, no header.
TBytes EncodeWorld(const TWorld& world);

// Puts `bytes` at `target` through a temporary file and a rename. A file that already holds
// exactly these bytes is left untouched. False, with a reason in `error`, when it fails.
bool WriteReplacing(const std::filesystem::path& target, const TBytes& bytes, std::string& error);

enum class TKeepResult { Written, Kept, Failed };
// Creates `target` with `bytes` only when nothing of that name exists; anything already there,
// whatever it is, stays as it was.
TKeepResult WriteIfMissing(const std::filesystem::path& target, const TBytes& bytes,
                           std::string& error);
