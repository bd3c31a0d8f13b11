// The clipboard forms of a block: exact layouts, round trips of every code value in both forms,
// the text form's tolerance, and what each decoder refuses and why.
#include "level/TclipBlockU.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Builds a block whose codes count up by one from first, row after row. Codes past 0xFFFF wrap to
// 0: a 7 x 3 block from 0xFFF0 holds FFF0 to FFFF and then 0000 to 0004.
TClipBlock Sequence(int width, int height, int first) {
  std::vector<std::int16_t> codes;
  for (int i = 0; i < width * height; ++i) {
    // The step through uint16_t takes the sum modulo 65536, and the signed cast then keeps the
    // same 16 bits, so 0xFFFF is stored as -1.
    codes.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(first + i)));
  }
  return TClipBlock(width, height, codes);
}

TEST(ClipBlock, EncodesTheDocumentedLayouts) {
  // The codes cover zero padding (1 becomes 0001) and the sign (-1 becomes FFFF). Width 3 puts the
  // line end after every third code, the last row included.
  const TClipBlock block(3, 2, {0x04A0, 0x3001, 0, -1, 1, 0x20});
  EXPECT_EQ(block.EncodeText(), "04A0 3001 0000\nFFFF 0001 0020\n");
  const TClipBlock pair(2, 1, {0x04A0, -1});
  // Tag, version, width and height take 10 bytes and two codes take 4, with each number low byte
  // first: 0x04A0 is A0 04. The s suffix keeps the whole literal; without it the string would end
  // at the first zero byte, after five bytes.
  EXPECT_EQ(pair.EncodeBinary(), "MWBK\x01\x00\x02\x00\x01\x00\xA0\x04\xFF\xFF"s);
  EXPECT_STREQ(TClipBlock::MimeType, "application/x-mapwright-block");
}

// With 128 x 90 = 11520 codes in a block, six blocks cover all 65536 values. The last starts at
// 57600 and wraps, repeating 0 to 3583, which does no harm because the bitset only asks whether a
// value was seen.
TEST(ClipBlock, EveryCodeValueRoundTripsInBothForms) {
  std::bitset<65536> seen;
  const int perBlock = TClipBlock::MaxWidth * TClipBlock::MaxHeight;
  for (int first = 0; first < 65536; first += perBlock) {
    const TClipBlock block = Sequence(TClipBlock::MaxWidth, TClipBlock::MaxHeight, first);
    TClipBlock binary;
    TClipBlock text;
    std::string reason;
    ASSERT_TRUE(TClipBlock::DecodeBinary(block.EncodeBinary(), binary, reason)) << reason;
    ASSERT_TRUE(TClipBlock::DecodeText(block.EncodeText(), text, reason)) << reason;
    EXPECT_EQ(binary, block);
    EXPECT_EQ(text, block);
    // The marks are set from the decoded text, not from the source block, so the final check
    // speaks of values that came through a decoder. The binary form is held to the same values by
    // its comparison with block.
    for (const std::int16_t code : text.Codes) {
      // The bit index must be unsigned: -1 has to become 65535, while a negative value converted
      // straight to size_t would lie far outside the set and make it throw.
      seen.set(static_cast<std::uint16_t>(code));
    }
  }
  EXPECT_TRUE(seen.all());
}

TEST(ClipBlock, EverySizeAtTheLimitsRoundTrips) {
  // The smallest block, one full row, one full column, a plain 7 x 3 and both limits at once. The
  // unequal sides would expose a decoder that swaps width and height.
  const int sizes[][2] = {{1, 1}, {128, 1}, {1, 90}, {7, 3}, {128, 90}};
  for (const auto& s : sizes) {
    const TClipBlock block = Sequence(s[0], s[1], 0xFFF0);
    TClipBlock decoded;
    std::string reason;
    EXPECT_TRUE(TClipBlock::DecodeBinary(block.EncodeBinary(), decoded, reason));
    EXPECT_EQ(decoded, block);
    // Cleared so that the text comparison below cannot pass on the result left by the binary
    // decoder.
    decoded = {};
    EXPECT_TRUE(TClipBlock::DecodeText(block.EncodeText(), decoded, reason));
    EXPECT_EQ(decoded, block);
  }
}

struct TTextCase {
  const char* Name;
  std::string Text;
};

