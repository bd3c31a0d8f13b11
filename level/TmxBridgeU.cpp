/*
 * Converts a level to a TMX map document and back. Export writes the exact cell codes as a base64
 * map property beside a CSV layer of tile numbers; Import reads both and keeps a stored code only
 * where the layer still shows the tile that code draws, so an edit made in a map editor wins.
 * Reading is one forward pass: checks on the raw bytes, then the root, the map's attributes, its
 * children, the rest of the document and finally the gids. A step that refuses returns false,
 * which ends the pass. The level's cells change only once the whole document is accepted.
 */
#include "level/TmxBridgeU.h"

#include <QStringConverter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The gid's top bits flip or rotate its tile; the level has no such thing.
constexpr std::uint32_t TransformBits = 0xF0000000u;
// One gid per level cell: 128 * 90 = 11520. The layer parsers accept exactly this many.
constexpr int LayerGids = LevelCells;
// Binary layer data holds four bytes per gid: 11520 * 4 = 46080 bytes.
constexpr int LayerBytes = LayerGids * 4;
constexpr int PaletteTiles = TTmxBridge::PaletteTiles;
constexpr int MaxGroupDepth = 100;

using TGids = std::vector<std::uint32_t>;

// The palette tile the editor draws for a code, or -1 where it draws none (black).
int ShownTile(std::int16_t code) {
  // The index can lie past the palette: code 0x30FF gives 384 + 255 = 639. It is never negative,
  // since CodeToIndex works on the unsigned code, so the upper bound is the only test needed.
  const int index = TRawLevel::CodeToIndex(code);
  return index < PaletteTiles ? index : -1;
}

// Just the four whitespace characters of XML, whatever the locale.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text from the file as a message repeats it: cut to a length a message can hold, never inside
// a surrogate pair.
std::string Echo(QStringView text) {
  if (text.size() <= TTmxBridge::MaxEchoedChars) {
    return text.toString().toStdString();
  }
  qsizetype length = TTmxBridge::MaxEchoedChars;
  // The unit at length - 1 is the last one kept. If it is a high surrogate, its low half lies just
  // past the cut, so the pair is dropped whole.
  if (text[length - 1].isHighSurrogate()) {
    --length;
  }
  return text.left(length).toString().toStdString() + "\u2026";
}

std::string Quoted(QStringView text) {
  return std::string("\"") + Echo(text) + "\"";
}

