/*
 * Converts a rectangular block of 16-bit tile codes between an edit buffer and two transfer forms,
 * raw bytes and hexadecimal text. Data leaves by FromBuffer and one of the encoders and comes back
 * by one of the decoders and ToBuffer. Both decoders hold sizes to the limits that Valid checks,
 * and build their result in a separate block that is moved to the caller's only after the last
 * check has passed. The text reader serves one decode: it eats its view of the input from the
 * front, so the text must outlive it.
 */
#include "level/TclipBlockU.h"

#include <algorithm>
#include <utility>

namespace {

// The four characters fix the offsets DecodeBinary reads at: version at 4, width at 6, height at
// 8, codes from 10, which is BinaryHeaderSize.
constexpr std::string_view BinaryTag = "MWBK";
constexpr char HexDigits[] = "0123456789ABCDEF";

// Low byte first whatever the machine's own byte order: 0x04A0 goes out as A0 04.
void PutUint16(std::string& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// The caller makes sure that offset + 1 lies inside the bytes. The casts to unsigned char matter
// where char is signed: a low byte of A0 would otherwise extend its sign and overwrite the high
// byte.
std::uint16_t GetUint16(std::string_view bytes, std::size_t offset) {
  const auto low = static_cast<unsigned char>(bytes[offset]);
  const auto high = static_cast<unsigned char>(bytes[offset + 1]);
  return static_cast<std::uint16_t>(low | (high << 8));
}

// before, the number, after: "row 3", "version 2 is not supported".
std::string WithNumber(const char* before, std::size_t number, const char* after = "") {
  return before + std::to_string(number) + after;
}

std::string CodeCount(int count) {
  return std::to_string(count) + (count == 1 ? " code" : " codes");
}

// "width 200 is outside 1..128"; empty when the size is in range.
std::string SizeProblem(const char* what, long long size, int most) {
  if (size >= 1 && size <= most) {
    return {};
  }
  return std::string(what) + " " + std::to_string(size) + " is outside 1.." + std::to_string(most);
}

// Names one problem at a time: the height is looked at only when the width is in range.
std::string SizeProblems(long long width, long long height) {
  const std::string problem = SizeProblem("width", width, TClipBlock::MaxWidth);
  return problem.empty() ? SizeProblem("height", height, TClipBlock::MaxHeight) : problem;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// What people put between codes they copy from source code or a spreadsheet: one comma or
// semicolon, with or without blanks round it.
bool IsMark(char c) {
  return c == ',' || c == ';';
}

void SkipBlanks(std::string_view& line) {
  while (!line.empty() && IsBlank(line.front())) {
    line.remove_prefix(1);
  }
}

// One code of the text form: an optional "0x", then hexadecimal digits worth at most FFFF. The
// value stops growing past FFFF, so that a long run of digits cannot overflow it. Returns what
// is wrong with the token, empty when nothing is.
std::string ParseCode(std::string_view token, std::int16_t& code) {
  // A bare "0x" is too short to lose its prefix, so it fails on the x instead of passing as a code
  // without digits.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    token.remove_prefix(2);
  }
  unsigned value = 0;
  for (const char c : token) {
    const int digit = HexValue(c);
    if (digit < 0) {
      return "is not a hexadecimal code";
    }
    // Once at 0x10000 the value stays there, since 16 times as much is cut back again: 12345 ends
    // at 0x10000 and is refused, while 000012 is a plain 0x12.
    value = std::min(value * 16 + static_cast<unsigned>(digit), 0x10000u);
  }
  if (value > 0xFFFF) {
    return "is over FFFF";
  }
  code = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return {};
}

// Reads the text form row by row, stopping at the first problem.
class TTextReader {
 public:
  explicit TTextReader(std::string_view text) : Rest(text) {}

  // The empty string on success.
  std::string Read() {
    // This also holds for an empty text, so back() below has a character to look at.
    if (std::all_of(Rest.begin(), Rest.end(),
                    [](char c) { return IsBlank(c) || c == '\r' || c == '\n'; })) {
      return "the text holds no codes";
    }
    // Only the one line end that closes the last row goes. Left in, it would start another, empty
    // row; a second one does so, and "1 2" followed by two line ends fails with "row 2 is empty".
    if (Rest.back() == '\n') {
      Rest.remove_suffix(1);
    }
    for (int row = 1; !Done; ++row) {
      if (row > TClipBlock::MaxHeight) {
        return WithNumber("more than ", TClipBlock::MaxHeight, " rows");
      }
      const std::string problem = ReadRow(NextLine(), row);
      if (!problem.empty()) {
        return problem;
      }
      Block.Height = row;
    }
    return {};
  }

  TClipBlock Block;

 private:
  std::string_view NextLine() {
    const std::size_t end = Rest.find('\n');
    std::string_view line = Rest.substr(0, end);
    if (end == std::string_view::npos) {
      Done = true;
      Rest = {};
    } else {
      Rest.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    return line;
  }

  std::string ReadRow(std::string_view line, int row) {
    const std::string where = WithNumber("row ", row);
    int count = 0;
    while (true) {
      // Each turn takes at most one mark and then one code. "1,,2" fails as "code 2 is missing",
      // because the second comma stands where a code should; ",1" fails the same way at code 1, as
      // no code precedes its comma.
      SkipBlanks(line);
      // A mark after a code ends it; one left at the end of a row, as in an array, ends nothing.
      if (count > 0 && !line.empty() && IsMark(line.front())) {
        line.remove_prefix(1);
        SkipBlanks(line);
      }
      if (line.empty()) {
        break;
      }
      if (IsMark(line.front())) {
        return where + WithNumber(", code ", count + 1, " is missing");
      }
      if (++count > TClipBlock::MaxWidth) {
        return where + WithNumber(" has more than ", TClipBlock::MaxWidth, " codes");
      }
      // Without a separator the search gives npos, which must be cut to the line's length before
      // remove_prefix takes it below.
      const std::size_t end = std::min(line.find_first_of(" \t,;"), line.size());
      std::int16_t code = 0;
      const std::string problem = ParseCode(line.substr(0, end), code);
      if (!problem.empty()) {
        return where + WithNumber(", code ", count, " ") + problem;
      }
      Block.Codes.push_back(code);
      line.remove_prefix(end);
    }
    if (count == 0) {
      return where + " is empty";
    }
    // The first row sets the width and the others must equal it, so that a finished block holds
    // exactly Width x Height codes.
    if (row == 1) {
      Block.Width = count;
    } else if (count != Block.Width) {
      return where + " has " + CodeCount(count) + " where row 1 has " + CodeCount(Block.Width);
    }
    return {};
  }

  std::string_view Rest;
  // Set by the line that no line end follows. An empty Rest would not do as the sign, since the
  // empty line after a last line end still counts as a row.
  bool Done = false;
};

}  // namespace

TClipBlock::TClipBlock(int width, int height, std::vector<std::int16_t> codes)
    : Width(width), Height(height), Codes(std::move(codes)) {}

TClipBlock TClipBlock::FromBuffer(const TEditBuffer& buffer) {
  TClipBlock block;
  // The sizes are clamped before the product below: a negative one would turn into a huge reserve.
  // A size of 0 gives a block without codes, which Valid refuses.
  block.Width = std::clamp(buffer.Width, 0, MaxWidth);
  block.Height = std::clamp(buffer.Height, 0, MaxHeight);
  block.Codes.reserve(static_cast<std::size_t>(block.Width) * block.Height);
  for (int r = 0; r < block.Height; ++r) {
    for (int c = 0; c < block.Width; ++c) {
      block.Codes.push_back(buffer.GetCell(c, r));
    }
  }
  return block;
}

bool TClipBlock::ToBuffer(TEditBuffer& buffer) const {
  if (!Valid()) {
    return false;
  }
  // Not SetSize: it keeps a block narrower than the grid, and a block may be the whole grid.
  buffer.Width = Width;
  buffer.Height = Height;
  for (int r = 0; r < Height; ++r) {
    for (int c = 0; c < Width; ++c) {
      buffer.SetCell(c, r, At(c, r));
    }
  }
  return true;
}

bool TClipBlock::Valid() const {
  // The range test comes first, so a negative size never reaches the unsigned product.
  return SizeProblems(Width, Height).empty() &&
         Codes.size() == static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
}

std::string TClipBlock::EncodeBinary() const {
  if (!Valid()) {
    return {};
  }
  std::string bytes(BinaryTag);
  bytes.reserve(BinaryHeaderSize + 2 * Codes.size());
  PutUint16(bytes, BinaryVersion);
  PutUint16(bytes, static_cast<std::uint16_t>(Width));
  PutUint16(bytes, static_cast<std::uint16_t>(Height));
  for (const std::int16_t code : Codes) {
    PutUint16(bytes, static_cast<std::uint16_t>(code));
  }
  return bytes;
}

std::string TClipBlock::EncodeText() const {
  if (!Valid()) {
    return {};
  }
  std::string text;
  // Four digits and one separator for each code.
  text.reserve(Codes.size() * 5);
  for (std::size_t i = 0; i < Codes.size(); ++i) {
    const auto code = static_cast<std::uint16_t>(Codes[i]);
    // From the highest digit down: 0x04A0 shifted by 12, 8, 4 and 0 gives 0, 4, A, 0.
    for (int shift = 12; shift >= 0; shift -= 4) {
      text.push_back(HexDigits[(code >> shift) & 0xF]);
    }
    text.push_back((i + 1) % static_cast<std::size_t>(Width) == 0 ? '\n' : ' ');
  }
  return text;
}

bool TClipBlock::DecodeBinary(std::string_view bytes, TClipBlock& block, std::string& reason) {
  // Must come before the reads at fixed offsets below, which do not check the length themselves.
  if (bytes.size() < static_cast<std::size_t>(BinaryHeaderSize)) {
    reason = WithNumber("holds ", bytes.size(), " bytes, too few for a block");
    return false;
  }
  if (bytes.substr(0, BinaryTag.size()) != BinaryTag) {
    reason = "wrong tag: not a block of codes";
    return false;
  }
  const std::uint16_t version = GetUint16(bytes, 4);
  if (version != BinaryVersion) {
    reason = WithNumber("version ", version, " is not supported");
    return false;
  }
  const int width = GetUint16(bytes, 6);
  const int height = GetUint16(bytes, 8);
  reason = SizeProblems(width, height);
  if (!reason.empty()) {
    return false;
  }
  // The length must match exactly, so both a cut block and one with bytes after it are refused: a
  // 2 x 3 block takes 10 + 2 * 6 = 22 bytes. The sizes were checked above, which also bounds the
  // allocation that follows.
  const std::size_t expected = BinaryHeaderSize + 2 * static_cast<std::size_t>(width) * height;
  if (bytes.size() != expected) {
    reason = WithNumber("holds ", bytes.size(), " bytes where a ") + std::to_string(width) + " x " +
             std::to_string(height) + WithNumber(" block has ", expected);
    return false;
  }
  TClipBlock decoded;
  decoded.Width = width;
  decoded.Height = height;
  decoded.Codes.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < decoded.Codes.size(); ++i) {
    decoded.Codes[i] = static_cast<std::int16_t>(GetUint16(bytes, BinaryHeaderSize + 2 * i));
  }
  block = std::move(decoded);
  return true;
}

bool TClipBlock::DecodeText(std::string_view text, TClipBlock& block, std::string& reason) {
  TTextReader reader(text);
  reason = reader.Read();
  if (!reason.empty()) {
    return false;
  }
  block = std::move(reader.Block);
  return true;
}
