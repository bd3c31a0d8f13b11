// What a level is made of, for a look without the editor: how many cells of each kind, which
// codes with how many cells each, and where every object stands.
#pragma once

#include "level/Tlevelu.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum class TCodeKind { Background, Object, NoTile };

class TLevelInfo {
 public:
  // Background codes are below 0x3000, objects 0x3000..0x305F (palette tiles 384..479); every
  // other code names no tile of the palette.
  static TCodeKind KindOf(std::int16_t code);

  explicit TLevelInfo(const TRawLevel& level);

  int Backgrounds = 0;
  int Objects = 0;
  int NoTiles = 0;
  // Cell count of every code in the level, by its 16-bit value.
  std::map<std::uint16_t, int> Codes;
  // The cells (column, row) of every object code, row after row.
  std::map<std::uint16_t, std::vector<std::pair<int, int>>> ObjectCells;

  // Plain text for people; `name` heads it.
  std::string Text(const std::string& name) const;
  // The same as a JSON object: indented for people, or compact, on one line, for a list of them.
  QByteArray Json(const std::string& name,
                  QJsonDocument::JsonFormat format = QJsonDocument::Indented) const;
  // The same bytes, for whoever writes them on as a string.
  std::string JsonText(const std::string& name, QJsonDocument::JsonFormat format) const;
};
