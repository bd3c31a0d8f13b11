// A block of tile codes as it travels through the clipboard: a binary form under a MIME type of
// our own, for pasting between editor windows without loss, and a text form that a text editor
// can show and change. Both decoders take any bytes from outside the program and refuse what is
// not a well-formed block with a reason for the user, leaving the block they were given as it
// was.
//
// Binary form: the tag "MWBK", then version, width and height as 16-bit little-endian integers,
// then the width x height codes row after row as 16-bit little-endian integers; nothing after.
//
// Text form: one line per row, each code as 4 hexadecimal digits (upper case when encoded),
// codes separated by one space, each line ending in "\n". The decoder also takes CRLF line ends,
// runs of spaces and tabs between codes and around them, one comma or semicolon between codes
// (and one after a row's last code), lower-case digits, a "0x" prefix, codes of fewer digits,
// and text without the last line end.
#pragma once

#include "level/Tlevelu.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TClipBlock {
 public:
  static constexpr const char* MimeType = "application/x-mapwright-block";
  static constexpr int MaxWidth = LevelWidth;
  static constexpr int MaxHeight = LevelHeight;
  static constexpr std::uint16_t BinaryVersion = 1;
  static constexpr int BinaryHeaderSize = 10;

  int Width = 0;
  int Height = 0;
  std::vector<std::int16_t> Codes;  // row after row

  TClipBlock() = default;
  TClipBlock(int width, int height, std::vector<std::int16_t> codes);
  // The buffer's block (its Width and Height cut to 0..MaxWidth and 0..MaxHeight).
  static TClipBlock FromBuffer(const TEditBuffer& buffer);
  // False, and the buffer untouched, when the block is not valid.
  bool ToBuffer(TEditBuffer& buffer) const;

  // Width in 1..MaxWidth, Height in 1..MaxHeight and Width x Height codes.
  bool Valid() const;
  // The caller keeps (col, row) inside the block.
  std::int16_t At(int col, int row) const { return Codes[row * Width + col]; }
  bool operator==(const TClipBlock&) const = default;

  // Both give an empty string for a block that is not valid.
  std::string EncodeBinary() const;
  std::string EncodeText() const;
  // True and the block in `block`; otherwise false, `block` untouched and the reason in
  // `reason` ("wrong tag", "row 3 has 2 codes where row 1 has 4", ...).
  static bool DecodeBinary(std::string_view bytes, TClipBlock& block, std::string& reason);
  static bool DecodeText(std::string_view text, TClipBlock& block, std::string& reason);
};
