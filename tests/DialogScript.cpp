/*
 * Stands in for the user while a test runs: each dialog call is logged in Asked, then answered
 * from the front of the queue for its kind. Modal forms go to the one OnModalForm callback
 * instead, which serves every form. The constructor installs the object as responder and the
 * destructor puts the previous one back, so scripts nest when destroyed in reverse order.
 */
#include "DialogScript.h"

#include <gtest/gtest.h>

#include <QDialog>

TScriptedDialogs::TScriptedDialogs() : Previous(SetDialogResponder(this)) {}

TScriptedDialogs::~TScriptedDialogs() {
  SetDialogResponder(Previous);
  // Leftover answers mean the editor asked fewer questions than the test planned for.
  EXPECT_TRUE(MessageAnswers.empty()) << MessageAnswers.size() << " message answers never used";
  EXPECT_TRUE(FileAnswers.empty()) << FileAnswers.size() << " file answers never used";
  EXPECT_TRUE(ColorAnswers.empty()) << ColorAnswers.size() << " colour answers never used";
}

int TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption) {
  Asked.push_back("message " + caption + ": " + text);
  if (MessageAnswers.empty()) {
    ADD_FAILURE() << "unanswered message box \"" << caption << "\": " << text;
    return mrCancel;
  }
  const int answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

void TScriptedDialogs::ErrorBox(const std::string& text, const std::string& caption) {
  Asked.push_back("error " + caption + ": " + text);
  Errors.push_back(text);
  if (!ErrorsExpected) {
    ADD_FAILURE() << "unexpected error box \"" << caption << "\": " << text;
  }
}

bool TScriptedDialogs::FileDialog(TFileDialog& dialog) {
  Asked.push_back("file " + dialog.Title);
  if (FileAnswers.empty()) {
    ADD_FAILURE() << "unanswered file dialog \"" << dialog.Title << "\"";
    return false;
  }
  // Taken off the queue before it runs, so an answer that itself leads to another file dialog gets
  // the next entry.
  const auto answer = std::move(FileAnswers.front());
  FileAnswers.pop_front();
  return answer(dialog);
}

bool TScriptedDialogs::ColorDialog(TColorDialog& dialog) {
  Asked.push_back("colour");
  if (ColorAnswers.empty()) {
    ADD_FAILURE() << "unanswered colour dialog";
    return false;
  }
  const auto answer = std::move(ColorAnswers.front());
  ColorAnswers.pop_front();
  return answer(dialog);
}

void TScriptedDialogs::ModalForm(QDialog& form) {
  const std::string title = form.windowTitle().toStdString();
  Asked.push_back("form " + title);
  if (!OnModalForm) {
    ADD_FAILURE() << "unanswered modal form \"" << title << "\"";
    // Closes the form as cancelled, so an unplanned form fails the test without waiting for input.
    form.reject();
    return;
  }
  OnModalForm(form);
  EXPECT_FALSE(form.isVisible()) << "the script left the form \"" << title << "\" open";
}

std::function<bool(TFileDialog&)> ChooseFile(const std::string& fileName) {
  // The name is captured by value because the answer runs later, when the caller's string may no
  // longer exist.
  return [fileName](TFileDialog& dialog) {
    dialog.FileName = fileName;
    return true;
  };
}

std::function<bool(TFileDialog&)> CancelFile() {
  return [](TFileDialog&) { return false; };
}

std::function<bool(TColorDialog&)> ChooseColor(TColor color) {
  return [color](TColorDialog& dialog) {
    dialog.Color = color;
    return true;
  };
}

std::function<bool(TColorDialog&)> CancelColor() {
  return [](TColorDialog&) { return false; };
}
