// The main window's compare: File > Compare With, the saved version, and the conflicts of a
// merge whose sidecar lies beside the level opened.
#include "mainwindow/MainPrivate.h"

#include "platform/Tsafefileu.h"

#include <filesystem>
#include <system_error>

void TMainForm::CreateCompare() {
  CompareDialog.Title = "Compare With";
  CompareDialog.DefaultExt = OpenDialog1.DefaultExt;
  CompareDialog.Filter = OpenDialog1.Filter;
  CompareDialog.Options = OpenDialog1.Options;
  CompareLink = std::make_unique<TCompareLink>(
      *dckDifferences, *EditorView, *this,
      [this](const TCellRect& cells) {
        SelectTool(Tools.Find<TSelectTool>());
        Select(*EditorView, cells);
        UseLevelView(*EditorView);
      },
      [this](const std::string& text) { ShowStatus(text); });
  CompareLink->OnStateChanged = [this] { UpdateActions(); };
}

const std::bitset<LevelCells>& TMainForm::EditorMarks() const {
  return EditorView->Marks();
}

void TMainForm::mnuFileCompareClick(QObject*) {
  EndGestures();
  CompareDialog.InitialDir =
      EditorDoc->Untitled() ? OpenDialog1.InitialDir : ExtractFilePath(EditorDoc->FileName());
  CompareDialog.FileName.clear();
  if (!CompareDialog.Execute(this)) {
    return;
  }
  TRawLevel other;
  if (!other.Load(CompareDialog.FileName)) {
    TCommands::ReportFailure("compare with", CompareDialog.FileName, other.LastError);
    return;
  }
  CompareLink->CompareWith(
      other, QFileInfo(QString::fromStdString(CompareDialog.FileName)).fileName().toStdString());
}

// The file as it is on disk now, which a save or another program may have changed since the
// level was loaded.
void TMainForm::mnuFileCompareSavedClick(QObject*) {
  EndGestures();
  if (EditorDoc->Untitled()) {
    return;
  }
  TRawLevel saved;
  if (!saved.Load(EditorDoc->FileName())) {
    TCommands::ReportFailure("compare with", EditorDoc->FileName(), saved.LastError);
    return;
  }
  CompareLink->CompareWith(saved, "Saved");
}

void TMainForm::mnuFileNextDifferenceClick(QObject*) {
  EndGestures();
  CompareLink->Go(1);
}

void TMainForm::mnuFilePreviousDifferenceClick(QObject*) {
  EndGestures();
  CompareLink->Go(-1);
}

void TMainForm::mnuFileStopComparingClick(QObject*) {
  CompareLink->Stop();
}

// A new level ends the compare; a level merged with conflicts shows them. A sidecar that cannot
// be read is said in the status bar: the level itself opened.
void TMainForm::EditorReplaced() {
  if (!CompareLink) {
    return;
  }
  CompareLink->Stop();
  if (EditorDoc->Untitled()) {
    return;
  }
  const std::string sidecar = TMergeSidecar::NameFor(EditorDoc->FileName());
  std::error_code missing;
  if (std::filesystem::symlink_status(sidecar, missing).type() ==
      std::filesystem::file_type::not_found) {
    return;
  }
  std::vector<TMergeConflict> conflicts;
  std::string error;
  if (PutThereByAnotherUser(sidecar)) {
    ShowStatus("The merge's conflicts are not shown: \"" + sidecar +
               "\" belongs to another user, in a folder everyone may write to");
    return;
  }
  if (!TMergeSidecar::Read(sidecar, conflicts, error)) {
    ShowStatus("The merge's conflicts cannot be shown: \"" + sidecar + "\" " + error);
    return;
  }
  CompareLink->ShowConflicts(sidecar, std::move(conflicts));
}
