/*
 * Turns a painted sheet into a Windows bitmap and a world into its file bytes, both in memory,
 * then puts such bytes on disk. The encoders build the whole buffer first, so the writers can
 * compare it with an existing file or hand it over in one call. The two writers differ in how they
 * treat a file already there: one replaces differing content, the other keeps whatever it finds.
 */
#include "tools/AssetFilesU.h"

#include "platform/Tsafefileu.h"

#include <cstdint>

namespace {

void PutLittle16(TBytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Shifts rather than a memory copy fix the byte order on any host: 0x00000300 goes out as 00 03 00
// 00.
void PutLittle32(TBytes& out, std::uint32_t value) {
  PutLittle16(out, value & 0xFFFF);
  PutLittle16(out, value >> 16);
}

std::string Reason(const std::string& what, const std::filesystem::path& path,
                   const std::string& why) {
  return what + " " + path.string() + ": " + why;
}

// True when the file holds exactly `bytes`; anything unreadable counts as different.
bool SameContent(const std::filesystem::path& target, const TBytes& bytes) {
  // The limit is one byte above the expected size, so a longer file cannot compare equal even if
  // reading stops there.
  TBytes existing;
  std::uintmax_t size = 0;
  std::string ignored;
  return ReadRegularFile(target.string(), bytes.size() + 1, existing, size, ignored) &&
         existing == bytes;
}

}  // namespace

void TWorld::Put(int col, int row, int index) {
  if (col >= 0 && col < LevelWidth && row >= 0 && row < LevelHeight) {
    Cells.SetCell(col, row, TRawLevel::IndexToCode(index));
  }
}

TBytes EncodeBitmap(const TSheet& sheet) {
  // Bitmap rows must fill whole 4-byte units; the loop below adds no padding, so a new SheetWidth
  // must keep this true.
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
      // Bitmaps store blue, green, red, so 0x112233 is written as 33 22 11.
      out.push_back(static_cast<unsigned char>(rgb & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
    }
  }
  return out;
}

TBytes EncodeWorld(const TWorld& world) {
  const TWorldFileBytes bytes = EncodeWorldFile(world.Level());
  return TBytes(bytes.begin(), bytes.end());
}

bool WriteReplacing(const std::filesystem::path& target, const TBytes& bytes, std::string& error) {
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
  // Only the Failed case reaches the code after the switch, so error stays untouched when the file
  // is kept.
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
