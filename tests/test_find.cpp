// Find and replace: the Find dock with a host of levels of its own (every scope, a real game
// folder on disk, a folder replacement that opens its levels and writes no file), and in the
// real window (Ctrl+F, a palette tile clicked into the field, the buffer's code, F3 and
// Shift+F3 round the results, a double-click, Replace All over the open levels and its Undo).
#include "EditorFixture.h"
#include "level/TcodeSearchU.h"
#include "mainwindow/StatusTextU.h"
#include "mainwindow/TfindDockU.h"
#include "mainwindow/TfindLinkU.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <algorithm>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::int16_t Code(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

// A level with the tile 0x04A0 at cells of its own, with data bits that depend on the seed, and
// a few 0x3005 objects; the rest is code 0.
TEditLevel SeededLevel(unsigned seed) {
  std::mt19937 random(seed);
  TEditLevel level;
  const int count = 3 + static_cast<int>(seed % 5);
  for (int i = 0; i < count; ++i) {
    const int cell = static_cast<int>(random() % LevelCells);
    level.Cells[cell] = Code(static_cast<std::uint16_t>(0x04A0 + random() % 32));
  }
  level.Cells[random() % LevelCells] = Code(0x3005);
  return level;
}

std::vector<unsigned char> Bytes(const TRawLevel& level) {
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  return {bytes.begin(), bytes.end()};
}

int BruteForce(const TRawLevel& level, std::uint16_t code, bool dataBits) {
  int count = 0;
  for (const std::int16_t cell : level.Cells) {
    const auto c = static_cast<std::uint16_t>(cell);
    count += (dataBits || code >= 0x3000 ? c == code : c < 0x3000 && c / 32 == code / 32) ? 1 : 0;
  }
  return count;
}

struct TFileState {
  std::vector<unsigned char> Bytes;
  std::int64_t Seconds = 0;
  std::int64_t Nanoseconds = 0;
  bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
  return {ReadBytes(path), s.st_mtim.tv_sec, s.st_mtim.tv_nsec};
}

// The window's part, played by a list of levels: which it opened and which cells it showed.
class TTestFindHost : public TFindHost {
 public:
  std::vector<std::unique_ptr<TLevelDocument>> Documents;
  std::size_t Active = 0;
  std::string Folder;
  std::vector<std::string> Opened;
  std::vector<std::tuple<TLevelDocument*, int, int>> Shown;
  std::map<TLevelDocument*, int> Replaced;
  std::int16_t Buffer = 0;

  TLevelDocument& Add(const std::string& name) {
    Documents.push_back(std::make_unique<TLevelDocument>(name));
    return *Documents.back();
  }
  std::vector<TLevelDocument*> OpenLevels() override {
    std::vector<TLevelDocument*> open;
    for (const auto& document : Documents) {
      open.push_back(document.get());
    }
    return open;
  }
  TLevelDocument& ActiveLevel() override { return *Documents[Active]; }
  std::string GameFolder() override { return Folder; }
  TLevelDocument* OpenLevel(const std::string& fileName) override {
    auto document = std::make_unique<TLevelDocument>("Editor");
    if (!document->Load(fileName)) {
      return nullptr;
    }
    Opened.push_back(fileName);
    Documents.push_back(std::move(document));
    return Documents.back().get();
  }
  void ShowCell(TLevelDocument& document, int col, int row) override {
    Shown.emplace_back(&document, col, row);
  }
  void LevelReplaced(TLevelDocument& document, const TCellRect&) override { ++Replaced[&document]; }
  void FinishGestures() override {}
  std::int16_t BufferCode() override { return Buffer; }
  void ShowStatus(const std::string& text) override { Status = text; }
  std::string Status;
};

class FindDock : public testing::Test {
 protected:
  void SetUp() override {
    Dock = new TFindDock(&Window);
    Window.addDockWidget(Qt::RightDockWidgetArea, Dock);
    Link = std::make_unique<TFindLink>(*Dock, Host);
    Window.resize(700, 900);
    Window.show();
    Link->Open();
  }

