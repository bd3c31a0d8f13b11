// Answers the editor's dialogs from a script, so that a test can drive commands that ask the
// user something. Installed for as long as the object lives:
//
//   TScriptedDialogs dialogs;
//   dialogs.MessageAnswers = {mrYes};
//   dialogs.FileAnswers.push_back(ChooseFile(path));
//   form.mnuFileNewClick(nullptr);
//   EXPECT_EQ(dialogs.Asked, (std::vector<std::string>{"message Editor: Save changes...",
//                                                       "file Save Level"}));
//
// Every question is appended to Asked, in the order asked:
//   message box   "message <caption>: <text>"
//   file dialog   "file <title>"
//   colour dialog "colour"
//   modal form    "form <window title>"
//   error box     "error <caption>: <text>"   (the text is also appended to Errors)
//
// A question the script has no answer for fails the test and is answered with Cancel (a closed
// form for ShowModal). So does an error box unless ErrorsExpected is set, and so do answers
// still queued when the object goes away.
#pragma once

#include "platform/Dialogsu.h"

#include <QString>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class QDialog;

class TScriptedDialogs : public TDialogResponder {
 public:
  // mrYes, mrNo or mrCancel, one per message box.
  std::deque<int> MessageAnswers;
  // One per file dialog: return true to accept (after setting FileName), false to cancel.
  std::deque<std::function<bool(TFileDialog&)>> FileAnswers;
  // One per colour dialog: return true to confirm (after setting Color), false to cancel.
  std::deque<std::function<bool(TColorDialog&)>> ColorAnswers;
  // Runs while a form is shown modally; it should end the display (click OK, close the form).
  // ShowModal returns once it has run.
  std::function<void(QDialog&)> OnModalForm;
  std::vector<std::string> Asked;
  std::vector<std::string> Errors;
  bool ErrorsExpected = false;

  TScriptedDialogs();
  ~TScriptedDialogs() override;
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  int MessageBox(const std::string& text, const std::string& caption) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;
  bool FileDialog(TFileDialog& dialog) override;
  bool ColorDialog(TColorDialog& dialog) override;
  void ModalForm(QDialog& form) override;

 private:
  TDialogResponder* Previous;
};

// Ready-made answers.
std::function<bool(TFileDialog&)> ChooseFile(const std::string& fileName);
std::function<bool(TFileDialog&)> CancelFile();
std::function<bool(TColorDialog&)> ChooseColor(TColor color);
std::function<bool(TColorDialog&)> CancelColor();

// Lets failed comparisons of QStrings print their text.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
