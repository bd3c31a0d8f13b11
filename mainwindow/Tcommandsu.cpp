/*
 * Runs the file, settings and undo commands on one library level and on an editor level that
 * SetEditor can switch. Loads of the editor level go through LoadEditor and its saves through
 * SaveEditorTo, so failures, window updates and the recent files are handled in one place for
 * each. New, Open and OpenFile replace the editor level only after ConfirmSaveEditor returns true.
 * The notes on oversized files are kept per document, so they survive a switch of editor.
 */
#include "mainwindow/Tcommandsu.h"

#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "platform/Tsafefileu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include <filesystem>
#include <stdexcept>

namespace {

constexpr const char* StartFileName = "worldal?.vt?";

// Whether anything at all goes by that name: a file, a folder, a link, even a broken one.
bool NameTaken(const std::string& fileName) {
  // symlink_status does not follow links, so a broken link still counts as taken. A name that
  // cannot be examined gives a type other than not_found, and so counts as taken too.
  std::error_code error;
  return std::filesystem::symlink_status(fileName, error).type() !=
         std::filesystem::file_type::not_found;
}

std::string ShorteningText(const std::string& fileName, std::uintmax_t bytes) {
  return "\"" + fileName + "\" holds " + std::to_string(bytes) +
         " bytes. Saving it keeps only the level's " + std::to_string(WorldFileSize) + " bytes";
}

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
    // Any answer but Yes or No, Cancel among them, keeps the caller from leaving the level.
    default:
      return false;
  }
}

}  // namespace

TCommands::TCommands(TCommandHost& host, TLevelDocument& editor, TLevelDocument& library,
                     TOpenDialog& openDialog, TSaveDialog& saveDialog)
    : Host(host),
      Editor(&editor),
      Library(library),
      OpenDialog(openDialog),
      SaveDialog(saveDialog) {}

void TCommands::ReportFailure(const std::string& action, const std::string& fileName,
                              const std::string& reason) {
  // The exception only carries the text to the error box. It is not thrown, so the caller goes on
  // and must return its own failure.
  ShowException(std::runtime_error("Cannot " + action + " \"" + fileName + "\": " + reason));
}

bool TCommands::ConfirmSaveEditor() {
  return Confirm(Host, *Editor, [this] {
    Save();
    // Save returns nothing, and its dialog may be cancelled or its write may fail. The level may
    // be left only if it no longer counts as modified.
    return !Editor->Modified();
  });
}

bool TCommands::ConfirmSaveLibrary() {
  return Confirm(Host, Library, [this] { return SaveLibrary(); });
}

bool TCommands::CanClose() {
  return ConfirmSaveEditor() && ConfirmSaveLibrary();
}

void TCommands::OpenLibrary(const std::string& fileName) {
  // Kept whatever the load gives, because SaveLibrary falls back on this name while the library is
  // untitled.
  LibraryFile = fileName;
  if (Library.Load(fileName) || !NameTaken(fileName)) {
    return;
  }
  LibraryLoadError = "Cannot open \"" + fileName + "\": " + Library.LastError();
  UnreadableLibrary = fileName;
}

void TCommands::ReportStartUpProblems() {
  if (!LibraryLoadError.empty()) {
    ShowException(std::runtime_error(LibraryLoadError));
    LibraryLoadError.clear();
  }
}

// What the library could not be loaded from is still someone's work: it is copied aside, never
// over an earlier copy, before a save replaces it.
bool TCommands::KeepUnreadableLibrary(const std::string& fileName) {
  // Only the file that failed to load needs a copy, and not if it has gone since.
  if (fileName != UnreadableLibrary || !NameTaken(fileName)) {
    return true;
  }
  std::string error;
  if (!KeepBackupOnce(fileName, fileName + ".bak", error)) {
    ReportFailure("save", fileName,
                  "the file there cannot be kept as \"" + fileName + ".bak\": " + error);
    return false;
  }
  // With the copy made, later saves go straight through. After a failed copy the name stays set,
  // so the next save tries again and nothing is overwritten meanwhile.
  UnreadableLibrary.clear();
  return true;
}

// A library that was never loaded belongs where it is looked for, not in the current folder.
bool TCommands::SaveLibrary() {
  const std::string fileName = Library.Untitled() ? LibraryFile : Library.FileName();
  if (!KeepUnreadableLibrary(fileName)) {
    return false;
  }
  const bool saved = Library.Save(fileName);
  if (!saved) {
    ReportFailure("save", fileName, Library.LastError());
  }
  Host.DocumentsChanged();
  return saved;
}