  void Search(std::uint16_t code, bool dataBits, TFindScope scope) {
    Dock->edtFind->setText(QString::number(code, 16));
    Dock->chkDataBits->setChecked(dataBits);
    Dock->cmbScope->setCurrentIndex(static_cast<int>(scope));
    QTest::mouseClick(Dock->btnFind, Qt::LeftButton);
    WaitForSearch();
  }
  void WaitForSearch() { QTRY_VERIFY_WITH_TIMEOUT(!Link->Searching(), 60000); }
  int Rows() const { return Dock->grdResults->model()->rowCount(); }
  QString RowText(int row) const {
    QStringList fields;
    for (int column = 0; column < 3; ++column) {
      fields << Dock->grdResults->model()->index(row, column).data().toString();
    }
    return fields.join(' ');
  }

  // A game folder of levels on disk, with a file too short to be one and a file that is not a
  // world file at all.
  void MakeFolder(int levels) {
    Host.Folder = FolderDir.Path().string();
    for (int i = 0; i < levels; ++i) {
      const std::string name = "world" + std::to_string(i + 1) + ".vt1";
      FolderLevels.push_back(SeededLevel(static_cast<unsigned>(i)));
      FolderFiles.push_back(FolderDir.File(name));
      ASSERT_TRUE(FolderLevels.back().Save(FolderFiles.back()));
    }
    WriteBytes(FolderDir.File("broken.vt2"), std::vector<unsigned char>(10));
    WriteBytes(FolderDir.File("notes.txt"), std::vector<unsigned char>(WorldFileSize));
  }

  QMainWindow Window;
  TFindDock* Dock = nullptr;
  TTestFindHost Host;
  std::unique_ptr<TFindLink> Link;
  TTempDir FolderDir;
  std::vector<TEditLevel> FolderLevels;
  std::vector<std::string> FolderFiles;
};

TEST_F(FindDock, EachScopeWithAndWithoutDataBitsFindsWhatABruteForceCountFinds) {
  TLevelDocument& first = Host.Add("Editor");
  TLevelDocument& second = Host.Add("Library");
  const TEditLevel a = SeededLevel(11);
  const TEditLevel b = SeededLevel(12);
  std::copy(std::begin(a.Cells), std::end(a.Cells), first.Level().Cells);
  std::copy(std::begin(b.Cells), std::end(b.Cells), second.Level().Cells);
  Host.Active = 1;
  struct TCase {
    TFindScope Scope;
    bool DataBits;
    int Expected;
  };
  const std::uint16_t code = b.Cells[std::find_if(std::begin(b.Cells), std::end(b.Cells),
                                                  [](std::int16_t c) { return c != 0; }) -
                                     std::begin(b.Cells)];
  ASSERT_LT(code, 0x3000);
  const TCase cases[] = {
      {TFindScope::Level, true, BruteForce(b, code, true)},
      {TFindScope::Level, false, BruteForce(b, code, false)},
      {TFindScope::OpenLevels, true, BruteForce(a, code, true) + BruteForce(b, code, true)},
      {TFindScope::OpenLevels, false, BruteForce(a, code, false) + BruteForce(b, code, false)},
  };
  for (const TCase& c : cases) {
    Search(code, c.DataBits, c.Scope);
    EXPECT_EQ(Rows(), c.Expected) << static_cast<int>(c.Scope) << c.DataBits;
    EXPECT_EQ(Link->Results().size(), static_cast<std::size_t>(c.Expected));
  }
  // Without data bits every code of the tile is found, and more than with them here.
  EXPECT_GT(cases[1].Expected, cases[0].Expected);
  EXPECT_TRUE(Dock->lblSummary->text().endsWith("in 2 levels"))
      << Dock->lblSummary->text().toStdString();
  EXPECT_EQ(RowText(0).section(' ', 0, 0), "Editor");
  // A field that holds no code finds nothing and says why.
  Dock->edtFind->setText("12345");
  QTest::mouseClick(Dock->btnFind, Qt::LeftButton);
  EXPECT_TRUE(Dock->lblSummary->text().startsWith("Type the code to find"));
}

