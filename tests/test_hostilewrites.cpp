// The window's writers against what another user can plant in a folder that everyone may write
// to: Save, Save As, the exit prompt and both exports refuse a link planted there and a dangling
// link, leave the file it leads to as it was, and say why; a link of the user's own is followed.
// An export never replaces the level it shows or the palette it is drawn from.
#include "EditorFixture.h"
#include "PlantedLinks.h"

#include <QCheckBox>
#include <QDialog>
#include <QSpinBox>
#include <QStatusBar>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<unsigned char>;

const std::string PlantedReason =
    "is a link that another user made in a folder everyone may write to: it is not followed";

class HostileWrites : public EditorTest {
 protected:
  TTempDir Work;
  std::string Shared;
  std::string Victim;
  TBytes VictimBytes;
  std::string Planted;

  void SetUp() override {
    EditorTest::SetUp();
    SKIP_UNLESS_ROOT_FOR_ANOTHER_USER();
    Shared = SharedFolder(Work, "shared");
    fs::create_directory(Work.Path() / "home");
    Victim = Work.File("home/mine.vt1");
    TEditLevel level;
    level.SetCell(0, 0, 0x0021);
    ASSERT_TRUE(level.Save(Victim));
    VictimBytes = ReadBytes(Victim);
    Planted = Shared + "/level.vt1";
    ASSERT_EQ(PlantLinkAsOtherUser(Victim, Planted, Work.Path()), "");
    StartEditor();
    Dialogs->ErrorsExpected = true;
  }

  void Open(const std::string& fileName) {
    Dialogs->FileAnswers.push_back(ChooseFile(fileName));
    Form().mnuFileOpen->trigger();
    ASSERT_EQ(EditorLevel->FileName, fileName);
  }
  // Palette tile 53 stamped at the top left of the editor view.
  void Stamp() {
    Press(Form().imgPalette, Qt::LeftButton, 16 * 5 + 3, 16 * 3 + 3);
    Release(Form().imgPalette, Qt::LeftButton, 16 * 5 + 3, 16 * 3 + 3);
    Press(Form().imgEditor, Qt::LeftButton, 4, 4);
    Release(Form().imgEditor, Qt::LeftButton, 4, 4);
    ASSERT_TRUE(EditorLevel->Modified);
  }
  void AnswerImageForm() {
    Dialogs->OnModalForm = [](QDialog& form) {
      form.findChild<QCheckBox*>("chkGrid")->setChecked(false);
      form.findChild<QSpinBox*>("edtScale")->setValue(1);
      form.accept();
    };
  }
  // The one error shown: what failed, on which file, and why.
  void ExpectOneError(const std::string& action, const std::string& fileName,
                      const std::string& reason) {
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_EQ(Dialogs->Errors[0], "Cannot " + action + " \"" + fileName + "\": " + reason + ".");
    Dialogs->Errors.clear();
  }
  void ExpectVictimUntouched() {
    EXPECT_EQ(ReadBytes(Victim), VictimBytes);
    EXPECT_TRUE(fs::is_symlink(Planted));
    EXPECT_EQ(fs::read_symlink(Planted), Victim);
  }
};

TEST_F(HostileWrites, SaveOfALevelOpenedThroughAPlantedLinkIsRefused) {
  Open(Planted);
  Stamp();
  Form().mnuFileSave->trigger();
  ExpectOneError("save", Planted, PlantedReason);
  ExpectVictimUntouched();
  EXPECT_TRUE(EditorLevel->Modified);

  // The exit prompt's Yes saves the same way: refused, and the window stays.
  Dialogs->MessageAnswers.push_back(mrYes);
  Form().mnuFileExit->trigger();
  ExpectOneError("save", Planted, PlantedReason);
  EXPECT_TRUE(Form().isVisible());
  ExpectVictimUntouched();
  EXPECT_TRUE(EditorLevel->Modified);
}

