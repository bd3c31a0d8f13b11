/*
 * Settles where the palette and the library come from by running each through its own chain of
 * places and stopping at the first that answers. A chain that runs out leaves the origin at its
 * default, Program, which PaletteInUseNote reads to decide whether to name the source. Only the
 * user's data folder can leave a reason for being passed over.
 */
#include "level/TassetChoiceU.h"

#include "level/TgameFolderU.h"
#include "platform/TprivateFolderU.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's palette, read from a folder that only the user (or root) can change; a folder
// others may write into could hand the editor anyone's picture under the user's name.
std::string UserPalette(const std::string& dataFolder, std::string& passed) {
  if (dataFolder.empty()) {
    return {};
  }
  std::string error;
  const int folder = OpenPrivateFolder(dataFolder, error);
  if (folder < 0) {
    // A folder that did not open but gave no error text is skipped silently; only a stated error
    // becomes a note.
    if (!error.empty()) {
      passed = "The palette in " + dataFolder + " is not used: " + error;
    }
    return {};
  }
  struct stat file {};
  // Looked up relative to the open descriptor, so it is the folder just opened that is searched.
  // With flags 0 a link is followed, and its target must be a regular file.
  const bool regular = fstatat(folder, PaletteFileName, &file, 0) == 0 && S_ISREG(file.st_mode);
  close(folder);
  return regular ? dataFolder + PaletteFileName : std::string();
}

}  // namespace

TAssetChoice ChooseAssets(const TAssetPlaces& places) {
  TAssetChoice choice;
  std::string found;
  if (!places.PaletteOption.empty()) {
    choice.Palette = places.PaletteOption;
    choice.PaletteOrigin = TAssetOrigin::CommandLine;
  } else if (!places.GameFolder.empty() &&
             !(found = FindInFolder(places.GameFolder, PaletteFileName)).empty()) {
    choice.Palette = found;
    choice.PaletteOrigin = TAssetOrigin::GameFolder;
  } else if (!(found = UserPalette(places.DataFolder, choice.Passed)).empty()) {
    choice.Palette = found;
    choice.PaletteOrigin = TAssetOrigin::UserData;
  } else {
    choice.Palette = places.ProgramDirectory + PaletteFileName;
  }
  if (!places.LibraryOption.empty()) {
    choice.Library = places.LibraryOption;
    choice.LibraryOrigin = TAssetOrigin::CommandLine;
  } else if (!places.GameFolder.empty() &&
             !(found = FindInFolder(places.GameFolder, GameLibraryName)).empty()) {
    choice.Library = found;
    choice.LibraryOrigin = TAssetOrigin::GameFolder;
  } else {
    choice.Library = places.ProgramLibrary;
  }
  return choice;
}

std::string PaletteInUseNote(const TAssetChoice& choice, const std::string& problem) {
  if (choice.PaletteOrigin == TAssetOrigin::Program) {
    return problem;
  }
  return "Palette: " + choice.Palette + (problem.empty() ? "" : "; " + problem);
}