// An encoding whose bytes below 0x80 are always ASCII characters, so that a look at the bytes
// sees the markup. None declared means UTF-8.
bool IsAsciiBased(QStringView encoding) {
  if (encoding.isEmpty() ||
      encoding.compare(QLatin1StringView("US-ASCII"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  // An unknown name gives an empty optional, which equals neither value, so such an encoding is
  // refused.
  const auto known = QStringConverter::encodingForName(encoding.toLatin1().constData());
  return known == QStringConverter::Utf8 || known == QStringConverter::Latin1;
}

// The XML reader compares each attribute of an element with all the ones before it, so the
// count is taken from the bytes first: every '=' outside quotes inside a tag is one attribute.
// Comments and CDATA sections are skipped whole; anything odd is left for the reader to refuse.
class TMarkupScan {
 public:
  // Keeps pointers into the text and no copy, so the array must outlive the scan and stay
  // unchanged.
  explicit TMarkupScan(const QByteArray& text)
      : Next(text.constData()), End(text.constData() + text.size()) {}

  // The first tag with more than MaxAttributes attributes: true with its name.
  bool FindCrowdedTag(QByteArray& name) {
    while (SkipTo("<")) {
      if (Skipped("!--", "-->") || Skipped("![CDATA[", "]]>")) {
        continue;
      }
      // CountAttributes moves Next on to the end of the tag, so the start is kept here for cutting
      // out the name.
      const char* tag = Next;
      if (CountAttributes() > TTmxBridge::MaxAttributes) {
        name = TagName(tag);
        return true;
      }
    }
    return false;
  }

 private:
  // Leaves Next just behind the mark, or at End when the mark does not come any more, which ends
  // FindCrowdedTag's loop.
  bool SkipTo(std::string_view mark) {
    const std::string_view rest(Next, static_cast<std::size_t>(End - Next));
    const std::size_t at = rest.find(mark);
    Next = at == std::string_view::npos ? End : Next + at + mark.size();
    return at != std::string_view::npos;
  }
  // When the text at Next does not begin with the opening mark, Next stays where it is, so that
  // the next test looks at the same place. A section that is never closed sends Next to End.
  bool Skipped(std::string_view open, std::string_view close) {
    if (std::string_view(Next, static_cast<std::size_t>(End - Next)).substr(0, open.size()) !=
        open) {
      return false;
    }
    Next += open.size();
    SkipTo(close);
    return true;
  }
  // Up to the '>' that ends the tag.
  int CountAttributes() {
    // The variable quote holds the quote character that is open, or 0 outside a value. In
    // a="x=1>2" only the first '=' counts, and the '>' inside the value does not end the tag. Next
    // stops on the closing '>' or at End, and the search for the next tag goes on from there.
    int count = 0;
    for (char quote = 0; Next < End; ++Next) {
      const char c = *Next;
      if (quote != 0) {
        quote = c == quote ? 0 : quote;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=') {
        ++count;
      } else if (c == '>') {
        break;
      }
    }
    return count;
  }
  // Call it after CountAttributes: Next then marks the end of the scanned tag, and the name is
  // never read beyond it.
  QByteArray TagName(const char* tag) const {
    const char* end = tag;
    while (end < Next && !IsBlank(*end) && *end != '/' && *end != '>' && *end != '=') {
      ++end;
    }
    return QByteArray(tag, end - tag);
  }

  const char* Next;
  const char* End;
};

// Column and row of a cell index, as a message shows them: cell 130 is (2, 1), as 130 = 1 * 128 +
// 2.
std::string CellName(int cell) {
  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "(" + std::to_string(...).
  std::string name = "(";
  name += std::to_string(cell % LevelWidth);
  name += ", ";
  name += std::to_string(cell / LevelWidth);
  name += ")";
  return name;
}

// Tiled's own CSV layout: one map row per line, every line but the last ending in a comma.
QString CsvCells(const TRawLevel& level) {
  // The room reserved is for three digits and a comma per cell; the string grows by itself where
  // the line breaks need more.
  QString csv = QStringLiteral("\n");
  csv.reserve(LevelCells * 4);
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      csv += QString::number(TTmxBridge::CodeToGid(level.GetCell(col, row)));
      if (col < LevelWidth - 1 || row < LevelHeight - 1) {
        csv += QLatin1Char(',');
      }
    }
    csv += QLatin1Char('\n');
  }
  return csv;
}

QByteArray WithoutBlanks(const QByteArray& text) {
  QByteArray result;
  result.reserve(text.size());
  for (const char c : text) {
    if (!IsBlank(c)) {
      result += c;
    }
  }
  return result;
}

// Empty when the text holds anything but base64. Blanks are taken out first because the strict
// option refuses them too, and layer text is usually broken into lines and indented. The length is
// not judged here: empty text gives an empty array, so each caller compares the size with what it
// needs.
std::optional<QByteArray> StrictBase64(const QByteArray& text) {
  auto decoded =
      QByteArray::fromBase64Encoding(WithoutBlanks(text), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    return std::nullopt;
  }
  // A plain return would copy the bytes, since a member of a local variable is not moved by
  // itself.
  return std::move(decoded.decoded);
}

// Numbers separated by commas, blanks anywhere around them, one comma after the last allowed.
bool ParseCsv(const QByteArray& text, TGids& gids, std::string& error) {
  // Each turn of the loop below takes one number, the blanks after it and one comma. The blanks
  // before the first number are skipped ahead of the loop, those after a comma at the end of each
  // turn.
  gids.clear();
  gids.reserve(LayerGids);
  qsizetype i = 0;
  const qsizetype end = text.size();
  auto skipBlanks = [&] {
    while (i < end && IsBlank(text[i])) {
      ++i;
    }
  };
  skipBlanks();
  while (i < end) {
    std::uint64_t value = 0;
    const qsizetype start = i;
    // The limit on value stops the loop one digit after it passes 32 bits, long before 64 bits
    // could overflow: 4294967296 is read to its last digit and then refused below, and a longer
    // number stops earlier.
    while (i < end && text[i] >= '0' && text[i] <= '9' && value <= 0xFFFFFFFFu) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
    }
    // No digit was read when i is still at start: a sign, a letter or an empty field as in "1,,2".
    if (i == start || value > 0xFFFFFFFFu) {
      error = "the layer's CSV data holds something that is not a tile number";
      return false;
    }
    // Tested before the number is stored, so the list never grows past one layer however long the
    // text is.
    if (gids.size() == LayerGids) {
      error = "the layer's CSV data holds more than " + std::to_string(LayerGids) + " cells";
      return false;
    }
    gids.push_back(static_cast<std::uint32_t>(value));
    skipBlanks();
    if (i < end && text[i] != ',') {
      error = "the layer's CSV data holds something that is not a tile number";
      return false;
    }
    // Steps over the comma. At the end of the text there is none and i becomes end + 1, which is
    // harmless because each use of i is guarded by i < end. After a final comma i equals end and
    // the loop stops, which is how that comma is allowed.
    ++i;
    skipBlanks();
  }
  if (gids.size() != LayerGids) {
    error = "the layer's CSV data holds " + std::to_string(gids.size()) + " of " +
            std::to_string(LayerGids) + " cells";
    return false;
  }
  return true;
}

// A zlib or gzip stream that must unpack to exactly one layer; a bigger one stops there.
bool Inflate(const QByteArray& packed, bool gzip, QByteArray& bytes, std::string& error) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; without it a zlib
  // wrapper is expected. Neither setting accepts the other format.
  if (inflateInit2(&stream, gzip ? MAX_WBITS + 16 : MAX_WBITS) != Z_OK) {
    error = "the layer data cannot be unpacked (out of memory)";
    return false;
  }
  // One byte more than a layer, so that a stream that is too long shows itself by filling the
  // buffer. It also caps the output: whatever the stream would unpack to, at most 46081 bytes are
  // written.
  bytes.resize(LayerBytes + 1);
  // zlib declares its input pointer without const but only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
  stream.avail_out = static_cast<uInt>(bytes.size());
  // The whole input and the whole output buffer are offered in one call, so Z_STREAM_END is the
  // only result that means a complete stream.
  const int result = inflate(&stream, Z_FINISH);
  const bool full = stream.avail_out == 0;
  const bool trailing = stream.avail_in != 0;
  const uLong unpacked = stream.total_out;
  inflateEnd(&stream);
  const std::string data = std::string("the layer's ") + (gzip ? "gzip" : "zlib") + " data";
  if (result == Z_STREAM_END && trailing) {
    error = data + " goes on after its end";
    return false;
  }
  // Covers both wrong sizes: a stream that ends after 100 bytes, and one that fills the buffer
  // with 46081. What is left for the next test is a stream that stopped with neither its end
  // reached nor the buffer full.
  if ((result == Z_STREAM_END || full) && unpacked != static_cast<uLong>(LayerBytes)) {
    error = data + " does not unpack to " + std::to_string(LayerGids) + " cells";
    return false;
  }
  if (result != Z_STREAM_END) {
    error = data + " is damaged or cut short";
    return false;
  }
  // Drops the spare byte, so that the size is exactly one layer for the check in ReadBase64.
  bytes.resize(LayerBytes);
  return true;
}

