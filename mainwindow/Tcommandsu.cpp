#include "mainwindow/Tcommandsu.h"

#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include <stdexcept>

namespace {

constexpr const char* StartFileName = "worldal?.vt?";

// Asks about unsaved changes; `save` runs for Yes and tells whether the level may be left.
template <class TSave>
bool Confirm(TCommandHost& host, const TLevelDocument& document, TSave save) {
  host.EndGestures();
  if (!document.Modified()) {
    return true;
  }
  const std::string& name = document.Name();
  switch (MessageBoxYesNoCancel(&host.Window(), "Save changes to " + name + " level?", name)) {
    case mrYes:
      return save();
    case mrNo:
      return true;
    default:
      return false;
  }
}

}  // namespace

TCommands::TCommands(TCommandHost& host, TLevelDocument& editor, TLevelDocument& library,
                     TOpenDialog& openDialog, TSaveDialog& saveDialog)
    : Host(host),
      Editor(editor),
      Library(library),
      OpenDialog(openDialog),
      SaveDialog(saveDialog) {}

void TCommands::ReportFailure(const std::string& action, const std::string& fileName,
                              const std::string& reason) {
  ShowException(std::runtime_error("Cannot " + action + " \"" + fileName + "\": " + reason));
}

bool TCommands::ConfirmSaveEditor() {
  return Confirm(Host, Editor, [this] {
    Save();
    return !Editor.Modified();
  });
}

bool TCommands::ConfirmSaveLibrary() {
  return Confirm(Host, Library, [this] { return SaveLibrary(); });
}

bool TCommands::CanClose() {
  return ConfirmSaveEditor() && ConfirmSaveLibrary();
}

// A library that was never loaded belongs in the program directory, not in the current folder.
bool TCommands::SaveLibrary() {
  const std::string fileName =
      Library.Untitled() ? ProgramDirectory() + "library.vt0" : Library.FileName();
  const bool saved = Library.Save(fileName);
  if (!saved) {
    ReportFailure("save", fileName, Library.LastError());
  }
  Host.DocumentsChanged();
  return saved;
}

bool TCommands::SaveEditorTo(const std::string& fileName) {
  const bool saved = Editor.Save(fileName);
  if (!saved) {
    ReportFailure("save", fileName, Editor.LastError());
  }
  Host.DocumentsChanged();
  return saved;
}

void TCommands::New() {
  if (!ConfirmSaveEditor()) {
    return;
  }
  Editor.New();
  Host.DocumentsChanged();
  Host.RedrawLevel(Editor);
}

void TCommands::Open() {
  if (!ConfirmSaveEditor()) {
    return;
  }
  OpenDialog.FileName = StartFileName;
  if (OpenDialog.Execute(&Host.Window())) {
    if (!Editor.Load(OpenDialog.FileName)) {
      ReportFailure("open", OpenDialog.FileName, Editor.LastError());
    }
    Host.DocumentsChanged();
    Host.RedrawLevel(Editor);
  }
  OpenDialog.InitialDir = ExtractFilePath(OpenDialog.FileName);
}

void TCommands::Save() {
  Host.EndGestures();
  std::string fileName = Editor.FileName();
  if (Editor.Untitled()) {
    if (!SaveDialog.Execute(&Host.Window())) {
      return;
    }
    fileName = SaveDialog.FileName;
  }
  SaveEditorTo(fileName);
}

void TCommands::SaveAs() {
  Host.EndGestures();
  if (SaveDialog.Execute(&Host.Window())) {
    SaveEditorTo(SaveDialog.FileName);
  }
  SaveDialog.InitialDir = ExtractFilePath(SaveDialog.FileName);
}

void TCommands::Settings() {
  Host.EndGestures();
  CentreOver(*SettingsForm, Host.Window());
  ShowModal(*SettingsForm);
  if (::Settings->Changed) {
    Host.RedrawLevel(Library);
    Host.RedrawLevel(Editor);
  }
}

void TCommands::About() {
  Host.EndGestures();
  CentreOver(*AboutForm, Host.Window());
  ShowModal(*AboutForm);
}

void TCommands::Edited(TLevelDocument& document) {
  LastEdited = &document;
  Host.DocumentsChanged();
}

void TCommands::UndoRedo(bool redo) {
  Host.EndGestures();
  if (LastEdited == nullptr) {
    return;
  }
  const TCellRect cells = redo ? LastEdited->Redo() : LastEdited->Undo();
  Host.RedrawCells(*LastEdited, cells);
  Host.DocumentsChanged();
}

void TCommands::Undo() {
  UndoRedo(false);
}

void TCommands::Redo() {
  UndoRedo(true);
}