// The levels of the folder that the window has open are searched as they are on screen; the
// others are read from disk, and a file that is not a level is named with the reason.
TEST_F(FindDock, TheGameFolderScopeReadsTheFolderAndTakesOpenLevelsAsTheyAre) {
  MakeFolder(6);
  TLevelDocument& open = Host.Add("Editor");
  ASSERT_TRUE(open.Load(FolderFiles[2]));
  open.Level().SetCell(0, 0, Code(0x04A3));
  open.Level().SetCell(1, 0, Code(0x04A4));
  Host.Add("Library").Level().SetCell(0, 0, Code(0x04A0));  // not in the folder: not searched

  // Without a folder the scope cannot be chosen.
  const std::string folder = Host.Folder;
  Host.Folder.clear();
  Link->Open();
  auto* scopes = static_cast<QStandardItemModel*>(Dock->cmbScope->model());
  EXPECT_FALSE(scopes->item(static_cast<int>(TFindScope::GameFolder))->isEnabled());
  Host.Folder = folder;
  Link->Open();
  EXPECT_TRUE(scopes->item(static_cast<int>(TFindScope::GameFolder))->isEnabled());

  Search(0x04A0, false, TFindScope::GameFolder);
  int expected = 0;
  for (std::size_t i = 0; i < FolderLevels.size(); ++i) {
    expected += BruteForce(i == 2 ? open.Level() : FolderLevels[i], 0x04A0, false);
  }
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(RowText(0).section(' ', 0, 0), "world1.vt1");
  EXPECT_TRUE(Dock->lblSummary->text().contains("broken.vt2 holds 10 of 23040 bytes"))
      << Dock->lblSummary->text().toStdString();
  EXPECT_FALSE(Dock->lblSummary->text().contains("notes.txt"));
  for (const TFindResult& result : Link->Results()) {
    const TFindLevel& level = Link->LevelOf(result);
    EXPECT_EQ(level.Document, level.Name == "world3.vt1" ? &open : nullptr) << level.Name;
  }
  EXPECT_TRUE(Host.Opened.empty());
}

// A level of the folder that is a link to a file elsewhere, open under the file's own name, is
// still the open level: searched as it is on screen and replaced there, not opened again.
TEST_F(FindDock, ALinkedLevelOpenUnderItsTargetsNameIsTakenAsOpen) {
  MakeFolder(1);
  TTempDir elsewhere;
  const std::string target = elsewhere.File("shared.vt1");
  ASSERT_TRUE(TEditLevel().Save(target));
  std::filesystem::create_symlink(target, FolderDir.File("world2.vt1"));
  TLevelDocument& open = Host.Add("Editor");
  ASSERT_TRUE(open.Load(target));
  open.Level().SetCell(9, 9, Code(0x04A1));
  const TFileState before = StateOf(target);

  Search(0x04A0, false, TFindScope::GameFolder);
  const auto linked = std::find_if(Link->Results().begin(), Link->Results().end(),
                                   [&](const TFindResult& r) { return r.Hit.Col == 9; });
  ASSERT_NE(linked, Link->Results().end());
  EXPECT_EQ(Link->LevelOf(*linked).Name, "world2.vt1");
  EXPECT_EQ(Link->LevelOf(*linked).Document, &open);
  Dock->edtReplace->setText("0820");
  QTest::mouseClick(Dock->btnReplaceAll, Qt::LeftButton);
  WaitForSearch();
  EXPECT_EQ(open.Level().GetCell(9, 9), Code(0x0820));
  EXPECT_EQ(std::count(Host.Opened.begin(), Host.Opened.end(),
                       std::filesystem::weakly_canonical(target).string()),
            0);
  EXPECT_EQ(StateOf(target), before);
}