// The array must hold LayerBytes bytes, which ReadBase64 checks before the call. Each gid is
// stored low byte first: 05 01 00 00 is 0x105, or 261. The bytes are widened to unsigned before
// the shifts, as a high byte shifted by 24 would not fit a signed int.
void GidsFromBytes(const QByteArray& bytes, TGids& gids) {
  gids.resize(LayerGids);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (int i = 0; i < LayerGids; ++i) {
    const unsigned char* p = data + 4 * i;
    gids[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

// One pass over a TMX document with QXmlStreamReader; the first reason for refusing it wins.
class TTmxReader {
 public:
  // The document and the loader are kept by reference and must outlive the reader.
  TTmxReader(const QByteArray& tmx, const TTilesetLoader& loadTileset)
      : Tmx(tmx), Xml(tmx), LoadTileset(loadTileset) {}

  // For one call per reader: neither the position in the document nor the counters are set back.
  bool Read(std::string& error);

  // The results, to be used only after Read has returned true. Gids are as the file has them, so a
  // tile's palette index is its gid less FirstGid, and 0 is an empty cell. Codes stays empty when
  // the map has no such property.
  int FirstGid = 0;
  TGids Gids;
  std::optional<QByteArray> Codes;

 private:
  // Returns false so that a check can refuse in a single return statement. A reason already
  // recorded is kept, as a later failure may only follow from the first.
  bool Fail(std::string reason) {
    if (Error.empty()) {
      Error = std::move(reason);
    }
    return false;
  }
  bool FailXml(QXmlStreamReader& xml, const std::string& what);
  bool CheckShape(const QByteArray& text, const std::string& what);
  bool FailStrayElement();
  bool OpenRoot(QXmlStreamReader& xml, const char* root, const std::string& what);
  bool CloseDocument(QXmlStreamReader& xml, const std::string& what);
  bool IntAttribute(const QXmlStreamReader& xml, const char* name, int fallback, int& value);
  bool ReadMapAttributes();
  bool ReadMapChildren(bool visible, int depth);
  bool ReadProperties();
  bool ReadTileset();
  bool ReadExternalTileset(const QString& source);
  bool ReadTilesetLayout(QXmlStreamReader& xml, const QString& name);
  bool ReadLayer(bool visible);
  bool ReadData(TGids& gids);
  bool ReadDataText(QByteArray& text);
  bool ReadTileElements(TGids& gids);
  bool ReadBase64(const QByteArray& text, const QString& compression, TGids& gids);
  bool TakeLayer(bool visible, TGids&& gids, const QString& name);
  bool CheckGids();

  const QByteArray& Tmx;
  QXmlStreamReader Xml;
  const TTilesetLoader& LoadTileset;
  std::string Error;
  int Tilesets = 0;
  int TileLayers = 0;
  int VisibleLayers = 0;
  // Used when no layer is shown, which CheckGids allows only if the map has a single tile layer.
  TGids FirstLayer;
  TGids VisibleLayer;
};

// The reader is a parameter because the error may come from the map or from a tileset file, which
// has a reader of its own.
bool TTmxReader::FailXml(QXmlStreamReader& xml, const std::string& what) {
  if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
    return Fail(what + " ends too early");
  }
  return Fail(what + " is not well-formed XML (line " + std::to_string(xml.lineNumber()) + ": " +
              Echo(xml.errorString()) + ")");
}

// Before the XML reader sees a document: one no real map comes near in size, or an element with
// more attributes than any map has, is refused at once.
bool TTmxReader::CheckShape(const QByteArray& text, const std::string& what) {
  // The order matters: the size is tested first so that the two scans never run over an oversized
  // document, and the NUL test comes before the tag scan, which only understands text whose markup
  // is plain ASCII bytes.
  constexpr qsizetype limit = TTmxBridge::MaxDocumentBytes;
  if (text.size() > limit) {
    return Fail(what + " is " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(limit / (1024 * 1024)) + " MiB (" + std::to_string(limit) +
                " bytes) a map or tileset may have");
  }
  // No XML text holds a NUL character, but UTF-16 and UTF-32 hold NUL bytes.
  if (text.contains('\0')) {
    return Fail(what + " is not UTF-8 text: it holds NUL bytes, as UTF-16 does");
  }
  QByteArray tag;
  if (TMarkupScan(text).FindCrowdedTag(tag)) {
    return Fail(what + " has an element <" + Echo(QString::fromUtf8(tag)) + "> with more than " +
                std::to_string(TTmxBridge::MaxAttributes) + " attributes");
  }
  return true;
}

// An element inside <data> where only text or <tile> belongs.
bool TTmxReader::FailStrayElement() {
  if (Xml.name() == QLatin1StringView("chunk")) {
    return Fail("the layer data comes in chunks, as in an infinite map");
  }
  return Fail("the layer data holds an element <" + Echo(Xml.name()) + ">");
}

// Moves to the root element. A document type declaration is refused outright: TMX has none,
// and its entities are the usual way to make a reader fetch files or blow up in size. So is an
// encoding in which the count of attributes over the bytes would not see every '=' (UTF-7,
// EBCDIC, any other the reader knows): Tiled writes UTF-8.
bool TTmxReader::OpenRoot(QXmlStreamReader& xml, const char* root, const std::string& what) {
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartDocument && !IsAsciiBased(xml.documentEncoding())) {
      return Fail(what + " is in the encoding " + Echo(xml.documentEncoding()) +
                  "; a map or tileset must be in UTF-8");
    }
    if (token == QXmlStreamReader::DTD) {
      return Fail(what + " has a document type declaration");
    }
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() != QLatin1StringView(root)) {
        return Fail(what + " is not a TMX " + root + " (its root element is <" + Echo(xml.name()) +
                    ">)");
      }
      // The reader stays on the root's start tag, where the caller can still read its attributes.
      return true;
    }
  }
  return FailXml(xml, what);  // not even a root element
}