bool TCommands::SaveEditorTo(const std::string& fileName) {
  // Only the document's own file has an earlier identity to compare with. For any other name Save
  // gets a null pointer instead.
  const bool ownFile = !Editor->Untitled() && fileName == Editor->FileName();
  TFileIdentity over = Editor->DiskIdentity();
  // Both questions come before the write, and a No to either leaves the disk as it was.
  // MayOverwrite must also run first because it can change `over` to the file the user agreed to
  // replace.
  if ((ownFile && !MayOverwrite(fileName, over)) || !MayShorten(fileName)) {
    return false;
  }
  const bool saved = Editor->Save(fileName, ownFile ? &over : nullptr);
  if (!saved) {
    ReportFailure("save", fileName, Editor->LastError());
  } else if (const auto big = Oversized.find(Editor);
             big != Oversized.end() && big->second.File == fileName) {
    // The file has lost its long tail, so the next save need not ask. If A was oversized and the
    // level is saved as B, the note on A stays, and saving over A later still asks.
    Oversized.erase(big);
  }
  Host.DocumentsChanged();
  if (saved) {
    Host.FileUsed(fileName);
  }
  return saved;
}

void TCommands::New() {
  if (ConfirmSaveEditor()) {
    Renew();
  }
}

// Drops the editor level without asking, so a caller must settle unsaved changes first, as New
// does.
void TCommands::Renew() {
  Editor->New();
  Host.DocumentsChanged();
  Host.RedrawLevel(*Editor);
  Host.EditorReplaced();
}

void TCommands::Open() {
  if (!ConfirmSaveEditor()) {
    return;
  }
  OpenDialog.FileName = StartFileName;
  // When ShowOpenTab returns true the file needs no loading, and the editor level stays as it is.
  if (OpenDialog.Execute(&Host.Window()) && !Host.ShowOpenTab(OpenDialog.FileName)) {
    LoadEditor(OpenDialog.FileName, "open");
  }
  OpenDialog.InitialDir = ExtractFilePath(OpenDialog.FileName);
}

// Replaces the editor level even when it has unsaved changes, so the caller must have settled
// them. A failure is still reported.
bool TCommands::OpenWithoutPrompt(const std::string& fileName) {
  Host.EndGestures();
  return LoadEditor(fileName, "open");
}

bool TCommands::SaveLibraryChanges() {
  Host.EndGestures();
  // An unmodified library counts as success and nothing is written.
  return !Library.Modified() || SaveLibrary();
}

// Only moves the pointer: it asks nothing, redraws nothing and ends no gesture. The document must
// stay alive for as long as commands may act on it.
void TCommands::SetEditor(TLevelDocument& editor) {
  Editor = &editor;
}

void TCommands::Forget(const TLevelDocument& document) {
  // The map is keyed by address. A note left behind could be taken for that of a later document at
  // the same address.
  Oversized.erase(&document);
}

void TCommands::OpenFile(const std::string& fileName) {
  // The tab check comes first: if it takes the file, the editor level is not replaced and there is
  // nothing to ask about.
  if (!Host.ShowOpenTab(fileName) && ConfirmSaveEditor()) {
    LoadEditor(fileName, "open");
  }
}

bool TCommands::LoadEditor(const std::string& fileName, const std::string& action) {
  const bool loaded = Editor->Load(fileName);
  if (!loaded && !action.empty()) {
    ReportFailure(action, fileName, Editor->LastError());
  }
  // These two run after a failed load as well, so the window shows the document in whatever state
  // the load left it.
  Host.DocumentsChanged();
  Host.RedrawLevel(*Editor);
  if (loaded) {
    Host.FileUsed(fileName);
    NoteOversizedFile();
    Host.EditorReplaced();
  }
  return loaded;
}

void TCommands::Revert() {
  Host.EndGestures();
  if (Editor->Untitled()) {
    return;
  }
  const std::string fileName = Editor->FileName();
  if (Editor->Modified() &&
      MessageBoxYesNo(&Host.Window(), "Revert to \"" + fileName + "\" and lose your changes?",
                      Editor->Name()) != mrYes) {
    return;
  }
  LoadEditor(fileName, "revert to");
}

