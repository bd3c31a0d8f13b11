// Levels and Tiled maps for the TMX tests: levels that hold every code between them, and maps
// put together from parts the way Tiled writes them, in each of the layer data encodings.
#pragma once

#include "level/Tlevelu.h"
#include "level/TmxBridgeU.h"

#include <QByteArray>

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using TGidList = std::vector<std::uint32_t>;

// Six levels hold the 65536 codes between them, each code once, in a scattered order.
constexpr int EveryCodeLevels = (65536 + LevelCells - 1) / LevelCells;

inline void FillWithCodes(TRawLevel& level, int part) {
  for (int i = 0; i < LevelCells; ++i) {
    // Part p carries on where part p - 1 stopped. Past 65535 the count starts over at 0, so the
    // end of the last level repeats codes from part 0. For n = 2 the product 81006 keeps its low
    // 16 bits, 15470.
    const unsigned n = static_cast<unsigned>(part * LevelCells + i) % 65536u;
    // An odd multiplier is a permutation of the 16-bit values.
    level.Cells[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(n * 40503u));
  }
}

inline TGidList GidsOf(const TRawLevel& level) {
  TGidList gids(LevelCells);
  for (int i = 0; i < LevelCells; ++i) {
    gids[i] = TTmxBridge::CodeToGid(level.Cells[i]);
  }
  return gids;
}

// Each gid but the last is followed by a comma, and a line break comes after every LevelWidth
// gids. A full row therefore ends in a comma and a break, the final row in a break alone.
inline std::string CsvText(const TGidList& gids) {
  std::string csv = "\n";
  for (std::size_t i = 0; i < gids.size(); ++i) {
    csv += std::to_string(gids[i]);
    csv += i + 1 < gids.size() ? "," : "";
    if ((i + 1) % LevelWidth == 0) {
      csv += "\n";
    }
  }
  return csv;
}

inline QByteArray GidBytes(const TGidList& gids) {
  QByteArray bytes;
  for (const std::uint32_t gid : gids) {
    // Lowest byte first whatever the host's byte order: gid 385 (0x181) becomes 81 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
      bytes += static_cast<char>((gid >> shift) & 0xFF);
    }
  }
  return bytes;
}

// A zlib (windowBits 15) or gzip (31) stream, as Tiled writes them.
inline QByteArray Deflate(const QByteArray& bytes, int windowBits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the largest size the packed data can have, so one deflate call with
  // Z_FINISH is enough and no output loop is needed.
  QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  // total_out has to be read while the stream is still open. The stream is closed before the
  // result is checked, so the throw below leaks nothing.
  packed.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("deflate");
  }
  return packed;
}

enum class TEncoding { Csv, Base64, Zlib, Gzip, TileElements };

// For the compressed encodings the gid bytes are packed first and then turned into base64. The
// base64 text has line breaks and indentation around it, which a reader must skip.
inline std::string DataElement(const TGidList& gids, TEncoding encoding) {
  switch (encoding) {
    case TEncoding::Csv:
      return "<data encoding=\"csv\">" + CsvText(gids) + "</data>";
    case TEncoding::Base64:
      return "<data encoding=\"base64\">\n   " + GidBytes(gids).toBase64().toStdString() +
             "\n  </data>";
    case TEncoding::Zlib:
      return "<data encoding=\"base64\" compression=\"zlib\">\n   " +
             Deflate(GidBytes(gids), 15).toBase64().toStdString() + "\n  </data>";
    case TEncoding::Gzip:
      return "<data encoding=\"base64\" compression=\"gzip\">\n   " +
             Deflate(GidBytes(gids), 31).toBase64().toStdString() + "\n  </data>";
    case TEncoding::TileElements: {
      std::string data = "<data>\n";
      for (const std::uint32_t gid : gids) {
        // An empty cell keeps its element but has no gid attribute, so the position in the list
        // still gives the cell.
        data += gid == 0 ? "<tile/>\n" : "<tile gid=\"" + std::to_string(gid) + "\"/>\n";
      }
      return data + "</data>";
    }
  }
  return {};
}

// The attributes text goes in directly after the height, so it must begin with a space. The size
// is fixed at 128 x 90 whatever the data holds.
inline std::string Layer(const std::string& data, const std::string& attributes = "") {
  return "<layer id=\"1\" name=\"Tiles\" width=\"128\" height=\"90\"" + attributes + ">" + data +
         "</layer>\n";
}

// The default layout agrees with the image: 256 / 16 = 16 columns and 480 / 16 = 30 rows make 480
// tiles. Passing another layout replaces both attributes at once.
inline std::string PaletteTileset(int firstGid = 1,
                                  const std::string& layout = "tilecount=\"480\" columns=\"16\"") {
  return "<tileset firstgid=\"" + std::to_string(firstGid) +
         "\" name=\"palette\" tilewidth=\"16\" tileheight=\"16\" " + layout +
         "><image source=\"tilepalette.bmp\" width=\"256\" height=\"480\"/></tileset>\n";
}

// Base64 has no quotes or angle brackets, so the bytes fit in the attribute without escaping.
inline std::string CodesProperties(const TRawLevel& level) {
  return std::string("<properties><property name=\"") + TTmxBridge::CodesProperty + "\" value=\"" +
         TTmxBridge::LevelBytes(level).toBase64().toStdString() + "\"/></properties>\n";
}

// A map as Tiled saves one; every part can be replaced.
struct TMapParts {
  std::string Prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string MapAttributes =
      "version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
      "renderorder=\"right-down\" width=\"128\" height=\"90\" tilewidth=\"16\" "
      "tileheight=\"16\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\"";
  std::string Properties;
  std::string Tilesets = PaletteTileset();
  std::string Layers;

  // Joins the parts as they stand, without escaping or checking, so a test can build a malformed
  // map too. Properties and Layers start empty: a map has no layer until a test sets one.
  QByteArray Build() const {
    return QByteArray::fromStdString(Prolog + "<map " + MapAttributes + ">\n" + Properties +
                                     Tilesets + Layers + "</map>\n");
  }
};
