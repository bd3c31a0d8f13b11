// Every modal dialog and message box of the editor goes through here. The running program
// shows Qt's dialogs; a test installs a TDialogResponder and answers them itself.
#pragma once

#include "platform/Tcanvasu.h"

#include <string>
#include <vector>

class QWidget;
class QDialog;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// File dialog options, combined as bit flags.
enum TOpenOption : unsigned {
  ofHideReadOnly = 1u << 0,
  ofPathMustExist = 1u << 1,
  ofFileMustExist = 1u << 2,
  ofEnableSizing = 1u << 3,
  ofOverwritePrompt = 1u << 4,
  // Chooses a folder rather than a file.
  ofChooseFolder = 1u << 5,
};

class TFileDialog {
 public:
  std::string Title;
  std::string DefaultExt;
  std::string FileName;
  // "Description|pattern;pattern|Description|pattern", the first entry selected.
  std::string Filter;
  std::string InitialDir;
  unsigned Options = 0;

  explicit TFileDialog(bool forSaving) : ForSaving(forSaving) {}
  virtual ~TFileDialog() = default;
  bool IsSaveDialog() const { return ForSaving; }
  // True when the user accepted; FileName then holds the full path chosen.
  bool Execute(QWidget* parent);

 private:
  bool ForSaving;
};

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog() : TFileDialog(false) {}
};

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog() : TFileDialog(true) {}
};

class TColorDialog {
 public:
  TColor Color = clBlack;
  // True when the user confirmed a colour; Color then holds it.
  bool Execute(QWidget* parent);
};

// A message box with Yes, No and Cancel and no icon: mrYes, mrNo or mrCancel (also for Escape
// and the close box).
int MessageBoxYesNoCancel(QWidget* parent, const std::string& text, const std::string& caption);
// A question with Yes and No and no icon: mrYes, or mrNo (also for Escape and the close box).
int MessageBoxYesNo(QWidget* parent, const std::string& text, const std::string& caption);
// A notice: information icon, OK, the caption given.
void ShowNotice(QWidget* parent, const std::string& text, const std::string& caption);
// An error box: error icon, OK, the caption given.
void ShowErrorBox(QWidget* parent, const std::string& text, const std::string& caption);
// Shows a form modally and returns when it has closed. The keyboard then goes back to `owner`'s
// window, or else to the window that had it before: without a window manager nothing else
// gives it back. Every dialog and message box here does the same for the window it is asked
// from.
void ShowModal(QDialog& form, QWidget* owner = nullptr);

class TDialogResponder {
 public:
  virtual ~TDialogResponder() = default;
  virtual int MessageBox(const std::string& text, const std::string& caption) = 0;
  virtual void ErrorBox(const std::string& text, const std::string& caption) = 0;
  virtual bool FileDialog(TFileDialog& dialog) = 0;
  virtual bool ColorDialog(TColorDialog& dialog) = 0;
  // Called instead of running the form's own modal loop; the form is shown meanwhile.
  virtual void ModalForm(QDialog& form) = 0;
};

// Installs a responder (nullptr restores the real dialogs); returns the previous one.
TDialogResponder* SetDialogResponder(TDialogResponder* responder);

// Qt name filters for a "Description|pattern;pattern|..." filter, one per entry, in order. The
// patterns follow the description in parentheses, space-separated; "*.*" becomes "*" so that
// "All Files" also lists names without a dot, as it does on the desktop the filters come from.
std::vector<std::string> NameFiltersOf(const std::string& filter);

// Where a dialog of `dialogSize` goes to sit centred on a window at `mainPos` of `mainSize`,
// along one axis. Not clamped: a window narrower than the dialog gives a position before its own.
int CentredPosition(int mainPos, int mainSize, int dialogSize);
// Centres `dialog` over `mainWindow`, both measured with their window frames, the left edge moved
// first, then the top. The result may lie partly off the screen.
void CentreOver(QWidget& dialog, const QWidget& mainWindow);