TEST_F(FindDock, ReplaceAllInTheFolderOpensItsLevelsChangedAndWritesNoFile) {
  MakeFolder(5);
  std::vector<TFileState> before;
  for (const std::string& file : FolderFiles) {
    before.push_back(StateOf(file));
  }
  Search(0x04A0, false, TFindScope::GameFolder);
  ASSERT_GT(Rows(), 0);
  Dock->edtReplace->setText("0820");
  Dock->chkKeepBits->setChecked(true);
  QTest::mouseClick(Dock->btnReplaceAll, Qt::LeftButton);
  WaitForSearch();

  EXPECT_EQ(Host.Opened.size(), FolderFiles.size());
  for (std::size_t i = 0; i < FolderFiles.size(); ++i) {
    EXPECT_EQ(StateOf(FolderFiles[i]), before[i]) << FolderFiles[i];
    TLevelDocument& document = *Host.Documents[i];
    EXPECT_EQ(document.FileName(), std::filesystem::weakly_canonical(FolderFiles[i]).string());
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(document.UndoName(), "Replace");
    EXPECT_EQ(Host.Replaced[&document], 1);
    for (int c = 0; c < LevelCells; ++c) {
      const auto old = static_cast<std::uint16_t>(FolderLevels[i].Cells[c]);
      const auto now = static_cast<std::uint16_t>(document.Level().Cells[c]);
      EXPECT_EQ(now, old / 32 == 0x04A0 / 32 ? (0x0820 | (old & 31)) : old);
    }
    document.Undo();
    EXPECT_EQ(Bytes(document.Level()), before[i].Bytes);
    EXPECT_FALSE(document.Modified());
  }
  // The search ran again over the levels as they are now open.
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(Host.Status.starts_with("Replaced ")) << Host.Status;
}

TEST_F(FindDock, NextAndPreviousGoRoundTheResultsAndReplaceTakesTheChosenCell) {
  TLevelDocument& level = Host.Add("Editor");
  const std::vector<std::pair<int, int>> cells = {{4, 1}, {100, 2}, {7, 80}};
  for (const auto& [col, row] : cells) {
    level.Level().SetCell(col, row, Code(0x3005));
  }
  Search(0x3005, true, TFindScope::Level);
  ASSERT_EQ(Rows(), 3);
  const auto shown = [&] {
    const auto& [document, col, row] = Host.Shown.back();
    EXPECT_EQ(document, &level);
    return std::make_pair(col, row);
  };
  for (int step : {0, 1, 2, 0, 1}) {
    Link->Go(1);
    EXPECT_EQ(shown(), cells[static_cast<std::size_t>(step)]);
    EXPECT_EQ(Dock->grdResults->currentIndex().row(), step);
  }
  for (int step : {0, 2, 1}) {
    Link->Go(-1);
    EXPECT_EQ(shown(), cells[static_cast<std::size_t>(step)]);
  }
  // A double-click on a row goes to its cell.
  QTableView* grid = Dock->grdResults;
  const QPoint centre = grid->visualRect(grid->model()->index(2, 0)).center();
  // As the window system sends it: a click, then the second press as a double-click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(shown(), cells[2]);

  Dock->edtReplace->setText("3006");
  Link->Go(-1);  // the second cell
  QTest::mouseClick(Dock->btnReplace, Qt::LeftButton);
  EXPECT_EQ(level.Level().GetCell(100, 2), Code(0x3006));
  EXPECT_EQ(level.Level().GetCell(4, 1), Code(0x3005));
  EXPECT_EQ(level.UndoName(), "Replace");
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(shown(), cells[2]);
  // The buffer's top-left code, with one click.
  Host.Buffer = Code(0x2FE1);
  QTest::mouseClick(Dock->btnBufferCode, Qt::LeftButton);
  EXPECT_EQ(Dock->edtFind->text(), "2FE1");
}

