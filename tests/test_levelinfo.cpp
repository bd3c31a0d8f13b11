#include "level/TlevelInfoU.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(LevelInfo, KindsMeetWhereThePaletteChanges) {
  const std::vector<std::pair<int, TCodeKind>> cases = {
      {0x0000, TCodeKind::Background}, {0x2FFF, TCodeKind::Background}, {0x3000, TCodeKind::Object},
      {0x305F, TCodeKind::Object},     {0x3060, TCodeKind::NoTile},     {0x30FF, TCodeKind::NoTile},
      {0x3100, TCodeKind::NoTile},     {0x7FFF, TCodeKind::NoTile},     {0x8000, TCodeKind::NoTile},
      {0xFFFF, TCodeKind::NoTile}};
  for (const auto& [code, kind] : cases) {
    EXPECT_EQ(TLevelInfo::KindOf(static_cast<std::int16_t>(code)), kind) << std::hex << code;
  }
}

// Counted over the whole grid, and objects listed row after row, whatever order they were put in.
TEST(LevelInfo, CountsEveryCellOnce) {
  TRawLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(i % 3 == 0 ? 0x3001 : i % 3 == 1 ? 0x0123 : 0x9000);
  }
  const TLevelInfo info(level);
  EXPECT_EQ(info.Objects, LevelCells / 3);
  EXPECT_EQ(info.Backgrounds, LevelCells / 3);
  EXPECT_EQ(info.NoTiles, LevelCells / 3);
  EXPECT_EQ(info.Codes.size(), 3u);
  EXPECT_EQ(info.Codes.at(0x9000), LevelCells / 3);
  const auto& cells = info.ObjectCells.at(0x3001);
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(LevelCells / 3));
  EXPECT_EQ(cells.front(), std::make_pair(0, 0));
  EXPECT_EQ(cells[1], std::make_pair(3, 0));
  EXPECT_EQ(cells.back(), std::make_pair(125, 89));
}

// The summary built out of Qt's own JSON values, as QJsonDocument writes it: the layout the
// summary's JSON must have to the byte, in both of Qt's formats.
QByteArray QtJson(const TLevelInfo& info, const std::string& name,
                  QJsonDocument::JsonFormat format) {
  const auto hex = [](std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return QString(text);
  };
  QJsonArray codes;
  for (const auto& [code, count] : info.Codes) {
    codes.append(
        QJsonObject{{"code", hex(code)}, {"value", static_cast<int>(code)}, {"count", count}});
  }
  QJsonArray objects;
  for (const auto& [code, cells] : info.ObjectCells) {
    QJsonArray places;
    for (const auto& [col, row] : cells) {
      places.append(QJsonArray{col, row});
    }
    objects.append(QJsonObject{{"code", hex(code)},
                               {"tile", TRawLevel::CodeToIndex(static_cast<std::int16_t>(code))},
                               {"cells", places}});
  }
  const QJsonObject root{{"level", QString::fromStdString(name)},
                         {"cells", LevelCells},
                         {"kinds", QJsonObject{{"background", info.Backgrounds},
                                               {"object", info.Objects},
                                               {"noTile", info.NoTiles}}},
                         {"codes", codes},
                         {"objects", objects}};
  return QJsonDocument(root).toJson(format);
}

TEST(LevelInfo, JsonIsLaidOutAsQtLaysItOut) {
  std::vector<TRawLevel> levels(4);
  std::mt19937 random(5);
  for (int i = 0; i < LevelCells; ++i) {
    levels[1].Cells[i] = static_cast<std::int16_t>(random() & 0xFFFF);  // every kind, many codes
    levels[2].Cells[i] = static_cast<std::int16_t>(0x3000 + i % 96);    // objects only
    levels[3].Cells[i] = static_cast<std::int16_t>(i == 77 ? 0x3005 : 0x0041);  // one object
  }
  // Plain names are written as they are; any other goes the way Qt quotes it, which the table
  // holds one of each kind of: quotes, backslash, control characters, DEL, non-ASCII (a line
  // separator among them) and bytes that are no UTF-8 (stray, overlong, a surrogate, past
  // U+10FFFF, cut short).
  const std::vector<std::string> names = {"worldal1.vt1",
                                          "a/b c~d!#$%&'()*+,-.:;<=>?@[]^_`{|}.vt1",
                                          "a \"quoted\" \\ name\n\twith\x01\x1f controls",
                                          "del\x7f.vt1",
                                          "w\xc3\xb6rld.vt1",
                                          "line\xe2\x80\xa8sep \xf0\x9f\x98\x80",
                                          "not utf-8 \xff\xfe.vt1",
                                          "overlong \xc0\xaf surrogate \xed\xa0\x80",
                                          "past \xf4\x90\x80\x80 cut \xe2\x82",
                                          ""};
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const TLevelInfo info(levels[l]);
    for (const std::string& name : names) {
      for (const auto format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        const QByteArray json = info.Json(name, format);
        ASSERT_EQ(json.toStdString(), QtJson(info, name, format).toStdString())
            << "level " << l << ", name " << name << ", format " << format;
      }
    }
  }
}

// A compact summary is one line, whatever the name holds.
TEST(LevelInfo, CompactJsonIsOneLine) {
  TRawLevel level;
  level.Cells[5] = 0x3001;
  const QByteArray json = TLevelInfo(level).Json("two\nlines", QJsonDocument::Compact);
  EXPECT_EQ(json.count('\n'), 0) << json.toStdString();
  EXPECT_TRUE(QJsonDocument::fromJson(json).isObject());
}

}  // namespace