// Reads on to the end so that anything after the root element is checked as well.
bool TTmxReader::CloseDocument(QXmlStreamReader& xml, const std::string& what) {
  while (!xml.atEnd()) {
    xml.readNext();
  }
  if (xml.hasError()) {
    return FailXml(xml, what);
  }
  return true;
}

// A missing attribute takes the fallback and succeeds; one that is present but empty, not a number
// or too large for an int is refused. The fallback thus decides what absence means: 0 for the
// map's size fails the comparison that follows, -1 for a tileset's columns marks them as not
// given, and the level's own size for a layer lets it pass.
bool TTmxReader::IntAttribute(const QXmlStreamReader& xml, const char* name, int fallback,
                              int& value) {
  const QXmlStreamAttributes attributes = xml.attributes();
  const QLatin1StringView key(name);
  if (!attributes.hasAttribute(key)) {
    value = fallback;
    return true;
  }
  bool ok = false;
  value = attributes.value(key).toInt(&ok);
  if (!ok) {
    return Fail(std::string("the <") + Echo(xml.name()) + "> attribute " + name +
                " is not a whole number");
  }
  return true;
}

bool TTmxReader::Read(std::string& error) {
  // Each step starts where the one before left the XML reader, so the order is fixed. CheckGids
  // comes last because it needs FirstGid and the count of shown layers, which are known only when
  // all the children have been read.
  const bool read = CheckShape(Tmx, "the map") && OpenRoot(Xml, "map", "the map") &&
                    ReadMapAttributes() && ReadMapChildren(true, 0) &&
                    CloseDocument(Xml, "the map") && CheckGids();
  if (!read) {
    error = Error.empty() ? "the map cannot be read" : Error;
  }
  return read;
}

bool TTmxReader::ReadMapAttributes() {
  const QXmlStreamAttributes attributes = Xml.attributes();
  const QStringView orientation = attributes.value(QLatin1StringView("orientation"));
  // A map that does not name its orientation is taken as orthogonal.
  if (!orientation.isEmpty() && orientation != QLatin1StringView("orthogonal")) {
    return Fail("the map is " + Echo(orientation) + ", not orthogonal");
  }
  if (attributes.value(QLatin1StringView("infinite")) == QLatin1StringView("1")) {
    return Fail("the map is infinite; the level is " + std::to_string(LevelWidth) + " x " +
                std::to_string(LevelHeight) + " tiles");
  }
  int width, height, tileWidth, tileHeight;
  if (!IntAttribute(Xml, "width", 0, width) || !IntAttribute(Xml, "height", 0, height) ||
      !IntAttribute(Xml, "tilewidth", 0, tileWidth) ||
      !IntAttribute(Xml, "tileheight", 0, tileHeight)) {
    return false;
  }
  if (width != LevelWidth || height != LevelHeight) {
    return Fail("the map is " + std::to_string(width) + " x " + std::to_string(height) +
                " tiles, not " + std::to_string(LevelWidth) + " x " + std::to_string(LevelHeight));
  }
  if (tileWidth != TileSize || tileHeight != TileSize) {
    return Fail("the map's tiles are " + std::to_string(tileWidth) + " x " +
                std::to_string(tileHeight) + " pixels, not 16 x 16");
  }
  return true;
}