// The folder is read on a helper thread: a step asked for meanwhile waits for the results, a
// newer search throws an older one's results away, and a link that goes while its search runs
// gets nothing.
TEST_F(FindDock, AFolderSearchMeanwhileKeepsStepsAndGivesWayToANewerOne) {
  MakeFolder(4);
  TLevelDocument& open = Host.Add("Editor");
  open.Level().SetCell(5, 6, Code(0x3005));

  Dock->edtFind->setText("04A0");
  Dock->chkDataBits->setChecked(false);
  Dock->cmbScope->setCurrentIndex(static_cast<int>(TFindScope::GameFolder));
  QTest::mouseClick(Dock->btnFind, Qt::LeftButton);
  EXPECT_TRUE(Link->Searching());
  Link->Go(1);
  WaitForSearch();
  ASSERT_FALSE(Host.Shown.empty());
  EXPECT_EQ(Link->Chosen(), 0);
  EXPECT_EQ(std::get<1>(Host.Shown.back()), Link->Results()[0].Hit.Col);

  QTest::mouseClick(Dock->btnFind, Qt::LeftButton);
  ASSERT_TRUE(Link->Searching());
  Search(0x3005, true, TFindScope::Level);
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  ASSERT_EQ(Link->Results().size(), 1u);
  EXPECT_EQ(Link->LevelOf(Link->Results()[0]).Document, &open);
  EXPECT_EQ(Dock->lblSummary->text(), "1 cell in 1 level");

  Search(0x04A0, false, TFindScope::GameFolder);
  QTest::mouseClick(Dock->btnFind, Qt::LeftButton);
  Link.reset();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(Dock->lblSummary->text(), "Searching the game folder...");
}

// A code that fills a hundred levels: every cell is counted, the first million listed, and the
// going round stays within them.
TEST_F(FindDock, MoreCellsThanCanBeListedAreCountedAndTheFirstMillionListed) {
  for (int i = 0; i < 100; ++i) {
    Host.Add("Level " + std::to_string(i));
  }
  Search(0x0000, true, TFindScope::OpenLevels);
  EXPECT_EQ(static_cast<std::size_t>(Rows()), TFindLink::MaxListed);
  EXPECT_EQ(
      Dock->lblSummary->text(),
      QString("1152000 cells in 100 levels; the first %1 are listed").arg(TFindLink::MaxListed));
  Link->Go(-1);
  EXPECT_EQ(Host.Shown.back(), std::make_tuple(Host.Documents[86].get(), 63, 72));
}

// The window itself: the Edit menu's items, the palette and buffer feeding the field, the
// results over the editor view and the library, and one "Replace" a level.
class FindInWindow : public EditorTest {
 protected:
  void StartEditor() {
    EditorTest::StartEditor();
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
  }
  static TMainForm& Form() { return *MainForm; }
  static TFindDock& Dock() { return *Form().dckFind; }
  // The cell the outline selects in the editor view.
  static std::pair<int, int> SelectedCell() {
    const TViewRect& r = Form().EditorRect;
    return {r.AnchorX / TileSize, r.AnchorY / TileSize};
  }
  static bool Shown(const std::pair<int, int>& cell) {
    QWidget* viewport = Form().sbxEditor->viewport();
    const QPoint centre = Form().imgEditor->mapTo(
        viewport, QPoint(cell.first * TileSize + 8, cell.second * TileSize + 8));
    return viewport->rect().contains(centre);
  }
  // A game folder of three levels, each with code 0x3005 in cell (i, i); their files in order.
  static std::vector<std::string> WriteGame(const TTempDir& game) {
    std::vector<std::string> files;
    for (int i = 1; i <= 3; ++i) {
      TEditLevel level;
      level.SetCell(i, i, Code(0x3005));
      files.push_back(game.File("world" + std::to_string(i) + ".vt1"));
      EXPECT_TRUE(level.Save(files.back())) << files.back();
    }
    return files;
  }
  // The window started on `game`, with `level` in the editor.
  void StartOnGame(const TTempDir& game, const std::string& level) {
    TMainForm::StartWith({"", "", game.Path().string()});
    StartEditor();
    TMainForm::StartWith({});
    Form().OpenFile(level);
    ASSERT_EQ(EditorLevel->FileName, level);
  }
  // Ctrl+F's dock finds `code` in every level of the game folder, to the end of the search.
  static void FindInGame(const char* code) {
    Form().mnuEditFind->trigger();
    QTest::keyClicks(Dock().edtFind, code);
    auto* scopes = static_cast<QStandardItemModel*>(Dock().cmbScope->model());
    ASSERT_TRUE(scopes->item(static_cast<int>(TFindScope::GameFolder))->isEnabled());
    Dock().cmbScope->setCurrentIndex(static_cast<int>(TFindScope::GameFolder));
    QTest::keyClick(Dock().edtFind, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!Form().Finder().Searching(), 60000);
  }
};

