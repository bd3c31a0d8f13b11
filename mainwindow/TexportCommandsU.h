// File > Export and File > Import: the editor level as a picture or a Tiled map, and a Tiled map
// back into the editor. The files are the ones the command line writes and reads.
#pragma once

#include "level/Tdocumentu.h"
#include "mainwindow/Tcommandsu.h"
#include "platform/Dialogsu.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

// How File > Import reads a map file, on a thread of its own: true, or false with the reason.
using TMapReader =
    std::function<bool(const std::string& fileName, TRawLevel& level, std::string& error)>;

// For tests: `reader` reads the maps File > Import opens while the object lives, one that waits
// for the test, say, so that the import stays under way; overrides nest. The import keeps a copy
// of the reader it started with.
class TMapReaderOverride {
 public:
  explicit TMapReaderOverride(TMapReader reader);
  ~TMapReaderOverride();
  TMapReaderOverride(const TMapReaderOverride&) = delete;
  TMapReaderOverride& operator=(const TMapReaderOverride&) = delete;

 private:
  TMapReader Reader;
  const TMapReader* Previous;
};

class TExportCommands {
 public:
  // The palette is read from `paletteFile` at each export, the way the command line reads it,
  // so that a map names the very file its tiles come from.
  TExportCommands(TCommandHost& host, TCommands& commands, TLevelDocument& editor,
                  std::string paletteFile);

  void ExportImage();
  void ExportTiledMap();
  // Replaces the editor level like Open does, after the same prompt; the map's level is untitled
  // and modified, one step that Undo takes back to an empty level. The map is read on a thread
  // of its own; a read that takes longer than ProgressDelay shows a progress dialog whose Cancel
  // leaves the level as it was.
  void ImportTiledMap();

  static constexpr std::chrono::milliseconds ProgressDelay{400};

  // The palette changed with the game folder.
  void SetPaletteFile(std::string fileName) { PaletteFile = std::move(fileName); }

  // The dialogs, for the window to set their start folders.
  TSaveDialog ImageDialog;
  TSaveDialog MapDialog;
  TOpenDialog ImportDialog;

 private:
  using TWriter =
      std::function<bool(const QImage& palette, const std::string& fileName, std::string& error)>;
  void Export(TSaveDialog& dialog, const TWriter& write);
  bool ChooseImageOptions(bool& grid, int& scale);
  bool LoadPalette(QImage& palette);
  void Exported(const std::string& fileName);
  void TakeImport(const TRawLevel& map, const std::string& fileName);

  TCommandHost& Host;
  TCommands& Commands;
  TLevelDocument& Editor;
  std::string PaletteFile;
  // The last choices of the image form, offered again; the grid starts as the settings draw it.
  int ImageScale = 1;
};
