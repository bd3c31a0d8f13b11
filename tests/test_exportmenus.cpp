// File > Export and File > Import driven on the real window: the files they write compared with
// what the editor view shows, the image form's choices, and the import as a replacement of the
// editor level that Undo takes back.
#include "EditorFixture.h"
#include "level/TlevelExportU.h"
#include "level/TmxBridgeU.h"
#include "mainwindow/ExportImageFormU.h"
#include "mainwindow/TexportCommandsU.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every cell differs from its neighbours; codes with and without a tile, data bits included.
TEditLevel Pattern() {
  TEditLevel level;
  for (int i = 0; i < LevelCells; ++i) {
    level.Cells[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 37 + 4099));
  }
  return level;
}

bool SameCells(const TRawLevel& a, const TRawLevel& b) {
  return std::equal(std::begin(a.Cells), std::end(a.Cells), std::begin(b.Cells));
}

// Each pixel of `picture` repeated `scale` times across and down, done the slow way.
QImage Enlarged(const QImage& picture, int scale) {
  QImage big(picture.width() * scale, picture.height() * scale, QImage::Format_RGB32);
  for (int y = 0; y < big.height(); ++y) {
    for (int x = 0; x < big.width(); ++x) {
      big.setPixel(x, y, picture.pixel(x / scale, y / scale));
    }
  }
  return big;
}

QImage Rgb32(const std::string& fileName) {
  return QImage(QString::fromStdString(fileName)).convertToFormat(QImage::Format_RGB32);
}

class ExportMenus : public EditorTest {
 protected:
  TTempDir Work;

  void SetUp() override {
    EditorTest::SetUp();
    ASSERT_TRUE(Pattern().Save(Work.File("level.vt1")));
    StartEditor();
    Dialogs->FileAnswers.push_back(ChooseFile(Work.File("level.vt1")));
    Form().mnuFileOpen->trigger();
    ASSERT_TRUE(SameCells(*EditorLevel, Pattern()));
    Dialogs->Asked.clear();
  }

  // Answers the image form: grid lines and scale, then OK; or Cancel.
  void AnswerImageForm(bool grid, int scale, bool ok = true) {
    Dialogs->OnModalForm = [grid, scale, ok](QDialog& form) {
      form.findChild<QCheckBox*>("chkGrid")->setChecked(grid);
      form.findChild<QSpinBox*>("edtScale")->setValue(scale);
      ok ? form.accept() : form.reject();
    };
  }

  std::string Status() { return Form().StatusBar1->currentMessage().toStdString(); }

  // Calls `act` with the import's progress dialog once it is up, from within the import's wait.
  void WhenProgressShows(std::function<void(QProgressDialog&)> act) {
    ProgressWatch = std::make_unique<QTimer>();
    ProgressWatch->setInterval(5);
    QObject::connect(ProgressWatch.get(), &QTimer::timeout, [this, act] {
      auto* progress = Form().findChild<QProgressDialog*>();
      if (progress != nullptr && progress->isVisible()) {
        ProgressWatch->stop();
        act(*progress);
      }
    });
    ProgressWatch->start();
  }

  std::unique_ptr<QTimer> ProgressWatch;
};

// A map reader that waits for the test before it reads, so that an import stays under way for
// as long as the test needs. It outlives the read: its end waits for the read's.
class THeldReader {
 public:
  ~THeldReader() {
    if (Started) {
      Go();
      Done.acquire();
    }
  }

  TMapReader Reader() {
    return [this](const std::string& fileName, TRawLevel& level, std::string& error) {
      Started = true;
      Release.acquire();
      const bool read = TLevelExport::ReadTmx(fileName, level, error);
      Done.release();
      return read;
    };
  }
  // Lets the read go on.
  void Go() {
    if (!Released.exchange(true)) {
      Release.release();
    }
  }

 private:
  std::atomic<bool> Started = false;
  std::atomic<bool> Released = false;
  std::binary_semaphore Release{0};
  std::binary_semaphore Done{0};
};

// A map of a level other than the one the window shows.
std::string WriteOtherMap(const TTempDir& dir) {
  TRawLevel other;
  other.SetCell(5, 6, 0x0040);
  const QByteArray tmx = TTmxBridge::Export(other, "tilepalette.bmp");
  const std::string map = dir.File("other.tmx");
  std::ofstream(map, std::ios::binary).write(tmx.constData(), tmx.size());
  return map;
}