TEST_F(FindInWindow, CtrlFThenAPaletteTileFindsItAndF3GoesRoundTheCells) {
  StartEditor();
  const std::vector<std::pair<int, int>> cells = {{3, 3}, {90, 40}, {120, 85}};
  for (const auto& [col, row] : cells) {
    EditorLevel->SetCell(col, row, Code(0x0047));  // palette index 2, data bits 7
  }
  EditorLevel->SetCell(50, 50, Code(0x0040));
  Form().RedrawEditorView();
  EditBuffer->SetCell(0, 0, Code(0x3005));
  EditBuffer->SetSize(1, 1);

  QTest::keyClick(&Form(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Dock().isVisible());
  EXPECT_TRUE(Dock().edtFind->hasFocus());
  // Palette index 2 is the third tile of the first row; the buffer keeps its code, and the
  // status bar says where the click goes.
  Move(Form().imgPalette, 2 * TileSize + 4, 4);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), PaletteStatusText(2, true));
  Press(Form().imgPalette, Qt::LeftButton, 2 * TileSize + 4, 4);
  Release(Form().imgPalette, Qt::LeftButton, 2 * TileSize + 4, 4);
  EXPECT_EQ(Dock().edtFind->text(), "0040");
  EXPECT_EQ(EditBuffer->GetCell(0, 0), Code(0x3005));
  EXPECT_TRUE(Dock().edtFind->hasFocus());

  Dock().chkDataBits->setChecked(false);
  QTest::keyClick(Dock().edtFind, Qt::Key_Return);
  EXPECT_EQ(Dock().grdResults->model()->rowCount(), 4);
  EXPECT_EQ(Dock().lblSummary->text(), "4 cells in 1 level");
  Dock().chkDataBits->setChecked(true);
  QTest::mouseClick(Dock().btnFind, Qt::LeftButton);
  EXPECT_EQ(Dock().lblSummary->text(), "1 cell in 1 level");
  // Away from the field, a palette click fills the buffer as ever.
  Form().imgEditor->setFocus();
  Move(Form().imgPalette, 4, 4);
  EXPECT_EQ(Form().StatusBar1->currentMessage().toStdString(), PaletteStatusText(0));
  Press(Form().imgPalette, Qt::LeftButton, 4, 4);
  Release(Form().imgPalette, Qt::LeftButton, 4, 4);
  EXPECT_EQ(EditBuffer->GetCell(0, 0), Code(0x0000));
  EXPECT_EQ(Dock().edtFind->text(), "0040");

  Dock().edtFind->setText("0047");
  QTest::keyClick(&Form(), Qt::Key_F3);  // no results for this code yet: finds, then goes
  ASSERT_EQ(Dock().grdResults->model()->rowCount(), 3);
  EXPECT_EQ(SelectedCell(), cells[0]);
  for (std::size_t step : {1u, 2u, 0u}) {
    QTest::keyClick(&Form(), Qt::Key_F3);
    EXPECT_EQ(SelectedCell(), cells[step]);
    EXPECT_TRUE(Shown(cells[step]));
  }
  for (std::size_t step : {2u, 1u}) {
    QTest::keyClick(&Form(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedCell(), cells[step]);
    EXPECT_TRUE(Shown(cells[step]));
  }
  EXPECT_TRUE(Form().mnuEditFindNext->shortcut() == QKeySequence(Qt::Key_F3));
}