// The children of <map> (depth 0) or of a <group>; a layer inside a hidden group is hidden too.
// Groups nest by recursion, so their depth is bounded: no map maker nests them this deep.
bool TTmxReader::ReadMapChildren(bool visible, int depth) {
  if (depth > MaxGroupDepth) {
    return Fail("the map nests groups more than " + std::to_string(MaxGroupDepth) + " deep");
  }
  // The loop ends at the parent's end tag or at an XML error. Every branch must leave the reader
  // at the end tag of its own element; otherwise the loop would end too early or take that
  // element's children for children of the map.
  while (Xml.readNextStartElement()) {
    // A view into the reader's text, good only until the reader moves on, so the name is matched
    // before a branch reads further.
    const QStringView name = Xml.name();
    // Only "0" hides; without the attribute the element is shown.
    const bool shown =
        visible && Xml.attributes().value(QLatin1StringView("visible")) != QLatin1StringView("0");
    bool ok = true;
    // Only the map's own properties can carry the codes; those of a group are skipped like other
    // unused elements.
    if (name == QLatin1StringView("properties") && depth == 0) {
      ok = ReadProperties();
    } else if (name == QLatin1StringView("tileset")) {
      ok = ReadTileset();
    } else if (name == QLatin1StringView("layer")) {
      ok = ReadLayer(shown);
    } else if (name == QLatin1StringView("group")) {
      ok = ReadMapChildren(shown, depth + 1);
    } else {
      Xml.skipCurrentElement();  // object groups, image layers, editor settings
    }
    if (!ok) {
      return false;
    }
  }
  // The end tag and an error both end the loop, so the error has to be asked for.
  return !Xml.hasError() || FailXml(Xml, "the map");
}

bool TTmxReader::ReadProperties() {
  while (Xml.readNextStartElement()) {
    const QXmlStreamAttributes attributes = Xml.attributes();
    if (Xml.name() != QLatin1StringView("property") ||
        attributes.value(QLatin1StringView("name")) !=
            QLatin1StringView(TTmxBridge::CodesProperty)) {
      Xml.skipCurrentElement();
      continue;
    }
    // Tiled writes a value with line breaks as the element's text instead of the attribute.
    const QString value = attributes.hasAttribute(QLatin1StringView("value"))
                              ? attributes.value(QLatin1StringView("value")).toString()
                              : Xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    // Reading the element's text has already moved the reader to the end tag. With the attribute
    // it is still on the start tag and must be moved there, or the loop would stop in the wrong
    // place.
    if (attributes.hasAttribute(QLatin1StringView("value"))) {
      Xml.skipCurrentElement();
    }
    // A character outside Latin-1 becomes '?', which is not in the base64 alphabet, so it is
    // refused and not lost. If the property appears twice, the last one counts.
    Codes = StrictBase64(value.toLatin1());
    // SetLevelBytes relies on this exact size and does not check it again.
    if (!Codes || Codes->size() != WorldFileSize) {
      return Fail(std::string("the map property ") + TTmxBridge::CodesProperty +
                  " is damaged: it must be the base64 of " + std::to_string(WorldFileSize) +
                  " bytes");
    }
  }
  return !Xml.hasError() || FailXml(Xml, "the map");
}

bool TTmxReader::ReadTileset() {
  if (++Tilesets > 1) {
    return Fail("the map has more than one tileset; the level's tiles come from one palette");
  }
  if (!IntAttribute(Xml, "firstgid", 0, FirstGid)) {
    return false;
  }
  // A firstgid of 0 would clash with gid 0, the empty cell. A missing attribute arrives here as 0
  // as well.
  if (FirstGid < 1) {
    return Fail("the map's tileset has no valid firstgid");
  }
  const QXmlStreamAttributes attributes = Xml.attributes();
  if (attributes.hasAttribute(QLatin1StringView("source"))) {
    const QString source = attributes.value(QLatin1StringView("source")).toString();
    // The source has been copied out by now, so the reader may move to the tileset's end tag,
    // where ReadMapChildren expects it.
    Xml.skipCurrentElement();
    return ReadExternalTileset(source);
  }
  return ReadTilesetLayout(Xml, attributes.value(QLatin1StringView("name")).toString());
}

// Reads the tileset from its own document with a second XML reader; the map's reader is not
// touched. The loader supplies the bytes, and its reason for failing goes into the message behind
// the file's name.
bool TTmxReader::ReadExternalTileset(const QString& source) {
  const std::string what = "the tileset file " + Echo(source);
  if (!LoadTileset) {
    return Fail("the map's tileset is in a file of its own (" + Echo(source) +
                "); embed it in the map");
  }
  QByteArray content;
  std::string reason;
  if (!LoadTileset(source, content, reason)) {
    return Fail(what + ": " + reason);
  }
  // The file passes the same checks on its raw bytes as the map before a reader parses it.
  if (!CheckShape(content, what)) {
    return false;
  }
  QXmlStreamReader tsx(content);
  if (!OpenRoot(tsx, "tileset", what)) {
    return false;
  }
  const QString name = tsx.attributes().value(QLatin1StringView("name")).toString();
  // ReadTilesetLayout stops at the tileset's end tag. Only here is that the end of a document, so
  // only here must the rest be checked; after an embedded tileset the map goes on.
  return ReadTilesetLayout(tsx, name) && CloseDocument(tsx, what);
}

