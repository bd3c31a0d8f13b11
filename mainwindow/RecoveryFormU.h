// The start-up dialog that offers the recovery copies an ended editor left: which level, which
// file, when; Restore, Discard or Later (also Escape and the close box).
#pragma once

#include "level/TrecoveryU.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

enum class TRecoveryChoice { Restore, Discard, Later };

class TRecoveryForm : public QDialog {
  Q_OBJECT

 public:
  TRecoveryForm(const std::vector<TRecoveryCopy>& copies, QWidget* parent = nullptr);

  TRecoveryChoice Choice() const { return Chosen; }

  QTreeWidget* lstCopies;
  QPushButton* btnRestore;
  QPushButton* btnDiscard;
  QPushButton* btnLater;

 private:
  void Choose(TRecoveryChoice choice);

  TRecoveryChoice Chosen = TRecoveryChoice::Later;
};

// `name` with control and direction characters shown as escapes ("\u202E"), so that a file name
// cannot hide or turn round what is shown beside it; other characters stay as they are.
std::string DisplayedName(const std::string& name);

// What one copy's row says: "Editor" or "Library"; the file, or why the copy is damaged; the
// local time it was written.
std::vector<std::string> RecoveryRowTexts(const TRecoveryCopy& copy);