TEST_F(HostileWrites, SaveAsOntoAPlantedOrADanglingLinkIsRefused) {
  const std::string profile = Work.File("home/.profile");
  const std::string dangling = Shared + "/new.vt1";
  ASSERT_EQ(PlantLinkAsOtherUser(profile, dangling, Work.Path()), "");
  const std::string ownDangling = Work.File("own.vt1");
  fs::create_symlink(profile, ownDangling);
  Stamp();
  const struct {
    std::string Target;
    std::string Reason;
  } cases[] = {
      {Planted, PlantedReason},
      {dangling, PlantedReason},
      {ownDangling, "is a link to " + profile +
                        ", which does not exist: no file is created through a dangling link"},
  };
  for (const auto& c : cases) {
    Dialogs->FileAnswers.push_back(ChooseFile(c.Target));
    Form().mnuFileSaveAs->trigger();
    ExpectOneError("save", c.Target, c.Reason);
    EXPECT_EQ(EditorLevel->FileName, "Untitled");
    EXPECT_TRUE(EditorLevel->Modified);
  }
  ExpectVictimUntouched();
  EXPECT_FALSE(fs::exists(fs::symlink_status(profile)));
}

TEST_F(HostileWrites, ExportsOntoAPlantedLinkAreRefused) {
  AnswerImageForm();
  Dialogs->FileAnswers.push_back(ChooseFile(Planted));
  Form().mnuFileExportImage->trigger();
  ExpectOneError("export", Planted, PlantedReason);
  Dialogs->FileAnswers.push_back(ChooseFile(Planted));
  Form().mnuFileExportMap->trigger();
  ExpectOneError("export", Planted, PlantedReason);
  ExpectVictimUntouched();
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString().find("Exported"), std::string::npos);
}

// A link the user made there is theirs to follow, as before.
TEST_F(HostileWrites, ALinkOfTheUsersOwnInTheSharedFolderIsFollowed) {
  const std::string own = Shared + "/mine.vt1";
  fs::create_symlink(Victim, own);
  Open(own);
  Stamp();
  Form().mnuFileSave->trigger();
  EXPECT_TRUE(Dialogs->Errors.empty());
  EXPECT_FALSE(EditorLevel->Modified);
  EXPECT_TRUE(fs::is_symlink(own));
  TEditLevel saved;
  ASSERT_TRUE(saved.Load(Victim));
  EXPECT_EQ(saved.Cells[0], EditorLevel->Cells[0]);
  EXPECT_NE(ReadBytes(Victim), VictimBytes);
}

// The picture or map never replaces the open level, under its own name or a second one, nor
// the palette.
TEST_F(HostileWrites, AnExportNeverReplacesTheLevelOrThePalette) {
  Open(Victim);
  const std::string secondName = Work.File("picture.png");
  fs::create_hard_link(Victim, secondName);
  const std::string palette = ProgramDir.File("tilepalette.bmp");
  const TBytes paletteBytes = ReadBytes(palette);
  const auto sameAs = [](const std::string& role, const std::string& input) {
    return "is the same file as " + role + " " + input + ", which an output never replaces";
  };
  AnswerImageForm();
  Dialogs->FileAnswers.push_back(ChooseFile(Victim));
  Form().mnuFileExportImage->trigger();
  ExpectOneError("export", Victim, sameAs("the level", Victim));
  Dialogs->FileAnswers.push_back(ChooseFile(secondName));
  Form().mnuFileExportMap->trigger();
  ExpectOneError("export", secondName, sameAs("the level", Victim));
  Dialogs->FileAnswers.push_back(ChooseFile(palette));
  Form().mnuFileExportImage->trigger();
  ExpectOneError("export", palette, sameAs("the palette", palette));
  EXPECT_EQ(ReadBytes(Victim), VictimBytes);
  EXPECT_EQ(ReadBytes(palette), paletteBytes);
  EXPECT_FALSE(EditorLevel->Modified);
}

}  // namespace