// Every spelling in the table must give the same six codes. A single comma or semicolon, with or
// without blanks around it, separates codes just as blanks do, and one may also end a row without
// adding a code.
TEST(ClipBlock, TextDecoderTakesWhatTextEditorsMakeOfIt) {
  const TClipBlock expected(3, 2, {0x04A0, 0x3001, 0, -1, 1, 0x20});
  const TTextCase cases[] = {
      {"canonical", "04A0 3001 0000\nFFFF 0001 0020\n"},
      {"no last line end", "04A0 3001 0000\nFFFF 0001 0020"},
      {"CRLF", "04A0 3001 0000\r\nFFFF 0001 0020\r\n"},
      {"CRLF without the last", "04A0 3001 0000\r\nFFFF 0001 0020"},
      {"lower case", "04a0 3001 0000\nffff 0001 0020\n"},
      {"0x prefixes", "0x04A0 0X3001 0x0000\n0xffff 0x1 0x20\n"},
      {"fewer digits", "4A0 3001 0\nFFFF 1 20\n"},
      {"spaces and tabs", "  04A0\t3001   0000 \n\tFFFF \t 0001\t0020\t\n"},
      {"commas", "0x04A0,0x3001,0x0000\n0xFFFF,0x0001,0x0020\n"},
      {"commas and blanks", "04A0, 3001, 0000\nFFFF ,0001 , 0020\n"},
      {"semicolons", "04A0;3001;0000\nFFFF;\t0001;0020\n"},
      {"marks and blanks mixed", "04A0,3001 0000\nFFFF;0001\t0020\n"},
      {"a mark after each row's last code", "04A0, 3001, 0000,\nFFFF, 0001, 0020, \r\n"},
  };
  for (const TTextCase& t : cases) {
    TClipBlock block;
    // Starts non-empty because a successful decode must clear the reason; with an empty string the
    // last check would prove nothing.
    std::string reason = "stale";
    EXPECT_TRUE(TClipBlock::DecodeText(t.Text, block, reason)) << t.Name << ": " << reason;
    EXPECT_EQ(block, expected) << t.Name;
    EXPECT_EQ(reason, "") << t.Name;
  }
}

// Input is a std::string because binary inputs contain zero bytes. Reason is the decoder's
// complete message, compared exactly, so a change of wording in a decoder has to be made here too.
struct TRefusal {
  std::string Input;
  std::string Reason;
};