bool TCommands::ReloadEditor() {
  Host.EndGestures();
  return !Editor->Untitled() && LoadEditor(Editor->FileName(), "");
}

bool TCommands::MayOverwrite(const std::string& fileName, TFileIdentity& over) {
  const TFileIdentity now = FileIdentityOf(fileName);
  if (!ReplacedSince(now, over)) {
    return true;
  }
  if (MessageBoxYesNo(&Host.Window(),
                      "The file has changed on disk since it was opened. Overwrite it?",
                      Editor->Name()) != mrYes) {
    return false;
  }
  // The identity the user was asked about is the one agreed to, not a fresh reading, so a change
  // made while the box was open is not covered by the answer.
  over = now;
  return true;
}

void TCommands::NoteOversizedFile() {
  // Goes before the size check, so that loading a file of normal length clears the note of the one
  // before it.
  Oversized.erase(Editor);
  const std::uintmax_t bytes = Editor->Level().LoadedFileSize;
  // A file of exactly WorldFileSize bytes gets no note; one byte more does.
  if (bytes <= static_cast<std::uintmax_t>(WorldFileSize)) {
    return;
  }
  Oversized[Editor] = {Editor->FileName(), bytes};
  const std::string text = ShorteningText(Editor->FileName(), bytes);
  Host.ShowStatus(text + ".");
  ShowNotice(&Host.Window(), text + ".", Editor->Name());
}

bool TCommands::MayShorten(const std::string& fileName) {
  const auto big = Oversized.find(Editor);
  if (big == Oversized.end() || fileName != big->second.File) {
    return true;
  }
  return MessageBoxYesNo(
             &Host.Window(),
             ShorteningText(fileName, big->second.Bytes) + " and shortens the file. " + "Save it?",
             Editor->Name()) == mrYes;
}

bool TCommands::AskSaveName() {
  if (!Editor->SuggestedFileName().empty()) {
    SaveDialog.FileName = Editor->SuggestedFileName();
  }
  return SaveDialog.Execute(&Host.Window());
}

void TCommands::Save() {
  Host.EndGestures();
  std::string fileName = Editor->FileName();
  if (Editor->Untitled()) {
    // Cancelling returns with the level still modified, which ConfirmSaveEditor takes as a reason
    // not to go on.
    if (!AskSaveName()) {
      return;
    }
    fileName = SaveDialog.FileName;
  }
  SaveEditorTo(fileName);
}

void TCommands::SaveAs() {
  Host.EndGestures();
  if (AskSaveName()) {
    SaveEditorTo(SaveDialog.FileName);
  }
  SaveDialog.InitialDir = ExtractFilePath(SaveDialog.FileName);
}

void TCommands::Settings() {
  Host.EndGestures();
  CentreOver(*SettingsForm, Host.Window());
  ShowModal(*SettingsForm, &Host.Window());
  // The `::` is needed: inside this class, plain Settings names this method and not the global
  // object.
  if (::Settings->Changed) {
    Host.RedrawLevel(Library);
    Host.RedrawLevel(*Editor);
  }
}

void TCommands::About(const std::string& paletteNote) {
  Host.EndGestures();
  AboutForm->SetPaletteNote(paletteNote);
  CentreOver(*AboutForm, Host.Window());
  ShowModal(*AboutForm, &Host.Window());
}

void TCommands::Edited(TLevelDocument&) {
  Host.DocumentsChanged();
}

TLevelDocument* TCommands::UndoTarget() const {
  // The timeline is built anew from the levels on screen at each call, so a level that has left
  // the screen is not considered.
  return TUndoTimeline(Host.LevelsOnScreen()).UndoTarget();
}

TLevelDocument* TCommands::RedoTarget() const {
  return TUndoTimeline(Host.LevelsOnScreen()).RedoTarget();
}

void TCommands::UndoRedo(bool redo) {
  Host.EndGestures();
  TUndoTimeline timeline(Host.LevelsOnScreen());
  TCellRect cells;
  TLevelDocument* changed = redo ? timeline.Redo(cells) : timeline.Undo(cells);
  // Null means there was no step to undo or redo, so `cells` holds nothing to redraw.
  if (changed == nullptr) {
    return;
  }
  Host.RedrawCells(*changed, cells);
  Host.DocumentsChanged();
}

void TCommands::Undo() {
  UndoRedo(false);
}

void TCommands::Redo() {
  UndoRedo(true);
}
