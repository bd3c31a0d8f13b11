/*
 * Runs the TMX bridge in memory, from level to map text and back, and checks both the cells that
 * come out and the wording of each refusal. Levels get their codes from FillWithCodes; maps come
 * from Export or are put together from a TMapParts, whose properties, tilesets and layers a test
 * swaps one at a time. Import then reads the map, and its result is compared with the source
 * level, or with FromTiles where no exact codes were stored. Failed imports are given a sentinel
 * level that must come out unchanged. The last test alone goes through real files, by way of
 * TLevelExport::ReadTmx.
 */
#include "level/TmxBridgeU.h"

#include "level/TlevelExportU.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TmxTestMaps.h"

#include <QXmlStreamReader>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// A level that a failed import must leave as it was.
void FillSentinel(TRawLevel& level) {
  // No two cells get the same value: they run from 0x1234 to 0x1234 + 11519 = 0x3F33, which still
  // fits a signed 16-bit cell. An import that clears, shifts or half fills the level before it
  // fails therefore can't go unnoticed.
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(0x1234 + i);
  }
}

// Compares the raw bytes of the whole array. This needs Cells to stay an array member: for a
// pointer, sizeof would cover just the pointer's own few bytes.
bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0;
}

// The first cell where two levels differ, for a readable failure.
std::string FirstDifference(const TRawLevel& actual, const TRawLevel& expected) {
  for (int i = 0; i < LevelCells; ++i) {
    if (actual.Cells[i] != expected.Cells[i]) {
      // Cells are signed, so the cast shows a code as it is usually written: 0xFFFF prints as
      // 65535, not as -1.
      return "cell " + std::to_string(i) + ": " +
             std::to_string(static_cast<std::uint16_t>(actual.Cells[i])) + " instead of " +
             std::to_string(static_cast<std::uint16_t>(expected.Cells[i]));
    }
  }
  return "none";
}

// For maps that must be read. A failure is recorded without ending the test, so the caller's
// comparison still runs on whatever the level then holds. A successful import must also leave the
// error text empty. With the default loader, which is empty, the tileset has to be embedded in the
// map.
TRawLevel ImportOrFail(const QByteArray& tmx, const TTilesetLoader& loader = {}) {
  TRawLevel level;
  std::string error;
  EXPECT_TRUE(TTmxBridge::Import(tmx, level, error, loader)) << error;
  EXPECT_TRUE(error.empty());
  return level;
}

// What a map without stored codes gives: the code of each cell's tile.
TRawLevel FromTiles(const TRawLevel& level) {
  TRawLevel expected;
  for (int i = 0; i < LevelCells; ++i) {
    // The low bits of a code are lost on this way through the gid: 0x0045 is 69, 69 / 32 = 2, so
    // its gid is 3 and the expected cell is the code of tile index 2. Gid 0 means no tile and is
    // handled apart, since subtracting one would give the index -1.
    const std::uint32_t gid = TTmxBridge::CodeToGid(level.Cells[i]);
    expected.Cells[i] = gid == 0 ? 0 : TRawLevel::IndexToCode(static_cast<int>(gid) - 1);
  }
  return expected;
}

TEST(TmxBridge, GidIsTheTileTheEditorDraws) {
  // The pairs sit on the edges of the ranges. Below 0x3000, 32 codes in a row share a tile: 0x001F
  // / 32 + 1 = 1, 0x0020 / 32 + 1 = 2, 0x2FFF / 32 + 1 = 384. From 0x3000 each code is a tile of
  // its own, so 0x305F is 385 + 95 = 480, the last one. 0x3060 to 0x30FF give no tile, and from
  // 0x3100 on the first tile is drawn again.
  const std::map<int, std::uint32_t> cases = {
      {0x0000, 1},   {0x001F, 1},   {0x0020, 2},   {0x0ABC, 0x0ABC / 32 + 1},
      {0x2FFF, 384}, {0x3000, 385}, {0x305F, 480}, {0x3060, 0},
      {0x30FF, 0},   {0x3100, 1},   {0x7FFF, 1},   {0x8000, 1},
      {0xFFFF, 1}};
  for (const auto& [code, gid] : cases) {
    // The keys are ints so that 0x8000 and 0xFFFF can be written plainly; the cast turns them into
    // the negative values a cell holds for them.
    EXPECT_EQ(TTmxBridge::CodeToGid(static_cast<std::int16_t>(code)), gid) << std::hex << code;
  }
}

TEST(TmxBridge, EveryCodeComesBackExactly) {
  // The 65536 possible codes don't fit into the 11520 cells of one level, so they are spread over
  // several.
  for (int part = 0; part < EveryCodeLevels; ++part) {
    TRawLevel level;
    FillWithCodes(level, part);
    const TRawLevel back = ImportOrFail(TTmxBridge::Export(level, "tilepalette.bmp"));
    // Compared as the bridge's own byte form of a level, the same bytes that Export stores in the
    // codes property.
    EXPECT_EQ(TTmxBridge::LevelBytes(back), TTmxBridge::LevelBytes(level))
        << "part " << part << ", " << FirstDifference(back, level);
  }
}