// F3 and Shift+F3 move the chosen row: on the screen, as the window system shows it, only that
// row is drawn chosen, and the one chosen before is drawn plain again.
TEST_F(FindInWindow, OnlyTheResultGoneToIsDrawnChosenOnTheScreen) {
  StartEditor();
  for (int i = 0; i < 4; ++i) {
    EditorLevel->SetCell(10 + i, 10, Code(0x3005));
  }
  Form().mnuEditFind->trigger();
  QTest::keyClicks(Dock().edtFind, "3005");
  QTest::keyClick(Dock().edtFind, Qt::Key_Return);
  QTableView& table = *Dock().grdResults;
  ASSERT_EQ(table.model()->rowCount(), 4);
  // The empty right end of each row's last column, in the window's own pixels on the screen.
  const auto chosenRows = [&] {
    QApplication::processEvents();
    const QImage shown = Form().screen()->grabWindow(Form().winId()).toImage();
    const QColor plain = shown.pixelColor(table.viewport()->mapTo(
        &Form(), QPoint(table.viewport()->width() - 3, table.viewport()->height() - 3)));
    std::vector<int> chosen;
    for (int row = 0; row < table.model()->rowCount(); ++row) {
      const QRect cell = table.visualRect(table.model()->index(row, 2));
      const QPoint at =
          table.viewport()->mapTo(&Form(), QPoint(cell.right() - 2, cell.center().y()));
      if (shown.pixelColor(at) != plain) {
        chosen.push_back(row);
      }
    }
    return chosen;
  };
  ASSERT_GT(table.viewport()->height(), table.visualRect(table.model()->index(3, 0)).bottom() + 3)
      << "the table shows every row and plain space below them";
  for (const auto& [key, expected] : std::vector<std::pair<Qt::KeyboardModifier, int>>{
           {Qt::NoModifier, 0}, {Qt::NoModifier, 1}, {Qt::NoModifier, 2}, {Qt::ShiftModifier, 1}}) {
    QTest::keyClick(&Form(), Qt::Key_F3, key);
    EXPECT_EQ(chosenRows(), std::vector<int>{expected});
  }
}

TEST_F(FindInWindow, ReplaceAllOverTheOpenLevelsIsOneReplaceEachAndUndoGivesTheBytesBack) {
  StartEditor();
  EditorLevel->SetCell(10, 10, Code(0x04A1));
  EditorLevel->SetCell(11, 10, Code(0x04A2));
  LibraryLevel->SetCell(5, 5, Code(0x04B0));
  Form().RedrawEditorView();
  Form().RedrawLibraryView();
  const std::vector<unsigned char> editor = Bytes(*EditorLevel);
  const std::vector<unsigned char> library = Bytes(*LibraryLevel);
  Form().mnuEditFind->trigger();
  QTest::keyClicks(Dock().edtFind, "04A0");
  Dock().chkDataBits->setChecked(false);
  Dock().cmbScope->setCurrentIndex(static_cast<int>(TFindScope::OpenLevels));
  auto* scopes = static_cast<QStandardItemModel*>(Dock().cmbScope->model());
  EXPECT_FALSE(scopes->item(static_cast<int>(TFindScope::GameFolder))->isEnabled());
  QTest::mouseClick(Dock().btnFind, Qt::LeftButton);
  EXPECT_EQ(Dock().lblSummary->text(), "3 cells in 2 levels");
  QTest::keyClicks(Dock().edtReplace, "0820");
  Dock().chkKeepBits->setChecked(true);
  QTest::mouseClick(Dock().btnReplaceAll, Qt::LeftButton);

  EXPECT_EQ(EditorLevel->GetCell(10, 10), Code(0x0821));
  EXPECT_EQ(EditorLevel->GetCell(11, 10), Code(0x0822));
  EXPECT_EQ(LibraryLevel->GetCell(5, 5), Code(0x0830));
  EXPECT_EQ(Form().EditorDocument().UndoName(), "Replace");
  EXPECT_EQ(Form().LibraryDocument().UndoName(), "Replace");
  EXPECT_TRUE(EditorLevel->Modified);
  EXPECT_TRUE(LibraryLevel->Modified);
  EXPECT_EQ(Dock().grdResults->model()->rowCount(), 0);
  EXPECT_EQ(Form().StatusBar1->currentMessage(), "Replaced 3 cells in 2 levels");
  // The picture shows the new tile.
  EXPECT_EQ(Form().imgEditor->Picture().copy(10 * TileSize, 10 * TileSize, TileSize, TileSize),
            PaletteTile(Palette, 0x0820 / 32).convertToFormat(QImage::Format_RGB32));

  Form().mnuEditUndo->trigger();
  Form().EditorDocument().Undo();
  EXPECT_EQ(Bytes(*EditorLevel), editor);
  EXPECT_EQ(Bytes(*LibraryLevel), library);
}

