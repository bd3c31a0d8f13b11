/*
 * Picks out and orders the world files of a folder, and matches file names by number value and
 * without regard to case. ListWorldFiles sends each directory entry through IsWorldFileName and
 * sorts what is left with NaturalLess, which rests on CompareNatural and its digit helpers.
 * FindInFolder walks the folder by itself and needs only EqualNoCase. No state is kept between
 * calls, and the directory walks stop on an error code.
 */
#include "level/TgameFolderU.h"

#include "level/Tlevelu.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// std::tolower is undefined for negative values other than EOF, and a plain char may be negative,
// hence the cast first.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool EqualNoCase(std::string_view left, std::string_view right) {
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(),
                    [](char a, char b) { return Lower(a) == Lower(b); });
}

// The digits from `at` on, leading zeros skipped; `at` moves past them.
std::string_view DigitRun(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  while (at < text.size() && IsDigit(text[at])) {
    ++at;
  }
  std::string_view run = text.substr(start, at - start);
  // One digit stays, so "000" becomes "0" and ties with it.
  while (run.size() > 1 && run.front() == '0') {
    run.remove_prefix(1);
  }
  return run;
}

// Negative, zero or positive as `left` comes before, with or after `right`, by value.
int CompareNumbers(std::string_view left, std::string_view right) {
  // Without leading zeros the longer run is the larger number, so "10" follows "9" and no run is
  // too long to compare.
  if (left.size() != right.size()) {
    return left.size() < right.size() ? -1 : 1;
  }
  return left.compare(right);
}

int CompareNatural(std::string_view left, std::string_view right) {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    if (IsDigit(left[l]) && IsDigit(right[r])) {
      // Both calls move their index past the run, which is what lets the loop go on after a tie.
      // For "worldal2" and "worldal10" the runs "2" and "10" differ in length, giving -1.
      if (int order = CompareNumbers(DigitRun(left, l), DigitRun(right, r)); order != 0) {
        return order;
      }
      continue;
    }
    char a = Lower(left[l++]);
    char b = Lower(right[r++]);
    if (a != b) {
      return a < b ? -1 : 1;
    }
  }
  if (l < left.size() || r < right.size()) {
    // One name ran out first; the one with characters left comes after it.
    return l < left.size() ? 1 : -1;
  }
  return 0;
}

}  // namespace

bool IsWorldFileName(std::string_view name) {
  if (name.size() < 5) {
    return false;
  }
  std::string_view extension = name.substr(name.size() - 4);
  return EqualNoCase(extension.substr(0, 3), ".vt") && extension[3] >= '0' && extension[3] <= '3';
}

bool NaturalLess(std::string_view left, std::string_view right) {
  int order = CompareNatural(left, right);
  // "a01" and "a1" tie by value, so their bytes decide and "a01" comes first.
  return order != 0 ? order < 0 : left < right;
}

bool TGameFolderFile::IsLevelSized() const {
  return Size == static_cast<std::uintmax_t>(WorldFileSize);
}

TGameFolderListing ListWorldFiles(const std::string& folder) {
  TGameFolderListing listing;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::string name = entries->path().filename().string();
    std::error_code ignored;
    // A file that vanished between the listing and this look is simply not there.
    if (!IsWorldFileName(name) || !entries->is_regular_file(ignored)) {
      continue;
    }
    std::uintmax_t size = entries->file_size(ignored);
    if (ignored) {
      continue;
    }
    listing.Files.push_back({name, entries->path().string(), size});
  }
  // Files found before the walk failed stay in the listing beside the error.
  if (error) {
    listing.Error = error.message();
  }
  std::sort(listing.Files.begin(), listing.Files.end(),
            [](const TGameFolderFile& a, const TGameFolderFile& b) {
              return NaturalLess(a.Name, b.Name);
            });
  return listing;
}

std::string FolderPathName(const std::string& folder) {
  std::error_code error;
  fs::path name = fs::absolute(folder, error).lexically_normal();
  if (error) {
    name = fs::path(folder).lexically_normal();
  }
  // Normalizing "game/." leaves "game/", whose file name is empty, so its parent is the folder
  // itself. A bare root has no relative path and keeps its slash.
  if (name.has_relative_path() && name.filename().empty()) {
    name = name.parent_path();
  }
  return name.string();
}

std::string FindInFolder(const std::string& folder, std::string_view name) {
  std::error_code error;
  std::vector<std::string> matches;
  for (fs::directory_iterator entries(folder, error); !error && entries != fs::directory_iterator();
       entries.increment(error)) {
    std::string found = entries->path().filename().string();
    if (found == name) {
      return entries->path().string();
    }
    if (EqualNoCase(found, name)) {
      matches.push_back(entries->path().string());
    }
  }
  if (matches.empty()) {
    return {};
  }
  // Directory order is unspecified; taking the smallest path gives the same answer each time.
  return *std::min_element(matches.begin(), matches.end());
}
