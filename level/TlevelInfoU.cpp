#include "level/TlevelInfoU.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

constexpr int ObjectTiles = 96;

std::string Hex(std::uint16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
}

void AppendNumber(std::string& text, std::size_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

}  // namespace

TCodeKind TLevelInfo::KindOf(std::int16_t code) {
  const auto value = static_cast<std::uint16_t>(code);
  if (value < 0x3000) {
    return TCodeKind::Background;
  }
  if (value < 0x3000 + ObjectTiles) {
    return TCodeKind::Object;
  }
  return TCodeKind::NoTile;
}

TLevelInfo::TLevelInfo(const TRawLevel& level) {
  // Counted in a table by code and put into the map once per code: a map lookup for each of the
  // level's cells would cost more than all the rest of a summary. The table is the thread's
  // own, so that summaries can be made on many threads at once, and is zero again afterwards.
  thread_local std::vector<std::uint16_t> counts(65536);
  std::vector<std::uint16_t> used;
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      const std::int16_t code = level.GetCell(col, row);
      const auto value = static_cast<std::uint16_t>(code);
      if (counts[value]++ == 0) {
        used.push_back(value);
      }
      switch (KindOf(code)) {
        case TCodeKind::Background:
          ++Backgrounds;
          break;
        case TCodeKind::Object:
          ++Objects;
          ObjectCells[value].emplace_back(col, row);
          break;
        case TCodeKind::NoTile:
          ++NoTiles;
          break;
      }
    }
  }
  std::sort(used.begin(), used.end());
  for (const std::uint16_t value : used) {
    Codes.emplace_hint(Codes.end(), value, counts[value]);
    counts[value] = 0;
  }
}

std::string TLevelInfo::Text(const std::string& name) const {
  std::string text;
  text.reserve(64 + name.size() + 16 * Codes.size() + 12 * static_cast<std::size_t>(Objects));
  const auto line = [&text](const char* label, std::size_t count) {
    text += label;
    AppendNumber(text, count);
    text += '\n';
  };
  text += "level: " + name + "\n";
  line("cells: ", LevelCells);
  line("background: ", static_cast<std::size_t>(Backgrounds));
  line("object: ", static_cast<std::size_t>(Objects));
  line("no tile: ", static_cast<std::size_t>(NoTiles));
  line("codes: ", Codes.size());
  for (const auto& [code, count] : Codes) {
    text += "  " + Hex(code) + " ";
    line("", static_cast<std::size_t>(count));
  }
  line("objects: ", ObjectCells.size());
  for (const auto& [code, cells] : ObjectCells) {
    text += "  " + Hex(code) + " tile ";
    AppendNumber(text,
                 static_cast<std::size_t>(TRawLevel::CodeToIndex(static_cast<std::int16_t>(code))));
    text += " at";
    for (const auto& [col, row] : cells) {
      text += " (";
      AppendNumber(text, static_cast<std::size_t>(col));
      text += ", ";
      AppendNumber(text, static_cast<std::size_t>(row));
      text += ')';
    }
    text += '\n';
  }
  return text;
}

QByteArray TLevelInfo::Json(const std::string& name, QJsonDocument::JsonFormat format) const {
  QJsonArray codes;
  for (const auto& [code, count] : Codes) {
    codes.append(QJsonObject{{"code", QString::fromStdString(Hex(code))},
                             {"value", static_cast<int>(code)},
                             {"count", count}});
  }
  QJsonArray objects;
  for (const auto& [code, cells] : ObjectCells) {
    QJsonArray places;
    for (const auto& [col, row] : cells) {
      places.append(QJsonArray{col, row});
    }
    objects.append(QJsonObject{{"code", QString::fromStdString(Hex(code))},
                               {"tile", TRawLevel::CodeToIndex(static_cast<std::int16_t>(code))},
                               {"cells", places}});
  }
  const QJsonObject root{
      {"level", QString::fromStdString(name)},
      {"cells", LevelCells},
      {"kinds", QJsonObject{{"background", Backgrounds}, {"object", Objects}, {"noTile", NoTiles}}},
      {"codes", codes},
      {"objects", objects}};
  return QJsonDocument(root).toJson(format);
}
