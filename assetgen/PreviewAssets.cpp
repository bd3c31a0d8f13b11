// Renders the generated assets the way the editor shows them, for people to look at:
//
//   mapwright_assetpreview <asset folder> <output folder>
//
// reads tilepalette.bmp and library.vt0 with the editor's own loaders, paints the library with
// the editor's own level rendering, and writes PNG pictures: the palette scaled up with a grid,
// the whole library, and the library in quarters at full size.
#include "level/Tlevelu.h"
#include "platform/Tcanvasu.h"

#include <QImage>
#include <QString>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int PaletteZoom = 3;

QImage ZoomedPalette(const QImage& palette) {
  const int cell = TileSize * PaletteZoom + 1;
  QImage out(PaletteColumns * cell + 1, (palette.height() / TileSize) * cell + 1,
             QImage::Format_RGB32);
  out.fill(qRgb(0x60, 0x60, 0x60));
  for (int y = 0; y < palette.height(); ++y) {
    for (int x = 0; x < palette.width(); ++x) {
      const int ox = 1 + (x / TileSize) * cell + (x % TileSize) * PaletteZoom;
      const int oy = 1 + (y / TileSize) * cell + (y % TileSize) * PaletteZoom;
      for (int j = 0; j < PaletteZoom; ++j) {
        for (int i = 0; i < PaletteZoom; ++i) {
          out.setPixel(ox + i, oy + j, palette.pixel(x, y));
        }
      }
    }
  }
  return out;
}

bool Save(const QImage& image, const std::filesystem::path& path) {
  if (!image.save(QString::fromStdString(path.string()), "PNG")) {
    std::cerr << "mapwright_assetpreview: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mapwright_assetpreview <asset folder> <output folder>\n";
    return 2;
  }
  const std::filesystem::path assets = argv[1];
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  try {
    QImage palette = LoadBitmapFile((assets / "tilepalette.bmp").string());
    TCanvas paletteCanvas(palette);
    TEditLevel library;
    if (!library.Load((assets / "library.vt0").string())) {
      std::cerr << "mapwright_assetpreview: cannot load the library: " << library.LastError << "\n";
      return 1;
    }
    QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
    surface.fill(Qt::black);
    TCanvas surfaceCanvas(surface);
    library.Draw(surfaceCanvas, paletteCanvas);

    bool ok = Save(ZoomedPalette(palette), out / "palette-x3.png");
    ok = Save(surface, out / "library.png") && ok;
    const int halfW = surface.width() / 2;
    const int halfH = surface.height() / 2;
    for (int q = 0; q < 4; ++q) {
      const QImage part = surface.copy((q % 2) * halfW, (q / 2) * halfH, halfW, halfH);
      ok = Save(part, out / ("library-" + std::to_string(q + 1) + ".png")) && ok;
    }
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "mapwright_assetpreview: " << e.what() << "\n";
    return 1;
  }
}
