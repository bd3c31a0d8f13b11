// The two files the generator makes, encoded byte for byte the same on every host, and written
// so that a failed or interrupted run never leaves half a file behind.
#pragma once

#include "level/Tlevelu.h"
#include "assetgen/IconArtU.h"
#include "assetgen/TileArtU.h"

#include <filesystem>
#include <string>
#include <vector>

using TBytes = std::vector<unsigned char>;

// A level laid out by palette index; every cell starts as the empty tile 0.
class TWorld {
 public:
  // Cells outside the grid are ignored, so pieces may be laid out without bounds arithmetic.
  // The cell gets the code that the editor itself gives the tile.
  void Put(int col, int row, int index);
  const TRawLevel& Level() const { return Cells; }

 private:
  TRawLevel Cells;
};

// A 24-bit bottom-up Windows bitmap of the sheet.
TBytes EncodeBitmap(const TSheet& sheet);
// An 8-bit indexed PNG of the icon: index 0 is transparent, index 1 + ink the ink's colour. The
// picture is stored without compression, so that the bytes depend on nothing but the pixels.
TBytes EncodePng(const TIconImage& icon);
// The world file of the level, as the editor saves it.
TBytes EncodeWorld(const TWorld& world);

// Puts `bytes` at `target` as the editor saves its files (WriteFileSafely). A file that already
// holds exactly these bytes is left untouched. False, with a reason in `error`, when it fails.
bool WriteReplacing(const std::filesystem::path& target, const TBytes& bytes, std::string& error);

enum class TKeepResult { Written, Kept, Failed };
// Creates `target` with `bytes` only when nothing of that name exists (CreateFileSafely);
// anything already there, whatever it is, stays as it was.
TKeepResult WriteIfMissing(const std::filesystem::path& target, const TBytes& bytes,
                           std::string& error);
