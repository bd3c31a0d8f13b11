// A dock that lists the cells in which the editor level differs from another level, or the
// conflicts a merge left in it, with the codes on each side, and offers to take one side's code.
// Like the Cell dock it changes nothing itself: it reports what the user chose through its
// callbacks, and the owner applies it and shows the list again.
#pragma once

#include <QDockWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTableView;
class TDifferencesModel;

// One row of the list: a cell with the editor level's code and the other side's; a conflict
// also has the merge's base code, and the editor level's code is its "ours".
struct TDifferenceRow {
  int Col = 0;
  int Row = 0;
  std::int16_t Ours = 0;
  std::int16_t Theirs = 0;
  std::int16_t Base = 0;

  bool operator==(const TDifferenceRow&) const = default;
};

enum class TTakeSide { Ours, Theirs, Base };

class TDifferencesDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit TDifferencesDock(QWidget* parent = nullptr);
  ~TDifferencesDock() override;

  // Shows the rows of a comparison (`conflicts` false: the columns are the editor level and
  // `otherName`) or of a merge's conflicts (base, ours, theirs), with row `current` (or -1)
  // chosen. Fires no callback.
  void ShowRows(const std::vector<TDifferenceRow>& rows, bool conflicts,
                const std::string& otherName, int current);

  // The user chose a row (clicked it, or moved to it with the keys).
  std::function<void(int row)> OnRowChosen;
  std::function<void(TTakeSide side)> OnTake;
  // The user closed the dock.
  std::function<void()> OnClosed;

  // Builds the contents before the dock is first shown.
  void setVisible(bool visible) override;

  // Null until the dock is first shown or given rows.
  QLabel* lblSummary = nullptr;
  QTableView* grdRows = nullptr;
  QPushButton* btnTakeOurs = nullptr;
  QPushButton* btnTakeTheirs = nullptr;
  QPushButton* btnTakeBase = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildContents();

  TDifferencesModel* Model = nullptr;
  // Set while the list is being shown, so that the chosen row it sets is not reported.
  bool Showing = false;
};
