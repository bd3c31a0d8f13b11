#include "level/TlevelInfoU.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <utility>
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
    Text.resize(compact ? expected : 6 * expected);
    At = Text.data();
    End = At + Text.size();
  }

  void Open(char bracket) {
    Room(2);
    *At++ = bracket;
    if (!Compact) {
      *At++ = '\n';
    }
    Counts[++Depth] = 0;
  }
  void Close(char bracket) {
    const bool empty = Counts[Depth--] == 0;
    Room(2 + Indentation());
    if (!empty && !Compact) {
      *At++ = '\n';
    }
    Indent();
    *At++ = bracket;
  }
  // Before each element of an array.
  void Element() {
    Room(2 + Indentation());
    Separate();
    Indent();
  }
  void Key(const char* key) {
    const std::size_t length = std::strlen(key);
    Element();
    Room(length + 4);
    *At++ = '"';
    Put(key, length);
    Put(Compact ? "\":" : "\": ", Compact ? 2 : 3);
  }
  void Number(long long value) {
    Room(24);
    At = std::to_chars(At, End, value).ptr;
  }
  // A code as a JSON string, "0x%04X".
  void Code(std::uint16_t code) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    Room(8);
    const char text[8] = {'"',
                          '0',
                          'x',
                          Digits[code >> 12],
                          Digits[(code >> 8) & 0xF],
                          Digits[(code >> 4) & 0xF],
                          Digits[code & 0xF],
                          '"'};
    Put(text, sizeof text);
  }
  // A string written with its quotes, escaped as Qt escapes it.
  void Quoted(const std::string& value) {
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
      return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (plain) {
      Room(value.size() + 2);
      *At++ = '"';
      Put(value.data(), value.size());
      *At++ = '"';
      return;
    }
    // Anything else is left to Qt, which also makes a name that is no UTF-8 into one.
    const QByteArray quoted =
        QJsonDocument(QJsonArray{QString::fromStdString(value)}).toJson(QJsonDocument::Compact);
    const auto length = static_cast<std::size_t>(quoted.size() - 2);
    Room(length);
    Put(quoted.constData() + 1, length);
  }
  std::string Done() {
    Room(1);
    if (!Compact) {
      *At++ = '\n';
    }
    Text.resize(static_cast<std::size_t>(At - Text.data()));
    return std::move(Text);
  }

 private:
  // Written through a pointer into text made long enough beforehand: appending to the string
  // piece by piece cost the summary more than counting the cells.
  void Room(std::size_t bytes) {
    if (static_cast<std::size_t>(End - At) >= bytes) {
      return;
    }
    const auto used = static_cast<std::size_t>(At - Text.data());
    Text.resize(std::max(2 * Text.size(), used + bytes));
    At = Text.data() + used;
    End = Text.data() + Text.size();
  }
  void Put(const char* bytes, std::size_t length) {
    std::memcpy(At, bytes, length);
    At += length;
  }
  void Separate() {
    if (Counts[Depth]++ > 0) {
      Put(",\n", Compact ? 1 : 2);
    }
  }
  std::size_t Indentation() const { return Compact ? 0 : 4 * static_cast<std::size_t>(Depth); }
  void Indent() {
    const std::size_t spaces = Indentation();
    std::memset(At, ' ', spaces);
    At += spaces;
  }

  bool Compact;
  std::string Text;
  char* At;   // where the next byte goes
  char* End;  // the end of the room made
  // The elements of each container open, outermost at 1; a summary nests five deep.
  int Counts[8] = {};
  int Depth = 0;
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
  // Counted in a table by code, each code's first cell marking it in a bitmap that is then read
  // in order: a map lookup for each of the level's cells, or sorting the codes, would cost more
  // than all the rest of a summary. Both are the thread's own, so that summaries can be made on
  // many threads at once, and are cleared again as they are read.
  thread_local std::vector<std::uint16_t> counts(65536);
  thread_local std::array<std::uint64_t, 65536 / 64> used{};
  std::uint16_t* const table = counts.data();
  // The objects' cells in row order, kept until each object's list can be made at its size.
  std::array<std::uint16_t, LevelCells> objectCells;
  std::size_t objectCount = 0;
  for (int cell = 0; cell < LevelCells; ++cell) {
    const auto value = static_cast<std::uint16_t>(level.Cells[cell]);
    if (table[value]++ == 0) {
      used[value >> 6] |= std::uint64_t{1} << (value & 63);
    }
    if (value - 0x3000u < ObjectTiles) {
      objectCells[objectCount++] = static_cast<std::uint16_t>(cell);
    }
  }
  std::vector<std::pair<int, int>>* places[ObjectTiles] = {};
  for (std::size_t word = 0; word < used.size(); ++word) {
    for (std::uint64_t bits = used[word]; bits != 0; bits &= bits - 1) {
      const auto value = static_cast<std::uint16_t>(64 * word + std::countr_zero(bits));
      const int count = table[value];
      table[value] = 0;
      Codes.emplace_hint(Codes.end(), value, count);
      switch (KindOf(static_cast<std::int16_t>(value))) {
        case TCodeKind::Background:
          Backgrounds += count;
          break;
        case TCodeKind::Object:
          Objects += count;
          places[value - 0x3000u] =
              &ObjectCells
                   .emplace_hint(ObjectCells.end(), value, std::vector<std::pair<int, int>>())
                   ->second;
          places[value - 0x3000u]->reserve(static_cast<std::size_t>(count));
          break;
        case TCodeKind::NoTile:
          NoTiles += count;
          break;
      }
    }
    used[word] = 0;
  }
  for (std::size_t i = 0; i < objectCount; ++i) {
    const int cell = objectCells[i];
    places[static_cast<std::uint16_t>(level.Cells[cell]) - 0x3000u]->emplace_back(
        cell % LevelWidth, cell / LevelWidth);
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
  const std::string text = JsonText(name, format);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TLevelInfo::JsonText(const std::string& name, QJsonDocument::JsonFormat format) const {
  // Room for the line's end that a list of summaries adds.
  TJsonText json(format == QJsonDocument::Compact,
                 257 + name.size() + 48 * Codes.size() + 12 * static_cast<std::size_t>(Objects));
  json.Open('{');
  json.Key("cells");
  json.Number(LevelCells);
  json.Key("codes");
  json.Open('[');
  for (const auto& [code, count] : Codes) {
    json.Element();
    json.Open('{');
    json.Key("code");
    json.Code(code);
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
  json.Quoted(name);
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
    json.Code(code);
    json.Key("tile");
    json.Number(TRawLevel::CodeToIndex(static_cast<std::int16_t>(code)));
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
  return json.Done();
}
