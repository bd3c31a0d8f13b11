/*
 * Builds the widgets of a dock for finding and replacing cell codes and turns clicks and Return
 * into calls of its callbacks. BuildFields makes the widgets, and the getters and setters of the
 * fields call it first, so a code can be read or set before the dock was ever shown. Results come
 * in through ShowResults, which hands the rows to a table model and the summary to a label. A flag
 * kept from the application's focus signal lets a palette click still count as meant for the find
 * field.
 */
#include "mainwindow/TfindDockU.h"

#include "level/TlevelDiffU.h"
#include "mainwindow/TcellDockU.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// The rows as a table, made on demand: a common tile may be found in every cell of many levels.
class TFindResultsModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  bool Shows(const std::vector<std::string>& levels, const std::vector<TFindRow>& rows) const {
    return levels == Levels && rows == Rows;
  }
  void SetRows(const std::vector<std::string>& levels, const std::vector<TFindRow>& rows) {
    // Both lists are replaced inside one reset, as each row's Level is an index into Levels and a
    // view must not read new rows against old names. A reset makes the view drop its current row,
    // so the choice has to be set again afterwards.
    beginResetModel();
    Levels = levels;
    Rows = rows;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) {
      return {};
    }
    const TFindRow& row = Rows[static_cast<std::size_t>(index.row())];
    std::string text;
    switch (index.column()) {
      case 0:
        text = Levels[row.Level];
        break;
      case 1:
        TLevelDiff::AppendCell(text, row.Col, row.Row);
        break;
      default:
        text = TLevelDiff::Hex(row.Code);
        break;
    }
    return QString::fromStdString(text);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
      return {};
    }
    static const char* const titles[] = {"Level", "Cell", "Code"};
    return QString::fromUtf8(titles[section]);
  }

 private:
  std::vector<std::string> Levels;
  std::vector<TFindRow> Rows;
};

TFindDock::TFindDock(QWidget* parent) : QDockWidget("Find", parent) {
  // QMainWindow::saveState and restoreState know a dock by its object name, so a changed name
  // would lose a place saved under the old one.
  setObjectName("FindDock");
}

TFindDock::~TFindDock() {
  // The application outlives the dock; its focus signal must not reach a dock that is gone.
  disconnect(qApp, nullptr, this, nullptr);
}

void TFindDock::setVisible(bool visible) {
  if (visible) {
    BuildFields();
  }
  QDockWidget::setVisible(visible);
}

void TFindDock::BuildFields() {
  // edtFind is the first field made and stands for all of them: once it is set, a further call
  // does nothing, and no widget or connection is made twice.
  if (edtFind != nullptr) {
    return;
  }
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  auto* what = new QHBoxLayout;
  edtFind = new QLineEdit(body);
  edtFind->setPlaceholderText("hex, or click a palette tile");
  edtFind->setToolTip(
      "The code to find, 1 to 4 hexadecimal digits; with the focus here, a click "
      "in the palette takes its tile's code");
  what->addWidget(edtFind);
  btnBufferCode = new QPushButton("From &Buffer", body);
  btnBufferCode->setToolTip("The buffer's top-left code");
  what->addWidget(btnBufferCode);
  auto* findLabel = new QLabel("Fi&nd:", body);
  findLabel->setBuddy(edtFind);
  form->addRow(findLabel, what);
  chkDataBits = new QCheckBox("&Match the 5 data bits", body);
  chkDataBits->setChecked(true);
  chkDataBits->setToolTip("Off: a background code matches every code that shows the same tile");
  form->addRow(QString(), chkDataBits);
  cmbScope = new QComboBox(body);
  // The entries stand in the order of TFindScope, because Scope casts the current index straight
  // to it: index 2 is GameFolder.
  cmbScope->addItems({"This Level", "All Open Levels", "Every Level of the Game Folder"});
  form->addRow("&Where:", cmbScope);
  edtReplace = new QLineEdit(body);
  edtReplace->setPlaceholderText("hex");
  edtReplace->setToolTip("The code to put in the cells found, 1 to 4 hexadecimal digits");
  form->addRow("Re&place with:", edtReplace);
  chkKeepBits = new QCheckBox("&Keep each cell's data bits", body);
  chkKeepBits->setToolTip("A background cell keeps its own 5 data bits and only its tile changes");
  form->addRow(QString(), chkKeepBits);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  btnFind = new QPushButton("Fin&d", body);
  btnReplace = new QPushButton("&Replace", body);
  btnReplace->setToolTip("The chosen cell, then on to the next");
  btnReplaceAll = new QPushButton("Replace &All", body);
  btnReplaceAll->setToolTip("Every cell found, one undo step a level");
  for (QPushButton* button : {btnFind, btnReplace, btnReplaceAll}) {
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  lblSummary = new QLabel(body);
  lblSummary->setWordWrap(true);
  layout->addWidget(lblSummary);
  Model = new TFindResultsModel(this);
  grdResults = new QTableView(body);
  grdResults->setModel(Model);
  grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
  grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdResults->verticalHeader()->hide();
  grdResults->verticalHeader()->setDefaultSectionSize(grdResults->fontMetrics().height() + 4);
  grdResults->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grdResults->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdResults, 1);
  setWidget(body);
  // SetFolderScope may have been called while there was no combo box yet; the answer it stored is
  // applied now.
  SetFolderScope(FolderAvailable);

  connect(btnFind, &QPushButton::clicked, this, [this] { Fire(OnFind); });
  connect(edtFind, &QLineEdit::returnPressed, this, [this] { Fire(OnFind); });
  connect(btnReplace, &QPushButton::clicked, this, [this] { Fire(OnReplace); });
  connect(btnReplaceAll, &QPushButton::clicked, this, [this] { Fire(OnReplaceAll); });
  connect(btnBufferCode, &QPushButton::clicked, this, [this] { Fire(OnBufferCode); });
  connect(grdResults, &QTableView::activated, this, [this](const QModelIndex& index) {
    if (index.isValid() && OnRowActivated) {
      OnRowActivated(index.row());
    }
  });
  // A click elsewhere can move the focus before the click is handled, and the field's hasFocus is
  // then already false. The flag remembers just the latest change: it is true once the focus has
  // left edtFind, and false again when it next moves on from another widget.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget*) { FieldHadFocus = old == edtFind; });
}