TEST(TmxBridge, ExportIsAnOrdinaryTiledMap) {
  TRawLevel level;
  FillWithCodes(level, 2);
  // The palette path has a parent folder and a space in it, to show that Export writes it into the
  // image element as given.
  QXmlStreamReader xml(TTmxBridge::Export(level, "../art/tile palette.bmp"));
  std::map<std::string, std::map<std::string, std::string>> elements;
  std::string csv, codes;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) {
      continue;
    }
    // Entries are kept by element name, so a second element of the same name would merge into the
    // first one's entry and its values would win. The checks below count on one element of each
    // kind they look at.
    auto& attributes = elements[xml.name().toString().toStdString()];
    for (const auto& attribute : xml.attributes()) {
      attributes[attribute.name().toString().toStdString()] =
          attribute.value().toString().toStdString();
    }
    // The attributes have to be copied before this: readElementText moves the reader on to the end
    // tag, and the attributes of the start tag are gone by then.
    if (xml.name() == QLatin1StringView("data")) {
      csv = xml.readElementText().toStdString();
    }
  }
  // The loop also ends when the reader meets an error, so without this check a broken document
  // would pass for a short one.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(elements["map"]["orientation"], "orthogonal");
  EXPECT_EQ(elements["map"]["width"], "128");
  EXPECT_EQ(elements["map"]["height"], "90");
  EXPECT_EQ(elements["map"]["tilewidth"], "16");
  EXPECT_EQ(elements["map"]["tileheight"], "16");
  EXPECT_EQ(elements["map"]["infinite"], "0");
  EXPECT_EQ(elements["map"]["backgroundcolor"], "#000000");
  EXPECT_EQ(elements["tileset"]["firstgid"], "1");
  EXPECT_EQ(elements["tileset"]["tilecount"], "480");
  EXPECT_EQ(elements["tileset"]["columns"], "16");
  EXPECT_EQ(elements["image"]["source"], "../art/tile palette.bmp");
  EXPECT_EQ(elements["image"]["width"], "256");
  EXPECT_EQ(elements["image"]["height"], "480");
  EXPECT_EQ(elements["data"]["encoding"], "csv");
  EXPECT_EQ(elements["property"]["name"], TTmxBridge::CodesProperty);
  // The exact codes travel beside the tiles as base64 of the plain level bytes, without
  // compression.
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(elements["property"]["value"])),
            TTmxBridge::LevelBytes(level));
  // Compared as text, so the separators and line breaks of the layer data count as well as the
  // numbers.
  EXPECT_EQ(csv, CsvText(GidsOf(level)));
}

// A map edited in Tiled: cells given another tile take that tile's code, cleared cells code 0,
// and every other cell keeps its exact code.
TEST(TmxBridge, EditedCellsTakeTheirNewTile) {
  TRawLevel level;
  FillWithCodes(level, 0);
  // These cells are set before the gids are taken, so that the gids already describe them: 0x0045
  // gives 3, 0x4000 gives 1 and 0x3070 gives 0.
  level.SetCell(0, 0, 0x0045);  // tile 2 with low bits
  level.SetCell(1, 0, 0x4000);  // no tile: drawn as tile 0
  level.SetCell(2, 0, 0x3070);  // no tile, drawn black
  TGidList gids = GidsOf(level);
  TRawLevel expected = level;
  // The last three entries give cells 0, 1 and 2 the gid they already have. They stand for a cell
  // painted over with its own tile, which must not cost it its exact code.
  const std::map<int, std::uint32_t> edits = {{5, 3},   {6, 0}, {7, 400}, {8, 385},
                                              {9, 475}, {0, 3}, {1, 1},   {2, 0}};
  for (const auto& [cell, gid] : edits) {
    // A code is expected to change just where the tile does. Without this test cell 0 would be
    // expected to hold the plain code of its tile, and 0x0045 would be lost.
    if (gids[cell] != gid) {
      gids[cell] = gid;
      expected.Cells[cell] = gid == 0 ? 0 : TRawLevel::IndexToCode(static_cast<int>(gid) - 1);
    }
  }
  ASSERT_EQ(expected.GetCell(0, 0), 0x0045);  // unchanged tiles keep their low bits
  ASSERT_EQ(expected.GetCell(1, 0), 0x4000);
  ASSERT_EQ(expected.GetCell(2, 0), 0x3070);

  // Swaps the layer data alone, so the codes property still describes the level before the edits,
  // as it does after someone paints in Tiled. Import has to notice for each cell whether the
  // stored code still fits the tile. The 7 is the length of "</data>", so that the end tag goes
  // too.
  QByteArray tmx = TTmxBridge::Export(level, "tilepalette.bmp");
  const qsizetype start = tmx.indexOf("<data encoding=\"csv\">");
  const qsizetype end = tmx.indexOf("</data>");
  ASSERT_GT(start, 0);
  ASSERT_GT(end, start);
  tmx.replace(start, end + 7 - start, QByteArray::fromStdString(DataElement(gids, TEncoding::Csv)));
  const TRawLevel back = ImportOrFail(tmx);
  EXPECT_TRUE(SameCells(back, expected)) << FirstDifference(back, expected);
}

