/*
 * Turns levels into PNG or Tiled map files and reads Tiled maps back. Both exporters build the
 * complete output in memory first and pass it to WriteOutput, where the mode decides whether a
 * file already there may be replaced. Import runs the other way: ReadInput loads the map within a
 * size limit, and the map reader calls back for external tilesets, which go through the same
 * limit. Failures come back as false, with the reason passed through `error`.
 */
#include "level/TlevelExportU.h"

#include "level/TlevelImageU.h"
#include "level/TmxBridgeU.h"
#include "platform/Tsafefileu.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

bool WriteOutput(const std::string& fileName, const QByteArray& content, std::string& error,
                 TOutputWrite mode) {
  const auto size = static_cast<std::size_t>(content.size());
  if (mode == TOutputWrite::Replace) {
    return WriteFileSafely(fileName, content.constData(), size, error);
  }
  // Decided in the one step that creates the file, so that a file that appears after any look
  // at the name is not replaced either.
  switch (CreateFileSafely(fileName, content.constData(), size, error)) {
    case TCreateResult::Created:
      return true;
    case TCreateResult::Existed:
      error = "exists already";
      return false;
    // `error` is not touched here, so whatever CreateFileSafely put there reaches the caller; only
    // Existed gets a text of its own.
    case TCreateResult::Failed:
      break;
  }
  return false;
}

// Works on the name alone, so the file need not exist yet; a relative name is resolved against the
// current directory.
QDir FolderOf(const std::string& fileName) {
  return QFileInfo(QString::fromStdString(fileName)).absoluteDir();
}

}  // namespace

bool TLevelExport::ReadInput(const std::string& fileName, QByteArray& content, std::string& error) {
  std::vector<unsigned char> bytes;
  std::uintmax_t fileSize = 0;
  if (!ReadRegularFile(fileName, MaxInputSize, bytes, fileSize, error)) {
    return false;
  }
  if (fileSize > MaxInputSize) {
    error = "is larger than " + std::to_string(MaxInputSize / (1024 * 1024)) + " MiB";
    return false;
  }
  // Assigned only after both checks, so a failed read leaves the caller's `content` as it was.
  content =
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return true;
}

bool TLevelExport::WritePng(const TEditLevel& level, const QImage& palette, int scale,
                            const TGridLines& grid, const std::string& fileName, std::string& error,
                            TOutputWrite mode) {
  QByteArray png;
  // The && keeps the order: when encoding fails, WriteOutput is not reached and an existing file
  // stays as it is.
  return TLevelImage::EncodePng(TLevelImage::Render(level, palette, scale, grid), png, error) &&
         WriteOutput(fileName, png, error, mode);
}

std::string TLevelExport::PaletteLayoutProblem(const QImage& palette) {
  if (palette.width() == TTmxBridge::PaletteWidth &&
      palette.height() == TTmxBridge::PaletteHeight) {
    return {};
  }
  // The text starts with "is" so that the caller can put its own subject in front, as WriteTmx
  // does with "the palette ".
  return "is " + std::to_string(palette.width()) + " x " + std::to_string(palette.height()) +
         " pixels; the palette of a map is 256 x 480";
}

bool TLevelExport::WriteTmx(const TRawLevel& level, const QImage& palette,
                            const std::string& paletteFile, const std::string& fileName,
                            std::string& error, TOutputWrite mode) {
  if (const std::string problem = PaletteLayoutProblem(palette); !problem.empty()) {
    error = "the palette " + problem;
    return false;
  }
  // Tiled finds the tileset image relative to the map's folder.
  const QString source = FolderOf(fileName).relativeFilePath(
      QFileInfo(QString::fromStdString(paletteFile)).absoluteFilePath());
  return WriteOutput(fileName, TTmxBridge::Export(level, source), error, mode);
}

bool TLevelExport::ReadTmx(const std::string& fileName, TRawLevel& level, std::string& error,
                           std::vector<std::string>* tilesets) {
  QByteArray tmx;
  if (!ReadInput(fileName, tmx, error)) {
    return false;
  }
  const QDir mapFolder = FolderOf(fileName);
  // The loader holds `mapFolder` by reference, so it must not be called after ReadTmx returns.
  const TTilesetLoader loadTileset =
      [&mapFolder, tilesets](const QString& source, QByteArray& content, std::string& reason) {
        const std::string tileset = mapFolder.absoluteFilePath(source).toStdString();
        // Noted before the read, so a tileset that cannot be read is listed too.
        if (tilesets != nullptr) {
          tilesets->push_back(tileset);
        }
        return ReadInput(tileset, content, reason);
      };
  return TTmxBridge::Import(tmx, level, error, loadTileset);
}
