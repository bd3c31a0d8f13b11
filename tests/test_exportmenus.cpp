// File > Export and File > Import driven on the real window: the files they write compared with
// what the editor view shows, the image form's choices, and the import as a replacement of the
// editor level that Undo takes back.
#include "EditorFixture.h"
#include "level/TlevelExportU.h"
#include "mainwindow/ExportImageFormU.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QSpinBox>
#include <QStatusBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
};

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