// Name becomes the last part of the test's name, which GoogleTest limits to letters, digits and
// underscores and wants unique within the suite.
struct TEncodingCase {
  const char* Name;
  TEncoding Encoding;
};

class TmxEncodings : public testing::TestWithParam<TEncodingCase> {};

// Tiled may save the layer in any of these; with the codes the level is exact, without them
// (a map made from scratch) every cell has the code of its tile.
TEST_P(TmxEncodings, ReadTheSameLevel) {
  TRawLevel level;
  FillWithCodes(level, 3);
  TMapParts parts;
  parts.Layers = Layer(DataElement(GidsOf(level), GetParam().Encoding));
  // First without stored codes, so that the result rests on the decoded gids alone; a decoding
  // mistake can't be hidden by the codes.
  const TRawLevel fromScratch = ImportOrFail(parts.Build());
  const TRawLevel expected = FromTiles(level);
  EXPECT_TRUE(SameCells(fromScratch, expected)) << FirstDifference(fromScratch, expected);

  // The same layer again, now with the codes beside it: the low bits that the gids can't carry
  // must come back.
  parts.Properties = CodesProperties(level);
  const TRawLevel exact = ImportOrFail(parts.Build());
  EXPECT_TRUE(SameCells(exact, level)) << FirstDifference(exact, level);
}

