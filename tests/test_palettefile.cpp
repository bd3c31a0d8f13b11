// The palette picture as the image component loads it: a palette of another size, or a file that
// ends before its header says, still loads but leaves a note for the window to show; a FIFO, a
// folder or a device under the palette's name is refused at once like a missing file.
#include "platform/Timageu.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> BitmapBytes(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    }
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return {data.begin(), data.end()};
}

std::vector<unsigned char> CutBy(std::vector<unsigned char> bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

class PaletteFile : public ::testing::Test {
 protected:
  TTempDir Dir;
  const std::string Path = Dir.File("tilepalette.bmp");
  TImage Image;
};

TEST_F(PaletteFile, OddPalettesLoadWithANote) {
  const struct {
    const char* Name;
    std::vector<unsigned char> Bytes;
    QSize Size;
    std::string Note;
  } cases[] = {
      {"a whole palette", BitmapBytes(256, 480), {256, 480}, ""},
      {"a narrow palette",
       BitmapBytes(128, 480),
       {128, 480},
       "the palette is 128 x 480 rather than 256 x 480"},
      {"a palette cut short",
       CutBy(BitmapBytes(256, 480), 5000),
       {256, 480},
       "the palette file ends early"},
      {"a small palette cut short",
       CutBy(BitmapBytes(64, 96), 100),
       {64, 96},
       "the palette is 64 x 96 rather than 256 x 480; the palette file ends early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Path, c.Bytes);
    Image.LoadPictureFromFile(Path);
    EXPECT_EQ(Image.Picture().size(), c.Size);
    EXPECT_EQ(Image.PictureNote(), c.Note);
  }
}

TEST_F(PaletteFile, ANoteLastsAsLongAsItsPicture) {
  WriteBytes(Path, BitmapBytes(128, 480));
  Image.LoadPictureFromFile(Path);
  const std::string note = Image.PictureNote();
  ASSERT_FALSE(note.empty());
  // A failed load leaves picture and note as they were.
  std::filesystem::remove(Path);
  EXPECT_THROW(Image.LoadPictureFromFile(Path), EInvalidGraphic);
  EXPECT_EQ(Image.Picture().size(), QSize(128, 480));
  EXPECT_EQ(Image.PictureNote(), note);
  // A picture that comes from elsewhere has nothing to note.
  Image.SetPicture(QImage(256, 480, QImage::Format_RGB32));
  EXPECT_EQ(Image.PictureNote(), "");
}

TEST_F(PaletteFile, SpecialFilesRaiseLikeAMissingPaletteAndNeverBlock) {
  WriteBytes(Path, BitmapBytes(256, 480));
  Image.LoadPictureFromFile(Path);
  const struct {
    const char* Name;
    void (*Make)(const std::string& path);
    std::string Reason;
  } cases[] = {
      {"missing", [](const std::string&) {}, "No such file or directory"},
      {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
       "Is not a regular file"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "Is a directory"},
      {"a link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "Is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Path);
    c.Make(Path);
    try {
      Image.LoadPictureFromFile(Path);
      ADD_FAILURE() << "no error raised";
    } catch (const EInvalidGraphic& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + Path + "\". " + c.Reason);
    }
    EXPECT_EQ(Image.Picture().size(), QSize(256, 480));
  }
}

}  // namespace