// The game folder the window has open: its levels read from disk, the one in the editor as it is
// on screen, and no file written by the search.
TEST_F(FindInWindow, TheGameFolderScopeSearchesTheWindowsFolder) {
  TTempDir game;
  const std::vector<std::string> files = WriteGame(game);
  ASSERT_NO_FATAL_FAILURE(StartOnGame(game, files[1]));
  EditorLevel->SetCell(100, 80, Code(0x3005));
  const TFileState before = StateOf(files[1]);

  ASSERT_NO_FATAL_FAILURE(FindInGame("3005"));
  EXPECT_EQ(Dock().lblSummary->text(), "4 cells in 3 levels");
  QTest::keyClick(&Form(), Qt::Key_F3, Qt::ShiftModifier);  // the last: world3's
  QTest::keyClick(&Form(), Qt::Key_F3, Qt::ShiftModifier);  // the editor's own, unsaved
  EXPECT_EQ(SelectedCell(), std::make_pair(100, 80));
  EXPECT_TRUE(Shown({100, 80}));
  EXPECT_EQ(StateOf(files[1]), before);
}

// Replace All over the game folder in the window: the levels that were not open come in tabs of
// their own with the replacement made and unsaved, no file is written, and a result in a tab
// behind shows that tab.
TEST_F(FindInWindow, ReplaceAllOverTheFolderOpensItsOtherLevelsInTabsAndWritesNoFile) {
  TTempDir game;
  const std::vector<std::string> files = WriteGame(game);
  std::vector<TFileState> before;
  for (const std::string& file : files) {
    before.push_back(StateOf(file));
  }
  ASSERT_NO_FATAL_FAILURE(StartOnGame(game, files[1]));
  ASSERT_EQ(Form().EditorDocuments().size(), 1u);

  ASSERT_NO_FATAL_FAILURE(FindInGame("3005"));
  ASSERT_EQ(Dock().lblSummary->text(), "3 cells in 3 levels");
  // F3 to world3's cell: a level not open yet is opened in a tab to be shown.
  QTest::keyClick(&Form(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Form().EditorDocument().FileName(), files[2]);
  EXPECT_EQ(SelectedCell(), std::make_pair(3, 3));
  QTest::keyClicks(Dock().edtReplace, "3006");
  QTest::mouseClick(Dock().btnReplaceAll, Qt::LeftButton);

  const std::vector<TLevelDocument*> tabs = Form().EditorDocuments();
  ASSERT_EQ(tabs.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    auto tab = std::find_if(tabs.begin(), tabs.end(),
                            [&](TLevelDocument* d) { return d->FileName() == files[i - 1]; });
    ASSERT_NE(tab, tabs.end()) << files[i - 1];
    EXPECT_EQ((*tab)->Level().GetCell(i, i), Code(0x3006)) << files[i - 1];
    EXPECT_TRUE((*tab)->Modified()) << files[i - 1];
    EXPECT_EQ((*tab)->UndoName(), "Replace") << files[i - 1];
    EXPECT_EQ(StateOf(files[i - 1]), before[i - 1]) << files[i - 1];
  }
}

}  // namespace