// The tileset must cut its image exactly as the palette is cut, whatever the image is called.
bool TTmxReader::ReadTilesetLayout(QXmlStreamReader& xml, const QString& name) {
  const std::string what = "the tileset " + Quoted(name);
  int tileWidth, tileHeight, spacing, margin, columns, count;
  // Read before the loop below, since the attributes belong to the element the reader stands on.
  // The -1 tells columns and tilecount that are not given from any count a file would sensibly
  // state.
  if (!IntAttribute(xml, "tilewidth", 0, tileWidth) ||
      !IntAttribute(xml, "tileheight", 0, tileHeight) ||
      !IntAttribute(xml, "spacing", 0, spacing) || !IntAttribute(xml, "margin", 0, margin) ||
      !IntAttribute(xml, "columns", -1, columns) || !IntAttribute(xml, "tilecount", -1, count)) {
    return false;
  }
  int imageWidth = 0, imageHeight = 0;
  // Only the image's size is of interest, for the case where the counts are missing. The whole
  // element is read in any case, so that an embedded tileset leaves the map's reader at its end
  // tag.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1StringView("image") &&
        (!IntAttribute(xml, "width", 0, imageWidth) ||
         !IntAttribute(xml, "height", 0, imageHeight))) {
      return false;
    }
    xml.skipCurrentElement();
  }
  if (xml.hasError()) {
    return FailXml(xml, what);
  }
  if (tileWidth != TileSize || tileHeight != TileSize || spacing != 0 || margin != 0) {
    return Fail(what + " cuts " + std::to_string(tileWidth) + " x " + std::to_string(tileHeight) +
                "-pixel tiles with spacing " + std::to_string(spacing) + " and margin " +
                std::to_string(margin) + "; the palette has 16 x 16 tiles with neither");
  }
  // Files from before Tiled 0.15 give only the image's size, which may be any int: the count
  // is taken in 64 bits, where even the largest image's cannot overflow.
  if ((columns < 0 || count < 0) && (imageWidth < 0 || imageHeight < 0)) {
    return Fail(what + " gives its image a size of " + std::to_string(imageWidth) + " x " +
                std::to_string(imageHeight) + " pixels");
  }
  // A count the file states is taken as it is; a missing one follows from the image. An image of
  // 256 x 480 pixels gives 256 / 16 = 16 columns and 480 / 16 = 30 rows, so 480 tiles. Pixels
  // beyond the last whole tile do not count.
  const std::int64_t tileColumns = columns < 0 ? imageWidth / TileSize : columns;
  const std::int64_t tiles = count < 0 ? tileColumns * (imageHeight / TileSize) : count;
  if (tileColumns != PaletteColumns || tiles != PaletteTiles) {
    return Fail(what + " has " + std::to_string(tiles) + " tiles in " +
                std::to_string(tileColumns) + " columns; the palette has 480 in 16");
  }
  return true;
}

bool TTmxReader::ReadLayer(bool visible) {
  // Copied, because the messages below need the name after the reader has moved on.
  const QString name = Xml.attributes().value(QLatin1StringView("name")).toString();
  int width, height;
  // A layer without a size is assumed to have the level's; the count of cells in its data is
  // checked in any case.
  if (!IntAttribute(Xml, "width", LevelWidth, width) ||
      !IntAttribute(Xml, "height", LevelHeight, height)) {
    return false;
  }
  if (width != LevelWidth || height != LevelHeight) {
    return Fail("the layer " + Quoted(name) + " is " + std::to_string(width) + " x " +
                std::to_string(height) + " tiles, not " + std::to_string(LevelWidth) + " x " +
                std::to_string(LevelHeight));
  }
  TGids gids;
  bool hasData = false;
  while (Xml.readNextStartElement()) {
    if (Xml.name() != QLatin1StringView("data")) {
      Xml.skipCurrentElement();
      continue;
    }
    if (hasData) {
      return Fail("the layer " + Quoted(name) + " has more than one <data>");
    }
    hasData = true;
    if (!ReadData(gids)) {
      return false;
    }
  }
  if (Xml.hasError()) {
    return FailXml(Xml, "the map");
  }
  if (!hasData) {
    return Fail("the layer " + Quoted(name) + " has no <data>");
  }
  // Hidden layers get here too, so damaged data in one of them refuses the map as well.
  return TakeLayer(visible, std::move(gids), name);
}

bool TTmxReader::ReadData(TGids& gids) {
  const QXmlStreamAttributes attributes = Xml.attributes();
  const QString encoding = attributes.value(QLatin1StringView("encoding")).toString();
  const QString compression = attributes.value(QLatin1StringView("compression")).toString();
  // No encoding means one element per cell. The two attributes were copied to strings above
  // because reading the content moves the reader.
  if (encoding.isEmpty()) {
    return ReadTileElements(gids);
  }
  if (encoding != QLatin1StringView("csv") && encoding != QLatin1StringView("base64")) {
    return Fail("the layer data's encoding " + Echo(encoding) + " is unknown");
  }
  if (encoding == QLatin1StringView("csv") && !compression.isEmpty()) {
    return Fail("the layer's CSV data names a compression");
  }
  QByteArray text;
  if (!ReadDataText(text)) {
    return false;
  }
  if (encoding == QLatin1StringView("csv")) {
    std::string reason;
    return ParseCsv(text, gids, reason) || Fail(reason);
  }
  return ReadBase64(text, compression, gids);
}

// The text of <data>; a <chunk> in it belongs to an infinite map.
bool TTmxReader::ReadDataText(QByteArray& text) {
  // The text can arrive in several pieces, for instance around a comment or a CDATA section, so
  // they are joined until the end tag. As any start tag is refused, the first end tag is that of
  // the data element itself.
  QString content;
  while (!Xml.atEnd()) {
    const auto token = Xml.readNext();
    if (token == QXmlStreamReader::Characters) {
      content += Xml.text();
    } else if (token == QXmlStreamReader::EndElement) {
      // A character outside Latin-1 becomes '?', which neither the CSV nor the base64 parser
      // accepts.
      text = content.toLatin1();
      return true;
    } else if (token == QXmlStreamReader::StartElement) {
      return FailStrayElement();
    }
  }
  return FailXml(Xml, "the map");
}

