// Tiled maps of any content against the map reader.
//
// The input is the TMX document, byte for byte; an external tileset named "p.tsx" is served as
// a valid palette tileset, "old.tsx" as one that gives only its image's size, as files from
// before Tiled 0.15 do, and any other is missing. A refused map must give a reason of a bounded
// length, whatever it repeats from the file, and leave the level as it was. A map that is read
// must give a level that goes out as a map and comes back the same.
#include "FuzzSupport.h"
#include "level/TmxBridgeU.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void FillDistinct(TRawLevel& level) {
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(i * 7 + 3);
  }
}

// The longest reason: two names cut to 80 characters of up to 4 bytes each, the XML reader's
// own message cut as well, and the words around them.
constexpr std::size_t MaxErrorBytes = 1024;

bool LoadTileset(const QString& source, QByteArray& content, std::string& error) {
  if (source == QLatin1StringView("p.tsx")) {
    content =
        "<tileset name=\"p\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"480\" "
        "columns=\"16\"><image source=\"p.bmp\" width=\"256\" height=\"480\"/></tileset>";
    return true;
  }
  if (source == QLatin1StringView("old.tsx")) {
    content =
        "<tileset name=\"old\" tilewidth=\"16\" tileheight=\"16\"><image source=\"p.bmp\" "
        "width=\"256\" height=\"480\"/></tileset>";
    return true;
  }
  error = "No such file or directory";
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray tmx(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TRawLevel level;
  FillDistinct(level);
  TRawLevel before;
  FillDistinct(before);
  std::string error = "not yet";
  if (!TTmxBridge::Import(tmx, level, error, LoadTileset)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.size() <= MaxErrorBytes);
    FUZZ_CHECK(std::memcmp(level.Cells, before.Cells, sizeof level.Cells) == 0);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  TRawLevel again;
  std::string againError;
  FUZZ_CHECK(TTmxBridge::Import(TTmxBridge::Export(level, "p.bmp"), again, againError));
  FUZZ_CHECK(std::memcmp(level.Cells, again.Cells, sizeof level.Cells) == 0);
  return 0;
}