// The picture is the editor view's own at scale 1, and each of its pixels scale x scale times
// when enlarged; the form remembers the scale for the next export.
TEST_F(ExportMenus, ImageIsTheEditorViewEnlarged) {
  const QImage shown = Form().imgEditor->Picture().convertToFormat(QImage::Format_RGB32);
  for (int scale : {1, 3}) {
    const std::string out = Work.File("scale" + std::to_string(scale) + ".png");
    AnswerImageForm(false, scale);
    Dialogs->FileAnswers.push_back(ChooseFile(out));
    Form().mnuFileExportImage->trigger();
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(Rgb32(out), Enlarged(shown, scale)) << scale;
    EXPECT_EQ(Status(), "Exported \"" + out + "\".");
  }
  EXPECT_EQ(Dialogs->Asked, (std::vector<std::string>{"form Export Image", "file Export Image",
                                                      "form Export Image", "file Export Image"}));
  int offered = 0;
  Dialogs->OnModalForm = [&offered](QDialog& form) {
    offered = form.findChild<QSpinBox*>("edtScale")->value();
    form.reject();
  };
  Form().mnuFileExportImage->trigger();
  EXPECT_EQ(offered, 3);
}

// Grid lines chosen in the form are drawn in the file only: the views and the setting stay.
TEST_F(ExportMenus, GridLinesOfTheFormLeaveTheSettingAlone) {
  ASSERT_FALSE(Settings->DrawGrid);
  const QImage shown = Form().imgEditor->Picture().copy();
  const std::string out = Work.File("grid.png");
  AnswerImageForm(true, 1);
  Dialogs->FileAnswers.push_back(ChooseFile(out));
  Form().mnuFileExportImage->trigger();
  EXPECT_FALSE(Settings->DrawGrid);
  EXPECT_FALSE(Settings->Changed);
  EXPECT_EQ(Form().imgEditor->Picture(), shown);

  Settings->DrawGrid = true;
  const QImage withGrid = FreshDraw(*EditorLevel, Palette).convertToFormat(QImage::Format_RGB32);
  Settings->DrawGrid = false;
  EXPECT_EQ(Rgb32(out), withGrid);
  EXPECT_NE(Rgb32(out), shown.convertToFormat(QImage::Format_RGB32));
}

// Cancelling either question writes nothing and says nothing.
TEST_F(ExportMenus, CancelledExportsWriteNothing) {
  AnswerImageForm(false, 2, false);
  Form().mnuFileExportImage->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"form Export Image"});
  AnswerImageForm(false, 2);
  Dialogs->FileAnswers.push_back(CancelFile());
  Form().mnuFileExportImage->trigger();
  Dialogs->FileAnswers.push_back(CancelFile());
  Form().mnuFileExportMap->trigger();
  EXPECT_EQ(std::distance(fs::directory_iterator(Work.Path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// A file that cannot be written, or a palette that is not there, is an error box naming the
// file and the reason; no file is left behind.
TEST_F(ExportMenus, FailuresNameTheFileAndLeaveNone) {
  Dialogs->ErrorsExpected = true;
  const std::string blocked = Work.File("missing-folder/out.png");
  AnswerImageForm(false, 1);
  Dialogs->FileAnswers.push_back(ChooseFile(blocked));
  Form().mnuFileExportImage->trigger();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(Dialogs->Errors[0].rfind("Cannot export \"" + blocked + "\": ", 0), 0u)
      << Dialogs->Errors[0];

  fs::remove(ProgramDir.File("tilepalette.bmp"));
  const std::string map = Work.File("map.tmx");
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileExportMap->trigger();
  ASSERT_EQ(Dialogs->Errors.size(), 2u);
  EXPECT_NE(Dialogs->Errors[1].find(ProgramDir.File("tilepalette.bmp")), std::string::npos)
      << Dialogs->Errors[1];
  EXPECT_FALSE(fs::exists(map));
  EXPECT_FALSE(fs::exists(Work.Path() / "missing-folder"));
}

// Export, change the level, import: after the save prompt the map's level is back, untitled
// and modified, and Undo takes the import back to an empty level.
TEST_F(ExportMenus, ImportedMapReplacesTheLevelAsOneStep) {
  const std::string map = Work.File("map.tmx");
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileExportMap->trigger();
  ASSERT_TRUE(fs::exists(map));

  EditorLevel->SetCell(0, 0, 0x1234);
  EditorLevel->Modified = true;
  Dialogs->MessageAnswers = {mrNo};
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileImportMap->trigger();
  EXPECT_EQ(Dialogs->Asked,
            (std::vector<std::string>{"file Export Tiled Map",
                                      "message Editor: Save changes to Editor level?",
                                      "file Import Tiled Map"}));
  EXPECT_TRUE(SameCells(*EditorLevel, Pattern()));
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, TEditLevel().FileName);
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
  EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), "&Undo Import in Editor");

  Form().mnuEditUndo->trigger();
  EXPECT_TRUE(SameCells(*EditorLevel, TRawLevel()));
  EXPECT_EQ(Form().imgEditor->Picture(), FreshDraw(*EditorLevel, Palette));
}

