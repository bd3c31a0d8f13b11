// Writes the editor's tile palette and starter library into a folder:
//
//   mapwright_assetgen <folder>
//
// tilepalette.bmp is always brought up to date (and left untouched when it already is);
// library.vt0 is the user's own scrapbook once it exists, so it is written only when missing.
//
//   mapwright_assetgen --icons <folder>
//
// writes the program's icon in every size it ships in, mapwright-<size>.png, each brought up
// to date like the palette.
#include "assetgen/AssetFilesU.h"
#include "assetgen/IconArtU.h"
#include "assetgen/LibraryLayoutU.h"
#include "assetgen/TileFamiliesU.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace {

int Fail(const std::string& message) {
  std::cerr << "mapwright_assetgen: " << message << "\n";
  return 1;
}

// Creates the folder unless it is there; false, with the reason told, when it cannot be used.
bool UsableFolder(const std::filesystem::path& folder, int& status) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    status = Fail("cannot use " + folder.string() + " as the output folder" +
                  (ec ? ": " + ec.message() : ""));
    return false;
  }
  return true;
}

int WritePaletteAndLibrary(const std::filesystem::path& folder) {
  int status = 0;
  if (!UsableFolder(folder, status)) {
    return status;
  }
  // The sheet is large; keep it off the stack.
  const auto sheet = std::make_unique<TSheet>();
  PaintPalette(*sheet);
  std::string error;
  if (!WriteReplacing(folder / "tilepalette.bmp", EncodeBitmap(*sheet), error)) {
    return Fail(error);
  }
  if (WriteIfMissing(folder / "library.vt0", EncodeWorld(BuildLibrary()), error) ==
      TKeepResult::Failed) {
    return Fail(error);
  }
  return 0;
}

int WriteIcons(const std::filesystem::path& folder) {
  int status = 0;
  if (!UsableFolder(folder, status)) {
    return status;
  }
  for (const int size : IconSizes) {
    const std::string name = "mapwright-" + std::to_string(size) + ".png";
    std::string error;
    if (!WriteReplacing(folder / name, EncodePng(PaintIcon(size)), error)) {
      return Fail(error);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
  const bool assets = argc == 2 && std::string(argv[1]) != "--icons";
  if (!(icons || assets) || std::string(argv[argc - 1]).empty()) {
    std::cerr << "usage: mapwright_assetgen <output folder>\n"
                 "       mapwright_assetgen --icons <output folder>\n";
    return 2;
  }
  return icons ? WriteIcons(argv[2]) : WritePaletteAndLibrary(argv[1]);
}
