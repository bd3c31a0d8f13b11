// A level written to, or read from, the files other programs use: a PNG picture and a Tiled
// map. The command line and the editor's menus both come here, so they give the same files.
// Every output goes through the safe writer: a failure leaves no partial file.
#pragma once

#include "level/Tlevelu.h"
#include "level/TmxBridgeU.h"

#include <QImage>

#include <string>
#include <vector>

// Whether an export may replace a file that is already under the output's name.
enum class TOutputWrite { Replace, CreateOnly };

class TLevelExport {
 public:
  // The largest map or tileset file read: the most the map reader takes.
  static constexpr std::size_t MaxInputSize = TTmxBridge::MaxDocumentBytes;

  // The level drawn as the editor draws it, with the grid lines given, enlarged `scale` times,
  // as a PNG file. With CreateOnly, whatever is under the name already (a file, a link, a folder)
  // is left as it is and the export fails with "exists already".
  static bool WritePng(const TEditLevel& level, const QImage& palette, int scale,
                       const TGridLines& grid, const std::string& fileName, std::string& error,
                       TOutputWrite mode = TOutputWrite::Replace);
  // Why a palette picture cannot be a map's tileset ("is 16 x 16 pixels; ..."); empty when it
  // can.
  static std::string PaletteLayoutProblem(const QImage& palette);
  // A Tiled map whose tileset is the palette file, named relative to the map's folder; the
  // palette must have the 256 x 480 layout of a map's tileset.
  static bool WriteTmx(const TRawLevel& level, const QImage& palette,
                       const std::string& paletteFile, const std::string& fileName,
                       std::string& error, TOutputWrite mode = TOutputWrite::Replace);
  // The level of a Tiled map; external tilesets are read relative to the map's folder, and their
  // file names added to `tilesets` when given. On failure the level is untouched.
  static bool ReadTmx(const std::string& fileName, TRawLevel& level, std::string& error,
                      std::vector<std::string>* tilesets = nullptr);
  // A whole regular file of at most MaxInputSize bytes; never blocks on a FIFO.
  static bool ReadInput(const std::string& fileName, QByteArray& content, std::string& error);
};
