// Which palette and which library the editor works with. The user may name them on the command
// line; a game's folder brings its own; the user may keep a palette of their own in the data
// home; else the program's folder has them. The first of these that is there wins, each file on
// its own, so that a game folder with only a palette still draws with the user's library.
#pragma once

#include <string>

enum class TAssetOrigin { CommandLine, GameFolder, UserData, Program };

struct TAssetPlaces {
  // --palette and --library; empty when not given.
  std::string PaletteOption;
  std::string LibraryOption;
  // The open game folder; empty when none.
  std::string GameFolder;
  // The user's own folder in the data home ($XDG_DATA_HOME/mapwright/), with its trailing
  // separator; empty when there is none.
  std::string DataFolder;
  // The program's folder, with its trailing separator.
  std::string ProgramDirectory;
  // The library the editor has always used without the others: beside the program, or the
  // user's copy in the data home after a system-wide install.
  std::string ProgramLibrary;
};

struct TAssetChoice {
  std::string Palette;
  TAssetOrigin PaletteOrigin = TAssetOrigin::Program;
  std::string Library;
  TAssetOrigin LibraryOrigin = TAssetOrigin::Program;
  // Why a palette in the data home was passed over; empty when none was.
  std::string Passed;
};

inline constexpr const char* PaletteFileName = "tilepalette.bmp";
inline constexpr const char* GameLibraryName = "library.vt0";

// A name given on the command line is taken as given, even when nothing is there, so that a
// mistyped name is reported rather than quietly replaced by another palette. A palette in the
// data home counts only as a regular file in a folder nobody else may write into.
TAssetChoice ChooseAssets(const TAssetPlaces& places);

// What the About box and the status bar say of the palette: nothing beyond `problem` (what is
// wrong with its picture, possibly empty) for the program's own, else where it comes from.
std::string PaletteInUseNote(const TAssetChoice& choice, const std::string& problem);
