// A dock that shows one cell's code in every form the editor knows and lets the user change it:
// the whole code in hexadecimal, or, for a background code, its low 5 bits (the extra data the
// palette index leaves free). The dock edits nothing itself: it reports each edit through its
// callbacks, and the owner applies it to the level and shows the cell again. Its fields are
// built the first time it is shown: most sessions never open it, and at start-up they cost
// about as much as the rest of the window's menus.
#pragma once

#include <QDockWidget>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The code that 1 to 4 hexadecimal digits give, or nothing for any other text.
std::optional<std::int16_t> ParseHexCode(const QString& text);

class TCellDock : public QDockWidget {
  Q_OBJECT

 public:
  static constexpr int BitCount = 5;

  explicit TCellDock(QWidget* parent = nullptr);
  ~TCellDock() override;

  // Builds the fields before the dock is first shown; they then show what was asked for last.
  void setVisible(bool visible) override;

  // Shows the cell of the level named `level` and its code; the edits from here on are of this
  // code. Fires no callback. Showing again the cell and code that are shown keeps what the user
  // is typing.
  void ShowCell(int col, int row, std::int16_t code, const QString& level = {});
  // Shows no cell: the fields empty, nothing to edit.
  void ShowNoCell();
  // How many cells are selected. Above 1 the edits, the code's and the bits', are meant for all
  // of them and the dock says so.
  void SetSelectionSize(int cells);

  // The user confirmed a code (4 hexadecimal digits at most, 0000 to FFFF) with Return.
  std::function<void(std::int16_t code)> OnCodeEdited;
  // The user changed the low bits (0 to 31) with a check box or the spin box.
  std::function<void(int bits)> OnBitsEdited;

  // Null until the dock is first shown.
  QLabel* lblCell = nullptr;
  QLineEdit* edtCode = nullptr;
  QLabel* lblDecimal = nullptr;
  QLabel* lblShows = nullptr;
  std::array<QCheckBox*, BitCount> chkBits{};  // chkBits[i] is bit i, worth 1 << i
  QSpinBox* spnBits = nullptr;
  QLabel* lblSelection = nullptr;

 private:
  void edtCodeReturnPressed();
  void edtCodeEditingFinished();
  void chkBitsClick();
  void spnBitsValueChanged(int bits);

  void BuildFields();
  // Undo and Redo typed into a field are the window's, for the level, not the field's own.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool HasFields() const { return lblCell != nullptr; }
  void ShowCellName();
  void ShowSelectionSize();

  // Shows Code in every field and sets what may be edited.
  void ShowCode();
  // Shows bits in the check boxes and the spin box without reporting an edit.
  void ShowBits(int bits);
  // Shows and reports the bits the user chose; a single shown cell takes them at once.
  void BitsEdited(int bits);

  bool HasCell = false;
  int Col = 0;
  int Row = 0;
  QString Level;
  std::int16_t Code = 0;
  int SelectionCells = 0;
};