void TFindDock::Fire(const std::function<void()>& callback) const {
  // An empty std::function throws when called, so a callback its owner has not set, or has
  // cleared, is passed over.
  if (callback) {
    callback();
  }
}

std::optional<std::int16_t> TFindDock::FindCode() {
  BuildFields();
  return ParseHexCode(edtFind->text());
}

std::optional<std::int16_t> TFindDock::ReplaceCode() {
  BuildFields();
  return ParseHexCode(edtReplace->text());
}

bool TFindDock::MatchDataBits() {
  BuildFields();
  return chkDataBits->isChecked();
}

bool TFindDock::KeepDataBits() {
  BuildFields();
  return chkKeepBits->isChecked();
}

TFindScope TFindDock::Scope() {
  BuildFields();
  return static_cast<TFindScope>(cmbScope->currentIndex());
}

void TFindDock::SetFindCode(std::int16_t code) {
  BuildFields();
  // The cast keeps a negative code to its 16 bits: -1 becomes 65535 and shows as FFFF. Shorter
  // codes are filled with zeros to four digits, so 26 shows as 001A.
  edtFind->setText(
      QString("%1").arg(static_cast<std::uint16_t>(code), 4, 16, QChar('0')).toUpper());
}

void TFindDock::SetFolderScope(bool available) {
  FolderAvailable = available;
  if (cmbScope == nullptr) {
    return;
  }
  // A QComboBox that was given no other model uses a QStandardItemModel, which the cast counts on;
  // its items can be disabled one by one.
  auto* items = static_cast<QStandardItemModel*>(cmbScope->model());
  const int folder = static_cast<int>(TFindScope::GameFolder);
  items->item(folder)->setEnabled(available);
  items->item(folder)->setToolTip(available ? QString() : QString("No game folder is open"));
  // Disabling an entry does not unselect it, so a chosen folder scope is moved to the open levels;
  // otherwise Scope would go on returning GameFolder.
  if (!available && cmbScope->currentIndex() == folder) {
    cmbScope->setCurrentIndex(static_cast<int>(TFindScope::OpenLevels));
  }
}

bool TFindDock::FieldWantsPalette() {
  // Builds nothing, as fields that were never made cannot have had the focus. A hidden dock takes
  // no palette click, even if the flag is still set from before.
  return edtFind != nullptr && isVisible() && (edtFind->hasFocus() || FieldHadFocus);
}

void TFindDock::FocusFindField() {
  BuildFields();
  edtFind->setFocus(Qt::OtherFocusReason);
  edtFind->selectAll();
}

void TFindDock::ShowResults(const std::vector<std::string>& levels,
                            const std::vector<TFindRow>& rows, const QString& summary,
                            int current) {
  BuildFields();
  // The same rows again only move the chosen one: the table keeps its place and its scrolling.
  if (!Model->Shows(levels, rows)) {
    Model->SetRows(levels, rows);
  }
  lblSummary->setText(summary);
  ShowCurrent(current);
}

void TFindDock::ShowCurrent(int current) {
  BuildFields();
  // Not with the selection's signals blocked: the table repaints the rows they name, and the
  // row chosen before would stay drawn chosen on the screen.
  if (current >= 0 && current < Model->rowCount({})) {
    const QModelIndex index = Model->index(current, 0);
    // Setting the current index does not emit activated, so OnRowActivated is not called from here
    // and the owner can call this while it handles that callback.
    grdResults->setCurrentIndex(index);
    grdResults->scrollTo(index);
  } else {
    grdResults->selectionModel()->clear();
  }
}

void TFindDock::ShowSummary(const QString& summary) {
  BuildFields();
  lblSummary->setText(summary);
}
