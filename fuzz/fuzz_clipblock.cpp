// Clipboard contents of any kind against both block decoders.
//
// The input is the clipboard's bytes, given to the binary and to the text decoder alike. A
// decoder that refuses must give a reason and leave the block it was handed alone. A block the
// binary decoder takes must encode back to the input byte for byte (the form has one spelling
// per block). A block the text decoder takes must be valid, and its text and binary encodings
// must both decode to it again.
#include "FuzzSupport.h"
#include "level/TclipBlockU.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

const TClipBlock& Untouched() {
  static const TClipBlock block(2, 1, {0x1234, -1});
  return block;
}

void CheckRoundTrip(const TClipBlock& block) {
  FUZZ_CHECK(block.Valid());
  std::string reason;
  TClipBlock again;
  FUZZ_CHECK(TClipBlock::DecodeText(block.EncodeText(), again, reason));
  FUZZ_CHECK(again == block && reason.empty());
  again = {};
  FUZZ_CHECK(TClipBlock::DecodeBinary(block.EncodeBinary(), again, reason));
  FUZZ_CHECK(again == block && reason.empty());
}

template <typename TDecode>
bool Decode(TDecode decode, std::string_view input, TClipBlock& block) {
  block = Untouched();
  std::string reason;
  const bool decoded = decode(input, block, reason);
  if (!decoded) {
    FUZZ_CHECK(!reason.empty());
    FUZZ_CHECK(block == Untouched());
  }
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TClipBlock block;
  if (Decode(TClipBlock::DecodeBinary, input, block)) {
    FUZZ_CHECK(block.EncodeBinary() == input);
    CheckRoundTrip(block);
  }
  if (Decode(TClipBlock::DecodeText, input, block)) {
    CheckRoundTrip(block);
  }
  return 0;
}
