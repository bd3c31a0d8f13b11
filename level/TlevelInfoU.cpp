#include "level/TlevelInfoU.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr int ObjectTiles = 96;

// "0x%04X", without a format string to read for each of a summary's hundreds of codes.
std::string Hex(std::uint16_t code) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  return {'0',
          'x',
          Digits[code >> 12],
          Digits[(code >> 8) & 0xF],
          Digits[(code >> 4) & 0xF],
          Digits[code & 0xF]};
}

void AppendNumber(std::string& text, std::size_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

// JSON text laid out as QJsonDocument lays it out, byte for byte, indented or compact (an
// object's keys come in the order given, which is the order Qt sorts them in). Building the
// document out of Qt's values would cost a summary twenty times what counting the cells does.
class TJsonText {
 public:
  // `expected`: about how long the compact text will be, so that it grows only once or twice.
  TJsonText(bool compact, std::size_t expected) : Compact(compact) {
    Text.reserve(compact ? expected : 6 * expected);
  }

  void Open(char bracket) {
    Text += bracket;
    if (!Compact) {
      Text += '\n';
    }
    Counts.push_back(0);
  }
  void Close(char bracket) {
    const bool empty = Counts.back() == 0;
    Counts.pop_back();
    if (!empty && !Compact) {
      Text += '\n';
    }
    Indent();
    Text += bracket;
  }
  // Before each element of an array.
  void Element() {
    Separate();
    Indent();
  }
  void Key(const char* key) {
    Element();
    Text += '"';
    Text += key;
    Text += Compact ? "\":" : "\": ";
  }
  void Number(long long value) {
    char digits[24];
    Text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void Raw(const std::string& value) { Text += value; }
  QByteArray Done() {
    if (!Compact) {
      Text += '\n';
    }
    return QByteArray(Text.data(), static_cast<qsizetype>(Text.size()));
  }

 private:
  void Separate() {
    if (Counts.back()++ > 0) {
      Text += Compact ? "," : ",\n";
    }
  }
  void Indent() {
    if (!Compact) {
      Text.append(4 * Counts.size(), ' ');
    }
  }

  bool Compact;
  std::string Text;
  std::vector<int> Counts;  // the elements of each container open, outermost first
};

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
  std::uint16_t* const table = counts.data();
  std::vector<std::uint16_t> used;
  std::vector<std::pair<int, int>> places[ObjectTiles];
  for (int row = 0; row < LevelHeight; ++row) {
    for (int col = 0; col < LevelWidth; ++col) {
      const auto value = static_cast<std::uint16_t>(level.GetCell(col, row));
      if (table[value]++ == 0) {
        used.push_back(value);
      }
      if (const unsigned object = value - 0x3000u; object < ObjectTiles) {
        places[object].emplace_back(col, row);
      }
    }
  }
  std::sort(used.begin(), used.end());
  for (const std::uint16_t value : used) {
    const int count = table[value];
    table[value] = 0;
    Codes.emplace_hint(Codes.end(), value, count);
    switch (KindOf(static_cast<std::int16_t>(value))) {
      case TCodeKind::Background:
        Backgrounds += count;
        break;
      case TCodeKind::Object:
        Objects += count;
        ObjectCells.emplace_hint(ObjectCells.end(), value, std::move(places[value - 0x3000u]));
        break;
      case TCodeKind::NoTile:
        NoTiles += count;
        break;
    }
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
  TJsonText json(format == QJsonDocument::Compact,
                 256 + name.size() + 48 * Codes.size() + 12 * static_cast<std::size_t>(Objects));
  json.Open('{');
  json.Key("cells");
  json.Number(LevelCells);
  json.Key("codes");
  json.Open('[');
  for (const auto& [code, count] : Codes) {
    json.Element();
    json.Open('{');
    json.Key("code");
    json.Raw('"' + Hex(code) + '"');
    json.Key("count");
    json.Number(count);
    json.Key("value");
    json.Number(code);
    json.Close('}');
  }
  json.Close(']');
  json.Key("kinds");
  json.Open('{');
  json.Key("background");
  json.Number(Backgrounds);
  json.Key("noTile");
  json.Number(NoTiles);
  json.Key("object");
  json.Number(Objects);
  json.Close('}');
  json.Key("level");
  // Escaped as Qt escapes it, and a name that is no UTF-8 made into one as Qt makes it.
  const QByteArray quoted =
      QJsonDocument(QJsonArray{QString::fromStdString(name)}).toJson(QJsonDocument::Compact);
  json.Raw(quoted.mid(1, quoted.size() - 2).toStdString());
  json.Key("objects");
  json.Open('[');
  for (const auto& [code, cells] : ObjectCells) {
    json.Element();
    json.Open('{');
    json.Key("cells");
    json.Open('[');
    for (const auto& [col, row] : cells) {
      json.Element();
      json.Open('[');
      json.Element();
      json.Number(col);
      json.Element();
      json.Number(row);
      json.Close(']');
    }
    json.Close(']');
    json.Key("code");
    json.Raw('"' + Hex(code) + '"');
    json.Key("tile");
    json.Number(TRawLevel::CodeToIndex(static_cast<std::int16_t>(code)));
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  return json.Done();
}
