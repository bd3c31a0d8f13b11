/*
 * Shows compared cells or merge conflicts in a table, with a summary line above and take buttons
 * below. The owner hands over the complete rows through ShowRows, and the model is reset only when
 * they differ from what it holds. The user's choice of a row, a take and a close go out through
 * callbacks, and the dock changes no level itself. While ShowRows runs, the Showing flag keeps its
 * own moves of the current row from being reported as the user's.
 */
#include "mainwindow/TdifferencesDockU.h"

#include "level/TlevelDiffU.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The rows as a table, made on demand: a comparison with an empty level lists every cell.
class TDifferencesModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(const std::vector<TDifferenceRow>& rows, bool conflicts, const QString& otherName) {
    // The reset covers the columns too, as their number depends on Conflicts. It also makes the
    // view forget its current row, which ShowRows then sets again.
    beginResetModel();
    Rows = rows;
    Conflicts = conflicts;
    OtherName = otherName;
    endResetModel();
  }

  // Must compare everything the table displays: a value left out here could change and leave its
  // old text on screen.
  bool Shows(const std::vector<TDifferenceRow>& rows, bool conflicts,
             const QString& otherName) const {
    return rows == Rows && conflicts == Conflicts && otherName == OtherName;
  }

  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : (Conflicts ? 4 : 3);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) {
      return {};
    }
    // The row is not checked against Rows, which holds because Rows changes only inside a reset.
    const TDifferenceRow& row = Rows[static_cast<std::size_t>(index.row())];
    std::string text;
    switch (Column(index.column())) {
      case TColumn::Cell:
        TLevelDiff::AppendCell(text, row.Col, row.Row);
        break;
      case TColumn::Base:
        text = TLevelDiff::Hex(row.Base);
        break;
      case TColumn::Ours:
        text = TLevelDiff::Hex(row.Ours);
        break;
      case TColumn::Theirs:
        text = TLevelDiff::Hex(row.Theirs);
        break;
    }
    return QString::fromStdString(text);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
      return {};
    }
    switch (Column(section)) {
      case TColumn::Cell:
        return QStringLiteral("Cell");
      case TColumn::Base:
        return QStringLiteral("Base");
      case TColumn::Ours:
        // In a comparison this column holds the editor level's code, so the field stays the same
        // and only the heading differs.
        return Conflicts ? QStringLiteral("Ours") : QStringLiteral("Editor");
      case TColumn::Theirs:
        return Conflicts ? QStringLiteral("Theirs") : OtherName;
    }
    return {};
  }

 private:
  enum class TColumn { Cell, Base, Ours, Theirs };

  // Turns a visible column into the field it shows: section 1 is Ours in a comparison but Base in
  // a merge. The arrays' lengths, 3 and 4, must match columnCount, as the section is not checked.
  TColumn Column(int section) const {
    static constexpr TColumn compare[] = {TColumn::Cell, TColumn::Ours, TColumn::Theirs};
    static constexpr TColumn merge[] = {TColumn::Cell, TColumn::Base, TColumn::Ours,
                                        TColumn::Theirs};
    return Conflicts ? merge[section] : compare[section];
  }

  std::vector<TDifferenceRow> Rows;
  bool Conflicts = false;
  QString OtherName;
};

TDifferencesDock::TDifferencesDock(QWidget* parent) : QDockWidget("Differences", parent) {
  // QMainWindow finds docks by object name when it saves and restores its layout, so a changed
  // name would not match a layout saved before.
  setObjectName("DifferencesDock");
}

// Qt's show() comes through this virtual method, so the contents exist before the first showing.
// Hiding builds nothing.
void TDifferencesDock::setVisible(bool visible) {
  if (visible) {
    BuildContents();
  }
  QDockWidget::setVisible(visible);
}

