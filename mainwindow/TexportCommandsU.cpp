#include "mainwindow/TexportCommandsU.h"

#include "level/TlevelExportU.h"
#include "mainwindow/ExportImageFormU.h"
#include "platform/Applicationu.h"
#include "platform/Tsafefileu.h"
#include "settings/Tsettingsu.h"

#include <QCheckBox>
#include <QSpinBox>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

void SetUpDialog(TFileDialog& dialog, const char* title, const char* ext, const char* filter,
                 unsigned options) {
  dialog.Title = title;
  dialog.DefaultExt = ext;
  dialog.Filter = filter;
  dialog.Options = options | ofHideReadOnly | ofPathMustExist | ofEnableSizing;
}

// The dialog starts in the folder of the editor level's file, where a user keeps what belongs to
// it; an untitled level leaves it where this dialog was last used. An export proposes the
// level's own name with the export's extension.
void StartBeside(TFileDialog& dialog, const TLevelDocument& editor) {
  if (editor.Untitled()) {
    return;
  }
  dialog.InitialDir = ExtractFilePath(editor.FileName());
  if (dialog.IsSaveDialog()) {
    dialog.FileName = dialog.InitialDir + std::filesystem::path(editor.FileName()).stem().string() +
                      "." + dialog.DefaultExt;
  }
}

bool Run(TFileDialog& dialog, QWidget& window, const TLevelDocument& editor) {
  StartBeside(dialog, editor);
  const bool chosen = dialog.Execute(&window);
  if (chosen) {
    dialog.InitialDir = ExtractFilePath(dialog.FileName);
  }
  return chosen;
}

}  // namespace

TExportCommands::TExportCommands(TCommandHost& host, TCommands& commands, TLevelDocument& editor,
                                 std::string paletteFile)
    : Host(host), Commands(commands), Editor(editor), PaletteFile(std::move(paletteFile)) {
  SetUpDialog(ImageDialog, "Export Image", "png", "PNG Images (*.png)|*.png|All Files|*.*",
              ofOverwritePrompt);
  SetUpDialog(MapDialog, "Export Tiled Map", "tmx", "Tiled Maps (*.tmx)|*.tmx|All Files|*.*",
              ofOverwritePrompt);
  SetUpDialog(ImportDialog, "Import Tiled Map", "tmx", "Tiled Maps (*.tmx)|*.tmx|All Files|*.*",
              ofFileMustExist);
}

void TExportCommands::Exported(const std::string& fileName) {
  Host.ShowStatus("Exported \"" + fileName + "\".");
}

bool TExportCommands::LoadPalette(QImage& palette) {
  try {
    palette = LoadBitmapFile(PaletteFile);
    return true;
  } catch (const EInvalidGraphic& error) {
    ShowException(error);
    return false;
  }
}

bool TExportCommands::ChooseImageOptions(bool& grid, int& scale) {
  TExportImageForm form(&Host.Window());
  form.chkGrid->setChecked(::Settings->DrawGrid);
  form.edtScale->setValue(ImageScale);
  CentreOver(form, Host.Window());
  ShowModal(form);
  if (form.result() != QDialog::Accepted) {
    return false;
  }
  grid = form.chkGrid->isChecked();
  scale = ImageScale = form.edtScale->value();
  return true;
}

// Asks for the file, reads the palette and writes; the status bar or an error box tells.
void TExportCommands::Export(TSaveDialog& dialog, const TWriter& write) {
  QImage palette;
  if (!Run(dialog, Host.Window(), Editor) || !LoadPalette(palette)) {
    return;
  }
  // The picture or map never replaces the level it shows or the palette it is drawn from.
  std::string error = OutputOverInput(dialog.FileName, "the palette", PaletteFile);
  if (error.empty() && !Editor.Untitled()) {
    error = OutputOverInput(dialog.FileName, "the level", Editor.FileName());
  }
  if (error.empty() && write(palette, dialog.FileName, error)) {
    Exported(dialog.FileName);
  } else {
    TCommands::ReportFailure("export", dialog.FileName, error);
  }
}

void TExportCommands::ExportImage() {
  Host.EndGestures();
  bool grid = false;
  int scale = 1;
  if (!ChooseImageOptions(grid, scale)) {
    return;
  }
  Export(ImageDialog, [&](const QImage& palette, const std::string& fileName, std::string& error) {
    // Grid lines as the form says, in the views' colour; the settings keep what the user set.
    TGridLines lines = SettingsGridLines();
    lines.Shown = grid;
    return TLevelExport::WritePng(Editor.Level(), palette, scale, lines, fileName, error);
  });
}

void TExportCommands::ExportTiledMap() {
  Host.EndGestures();
  Export(MapDialog, [this](const QImage& palette, const std::string& fileName, std::string& error) {
    return TLevelExport::WriteTmx(Editor.Level(), palette, PaletteFile, fileName, error);
  });
}

void TExportCommands::ImportTiledMap() {
  if (!Commands.ConfirmSaveEditor() || !Run(ImportDialog, Host.Window(), Editor)) {
    return;
  }
  TRawLevel map;
  std::string error;
  if (!TLevelExport::ReadTmx(ImportDialog.FileName, map, error)) {
    TCommands::ReportFailure("import", ImportDialog.FileName, error);
    return;
  }
  Editor.New();
  Editor.Change("Import", [&map](TEditLevel& level, TLevelHistory& history) {
    history.RecordBlock(level, 0, 0, LevelWidth, LevelHeight);
    std::copy(std::begin(map.Cells), std::end(map.Cells), std::begin(level.Cells));
    return TCellRect{0, 0, LevelWidth - 1, LevelHeight - 1};
  });
  Editor.EndEdit();
  Commands.Edited(Editor);
  Host.RedrawLevel(Editor);
  Host.ShowStatus("Imported \"" + ImportDialog.FileName + "\".");
}
