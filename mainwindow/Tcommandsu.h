// The menu commands over the two documents, and the prompts that offer to save their changes.
// Every command first ends a gesture in progress, so that what it stamped is one closed step
// before anything is asked, saved, loaded or undone.
#pragma once

#include "level/Tdocumentu.h"
#include "level/TundoTimelineU.h"
#include "platform/Dialogsu.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// What the commands ask of the window around them.
class TCommandHost {
 public:
  virtual ~TCommandHost() = default;
  // Where dialogs and message boxes belong.
  virtual QWidget& Window() = 0;
  virtual void EndGestures() = 0;
  // A status bar message; an empty text clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void RedrawLevel(TLevelDocument& document) = 0;
  virtual void RedrawCells(TLevelDocument& document, const TCellRect& cells) = 0;
  // A document's name, state or history changed: the title strip and the Edit menu follow.
  virtual void DocumentsChanged() = 0;
  // The editor level was loaded from or saved to this file, for the recent files.
  virtual void FileUsed(const std::string& fileName) = 0;
  // The editor level was replaced: made new, or loaded from its file.
  virtual void EditorReplaced() {}
  // The levels on screen now, which Undo and Redo reach: asked afresh for each command.
  virtual std::vector<TLevelDocument*> LevelsOnScreen() = 0;
};

class TCommands {
 public:
  TCommands(TCommandHost& host, TLevelDocument& editor, TLevelDocument& library,
            TOpenDialog& openDialog, TSaveDialog& saveDialog);

  // True when the caller may go on: the level's changes are saved or may be dropped.
  bool ConfirmSaveEditor();
  bool ConfirmSaveLibrary();
  // The close query: the editor level first, the library only if that was not cancelled.
  bool CanClose();

  // The library at start-up. A missing file leaves it empty and untitled without a word; a file
  // that is there but cannot be loaded is reported by ReportStartUpProblems, once the window is
  // up, and is kept as "<name>.bak" before the first save over it.
  void OpenLibrary(const std::string& fileName);
  void ReportStartUpProblems();

  void New();
  void Open();
  // Open without the dialog: from the command line, a drop, the recent files.
  void OpenFile(const std::string& fileName);
  void Save();
  void SaveAs();
  // Loads the editor level from its file again, after asking when that loses changes.
  void Revert();
  // Loads the editor level from its file again without asking or reporting: true when it
  // loaded, else the reason is the level's LastError.
  bool ReloadEditor();
  void Settings();
  // The About box, with what is wrong with the palette when something is (else empty).
  void About(const std::string& paletteNote);
  void Undo();
  void Redo();

  // The levels Undo and Redo would act on: of the levels on screen, the one with the newest step
  // that can be undone, and the one whose step was undone last; none when there is nothing.
  TLevelDocument* UndoTarget() const;
  TLevelDocument* RedoTarget() const;
  void Edited(TLevelDocument& document);

  // The error box for a file that could not be `action`ed: "Cannot save "<file>": <reason>".
  static void ReportFailure(const std::string& action, const std::string& fileName,
                            const std::string& reason);

 private:
  bool SaveEditorTo(const std::string& fileName);
  // The Save dialog, proposing the name the level suggests, if any.
  bool AskSaveName();
  // Loads and shows the editor level; a failure is reported as `action` failing, or only
  // returned when `action` is empty.
  bool LoadEditor(const std::string& fileName, const std::string& action);
  // Another program may have changed the level's file since it was loaded or saved here, or put
  // a link in its place: a save writes over it only when the user says so. `over` is the file
  // the save may replace: the one loaded or saved, or the one the user agreed to.
  bool MayOverwrite(const std::string& fileName, TFileIdentity& over);
  bool SaveLibrary();
  bool KeepUnreadableLibrary(const std::string& fileName);
  // A file longer than a level loses its tail when saved over: said once after Open, asked
  // before the first save over it.
  void NoteOversizedFile();
  bool MayShorten(const std::string& fileName);
  void UndoRedo(bool redo);

  TCommandHost& Host;
  TLevelDocument& Editor;
  TLevelDocument& Library;
  TOpenDialog& OpenDialog;
  TSaveDialog& SaveDialog;
  // Where the library is loaded from and saved to when it has no name of its own.
  std::string LibraryFile;
  std::string LibraryLoadError;
  std::string UnreadableLibrary;
  std::string OversizedFile;
  std::uintmax_t OversizedBytes = 0;
};
