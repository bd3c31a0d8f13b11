#include "tools/AssetFilesU.h"

#include "level/Tlevelu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void PutLittle16(TBytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutLittle32(TBytes& out, std::uint32_t value) {
  PutLittle16(out, value & 0xFFFF);
  PutLittle16(out, value >> 16);
}

std::string Reason(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool SameContent(const std::filesystem::path& target, const TBytes& bytes) {
  std::ifstream in(target, std::ios::binary);
  if (!in) {
    return false;
  }
  const TBytes existing{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return existing == bytes;
}

// Writes a fresh temporary file beside `target`; returns its path, or empty on failure.
std::filesystem::path WriteTemporary(const std::filesystem::path& target, const TBytes& bytes,
                                     std::string& error) {
  std::string name = target.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = Reason("cannot create a temporary file for", target);
    return {};
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error = Reason("cannot write", name);
      ::close(fd);
      ::unlink(name.c_str());
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0644);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    error = Reason("cannot finish", name);
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

void TWorld::Put(int col, int row, int index) {
  if (col >= 0 && col < WorldColumns && row >= 0 && row < WorldRows) {
    Index[row * WorldColumns + col] = static_cast<std::int16_t>(index);
  }
}

TBytes EncodeBitmap(const TSheet& sheet) {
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
      out.push_back(static_cast<unsigned char>(rgb & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((rgb >> 16) & 0xFF));
    }
  }
  return out;
}

TBytes EncodeWorld(const TWorld& world) {
  TBytes out;
  out.reserve(WorldBytes);
  for (int row = 0; row < WorldRows; ++row) {
    for (int col = 0; col < WorldColumns; ++col) {
      PutLittle16(out, static_cast<std::uint16_t>(TRawLevel::IndexToCode(world.At(col, row))));
    }
  }
  return out;
}

bool WriteReplacing(const std::filesystem::path& target, const TBytes& bytes, std::string& error) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      error = target.string() + " exists and is not a regular file";
      return false;
    }
    if (SameContent(target, bytes)) {
      return true;
    }
  }
  const std::filesystem::path temporary = WriteTemporary(target, bytes, error);
  if (temporary.empty()) {
    return false;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = Reason("cannot replace", target);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

TKeepResult WriteIfMissing(const std::filesystem::path& target, const TBytes& bytes,
                           std::string& error) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) {
    return TKeepResult::Kept;
  }
  const std::filesystem::path temporary = WriteTemporary(target, bytes, error);
  if (temporary.empty()) {
    return TKeepResult::Failed;
  }
  // A hard link, unlike a rename, never replaces what may have appeared meanwhile.
  const int linked = ::link(temporary.c_str(), target.c_str());
  const int linkError = errno;
  ::unlink(temporary.c_str());
  if (linked == 0) {
    return TKeepResult::Written;
  }
  if (linkError == EEXIST) {
    return TKeepResult::Kept;
  }
  errno = linkError;
  error = Reason("cannot create", target);
  return TKeepResult::Failed;
}