// The oldest layout: one <tile gid="..."/> per cell.
bool TTmxReader::ReadTileElements(TGids& gids) {
  gids.clear();
  while (Xml.readNextStartElement()) {
    if (Xml.name() != QLatin1StringView("tile")) {
      return FailStrayElement();
    }
    const QStringView text = Xml.attributes().value(QLatin1StringView("gid"));
    bool ok = true;
    // A tile element without a gid, or with an empty one, is an empty cell.
    const std::uint32_t gid = text.isEmpty() ? 0u : text.toUInt(&ok);
    if (!ok) {
      return Fail("a <tile> of the layer has a gid that is not a tile number");
    }
    // Tested before the gid is stored, so that the list stays within one layer.
    if (gids.size() == LayerGids) {
      return Fail("the layer data holds more than " + std::to_string(LayerGids) + " cells");
    }
    gids.push_back(gid);
    Xml.skipCurrentElement();
  }
  if (Xml.hasError()) {
    return FailXml(Xml, "the map");
  }
  if (gids.size() != LayerGids) {
    return Fail("the layer data holds " + std::to_string(gids.size()) + " of " +
                std::to_string(LayerGids) + " cells");
  }
  return true;
}

bool TTmxReader::ReadBase64(const QByteArray& text, const QString& compression, TGids& gids) {
  const std::optional<QByteArray> packed = StrictBase64(text);
  if (!packed) {
    return Fail("the layer data is not valid base64");
  }
  QByteArray bytes;
  std::string reason;
  if (compression.isEmpty()) {
    bytes = *packed;
  } else if (compression == QLatin1StringView("zlib") || compression == QLatin1StringView("gzip")) {
    if (!Inflate(*packed, compression == QLatin1StringView("gzip"), bytes, reason)) {
      return Fail(reason);
    }
  } else if (compression == QLatin1StringView("zstd")) {
    return Fail("the layer data is compressed with zstd; save the map with zlib, gzip or none");
  } else {
    return Fail("the layer data's compression " + Echo(compression) + " is unknown");
  }
  // Unpacked data already has this size, as Inflate accepts no other. The check is needed for
  // uncompressed data, and GidsFromBytes depends on it.
  if (bytes.size() != LayerBytes) {
    return Fail("the layer data holds " + std::to_string(bytes.size()) + " of " +
                std::to_string(LayerBytes) + " bytes");
  }
  GidsFromBytes(bytes, gids);
  return true;
}

// Hidden layers are the map maker's notes; more than one shown layer would be lost in the level.
bool TTmxReader::TakeLayer(bool visible, TGids&& gids, const QString& name) {
  ++TileLayers;
  if (visible && ++VisibleLayers > 1) {
    return Fail("the map shows more than one tile layer (" + Quoted(name) +
                " is the second); hide all but one");
  }
  // Copied and not moved: if the first layer is also the shown one, its gids are needed again just
  // below.
  if (TileLayers == 1) {
    FirstLayer = gids;
  }
  if (visible) {
    VisibleLayer = std::move(gids);
  }
  return true;
}

bool TTmxReader::CheckGids() {
  if (Tilesets == 0) {
    return Fail("the map has no tileset");
  }
  if (TileLayers == 0) {
    return Fail("the map has no tile layer");
  }
  if (TileLayers > 1 && VisibleLayers == 0) {
    return Fail("the map hides every one of its tile layers; show the one to import");
  }
  // The shown layer wins. With none shown the map has exactly one tile layer here, as the test
  // above refused the other case, and that one is imported although it is hidden.
  Gids = VisibleLayers == 1 ? std::move(VisibleLayer) : std::move(FirstLayer);
  for (int cell = 0; cell < LayerGids; ++cell) {
    const std::uint32_t gid = Gids[cell];
    // Tested before the range: a flag in the top bits makes the gid huge, and the message would
    // then wrongly speak of a missing tileset.
    if ((gid & TransformBits) != 0) {
      return Fail("the tile at " + CellName(cell) + " is flipped or rotated");
    }
    // The first comparison keeps the unsigned subtraction in the second from wrapping round. With
    // a firstgid of 1 and 480 tiles, gids 1 to 480 pass. Import relies on this when it turns a gid
    // into a tile index.
    if (gid != 0 && (gid < static_cast<std::uint32_t>(FirstGid) ||
                     gid - static_cast<std::uint32_t>(FirstGid) >= PaletteTiles)) {
      return Fail("the tile at " + CellName(cell) + " has gid " + std::to_string(gid) +
                  ", which is in no tileset");
    }
  }
  return true;
}

// ---- Writing ------------------------------------------------------------------------------------

using TAttributes = std::initializer_list<std::pair<const char*, QString>>;

QString Number(int value) {
  return QString::number(value);
}

// The writer adds attributes to the element begun last, so this must follow directly on the call
// that starts the element, before any text or child is written.
void WriteAttributes(QXmlStreamWriter& xml, TAttributes attributes) {
  for (const auto& [name, value] : attributes) {
    xml.writeAttribute(QLatin1StringView(name), value);
  }
}