INSTANTIATE_TEST_SUITE_P(TmxBridge, TmxEncodings,
                         testing::Values(TEncodingCase{"Csv", TEncoding::Csv},
                                         TEncodingCase{"Base64", TEncoding::Base64},
                                         TEncodingCase{"Zlib", TEncoding::Zlib},
                                         TEncodingCase{"Gzip", TEncoding::Gzip},
                                         TEncodingCase{"TileElements", TEncoding::TileElements}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TmxBridge, FirstGidOfTheTilesetCounts) {
  TRawLevel level;
  FillWithCodes(level, 4);
  TGidList gids = GidsOf(level);
  for (std::uint32_t& gid : gids) {
    // With a firstgid of 10 the tiles run from gid 10 to 489, so gid 1 becomes 10 and 480 becomes
    // 489. Gid 0 means an empty cell whatever the firstgid is, and must not be moved.
    gid = gid == 0 ? 0 : gid + 9;
  }
  TMapParts parts;
  parts.Tilesets = PaletteTileset(10);
  parts.Layers = Layer(DataElement(gids, TEncoding::Csv));
  parts.Properties = CodesProperties(level);
  const TRawLevel back = ImportOrFail(parts.Build());
  EXPECT_TRUE(SameCells(back, level)) << FirstDifference(back, level);
}

// Hidden layers and layers in hidden groups are notes of the map maker and are left out.
TEST(TmxBridge, OnlyTheShownLayerIsRead) {
  TRawLevel level;
  FillWithCodes(level, 1);
  // If one of the hidden layers were read, the map would either have more than one tile layer or
  // show the same tile in all its cells; both would fail the test.
  const std::string hidden = DataElement(TGidList(LevelCells, 7), TEncoding::Csv);
  TMapParts parts;
  // A hidden layer, a layer that is visible itself but sits in a hidden group, an object group
  // without tiles, and the real layer inside a visible group. Import therefore has to go down into
  // groups and let a group's visibility count for what is in it.
  parts.Layers =
      Layer(hidden, " visible=\"0\"") + "<group id=\"3\" name=\"g\" visible=\"0\">" +
      Layer(hidden) + "</group>" +
      "<objectgroup id=\"4\" name=\"o\"><object id=\"1\" x=\"1\" y=\"2\"/></objectgroup>" +
      "<group id=\"5\" name=\"shown\">" + Layer(DataElement(GidsOf(level), TEncoding::Zlib)) +
      "</group>";
  const TRawLevel back = ImportOrFail(parts.Build());
  const TRawLevel expected = FromTiles(level);
  EXPECT_TRUE(SameCells(back, expected)) << FirstDifference(back, expected);
}

TEST(TmxBridge, ExternalTilesetIsReadThroughTheLoader) {
  TRawLevel level;
  FillWithCodes(level, 5);
  TMapParts parts;
  parts.Tilesets = "<tileset firstgid=\"1\" source=\"art/palette.tsx\"/>\n";
  parts.Layers = Layer(DataElement(GidsOf(level), TEncoding::Base64));
  parts.Properties = CodesProperties(level);
  QString asked;
  // The loader gets the source text and hands back the file's content. The external tileset has no
  // firstgid of its own: that stays on the element in the map that refers to it.
  const TTilesetLoader loader = [&asked](const QString& source, QByteArray& content, std::string&) {
    asked = source;
    content =
        "<?xml version=\"1.0\"?>\n<tileset version=\"1.8\" name=\"palette\" tilewidth=\"16\" "
        "tileheight=\"16\" tilecount=\"480\" columns=\"16\"><image source=\"p.bmp\" "
        "width=\"256\" height=\"480\"/></tileset>\n";
    return true;
  };
  const TRawLevel back = ImportOrFail(parts.Build(), loader);
  // The path arrives as the map writes it; finding the file it means is left to the loader.
  EXPECT_EQ(asked, "art/palette.tsx");
  EXPECT_TRUE(SameCells(back, level)) << FirstDifference(back, level);

  TRawLevel untouched;
  FillSentinel(untouched);
  const TRawLevel before = untouched;
  std::string error;
  // Without a loader an external tileset can't be read, so the map is refused with the advice to
  // embed it.
  EXPECT_FALSE(TTmxBridge::Import(parts.Build(), untouched, error));
  EXPECT_NE(error.find("embed it"), std::string::npos) << error;
  const TTilesetLoader failing = [](const QString&, QByteArray&, std::string& reason) {
    reason = "No such file or directory";
    return false;
  };
  EXPECT_FALSE(TTmxBridge::Import(parts.Build(), untouched, error, failing));
  // The error still holds the message of the call before. Comparing the whole text shows that
  // Import replaces it, and that the loader's own reason ends up in it.
  EXPECT_EQ(error, "the tileset file art/palette.tsx: No such file or directory");
  EXPECT_TRUE(SameCells(untouched, before));
}

// One map that must be refused. Name tells the rows apart in a failure message. Reason should be
// specific enough to show which check refused the map, since a map refused for another reason
// would prove nothing.
struct TRefusal {
  const char* Name;
  QByteArray Map;
  const char* Reason;  // a part of the error message
};

// The starting point of most refusals: a map that is read without error, from which a row changes
// one thing. Every cell has gid 1 and no codes are stored.
TMapParts ValidParts() {
  TMapParts parts;
  parts.Layers = Layer(DataElement(TGidList(LevelCells, 1), TEncoding::Csv));
  return parts;
}

// Takes the complete attribute text of the map element, so callers start from Map and change one
// attribute in it.
QByteArray WithMap(const std::string& attributes) {
  TMapParts parts = ValidParts();
  parts.MapAttributes = attributes;
  return parts.Build();
}

QByteArray WithTilesets(const std::string& tilesets) {
  TMapParts parts = ValidParts();
  parts.Tilesets = tilesets;
  return parts.Build();
}

QByteArray WithLayers(const std::string& layers) {
  TMapParts parts = ValidParts();
  parts.Layers = layers;
  return parts.Build();
}

// Cells are counted row by row, 128 to a row: cell 130 is 128 + 2, column 2 of row 1, which the
// message gives as (2, 1).
QByteArray WithGid(int cell, std::uint32_t gid) {
  TGidList gids(LevelCells, 1);
  gids[cell] = gid;
  return WithLayers(Layer(DataElement(gids, TEncoding::Csv)));
}

// Puts the text in as it stands, so that it can hold what a list of gids can't: words, empty
// fields, or too few or too many numbers.
std::string Csv(const std::string& text) {
  return Layer("<data encoding=\"csv\">" + text + "</data>");
}

// An empty compression leaves the attribute out altogether, which is how uncompressed base64 data
// is marked.
std::string Base64Data(const std::string& compression, const QByteArray& bytes) {
  return Layer("<data encoding=\"base64\"" +
               (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">" +
               bytes.toBase64().toStdString() + "</data>");
}

// Ones is the layer text of a map full of gid 1. Map is the attribute text of the map element, not
// a whole document.
const std::string Ones = CsvText(TGidList(LevelCells, 1));
const std::string Map = ValidParts().MapAttributes;

// Changes the first occurrence and no other. If the text to replace isn't there, replace throws
// std::out_of_range, so a row that no longer matches the helpers' text fails loudly instead of
// testing an unchanged map.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// A tileset as files from before Tiled 0.15 give it: no columns or tile count, only the image.
std::string OldTileset(const std::string& width, const std::string& height) {
  // The reader has to work the counts out from the image: 256 / 16 = 16 columns and 480 / 16 = 30
  // rows make 480 tiles. A side of 2147483647 gives 134217727 columns, and as many rows, whose
  // product needs 64 bits.
  return "<tileset firstgid=\"1\" name=\"old\" tilewidth=\"16\" tileheight=\"16\"><image "
         "source=\"p.bmp\" width=\"" +
         width + "\" height=\"" + height + "\"/></tileset>\n";
}

// ` a0="0" a1="1" ...`: that many attributes.
std::string Attributes(int count) {
  // The names differ because XML forbids an attribute to appear twice in an element; otherwise the
  // map would be refused as malformed, not as crowded.
  std::string attributes;
  for (int i = 0; i < count; ++i) {
    attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  return attributes;
}

// The map with a comment before its end that makes it exactly `size` bytes long.
QByteArray Padded(const QByteArray& document, const char* end, qsizetype size) {
  // The comment goes in front of the last end tag, so it stays inside the root element. It is
  // filled with 'x' because a comment may not contain "--".
  const qsizetype at = document.lastIndexOf(end);
  const qsizetype room = size - document.size() - 7;  // "<!--" and "-->"
  EXPECT_GE(room, 0);
  QByteArray padded = document;
  padded.insert(at, "<!--" + QByteArray(room, 'x') + "-->");
  EXPECT_EQ(padded.size(), size);
  return padded;
}

std::vector<TRefusal> Refusals() {
  // Four bytes for each of the 11520 cells, 46080 in all; the base64 rows cut, double or damage
  // these bytes.
  const QByteArray layerBytes = GidBytes(TGidList(LevelCells, 1));
  // The second argument chooses the wrapping: 15 for a zlib stream, 31 for gzip. Changing the byte
  // in the middle leaves the header whole, so the damage shows up during unpacking.
  QByteArray damagedZlib = Deflate(layerBytes, 15);
  damagedZlib[damagedZlib.size() / 2] =
      static_cast<char>(damagedZlib[damagedZlib.size() / 2] ^ 0x55);
  TMapParts badCodes = ValidParts();
  // Valid base64, but far too short to hold the codes of 11520 cells, so the refusal has to come
  // from what it decodes to.
  badCodes.Properties = std::string("<properties><property name=\"") + TTmxBridge::CodesProperty +
                        "\" value=\"AAAA\"/></properties>";
  TMapParts utf7 = ValidParts();
  utf7.Prolog = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n";
  // A count of '=' bytes sees none of these 80000 attributes, which is why the encoding itself has
  // to be refused.
  for (int i = 0; i < 80000; ++i) {
    utf7.MapAttributes += " b" + std::to_string(i) + "+AD0-\"1\"";  // +AD0- is '=' in UTF-7
  }
  // The bytes stay as they are and just the declaration names the other encoding: the declared
  // name alone is enough for a refusal.
  TMapParts ebcdic = ValidParts();
  ebcdic.Prolog = "<?xml version=\"1.0\" encoding=\"IBM037\"?>\n";
  TMapParts utf16 = ValidParts();
  utf16.Prolog = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
  // Really converted, unlike the two above. Each ASCII character then has a NUL byte beside it,
  // and the expected message names those bytes rather than the declared encoding.
  const QString utf16Text = QString::fromUtf8(utf16.Build());
  TMapParts dtd = ValidParts();
  dtd.Prolog += "<!DOCTYPE map [<!ENTITY w \"128\">]>\n";
  // Many rows sit one step past a limit. CrowdedLayer adds 61 attributes to the four that Layer
  // writes, 65 against the 64 allowed, and TooLarge is one byte over. The TooLittle rows hold
  // 23040 bytes, half a layer, in a stream that is complete in itself, so the unpacked size has to
  // be checked as well as the stream. The top bits of a gid are Tiled's flip and rotation flags,
  // which a level has no place for.
  return {
      {"Narrow", WithMap(Replaced(Map, "width=\"128\"", "width=\"100\"")), "100 x 90 tiles"},
      {"Tall", WithMap(Replaced(Map, "height=\"90\"", "height=\"91\"")), "128 x 91 tiles"},
      {"BigTiles", WithMap(Replaced(Map, "tilewidth=\"16\"", "tilewidth=\"32\"")),
       "32 x 16 pixels"},
      {"Infinite", WithMap(Replaced(Map, "infinite=\"0\"", "infinite=\"1\"")), "infinite"},
      {"Isometric", WithMap(Replaced(Map, "orthogonal", "isometric")), "isometric"},
      {"WidthNotANumber", WithMap(Replaced(Map, "width=\"128\"", "width=\"wide\"")),
       "not a whole number"},
      {"TilesetTooFewTiles", WithTilesets(PaletteTileset(1, "tilecount=\"479\" columns=\"16\"")),
       "479 tiles in 16 columns"},
      {"TilesetOtherColumns", WithTilesets(PaletteTileset(1, "tilecount=\"480\" columns=\"8\"")),
       "480 tiles in 8 columns"},
      {"TilesetSmallTiles",
       WithTilesets(Replaced(PaletteTileset(), "tilewidth=\"16\"", "tilewidth=\"8\"")),
       "8 x 16-pixel tiles"},
      {"TilesetSpacing",
       WithTilesets(PaletteTileset(1, "tilecount=\"480\" columns=\"16\" spacing=\"1\"")),
       "spacing 1"},
      {"ImageCollection",
       WithTilesets("<tileset firstgid=\"1\" name=\"c\" tilewidth=\"16\" tileheight=\"16\" "
                    "tilecount=\"480\" columns=\"0\"><tile id=\"0\"><image source=\"a.png\"/>"
                    "</tile></tileset>"),
       "480 tiles in 0 columns"},
      // The image's tile count used to overflow an int.
      {"OldTilesetHugeImage", WithTilesets(OldTileset("2147483647", "2147483647")),
       "18014398241046529 tiles in 134217727 columns"},
      {"OldTilesetNegativeImage", WithTilesets(OldTileset("-256", "480")),
       "gives its image a size of -256 x 480 pixels"},
      {"OldTilesetNarrowImage", WithTilesets(OldTileset("2147483647", "16")),
       "134217727 tiles in 134217727 columns"},
      {"TwoTilesets", WithTilesets(PaletteTileset(1) + PaletteTileset(481)),
       "more than one tileset"},
      {"NoTileset", WithTilesets(""), "no tileset"},
      {"FirstGidZero", WithTilesets(PaletteTileset(0)), "firstgid"},
      {"FlippedTile", WithGid(130, 0x80000001u), "(2, 1) is flipped or rotated"},
      {"RotatedTile", WithGid(5, 0x20000002u), "flipped or rotated"},
      {"GidPastTheTileset", WithGid(7, 481), "gid 481, which is in no tileset"},
      {"GidBelowFirstGid",
       [] {
         // Gid 9 would be a valid tile with a firstgid of 1. Here the tileset starts at 10, so the
         // lower end of its range has to be checked too.
         TMapParts parts = ValidParts();
         parts.Tilesets = PaletteTileset(10);
         parts.Layers = Layer(DataElement(TGidList(LevelCells, 9), TEncoding::Csv));
         return parts.Build();
       }(),
       "gid 9, which is in no tileset"},
      {"TwoShownLayers", WithLayers(Csv(Ones) + Csv(Ones)), "more than one tile layer"},
      {"EveryLayerHidden",
       WithLayers(Layer("<data encoding=\"csv\">" + Ones + "</data>", " visible=\"0\"") +
                  Layer("<data encoding=\"csv\">" + Ones + "</data>", " visible=\"0\"")),
       "hides every one"},
      {"NoLayer", WithLayers(""), "no tile layer"},
      {"DeepGroups", WithLayers([] {
         // Each turn wraps the groups so far in another one, 101 in all, one more than allowed.
         // The first "</group>" in the text closes the innermost group, so the layer lands at the
         // very bottom.
         std::string groups;
         for (int i = 0; i < 101; ++i) {
           groups = "<group id=\"9\" name=\"g\">" + groups + "</group>";
         }
         return Replaced(groups, "</group>", Csv(Ones) + "</group>");
       }()),
       "nests groups more than 100 deep"},
      {"SmallLayer", WithLayers(Replaced(Csv(Ones), "width=\"128\"", "width=\"64\"")),
       "64 x 90 tiles"},
      {"LayerWithoutData", WithLayers(Layer("")), "has no <data>"},
      {"CsvTooShort", WithLayers(Csv("1,2,3")), "holds 3 of 11520 cells"},
      {"CsvTooLong", WithLayers(Csv(Ones + ",1")), "more than 11520 cells"},
      {"CsvNegative", WithLayers(Csv("-1," + Ones.substr(3))), "not a tile number"},
      {"CsvWord", WithLayers(Csv(Replaced(Ones, "1,1", "1,x"))), "not a tile number"},
      {"CsvEmptyField", WithLayers(Csv(Replaced(Ones, "1,1", "1,,"))), "not a tile number"},
      {"CsvHuge", WithLayers(Csv("99999999999," + Ones.substr(3))), "not a tile number"},
      {"CsvCompressed",
       WithLayers(Layer("<data encoding=\"csv\" compression=\"zlib\">" + Ones + "</data>")),
       "names a compression"},
      {"UnknownEncoding", WithLayers(Layer("<data encoding=\"hex\">00</data>")),
       "encoding hex is unknown"},
      {"Zstd", WithLayers(Base64Data("zstd", "(\xb5/\xfd")), "zstd"},
      {"UnknownCompression", WithLayers(Base64Data("lzma", "x")), "compression lzma is unknown"},
      {"BadBase64", WithLayers(Layer("<data encoding=\"base64\">AA*A</data>")), "not valid base64"},
      {"Base64Short", WithLayers(Base64Data("", layerBytes.left(100))), "holds 100 of 46080 bytes"},
      {"ZlibDamaged", WithLayers(Base64Data("zlib", damagedZlib)), "zlib data"},
      {"GzipCutShort", WithLayers(Base64Data("gzip", Deflate(layerBytes, 31).left(40))),
       "damaged or cut short"},
      {"ZlibTooMuch", WithLayers(Base64Data("zlib", Deflate(layerBytes + layerBytes, 15))),
       "does not unpack to 11520 cells"},
      // Whole streams that end early: never taken for a layer with the rest made up.
      {"ZlibTooLittle", WithLayers(Base64Data("zlib", Deflate(layerBytes.left(23040), 15))),
       "zlib data does not unpack to 11520 cells"},
      {"GzipTooLittle", WithLayers(Base64Data("gzip", Deflate(layerBytes.left(23040), 31))),
       "gzip data does not unpack to 11520 cells"},
      {"ZlibOneByteShort", WithLayers(Base64Data("zlib", Deflate(layerBytes.chopped(1), 15))),
       "zlib data does not unpack to 11520 cells"},
      {"GzipEmpty", WithLayers(Base64Data("gzip", Deflate("", 31))),
       "gzip data does not unpack to 11520 cells"},
      {"ZlibTrailing", WithLayers(Base64Data("zlib", Deflate(layerBytes, 15) + "junk")),
       "goes on after its end"},
      {"Chunks",
       WithLayers(Layer("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"16\" "
                        "height=\"16\">1</chunk></data>")),
       "chunks"},
      {"TileElementsShort", WithLayers(Layer("<data><tile gid=\"1\"/></data>")), "holds 1 of"},
      {"DamagedCodes", badCodes.Build(), "is damaged"},
      {"DocumentType", dtd.Build(), "document type declaration"},
      // The XML reader's duplicate check is quadratic: 80000 attributes took 13 s.
      {"CrowdedLayer",
       WithLayers(Layer(DataElement(TGidList(LevelCells, 1), TEncoding::Csv), Attributes(61))),
       "the map has an element <layer> with more than 64 attributes"},
      {"CrowdedMap", WithMap(Map + Attributes(80000)),
       "the map has an element <map> with more than 64 attributes"},
      {"CrowdedStrayElement", WithLayers(Csv(Ones) + "<x" + Attributes(65) + "/>"),
       "element <x> with more than 64"},
      // The attributes are counted over the bytes: only encodings in which that sees them all.
      {"Utf7", utf7.Build(), "the map is in the encoding UTF-7; a map or tileset must be in UTF-8"},
      {"Ebcdic", ebcdic.Build(), "the map is in the encoding IBM037"},
      {"Utf16", QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2),
       "the map is not UTF-8 text: it holds NUL bytes, as UTF-16 does"},
      {"TooLarge", Padded(ValidParts().Build(), "</map>", TTmxBridge::MaxDocumentBytes + 1),
       "the map is 4194305 bytes, more than the 4 MiB (4194304 bytes) a map or tileset may have"},
      {"NotXml", "this is not a map", "not well-formed XML"},
      {"Empty", "", "ends too early"},
      {"CutShort", ValidParts().Build().left(3000), "ends too early"},
      {"OtherRoot", "<?xml version=\"1.0\"?><tileset/>", "root element is <tileset>"},
      {"ExtraRoot", ValidParts().Build() + "<map/>", "not well-formed XML"},
  };
}

TEST(TmxBridge, RefusesWhatIsNotALevel) {
  TRawLevel untouched;
  FillSentinel(untouched);
  const TRawLevel before = untouched;
  std::string error;
  // Proves that the unchanged map is read; otherwise every row below could be refused for a fault
  // they all share. The import overwrites the level, so the sentinel is put back afterwards.
  ASSERT_TRUE(TTmxBridge::Import(ValidParts().Build(), untouched, error)) << error;
  untouched = before;
  for (const TRefusal& refusal : Refusals()) {
    // Otherwise the message of the row before could satisfy the search when this row leaves none.
    error.clear();
    EXPECT_FALSE(TTmxBridge::Import(refusal.Map, untouched, error)) << refusal.Name;
    EXPECT_NE(error.find(refusal.Reason), std::string::npos)
        << refusal.Name << ": \"" << error << "\"";
    // A refused map must not change a single cell, however late in the reading the fault is found.
    EXPECT_TRUE(SameCells(untouched, before)) << refusal.Name;
  }
}

// Old tilesets, elements with as many attributes as allowed, and '=' where it is no attribute's:
// all read.
TEST(TmxBridge, ReadsWhatIsWithinTheLimits) {
  TRawLevel level;
  FillWithCodes(level, 2);
  const TGidList gids = GidsOf(level);
  TMapParts parts;
  parts.Layers = Layer(DataElement(gids, TEncoding::Csv), Attributes(60));  // 64 in all
  // Each run of 100 '=' is longer than the limit of 64, so a count that took those in values,
  // CDATA sections or comments for attributes would refuse the map. Both kinds of quotes are
  // covered. The exact codes follow in a properties element of their own and must still be found.
  parts.Properties = "<properties><property name=\"note\" value=\"" + std::string(100, '=') +
                     "\"/><property name=\"n2\" value='a=b=c'/>"
                     "<property name=\"n3\"><![CDATA[" +
                     std::string(100, '=') + "]]></property></properties>\n<!-- " +
                     std::string(100, '=') + " -->\n" + CodesProperties(level);
  parts.Tilesets = OldTileset("256", "480");
  const TRawLevel back = ImportOrFail(parts.Build());
  EXPECT_TRUE(SameCells(back, level)) << FirstDifference(back, level);

  // Exactly 4194304 bytes, the largest size allowed; the refusals have the same kind of map with
  // one byte more.
  const QByteArray largest = Padded(parts.Build(), "</map>", TTmxBridge::MaxDocumentBytes);
  EXPECT_TRUE(SameCells(ImportOrFail(largest), level));

  // No declaration, a UTF-8 byte order mark, and encodings that keep ASCII characters as single
  // bytes, so that counting attributes over the bytes works in all of them. The name of the
  // encoding may also be in small letters.
  for (const char* prolog :
       {"", "\xEF\xBB\xBF", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"}) {
    parts.Prolog = prolog;
    EXPECT_TRUE(SameCells(ImportOrFail(parts.Build()), level)) << prolog;
  }
}

// Text from the file that a message repeats is cut to 80 characters and an ellipsis, never in
// the middle of a character; the whole of it used to come back, 4 MB of it.
TEST(TmxBridge, MessagesCutWhatTheyRepeat) {
  const std::string x(100000, 'x');
  const std::string longName(1000, 'x');  // the XML reader refuses far longer element names
  // What should be left of any text longer than 80 characters: its first 80 and the ellipsis.
  const std::string cut = std::string(80, 'x') + "\u2026";
  const std::string ones = DataElement(TGidList(LevelCells, 1), TEncoding::Csv);
  // Leaves the layer open, so that a case can close it without data or put data in first.
  const auto named = [&](const std::string& name) {
    return "<layer id=\"1\" name=\"" + name + "\" width=\"128\" height=\"90\">";
  };
  TMapParts externalTileset = ValidParts();
  externalTileset.Tilesets = "<tileset firstgid=\"1\" source=\"" + x + "\"/>";
  // Expected is the whole message, not a part of it as in TRefusal, so that uncut text anywhere in
  // it would show. The length is counted in UTF-16 units: 79 letters and a character of two units
  // make 81, and a cut at 80 would halve the pair, so 79 letters and the ellipsis remain. A name
  // of exactly 80 stays whole, without an ellipsis.
  const struct {
    const char* Name;
    QByteArray Map;
    std::string Expected;
  } cases[] = {
      {"LayerWithoutData", WithLayers(named(x) + "</layer>"),
       "the layer \"" + cut + "\" has no <data>"},
      {"SecondLayer", WithLayers(Layer(ones) + named(x) + ones + "</layer>"),
       "the map shows more than one tile layer (\"" + cut + "\" is the second); hide all but one"},
      {"Tileset",
       WithTilesets(Replaced(PaletteTileset(1, "tilecount=\"30\" columns=\"16\""), "palette", x)),
       "the tileset \"" + cut + "\" has 30 tiles in 16 columns; the palette has 480 in 16"},
      {"Orientation", WithMap(Replaced(Map, "orthogonal", x)),
       "the map is " + cut + ", not orthogonal"},
      {"Encoding", WithLayers(Layer("<data encoding=\"" + x + "\">1</data>")),
       "the layer data's encoding " + cut + " is unknown"},
      {"Element", WithLayers(Layer("<data><" + longName + "/></data>")),
       "the layer data holds an element <" + cut + ">"},
      {"Root", QByteArray::fromStdString("<" + longName + "/>"),
       "the map is not a TMX map (its root element is <" + cut + ">)"},
      {"ExternalTileset", externalTileset.Build(),
       "the map's tileset is in a file of its own (" + cut + "); embed it in the map"},
      {"CrowdedElement", WithLayers(Csv(Ones) + "<" + x + Attributes(65) + "/>"),
       "the map has an element <" + cut + "> with more than 64 attributes"},
      // A character outside the BMP that the cut would split is left out whole.
      {"Surrogates",
       WithLayers(named(std::string(79, 'y') + "\U0001F600" + std::string(10, 'y')) + "</layer>"),
       "the layer \"" + std::string(79, 'y') + "\u2026\" has no <data>"},
      {"ShortNamesWhole", WithLayers(named(std::string(80, 'z')) + "</layer>"),
       "the layer \"" + std::string(80, 'z') + "\" has no <data>"},
  };
  for (const auto& c : cases) {
    TRawLevel level;
    std::string error;
    EXPECT_FALSE(TTmxBridge::Import(c.Map, level, error)) << c.Name;
    EXPECT_EQ(error, c.Expected) << c.Name;
  }
}

// The file readers take a map or tileset of exactly the largest size and refuse one byte more,
// saying the limit.
TEST(TmxBridge, FilesUpToTheLimitAreRead) {
  TTempDir dir;
  // The stream is a temporary that closes the file at the end of its statement, so the content is
  // complete on disk before the path is returned. Opening it again for the next case empties the
  // old file.
  const auto write = [&dir](const std::string& name, const QByteArray& content) {
    std::ofstream(dir.File(name), std::ios::binary).write(content.constData(), content.size());
    return dir.File(name);
  };
  TMapParts parts = ValidParts();
  // The source is a bare file name and the tileset is written into the map's own folder, so
  // ReadTmx has to look for it beside the map.
  parts.Tilesets = "<tileset firstgid=\"1\" source=\"p.tsx\"/>\n";
  const QByteArray tileset =
      "<tileset name=\"p\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"480\" "
      "columns=\"16\"><image source=\"p.bmp\" width=\"256\" height=\"480\"/></tileset>\n";
  constexpr qsizetype limit = TTmxBridge::MaxDocumentBytes;
  const std::string refused = "is larger than 4 MiB";
  // An empty Error stands for a map that must be read. The limit holds for each file by itself:
  // both may have the full size at once.
  const struct {
    const char* Name;
    qsizetype MapSize, TilesetSize;
    std::string Error;
  } cases[] = {
      {"BothAtTheLimit", limit, limit, ""},
      {"MapOneByteMore", limit + 1, limit, "" + refused},
      {"TilesetOneByteMore", limit, limit + 1, "the tileset file p.tsx: " + refused},
  };
  for (const auto& c : cases) {
    const std::string map = write("m.tmx", Padded(parts.Build(), "</map>", c.MapSize));
    write("p.tsx", Padded(tileset, "</tileset>", c.TilesetSize));
    TRawLevel level;
    FillSentinel(level);
    const TRawLevel before = level;
    std::string error;
    EXPECT_EQ(TLevelExport::ReadTmx(map, level, error), c.Error.empty()) << c.Name << ": " << error;
    EXPECT_EQ(error, c.Error) << c.Name;
    // A map full of gid 1 without stored codes gives the same cells as a fresh TRawLevel; a
    // refused one leaves the sentinel. Starting from the sentinel shows that the good case really
    // wrote them.
    EXPECT_TRUE(SameCells(level, c.Error.empty() ? TRawLevel() : before)) << c.Name;
  }
}

}  // namespace