// A refused map changes nothing: the level, its name and its state stay.
TEST_F(ExportMenus, RefusedMapLeavesTheLevel) {
  Dialogs->ErrorsExpected = true;
  const std::string map = Work.File("small.tmx");
  std::ofstream(map) << "<?xml version=\"1.0\"?><map version=\"1.10\" orientation=\"orthogonal\" "
                        "width=\"10\" height=\"10\" tilewidth=\"16\" tileheight=\"16\"></map>";
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileImportMap->trigger();
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(Dialogs->Errors[0].rfind("Cannot import \"" + map + "\": ", 0), 0u)
      << Dialogs->Errors[0];
  EXPECT_TRUE(SameCells(*EditorLevel, Pattern()));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, Work.File("level.vt1"));
}

// A read that takes a while shows a progress dialog over the window, which blocks the window's
// input; when the read ends the dialog goes and the map's level is in place as always.
TEST_F(ExportMenus, SlowImportShowsProgressThenTakesTheMap) {
  const std::string map = WriteOtherMap(Work);
  THeldReader held;
  const TMapReaderOverride reader(held.Reader());
  std::string label;
  bool modal = false;
  WhenProgressShows([&](QProgressDialog& progress) {
    label = progress.labelText().toStdString();
    modal = progress.windowModality() == Qt::WindowModal;
    held.Go();
  });
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileImportMap->trigger();
  EXPECT_EQ(label, "Reading \"" + map + "\"...");
  EXPECT_TRUE(modal);
  EXPECT_EQ(Form().findChild<QProgressDialog*>(), nullptr);
  EXPECT_EQ(EditorLevel->GetCell(5, 6), 0x0040);
  EXPECT_EQ(EditorLevel->GetCell(0, 0), 0);
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, TEditLevel().FileName);
  EXPECT_EQ(Status(), "Imported \"" + map + "\".");
  EXPECT_EQ(Form().mnuEditUndo->text().toStdString(), "&Undo Import in Editor");
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// Cancel in the progress dialog gives up the import: the level, its name and its state stay,
// whatever the read then gives, and no error is shown.
TEST_F(ExportMenus, CancelledImportLeavesTheLevel) {
  const std::string map = WriteOtherMap(Work);
  THeldReader held;
  const TMapReaderOverride reader(held.Reader());
  bool cancelled = false;
  WhenProgressShows([&](QProgressDialog& progress) {
    QPushButton* cancel = progress.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "Cancel");
    Press(cancel, Qt::LeftButton, 2, 2);
    Release(cancel, Qt::LeftButton, 2, 2);
    cancelled = progress.wasCanceled();
    held.Go();  // a read that ends now must not count either
  });
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileImportMap->trigger();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Form().findChild<QProgressDialog*>(), nullptr);
  EXPECT_EQ(Status(), "Import of \"" + map + "\" cancelled.");
  EXPECT_TRUE(SameCells(*EditorLevel, Pattern()));
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_EQ(EditorLevel->FileName, Work.File("level.vt1"));
  EXPECT_FALSE(Form().mnuEditUndo->isEnabled());
  EXPECT_TRUE(Dialogs->Errors.empty());
}

