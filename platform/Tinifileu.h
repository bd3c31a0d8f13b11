// Our own INI "profile" files: key=value lines under [section] headers, read and written one key
// at a time. Writing replaces one value and keeps every other byte of the file as it was, so a
// file that somebody edited by hand keeps its comments, unknown keys and line-end style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// A value read from a file is cut to this buffer, less the terminating zero: 2047 characters.
constexpr std::size_t ProfileBufferSize = 2048;

// Raised by TIniFile when a key could not be written.
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Pure text functions: no file access, safe on any bytes. --------------------------------

// The value of `key` in the first section named `section` of an INI text, blanks around it
// removed; names match regardless of ASCII letter case, and the first of two equal keys counts.
// nullopt when the section or the key is missing.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

// The text with `key` in `section` set to `value`: the first matching key line gets the new
// value, a missing key goes after the last key line of its section, a missing section goes at
// the end. All other bytes stay as they were. New lines use the text's own line break.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// Reads a settings integer: leading spaces, then "+"/"-" and decimal digits, or "$", "x", "X",
// "0x", "0X" and up to 32 bits of hexadecimal (two's complement), or plain decimal digits, up to
// the end of the text. Decimal values must fit in 32 bits. nullopt for anything else.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// ---- Files. ------------------------------------------------------------------------------------

// Where a profile file lives: a bare name goes into the user's configuration folder
// (platform/TuserFoldersU.h), and is an empty path, which cannot be read or written, when the
// user has none; a name with a folder in it is used as it stands.
std::filesystem::path ProfileFilePath(const std::string& fileName);

// The value of a key, or `defaultValue` when the file, the section or the key is missing or the
// file cannot be read; cut to ProfileBufferSize - 1 characters.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::string& fileName);

// Sets one key in the file, which is read afresh and then replaced atomically (its permission
// bits kept; a new file is created, and the configuration folder with it). False when the file
// could not be read or replaced, or when the names or the value could not be read back as given
// (line breaks, "]" in a section, "=" in a key, blanks around them).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName);

// ---- The ini-file object. ----------------------------------------------------------------------

// Reads and writes typed values of one profile file. Creating it touches no file; every write
// reaches the file at once.
class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

  const std::string& FileName() const { return FFileName; }

  // `defaultValue` when the key is missing, empty or unreadable.
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  // An integer with 1 or 0 as default; any value but 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Written in plain decimal, or as "1"/"0". A failed write raises EIniFileException
  // "Unable to write to <file name>".
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const;
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

  // Text as it stands, cut to ProfileBufferSize - 1 characters; `defaultValue` when missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Raises EIniFileException as above, also for a value the file cannot give back as written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  std::string FFileName;
};

// One profile file read once, for a reader of many keys at a time (a list of fifty slots): each
// value is the one TIniFile would read, from the file as it was when this was made.
class TIniSnapshot {
 public:
  explicit TIniSnapshot(const std::string& fileName);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

 private:
  // nullopt: the file could not be read, and every value is its default.
  std::optional<std::string> Text;
};