// Keeps the exact codes, which the layer cannot express. The 23040 bytes become 23040 / 3 * 4 =
// 30720 characters of base64.
void WriteCodes(QXmlStreamWriter& xml, const QByteArray& levelBytes) {
  xml.writeStartElement("properties");
  xml.writeEmptyElement("property");
  WriteAttributes(xml, {{"name", TTmxBridge::CodesProperty},
                        {"value", QString::fromLatin1(levelBytes.toBase64())}});
  // Closes the properties element; the property was written as an empty element and needs no end.
  xml.writeEndElement();
}

// What is written here has to satisfy ReadTilesetLayout, or an exported map could not be imported
// again. The firstgid of 1 belongs with CodeToGid, which adds one to the tile index.
void WritePaletteTileset(QXmlStreamWriter& xml, const QString& paletteSource) {
  xml.writeStartElement("tileset");
  WriteAttributes(xml, {{"firstgid", "1"},
                        {"name", "tilepalette"},
                        {"tilewidth", Number(TileSize)},
                        {"tileheight", Number(TileSize)},
                        {"tilecount", Number(PaletteTiles)},
                        {"columns", Number(PaletteColumns)}});
  xml.writeEmptyElement("image");
  WriteAttributes(xml, {{"source", paletteSource},
                        {"width", Number(TTmxBridge::PaletteWidth)},
                        {"height", Number(TTmxBridge::PaletteHeight)}});
  xml.writeEndElement();
}

// No visible attribute is written, so the layer counts as shown when it is read back. Its id must
// stay below the nextlayerid that Export writes.
void WriteLayer(QXmlStreamWriter& xml, const TRawLevel& level) {
  xml.writeStartElement("layer");
  WriteAttributes(xml, {{"id", "1"},
                        {"name", "Level"},
                        {"width", Number(LevelWidth)},
                        {"height", Number(LevelHeight)}});
  xml.writeStartElement("data");
  xml.writeAttribute("encoding", "csv");
  xml.writeCharacters(CsvCells(level));
  xml.writeEndElement();
  xml.writeEndElement();
}

}  // namespace

// Tile 0 becomes gid 1, and a code that draws nothing becomes -1 + 1 = 0, the empty cell. Several
// codes can share a gid: 0x0000 and 0x001F both draw tile 0.
std::uint32_t TTmxBridge::CodeToGid(std::int16_t code) {
  return static_cast<std::uint32_t>(ShownTile(code) + 1);
}

// The cells row after row, low byte first: code 0x3005 is stored as 05 30.
QByteArray TTmxBridge::LevelBytes(const TRawLevel& level) {
  QByteArray bytes(WorldFileSize, '\0');
  for (int i = 0; i < LevelCells; ++i) {
    const auto code = static_cast<std::uint16_t>(level.Cells[i]);
    bytes[2 * i] = static_cast<char>(code & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(code >> 8);
  }
  return bytes;
}

// The inverse of LevelBytes. The array must hold WorldFileSize bytes, as nothing is checked here.
void TTmxBridge::SetLevelBytes(TRawLevel& level, const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
  }
}

QByteArray TTmxBridge::Export(const TRawLevel& level, const QString& paletteSource) {
  QByteArray tmx;
  QXmlStreamWriter xml(&tmx);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  xml.writeStartElement("map");
  // Black behind cells without a tile, as the editor paints them.
  WriteAttributes(xml, {{"version", "1.8"},
                        {"orientation", "orthogonal"},
                        {"renderorder", "right-down"},
                        {"width", Number(LevelWidth)},
                        {"height", Number(LevelHeight)},
                        {"tilewidth", Number(TileSize)},
                        {"tileheight", Number(TileSize)},
                        {"infinite", "0"},
                        {"backgroundcolor", "#000000"},
                        {"nextlayerid", "2"},
                        {"nextobjectid", "1"}});
  WriteCodes(xml, LevelBytes(level));
  WritePaletteTileset(xml, paletteSource);
  WriteLayer(xml, level);
  xml.writeEndElement();
  xml.writeEndDocument();
  return tmx;
}

bool TTmxBridge::Import(const QByteArray& tmx, TRawLevel& level, std::string& error,
                        const TTilesetLoader& loadTileset) {
  TTmxReader reader(tmx, loadTileset);
  if (!reader.Read(error)) {
    return false;
  }
  // A level of its own for the codes from the property, so that the caller's level is not touched
  // until each cell has been decided.
  TRawLevel stored;
  if (reader.Codes) {
    SetLevelBytes(stored, *reader.Codes);
  }
  for (int cell = 0; cell < LevelCells; ++cell) {
    const std::uint32_t gid = reader.Gids[cell];
    // An empty cell becomes -1, the value ShownTile gives for a code that draws nothing, so the
    // two can be compared directly.
    const int tile = gid == 0 ? -1 : static_cast<int>(gid) - reader.FirstGid;
    const std::int16_t code = stored.Cells[cell];
    // The code is kept if the layer still shows its tile. Code 0x0025 draws tile 1, as 0x25 / 32 =
    // 1; if the layer shows tile 1, the cell keeps 0x0025, whereas IndexToCode(1) would give
    // 0x0020. If the layer shows another tile, the cell was changed outside and its stored code is
    // out of date.
    if (reader.Codes && ShownTile(code) == tile) {
      level.Cells[cell] = code;
    } else {
      level.Cells[cell] = tile < 0 ? 0 : TRawLevel::IndexToCode(tile);
    }
  }
  error.clear();
  return true;
}
