// Writes the editor's tile palette and starter library into a folder:
//
//   mapwright_assetgen <folder>
//
// tilepalette.bmp is always brought up to date (and left untouched when it already is);
// library.vt0 is the user's own scrapbook once it exists, so it is written only when missing.
#include "tools/AssetFilesU.h"
#include "tools/LibraryLayoutU.h"
#include "tools/TileFamiliesU.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty()) {
    std::cerr << "usage: mapwright_assetgen <output folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    return Fail("cannot use " + folder.string() + " as the output folder" +
                (ec ? ": " + ec.message() : ""));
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
