// A dialog that can build its controls the first time they are needed rather than when it is
// created. The program creates its dialogs at start-up and keeps them hidden until the user asks
// for one; building their controls then, and not before the main window's first paint, takes
// their fonts and layout off the start.
#pragma once

#include <QDialog>

class QEvent;

enum class TFormBuild {
  // Everything is there once the constructor returns.
  Now,
  // The controls are built when the dialog is first shown, polished (as Qt does before it
  // measures or shows a widget) or asked for through EnsureBuilt.
  WhenNeeded,
};

class TLazyDialog : public QDialog {
  Q_OBJECT

 public:
  bool IsBuilt() const { return Built; }
  // Builds the controls unless they are there already.
  void EnsureBuilt();

  void setVisible(bool visible) override;

 protected:
  // The derived form's constructor calls EnsureBuilt itself for TFormBuild::Now: the base cannot,
  // since the derived form does not exist yet while the base is constructed.
  TLazyDialog() = default;

  // What the form's constructor would do: its designed controls and their settings. Called once.
  virtual void BuildControls() = 0;

  bool event(QEvent* event) override;

 private:
  bool Built = false;
};