// Hidden until a compare, and most starts have none: the table's measuring of its header and the
// buttons' texts is left out of the window's first paint.
void TDifferencesDock::BuildContents() {
  // Model doubles as the sign that everything is built. Both setVisible and ShowRows call this,
  // and whichever comes first does the work.
  if (Model != nullptr) {
    return;
  }
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  lblSummary = new QLabel(body);
  layout->addWidget(lblSummary);
  Model = new TDifferencesModel(this);
  grdRows = new QTableView(body);
  grdRows->setModel(Model);
  grdRows->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdRows->setSelectionMode(QAbstractItemView::SingleSelection);
  grdRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdRows->verticalHeader()->hide();
  grdRows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(grdRows);
  auto* buttons = new QHBoxLayout;
  // No mnemonic that a menu of the menu bar has (Alt+T opens Tools).
  btnTakeOurs = new QPushButton("Take &Ours", body);
  btnTakeTheirs = new QPushButton("Take Thei&rs", body);
  btnTakeBase = new QPushButton("Take &Base", body);
  const std::pair<QPushButton*, TTakeSide> takes[] = {{btnTakeOurs, TTakeSide::Ours},
                                                      {btnTakeTheirs, TTakeSide::Theirs},
                                                      {btnTakeBase, TTakeSide::Base}};
  for (const auto& [button, side] : takes) {
    button->setToolTip("Into the selection, or else into the chosen cell");
    buttons->addWidget(button);
    // The side is copied into the handler, since the connection outlives the loop.
    connect(button, &QPushButton::clicked, this, [this, side = side] {
      // Tested at each click, because the owner may set the callback late and clears it when it
      // goes.
      if (OnTake) {
        OnTake(side);
      }
    });
  }
  layout->addLayout(buttons);
  setWidget(body);
  // Must follow setModel, which gives the view a new selection model; a later setModel would leave
  // this connection on the old one.
  connect(grdRows->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // A cleared selection gives an invalid index, which is no choice of a row.
            if (!Showing && current.isValid() && OnRowChosen) {
              OnRowChosen(current.row());
            }
          });
}

TDifferencesDock::~TDifferencesDock() = default;

void TDifferencesDock::ShowRows(const std::vector<TDifferenceRow>& rows, bool conflicts,
                                const std::string& otherName, int current) {
  BuildContents();
  // Resetting the model, setting the current index and clearing the selection can all change the
  // current row. Unflagged, each such change would reach TCompareLink::Choose, which refreshes and
  // so calls this method again.
  Showing = true;
  // The same rows again only move the chosen one: the table keeps its place and its scrolling.
  const QString name = QString::fromStdString(otherName);
  if (!Model->Shows(rows, conflicts, name)) {
    Model->SetRows(rows, conflicts, name);
  }
  const QString count = QString::number(rows.size());
  // Only exactly one row takes the singular: "1 conflict", but "0 conflicts".
  lblSummary->setText(
      conflicts ? count + (rows.size() == 1 ? " conflict" : " conflicts")
                : count + (rows.size() == 1 ? " cell differs from " : " cells differ from ") +
                      QString::fromStdString(otherName));
  // A comparison has only the other level's codes to take, so these two buttons show for a merge
  // alone.
  btnTakeOurs->setVisible(conflicts);
  btnTakeBase->setVisible(conflicts);
  btnTakeTheirs->setEnabled(!rows.empty());
  btnTakeOurs->setEnabled(!rows.empty());
  btnTakeBase->setEnabled(!rows.empty());
  // -1 stands for no chosen row; it and any number past the end lead to the branch that clears.
  if (current >= 0 && current < static_cast<int>(rows.size())) {
    grdRows->setCurrentIndex(Model->index(current, 0));
    grdRows->scrollTo(Model->index(current, 0));
  } else {
    // This drops the current index as well as the highlight, so a click on the same row afterwards
    // counts as a change and is reported.
    grdRows->selectionModel()->clear();
  }
  Showing = false;
}

void TDifferencesDock::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  // hide() sends no close event, so when TCompareLink::Stop hides the dock in answer to this call,
  // the method is not entered again.
  if (OnClosed) {
    OnClosed();
  }
}
