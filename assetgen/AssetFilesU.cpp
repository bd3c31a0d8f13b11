/*
 * Turns a tile sheet, an icon and a world into the bytes of a 24-bit BMP, an indexed PNG and a
 * world file, and puts such bytes on disk. Each encoder builds the complete file in memory and
 * touches no disk; the writers take finished bytes and don't care about their format. BMP fields
 * are little-endian and PNG fields big-endian, hence the two families of Put helpers. The two
 * writers differ in what an existing file means: one replaces it when its content differs, the
 * other keeps it whatever it holds.
 */
#include "assetgen/AssetFilesU.h"

#include "platform/Tsafefileu.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void PutLittle16(TBytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Low half first: 0x00030036 becomes 36 00 03 00.
void PutLittle32(TBytes& out, std::uint32_t value) {
  PutLittle16(out, value & 0xFFFF);
  PutLittle16(out, value >> 16);
}

void PutBig32(TBytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
  }
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // The subtraction makes a mask from the lowest bit, all ones for 1 and zero for 0, so the
      // polynomial is applied without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const TBytes& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : data) {
    // Reducing at every byte keeps both sums below 65521, so they can't overflow however long the
    // data is. Empty data gives 1.
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(TBytes& out, const char type[5], const TBytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // An offset and not a pointer, since the inserts below may move the buffer. The length written
  // before it counts the data alone, without type or CRC.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks.
TBytes StoredZlib(const TBytes& raw) {
  constexpr std::size_t MaxBlock = 65535;
  TBytes out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs once even for empty input, because the stream needs a final block. 70000 bytes
  // give a block of 65535 marked 0, then one of 4465 marked 1.
  do {
    const std::size_t length = std::min(MaxBlock, raw.size() - at);
    out.push_back(at + length == raw.size() ? 1 : 0);
    PutLittle16(out, static_cast<unsigned>(length));
    // A stored block repeats its length with all bits inverted, and decoders reject a mismatch.
    PutLittle16(out, static_cast<unsigned>(~length & 0xFFFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  PutBig32(out, Adler32(raw));
  return out;
}

std::string Reason(const std::string& what, const std::filesystem::path& path,
                   const std::string& why) {
  return what + " " + path.string() + ": " + why;
}

// True when the file holds exactly `bytes`; anything unreadable counts as different.
bool SameContent(const std::filesystem::path& target, const TBytes& bytes) {
  TBytes existing;
  std::uintmax_t size = 0;
  std::string ignored;
  // Asks for one byte more than expected, so that a longer file with the same beginning doesn't
  // pass as equal.
  return ReadRegularFile(target.string(), bytes.size() + 1, existing, size, ignored) &&
         existing == bytes;
}

}  // namespace

// Cells outside the level are dropped silently, so a shape may be drawn across the edge.
void TWorld::Put(int col, int row, int index) {
  if (col >= 0 && col < LevelWidth && row >= 0 && row < LevelHeight) {
    Cells.SetCell(col, row, TRawLevel::IndexToCode(index));
  }
}

TBytes EncodeBitmap(const TSheet& sheet) {
  // BMP rows must fill whole groups of 4 bytes; a sheet width that breaks this would need padding
  // after each row.
  constexpr std::uint32_t rowBytes = SheetWidth * 3;  // 768, already a multiple of 4
  constexpr std::uint32_t pixelBytes = rowBytes * SheetHeight;
  constexpr std::uint32_t headerBytes = 14 + 40;
  TBytes out;
  out.reserve(headerBytes + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  PutLittle32(out, headerBytes + pixelBytes);
  PutLittle32(out, 0);
  PutLittle32(out, headerBytes);
  PutLittle32(out, 40);
  PutLittle32(out, SheetWidth);
  PutLittle32(out, SheetHeight);  // positive: the bottom row comes first
  PutLittle16(out, 1);
  PutLittle16(out, 24);
  PutLittle32(out, 0);  // no compression
  PutLittle32(out, pixelBytes);
  PutLittle32(out, 2835);  // 72 dots per inch
  PutLittle32(out, 2835);
  PutLittle32(out, 0);
  PutLittle32(out, 0);
  for (int y = SheetHeight - 1; y >= 0; --y) {
    for (int x = 0; x < SheetWidth; ++x) {
      const std::uint32_t rgb = InkRgb(sheet.At(x, y));
      // Pixels are stored blue, green, red: 0x123456 becomes 56 34 12.
      out.push_back(static_cast<unsigned char>(rgb & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
    }
  }
  return out;
}

TBytes EncodePng(const TIconImage& icon) {
  const auto side = static_cast<std::uint32_t>(icon.Size());
  TBytes header;
  PutBig32(header, side);
  PutBig32(header, side);
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, indexed, deflate, no filter, no interlace
  // Entry 0 is kept for transparent pixels, so ink n sits at entry n + 1. A PNG palette holds at
  // most 256 entries, which limits the inks to 255.
  TBytes palette = {0, 0, 0};
  for (int ink = 0; ink < InkCount; ++ink) {
    const std::uint32_t rgb = InkRgb(static_cast<TInk>(ink));
    palette.insert(palette.end(), {static_cast<unsigned char>(rgb >> 16),
                                   static_cast<unsigned char>((rgb >> 8) & 0xFF),
                                   static_cast<unsigned char>(rgb & 0xFF)});
  }
  TBytes rows;
  rows.reserve(side * (side + 1));
  for (int y = 0; y < icon.Size(); ++y) {
    rows.push_back(0);  // no filter
    for (int x = 0; x < icon.Size(); ++x) {
      rows.push_back(icon.Opaque(x, y) ? static_cast<unsigned char>(1 + icon.At(x, y)) : 0);
    }
  }
  TBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(out, "IHDR", header);
  PutChunk(out, "PLTE", palette);
  // Must stand after PLTE and before IDAT.
  PutChunk(out, "tRNS", {0});  // index 0 transparent, every other index opaque
  PutChunk(out, "IDAT", StoredZlib(rows));
  PutChunk(out, "IEND", {});
  return out;
}

TBytes EncodeWorld(const TWorld& world) {
  const TWorldFileBytes bytes = EncodeWorldFile(world.Level());
  return TBytes(bytes.begin(), bytes.end());
}

bool WriteReplacing(const std::filesystem::path& target, const TBytes& bytes, std::string& error) {
  // An identical file is not written again, so its modification time stays.
  if (SameContent(target, bytes)) {
    return true;
  }
  std::string why;
  if (!WriteFileSafely(target.string(), bytes.data(), bytes.size(), why)) {
    error = Reason("cannot write", target, why);
    return false;
  }
  return true;
}

TKeepResult WriteIfMissing(const std::filesystem::path& target, const TBytes& bytes,
                           std::string& error) {
  std::string why;
  // Existence is reported by the creating call itself, with no separate check before it. `error`
  // is set for Failed alone.
  switch (CreateFileSafely(target.string(), bytes.data(), bytes.size(), why)) {
    case TCreateResult::Created:
      return TKeepResult::Written;
    case TCreateResult::Existed:
      return TKeepResult::Kept;
    case TCreateResult::Failed:
      break;
  }
  error = Reason("cannot create", target, why);
  return TKeepResult::Failed;
}
