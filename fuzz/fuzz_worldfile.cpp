// World files of any content and length against the level's loader, then the loaded cells
// through a save, a second load and the buffer's copy and stamp.
//
// The input is the file, byte for byte. A load must succeed exactly when the file holds at
// least one whole grid, take its first 23040 bytes low byte first, the name and the file's whole
// size with them; a failed one must change nothing. A save of the result must give back the first
// 23040 bytes, and loading that must give the same cells. The last bytes of the input, read as
// corners and a position, drive a copy into the buffer and a stamp into a second level, both
// checked against a plain model.
#include "FuzzSupport.h"
#include "level/Tlevelu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::int16_t CodeAt(const std::uint8_t* bytes, int cell) {
  return static_cast<std::int16_t>(bytes[2 * cell] | (bytes[2 * cell + 1] << 8));
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FUZZ_CHECK(out.good());
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A level whose cells are all different, so that a load that touches them shows.
void FillDistinct(TRawLevel& level) {
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(i * 7 + 3);
  }
}

// Corners and positions anywhere, the grid's edges and far beyond them included.
int Coordinate(std::uint8_t byte) {
  static constexpr int far[] = {-2147483647 - 1, -1000, 1000, 2147483647};
  return byte >= 252 ? far[byte - 252] : static_cast<int>(byte) - 60;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

void CheckCopyAndStamp(const TEditLevel& source, const std::uint8_t* data, std::size_t size) {
  std::uint8_t p[6] = {};
  for (std::size_t i = 0; i < 6 && i < size; ++i) {
    p[i] = data[size - 1 - i];
  }
  const int x1 = Coordinate(p[0]), y1 = Coordinate(p[1]), x2 = Coordinate(p[2]),
            y2 = Coordinate(p[3]), col = Coordinate(p[4]), row = Coordinate(p[5]);
  TEditBuffer buffer;
  FillDistinct(buffer);
  const TEditBuffer before = buffer;
  buffer.CopyFrom(&source, x1, y1, x2, y2);
  const int c1 = std::min(Clamp(x1, 0, 127), Clamp(x2, 0, 127));
  const int c2 = std::max(Clamp(x1, 0, 127), Clamp(x2, 0, 127));
  const int r1 = std::min(Clamp(y1, 0, 89), Clamp(y2, 0, 89));
  const int r2 = std::max(Clamp(y1, 0, 89), Clamp(y2, 0, 89));
  FUZZ_CHECK(buffer.Width == c2 - c1 + 1 && buffer.Height == r2 - r1 + 1);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const bool inBlock = c < buffer.Width && r < buffer.Height;
      FUZZ_CHECK(buffer.GetCell(c, r) ==
                 (inBlock ? source.GetCell(c1 + c, r1 + r) : before.GetCell(c, r)));
    }
  }
  TEditLevel target;
  FillDistinct(target);
  const TEditLevel untouched = target;
  buffer.PasteInto(&target, col, row);
  const int pc = Clamp(col, 0, 127), pr = Clamp(row, 0, 89);
  for (int r = 0; r < LevelHeight; ++r) {
    for (int c = 0; c < LevelWidth; ++c) {
      const bool stamped = c >= pc && c < pc + buffer.Width && r >= pr && r < pr + buffer.Height;
      FUZZ_CHECK(target.GetCell(c, r) ==
                 (stamped ? buffer.GetCell(c - pc, r - pr) : untouched.GetCell(c, r)));
    }
  }
  FUZZ_CHECK(!target.Modified && target.FileName == "Untitled");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = (ScratchFolder() / "input.vt1").string();
  const std::string output = (ScratchFolder() / "output.vt1").string();
  WriteFile(input, data, size);

  {
    // Whether the level had unsaved changes must not matter to a load.
    const bool modified = size > 0 && (data[size / 2] & 1) != 0;
    TEditLevel level;
    FillDistinct(level);
    level.FileName = "before.vt1";
    level.Modified = modified;
    const TEditLevel before = level;
    const bool loaded = level.Load(input);
    FUZZ_CHECK(loaded == (size >= static_cast<std::size_t>(WorldFileSize)));
    FUZZ_CHECK(level.Modified == modified);
    if (!loaded) {
      FUZZ_CHECK(std::memcmp(level.Cells, before.Cells, sizeof level.Cells) == 0);
      FUZZ_CHECK(level.FileName == "before.vt1");
      FUZZ_CHECK(!level.LastError.empty());
      FUZZ_CHECK(level.LoadedFileSize == before.LoadedFileSize);
      CheckCopyAndStamp(level, data, size);
      return 0;
    }
    FUZZ_CHECK(level.FileName == input && level.LastError.empty());
    FUZZ_CHECK(level.LoadedFileSize == size);
    for (int i = 0; i < LevelCells; ++i) {
      FUZZ_CHECK(level.Cells[i] == CodeAt(data, i));
    }
    FUZZ_CHECK(level.Save(output));
    FUZZ_CHECK(!level.Modified && level.FileName == output);
    const std::vector<std::uint8_t> saved = ReadFile(output);
    FUZZ_CHECK(saved.size() == static_cast<std::size_t>(WorldFileSize));
    FUZZ_CHECK(std::memcmp(saved.data(), data, WorldFileSize) == 0);
    TEditLevel again;
    FUZZ_CHECK(again.Load(output));
    FUZZ_CHECK(std::memcmp(again.Cells, level.Cells, sizeof level.Cells) == 0);
    CheckCopyAndStamp(level, data, size);
  }
  return 0;
}