// A map names the palette file as its tileset image, so a palette cut otherwise, even by one
// pixel, would give it other tiles: the export is refused with the command line's words and
// writes nothing.
TEST_F(ExportMenus, MapOverAPaletteOfAnotherSizeIsRefused) {
  Dialogs->ErrorsExpected = true;
  const std::string palette = ProgramDir.File("tilepalette.bmp");
  const std::string map = Work.File("map.tmx");
  const struct {
    int Width, Height;
  } sizes[] = {{255, 480}, {257, 480}, {256, 479}, {256, 481}, {512, 960}, {480, 256}};
  for (const auto& size : sizes) {
    ASSERT_TRUE(MakeTestPalette(size.Width, size.Height).save(QString::fromStdString(palette)));
    Dialogs->Errors.clear();
    Dialogs->FileAnswers.push_back(ChooseFile(map));
    Form().mnuFileExportMap->trigger();
    const std::string shown = std::to_string(size.Width) + " x " + std::to_string(size.Height);
    EXPECT_EQ(Dialogs->Errors, (std::vector<std::string>{"Cannot export \"" + map +
                                                         "\": " + palette + ": is " + shown +
                                                         " pixels; the palette of a map is 256 "
                                                         "x 480."}))
        << shown;
    EXPECT_FALSE(fs::exists(map)) << shown;
  }
  ASSERT_TRUE(MakeTestPalette().save(QString::fromStdString(palette)));
  Dialogs->FileAnswers.push_back(ChooseFile(map));
  Form().mnuFileExportMap->trigger();
  EXPECT_TRUE(fs::exists(map));
  EXPECT_EQ(Status(), "Exported \"" + map + "\".");
}

}  // namespace

namespace {

// Export and Import start in the folder of the level being edited, an export with its name;
// with an untitled level, in the folder that dialog was last used in.
TEST_F(ExportMenus, FileDialogsStartBesideTheLevelElseWhereLastUsed) {
  TTempDir elsewhere;
  std::vector<std::string> folders;
  std::vector<std::string> names;
  const auto record = [&](std::string fileName) {
    return [&folders, &names, fileName](TFileDialog& dialog) {
      folders.push_back(dialog.InitialDir);
      names.push_back(dialog.IsSaveDialog() ? dialog.FileName : "");
      dialog.FileName = fileName;
      return true;
    };
  };
  const std::string folder = ExtractFilePath(Work.File("level.vt1"));
  const std::string there = ExtractFilePath(elsewhere.File("x"));
  AnswerImageForm(false, 1);
  Dialogs->FileAnswers.push_back(record(elsewhere.File("picture.png")));
  Form().mnuFileExportImage->trigger();
  Dialogs->FileAnswers.push_back(record(elsewhere.File("map.tmx")));
  Form().mnuFileExportMap->trigger();
  Dialogs->FileAnswers.push_back(record(elsewhere.File("map.tmx")));
  Form().mnuFileImportMap->trigger();
  ASSERT_EQ(EditorLevel->FileName, "Untitled") << "the imported map is untitled";
  Dialogs->FileAnswers.push_back(record(elsewhere.File("map2.tmx")));
  Form().mnuFileExportMap->trigger();
  EXPECT_EQ(folders, (std::vector<std::string>{folder, folder, folder, there}));
  EXPECT_EQ(names, (std::vector<std::string>{folder + "level.png", folder + "level.tmx", "",
                                             elsewhere.File("map.tmx")}));
  EXPECT_TRUE(fs::exists(elsewhere.File("map2.tmx")));
}

}  // namespace

namespace {

// The image form is wide enough for a frame to show its whole title, not "Expo... mage".
TEST_F(ExportMenus, TheImageFormIsWideEnoughForItsTitle) {
  int width = 0;
  int title = 0;
  Dialogs->OnModalForm = [&](QDialog& form) {
    width = form.width();
    title = form.fontMetrics().horizontalAdvance(form.windowTitle());
    form.reject();
  };
  Form().mnuFileExportImage->trigger();
  EXPECT_EQ(title, Form().fontMetrics().horizontalAdvance("Export Image"));
  EXPECT_GE(width, title * 3 / 2 + 150);
}

}  // namespace
