// The main window's game folder: File > Open Folder, the folder given at start, and what a
// change of folder does to the palette and the library in use. Everything else the window
// holds, the zoom and scrolling, the buffer, the selections and the editor's history, stays.
#include "level/TgameFolderU.h"
#include "mainwindow/MainPrivate.h"

#include <filesystem>

namespace {

// Why `folder` cannot be a game folder; empty when it can.
std::string FolderProblem(const std::string& folder) {
  std::error_code error;
  const bool isFolder = std::filesystem::is_directory(folder, error);
  if (error) {
    return error.message();
  }
  return isFolder ? std::string() : "it is not a folder";
}

}  // namespace

void TMainForm::mnuFileOpenFolderClick(QObject*) {
  EndGestures();
  FolderDialog.Title = "Open Game Folder";
  FolderDialog.Options = ofChooseFolder | ofPathMustExist | ofEnableSizing;
  FolderDialog.FileName.clear();
  if (FolderDialog.InitialDir.empty()) {
    FolderDialog.InitialDir = GameFolder().empty() ? OpenDialog1.InitialDir : GameFolder();
  }
  if (FolderDialog.Execute(this)) {
    const std::string folder = FolderPathName(FolderDialog.FileName);
    // The next dialog starts beside the folder chosen, where its neighbours are.
    FolderDialog.InitialDir = std::filesystem::path(folder).parent_path().string();
    OpenGameFolder(folder);
  }
}

void TMainForm::mnuFolderReopenAtStartClick(QObject*) {
  try {
    TFolderMemory::SetReopenAtStart(mnuFolderReopenAtStart->isChecked());
  } catch (const EIniFileException& error) {
    mnuFolderReopenAtStart->setChecked(TFolderMemory::ReopenAtStart());
    ShowException(error);
  }
}

void TMainForm::OpenGameFolder(const std::string& dir) {
  EndGestures();
  const std::string folder = FolderPathName(dir);
  if (const std::string problem = FolderProblem(folder); !problem.empty()) {
    TCommands::ReportFailure("open", folder, problem);
    return;
  }
  TAssetPlaces places = Places;
  places.GameFolder = folder;
  const TAssetChoice choice = ChooseAssets(places);
  const bool otherLibrary = choice.Library != Chosen.Library;
  // A different library is a different level: its changes are asked about as at exit.
  if (otherLibrary && !Commands->ConfirmSaveLibrary()) {
    return;
  }
  Places = places;
  Chosen = choice;
  if (otherLibrary) {
    SwitchLibrary();
  }
  // Read again even when its name is the same: the user may have changed the picture since.
  ShowPalette([this] { return ReadBitmapFile(Chosen.Palette); });
  Exports->SetPaletteFile(Chosen.Palette);
  ShowBufferCells();
  RedrawLibraryView();
  RedrawEditorView();
  RememberFolder();
  ShowLevelsOf(GameFolder());
}

// The library's file is another, so the level in the library view is another: loaded as at
// start-up, with its problems told at once, and its recovery copy following it.
void TMainForm::SwitchLibrary() {
  LibraryDoc->New();
  Commands->OpenLibrary(Chosen.Library);
  Commands->ReportStartUpProblems();
  DocumentsChanged();
}

// The folder opened is the last one, for the next start and the recent list.
void TMainForm::RememberFolder() {
  if (GameFolder().empty()) {
    return;
  }
  try {
    TFolderMemory::SetLastFolder(GameFolder());
  } catch (const EIniFileException& error) {
    ShowStatus(std::string("The game folder cannot be remembered: ") + error.what());
  }
  FileUsed(TRecentFiles::FolderEntry(GameFolder()));
}

// The buffer's cells drawn with the palette in use, as a level view would draw them.
void TMainForm::ShowBufferCells() {
  TEditLevel shown;
  EditBuffer->PasteInto(&shown, 0, 0);
  QImage surface(LevelWidth * TileSize, LevelHeight * TileSize, QImage::Format_RGB32);
  TCanvas canvas(surface);
  const int right = EditBuffer->Width - 1;
  const int bottom = EditBuffer->Height - 1;
  shown.DrawRegion(canvas, imgPalette->Canvas(), 0, 0, right, bottom);
  ShowBufferPreview(canvas, 0, 0, right, bottom);
}

// The folder the window started on is the last one opened, as if chosen from the menu.
void TMainForm::StartGameFolder() {
  mnuFolderReopenAtStart->setChecked(TFolderMemory::ReopenAtStart());
  if (!Chosen.Passed.empty()) {
    ShowStatus(Chosen.Passed);
  }
  RememberFolder();
  if (!GameFolder().empty()) {
    ShowLevelsOf(GameFolder());
  }
}