// Each decoder on each input must refuse with that reason and leave the block alone.
template <typename TDecode>
void ExpectRefusals(const std::vector<TRefusal>& refusals, TDecode decode) {
  for (const TRefusal& refusal : refusals) {
    // A valid block unlike a default one, so that a decoder which cleared the output or wrote part
    // of it before refusing would be noticed.
    const TClipBlock before(1, 1, {7});
    TClipBlock block = before;
    std::string reason;
    EXPECT_FALSE(decode(refusal.Input, block, reason)) << refusal.Reason;
    EXPECT_EQ(reason, refusal.Reason);
    EXPECT_EQ(block, before) << refusal.Reason;
  }
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

// Messages count rows and codes from 1. A blank line after a row of codes is an empty row, even at
// the end, whereas input with nothing but blanks and line ends holds no codes at all. Forty F
// digits must be reported as over FFFF, not wrapped into range. In the last case the first row has
// exactly 128 codes and passes, so the refusal names row 2.
TEST(ClipBlock, TextDecoderRefusesEverythingElseWithAReason) {
  ExpectRefusals(
      {
          {"", "the text holds no codes"},
          {"\n", "the text holds no codes"},
          {" \t\r\n \n", "the text holds no codes"},
          {"04A0 3001\n0000\n", "row 2 has 1 code where row 1 has 2 codes"},
          {"04A0\n0000 0001 0002\n", "row 2 has 3 codes where row 1 has 1 code"},
          {"04G0", "row 1, code 1 is not a hexadecimal code"},
          {"0000 -001", "row 1, code 2 is not a hexadecimal code"},
          {",0000", "row 1, code 1 is missing"},
          {" ; 0000", "row 1, code 1 is missing"},
          {"0000,,0001", "row 1, code 2 is missing"},
          {"0000, ;0001", "row 1, code 2 is missing"},
          {"0000 , , 0001", "row 1, code 2 is missing"},
          {"0000\n,\n", "row 2, code 1 is missing"},
          {"0000:0001", "row 1, code 1 is not a hexadecimal code"},
          {"0000.0001", "row 1, code 1 is not a hexadecimal code"},
          {"0x,0001", "row 1, code 1 is not a hexadecimal code"},
          {"0x", "row 1, code 1 is not a hexadecimal code"},
          {"0x0x1", "row 1, code 1 is not a hexadecimal code"},
          {"0000\r0001", "row 1, code 1 is not a hexadecimal code"},
          {"0000\n0001 0000\x01", "row 2, code 2 is not a hexadecimal code"},
          {"0000 10000", "row 1, code 2 is over FFFF"},
          {"0x10000", "row 1, code 1 is over FFFF"},
          {"0000 " + Repeat("F", 40), "row 1, code 2 is over FFFF"},
          {"0000\n\n0000\n", "row 2 is empty"},
          {"0000\n\n", "row 2 is empty"},
          {"0000\n \t\r\n0000\n", "row 2 is empty"},
          {Repeat("0000 ", 129), "row 1 has more than 128 codes"},
          {Repeat("0\n", 91), "more than 90 rows"},
          {Repeat("0 ", 128) + "\n" + Repeat("0 ", 129), "row 2 has more than 128 codes"},
      },
      TClipBlock::DecodeText);
}

// Makes the ten-byte start of a binary block: four tag bytes, then three 16-bit numbers, low byte
// first. Width 129 becomes 81 00. The tag must have at least four characters, and bits above the
// low 16 of a number are dropped.
std::string Header(const char* tag, int version, int width, int height) {
  std::string bytes(tag, 4);
  for (const int value : {version, width, height}) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return bytes;
}

TEST(ClipBlock, BinaryDecoderRefusesEverythingMalformedWithAReason) {
  // Codes for a 2 x 3 block: 6 codes of 2 bytes are 12, which with the 10 header bytes make the 22
  // in the messages.
  const std::string codes2x3(12, '\x11');
  // Inputs with a wrong tag or version are otherwise complete, so only that field can cause the
  // refusal. Those with a bad width or height carry no codes, which shows that the limits are
  // checked before the length.
  ExpectRefusals(
      {
          {"", "holds 0 bytes, too few for a block"},
          {"MWBK\x01\x00\x01\x00\x01"s, "holds 9 bytes, too few for a block"},
          {Header("MWBX", 1, 2, 3) + codes2x3, "wrong tag: not a block of codes"},
          {Header("mwbk", 1, 2, 3) + codes2x3, "wrong tag: not a block of codes"},
          {Header("MWBK", 0, 2, 3) + codes2x3, "version 0 is not supported"},
          {Header("MWBK", 2, 2, 3) + codes2x3, "version 2 is not supported"},
          {Header("MWBK", 1, 0, 3), "width 0 is outside 1..128"},
          {Header("MWBK", 1, 129, 3), "width 129 is outside 1..128"},
          {Header("MWBK", 1, 65535, 3), "width 65535 is outside 1..128"},
          {Header("MWBK", 1, 2, 0), "height 0 is outside 1..90"},
          {Header("MWBK", 1, 2, 91), "height 91 is outside 1..90"},
          {Header("MWBK", 1, 2, 3) + codes2x3.substr(1),
           "holds 21 bytes where a 2 x 3 block has 22"},
          {Header("MWBK", 1, 2, 3) + codes2x3 + "\0"s, "holds 23 bytes where a 2 x 3 block has 22"},
          {Header("MWBK", 1, 2, 3), "holds 10 bytes where a 2 x 3 block has 22"},
      },
      TClipBlock::DecodeBinary);
}

TEST(ClipBlock, AnInvalidBlockEncodesToNothing) {
  EXPECT_EQ(TClipBlock().EncodeBinary(), "");
  EXPECT_EQ(TClipBlock().EncodeText(), "");
  EXPECT_EQ(TClipBlock(2, 2, {1, 2, 3}).EncodeText(), "");
  // The number of codes fits the size in these three, so only the limits 128 and 90 decide.
  EXPECT_FALSE(TClipBlock(129, 1, std::vector<std::int16_t>(129)).Valid());
  EXPECT_FALSE(TClipBlock(1, 91, std::vector<std::int16_t>(91)).Valid());
  EXPECT_TRUE(TClipBlock(128, 90, std::vector<std::int16_t>(128 * 90)).Valid());
}

TEST(ClipBlock, CarriesAnEditBufferBothWays) {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    // Neighbouring cells differ, so a copy shifted by a column would not match.
    level.Cells[i] = static_cast<std::int16_t>(i * 31);
  }
  TEditBuffer buffer;
  // Both corners belong to the copied area, hence the - 1.
  buffer.CopyFrom(&level, 0, 0, LevelWidth - 1, LevelHeight - 1);
  const TClipBlock whole = TClipBlock::FromBuffer(buffer);
  EXPECT_EQ(whole.Width, LevelWidth);
  EXPECT_EQ(whole.Height, LevelHeight);
  EXPECT_EQ(whole.At(5, 7), level.GetCell(5, 7));

  // Columns 10 to 12 and rows 20 to 21 give a 3 x 2 block.
  buffer.CopyFrom(&level, 10, 20, 12, 21);
  const TClipBlock small = TClipBlock::FromBuffer(buffer);
  ASSERT_TRUE(small.Valid());
  TEditBuffer target;
  // The target takes the whole level first, so that the small block must then shrink it to 3 x 2
  // rather than fill a corner.
  ASSERT_TRUE(whole.ToBuffer(target));
  EXPECT_EQ(target.Width, LevelWidth);
  EXPECT_EQ(target.Height, LevelHeight);
  ASSERT_TRUE(small.ToBuffer(target));
  EXPECT_EQ(target.Width, 3);
  EXPECT_EQ(target.Height, 2);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Cells in the target count from its own corner: (2, 1) there is (12, 21) in the level.
      EXPECT_EQ(target.GetCell(c, r), level.GetCell(10 + c, 20 + r));
    }
  }
  // A buffer with no block gives an invalid one, which leaves a buffer alone.
  TEditBuffer empty;
  empty.SetSize(0, 0);
  EXPECT_FALSE(TClipBlock::FromBuffer(empty).Valid());
  EXPECT_FALSE(TClipBlock::FromBuffer(empty).ToBuffer(target));
  // The width is still that of the small block, since the failed call must not resize the target.
  EXPECT_EQ(target.Width, 3);
}

}  // namespace
