// Levels as Tiled maps (TMX): one 128 x 90 tile layer over a tileset that is the tile palette,
// so that any TMX tool can show and edit a level. The map also carries the level's exact codes,
// so that a level that went out and came back unedited is the same file, bit for bit, although
// a gid cannot hold the low bits of a background code nor tell apart the codes that show no tile.
#pragma once

#include "level/Tlevelu.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

// Reads the file an external tileset (<tileset source="...">) names, as written in the map:
// true with its content, or false with the reason. Without one, external tilesets are refused.
using TTilesetLoader =
    std::function<bool(const QString& source, QByteArray& content, std::string& error)>;

class TTmxBridge {
 public:
  // The palette as a tileset: 16 x 16 tiles, 16 to a row, 30 rows.
  static constexpr int PaletteTiles = 480;
  static constexpr int PaletteWidth = PaletteColumns * TileSize;                  // 256
  static constexpr int PaletteHeight = PaletteTiles / PaletteColumns * TileSize;  // 480

  // The map property that holds the level's codes: the 23040 bytes of the world file, base64.
  static constexpr const char* CodesProperty = "mapwright-codes";

  // The largest map or tileset document read. A 128 x 90 map as Tiled saves it in its most
  // verbose layout, a <tile> element per cell, is at most about 270 KB with the level's codes;
  // this leaves room for notes and hidden layers and keeps any hostile input short.
  static constexpr qsizetype MaxDocumentBytes = 4 * 1024 * 1024;
  // The most attributes one element may have. Tiled's own elements have about a dozen; the XML
  // reader checks every attribute against all the earlier ones of its element, so thousands of
  // them on one element would take minutes.
  static constexpr int MaxAttributes = 64;
  // The longest text from a file that a message repeats (a name, an element, an encoding); a
  // longer one is cut and ends in an ellipsis.
  static constexpr int MaxEchoedChars = 80;

  // The gid a code is shown with: its palette tile + 1, as the editor draws it (codes that name
  // no tile draw tile 0, so gid 1); 0 where the editor draws no palette tile, which is black.
  static std::uint32_t CodeToGid(std::int16_t code);

  // The world file's bytes of a level, and back (`bytes` must hold WorldFileSize bytes).
  static QByteArray LevelBytes(const TRawLevel& level);
  static void SetLevelBytes(TRawLevel& level, const QByteArray& bytes);

  // The whole TMX document. `paletteSource` is the tileset image as the map names it: a path
  // relative to the map's folder.
  static QByteArray Export(const TRawLevel& level, const QString& paletteSource);

  // Reads a TMX document into `level`: true, or false with the reason in `error` and `level`
  // untouched. Cells whose tile is still the one their stored code shows keep that code; every
  // other cell takes the code of its tile, and an empty cell becomes code 0.
  static bool Import(const QByteArray& tmx, TRawLevel& level, std::string& error,
                     const TTilesetLoader& loadTileset = {});
};
