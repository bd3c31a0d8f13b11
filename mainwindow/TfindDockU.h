// The Find dock: what code to look for (typed in hexadecimal, the buffer's top-left code, or a
// palette tile clicked while the field has the focus), whether a background code's 5 data bits
// must match, where to look, the code to replace it with, and the cells found. Like the other
// docks it changes nothing itself: it reports what the user asked for through its callbacks,
// and its owner (TFindLink) does it and shows the results. Its fields are built the first time
// it is shown, as most sessions never open it.
#pragma once

#include <QDockWidget>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TFindResultsModel;

enum class TFindScope { Level, OpenLevels, GameFolder };

// One row of the results: the level (an index into the names shown with the rows), the cell and
// its code.
struct TFindRow {
  std::size_t Level = 0;
  int Col = 0;
  int Row = 0;
  std::int16_t Code = 0;

  bool operator==(const TFindRow&) const = default;
};

class TFindDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit TFindDock(QWidget* parent = nullptr);
  ~TFindDock() override;

  void setVisible(bool visible) override;

  // What the fields ask for; nothing while the field holds no code.
  std::optional<std::int16_t> FindCode();
  std::optional<std::int16_t> ReplaceCode();
  bool MatchDataBits();
  bool KeepDataBits();
  TFindScope Scope();
  // Puts the code into the find field, as the user would type it.
  void SetFindCode(std::int16_t code);
  // Whether the game folder can be searched; without one its scope cannot be chosen.
  void SetFolderScope(bool available);
  // Whether a palette click would now be meant for the find field: the field has the focus, or
  // had it until the click took it.
  bool FieldWantsPalette();
  // Gives the keyboard to the find field, its text selected.
  void FocusFindField();

  // Shows the results, in levels called `levels`, with row `current` (or -1) chosen and the
  // summary above them ("3 cells in 2 levels"). Fires no callback.
  void ShowResults(const std::vector<std::string>& levels, const std::vector<TFindRow>& rows,
                   const QString& summary, int current);
  // Chooses row `current` of those shown and scrolls to it.
  void ShowCurrent(int current);
  // Only the summary, as while a search runs or when a field is wrong.
  void ShowSummary(const QString& summary);

  std::function<void()> OnFind;
  std::function<void()> OnReplace;
  std::function<void()> OnReplaceAll;
  std::function<void()> OnBufferCode;
  // A row double-clicked, or Return pressed on it.
  std::function<void(int row)> OnRowActivated;

  QLineEdit* edtFind = nullptr;
  QPushButton* btnBufferCode = nullptr;
  QCheckBox* chkDataBits = nullptr;
  QComboBox* cmbScope = nullptr;
  QPushButton* btnFind = nullptr;
  QLineEdit* edtReplace = nullptr;
  QCheckBox* chkKeepBits = nullptr;
  QPushButton* btnReplace = nullptr;
  QPushButton* btnReplaceAll = nullptr;
  QLabel* lblSummary = nullptr;
  QTableView* grdResults = nullptr;

 private:
  void BuildFields();
  void Fire(const std::function<void()>& callback) const;

  TFindResultsModel* Model = nullptr;
  bool FolderAvailable = false;
  // The find field had the focus just before the widget that has it now.
  bool FieldHadFocus = false;
};
