#include "level/TlevelInfoU.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

constexpr int ObjectTiles = 96;

std::string Hex(std::uint16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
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
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      const std::int16_t code = level.GetCell(col, row);
      const auto value = static_cast<std::uint16_t>(code);
      ++Codes[value];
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
}

std::string TLevelInfo::Text(const std::string& name) const {
  std::string text = "level: " + name + "\n";
  text += "cells: " + std::to_string(LevelCells) + "\n";
  text += "background: " + std::to_string(Backgrounds) + "\n";
  text += "object: " + std::to_string(Objects) + "\n";
  text += "no tile: " + std::to_string(NoTiles) + "\n";
  text += "codes: " + std::to_string(Codes.size()) + "\n";
  for (const auto& [code, count] : Codes) {
    text += "  " + Hex(code) + " " + std::to_string(count) + "\n";
  }
  text += "objects: " + std::to_string(ObjectCells.size()) + "\n";
  for (const auto& [code, cells] : ObjectCells) {
    text += "  " + Hex(code) + " tile " +
            std::to_string(TRawLevel::CodeToIndex(static_cast<std::int16_t>(code))) + " at";
    for (const auto& [col, row] : cells) {
      text += " (" + std::to_string(col) + ", " + std::to_string(row) + ")";
    }
    text += "\n";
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
