#include "platform/Dialogsu.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace {

// Null while the program runs; a test puts its answering machine here.
TDialogResponder* Responder = nullptr;

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) {
      return parts;
    }
    start = end + 1;
  }
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The patterns of "a; b;;c", trimmed, the empty ones dropped. "*.*" becomes "*", which also
// matches names without a dot, as it does on the desktop the filters come from.
std::vector<std::string> PatternList(const std::string& patterns) {
  std::vector<std::string> list;
  for (const auto& part : Split(patterns, ';')) {
    const std::string pattern = Trimmed(part);
    if (!pattern.empty()) {
      list.push_back(pattern == "*.*" ? "*" : pattern);
    }
  }
  return list;
}

std::string QtPatterns(const std::string& patterns) {
  std::string joined;
  for (const auto& pattern : PatternList(patterns)) {
    if (!joined.empty()) {
      joined += ' ';
    }
    joined += pattern;
  }
  return joined;
}

// For as long as it lives, a dialog is up; then the window it was asked from, or else the one
// that had the keyboard before, takes the keyboard again. A window manager would hand it back
// itself; without one it would stay with the root window until a click.
class TKeyboardReturn {
 public:
  explicit TKeyboardReturn(QWidget* owner)
      : To(owner != nullptr ? owner->window() : QApplication::activeWindow()) {}
  ~TKeyboardReturn() {
    if (To != nullptr && To->isVisible()) {
      To->activateWindow();
    }
  }
  TKeyboardReturn(const TKeyboardReturn&) = delete;
  TKeyboardReturn& operator=(const TKeyboardReturn&) = delete;

 private:
  QPointer<QWidget> To;
};

// A name typed with wildcards is a filter for the list, as on the desktop the editor comes from:
// accepting it shows the matching files and leaves the dialog open.
bool IsPattern(const QString& name) {
  return name.contains(u'*') || name.contains(u'?');
}

QStringList PatternsOf(const QString& typed) {
  QStringList patterns;
  for (const auto& pattern : PatternList(typed.toStdString())) {
    patterns << ToQt(pattern);
  }
  return patterns;
}

// Qt's own dialog takes any folder for a typed name; the option asks for an existing one. It also
// takes a name with wildcards for a file's, and in an open dialog greys out its button for one.
class TQtFileDialog : public QFileDialog {
 public:
  TQtFileDialog(QWidget* parent, bool pathMustExist)
      : QFileDialog(parent), PathMustExist(pathMustExist) {}

  // Once configured: the accept mode decides which button accepts.
  void WatchNameBox() {
    QLineEdit* box = NameBox();
    QPushButton* button = AcceptButton();
    if (!box || !button) {
      return;
    }
    box->installEventFilter(this);
    button->installEventFilter(this);
    // After Qt's own reaction to the text, which is connected first.
    connect(box, &QLineEdit::textChanged, this, [this] { KeepAcceptButtonForPattern(); });
    KeepAcceptButtonForPattern();
  }

  void accept() override {
    if (ApplyTypedPattern()) {
      return;
    }
    const QStringList files = selectedFiles();
    if (PathMustExist && !files.isEmpty() && !FolderExists(files.first())) {
      WarnMissingFolder(files.first());
      return;
    }
    QFileDialog::accept();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == NameBox() && event->type() == QEvent::KeyPress && IsPattern(TypedName())) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return true;
      }
    }
    if (watched == AcceptButton() && event->type() == QEvent::EnabledChange) {
      KeepAcceptButtonForPattern();
    }
    return QFileDialog::eventFilter(watched, event);
  }

 private:
  QLineEdit* NameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

  QPushButton* AcceptButton() const {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(acceptMode() == AcceptSave ? QDialogButtonBox::Save
                                                                : QDialogButtonBox::Open)
                   : nullptr;
  }

  QString TypedName() const {
    const QLineEdit* box = NameBox();
    return box ? box->text().trimmed() : QString();
  }

  void KeepAcceptButtonForPattern() {
    QPushButton* button = AcceptButton();
    if (button && !button->isEnabled() && IsPattern(TypedName())) {
      button->setEnabled(true);
    }
  }

  // Shows the files matching the typed pattern; a folder before it is entered first. False when
  // the name is no pattern.
  bool ApplyTypedPattern() {
    const QString typed = TypedName();
    if (!IsPattern(typed)) {
      return false;
    }
    const qsizetype slash = typed.lastIndexOf(u'/');
    const QString patterns = typed.mid(slash + 1);
    if (slash >= 0) {
      const QString folder = directory().absoluteFilePath(typed.left(slash + 1));
      if (!QFileInfo(folder).isDir()) {
        WarnMissingFolder(folder);
        return true;
      }
      setDirectory(folder);
      NameBox()->setText(patterns);
    }
    if (auto* model = findChild<QFileSystemModel*>()) {
      model->setNameFilters(PatternsOf(patterns));
    }
    return true;
  }

  void WarnMissingFolder(const QString& name) {
    QMessageBox::warning(this, windowTitle(), tr("%1\nThe folder does not exist.").arg(name));
  }

  static bool FolderExists(const QString& fileName) {
    return QFileInfo(QFileInfo(fileName).absolutePath()).isDir();
  }

  bool PathMustExist;
};

void Configure(QFileDialog& qt, const TFileDialog& dialog) {
  qt.setOption(QFileDialog::DontUseNativeDialog);
  // The filters show as their descriptions alone, the way they are written.
  qt.setOption(QFileDialog::HideNameFilterDetails);
  qt.setOption(QFileDialog::DontConfirmOverwrite, !(dialog.Options & ofOverwritePrompt));
  qt.setWindowTitle(ToQt(dialog.Title));
  qt.setAcceptMode(dialog.IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  qt.setFileMode((dialog.Options & ofFileMustExist) ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
  if ((dialog.Options & ofChooseFolder) != 0) {
    qt.setFileMode(QFileDialog::Directory);
    qt.setOption(QFileDialog::ShowDirsOnly);
  }
  qt.setDefaultSuffix(ToQt(dialog.DefaultExt));
  QStringList filters;
  for (const auto& filter : NameFiltersOf(dialog.Filter)) {
    filters << ToQt(filter);
  }
  if (!filters.isEmpty()) {
    qt.setNameFilters(filters);
    qt.selectNameFilter(filters.first());
  }
  if (!dialog.InitialDir.empty()) {
    qt.setDirectory(ToQt(dialog.InitialDir));
  }
  if (!dialog.FileName.empty()) {
    qt.selectFile(ToQt(dialog.FileName));
  }
}

}  // namespace

TDialogResponder* SetDialogResponder(TDialogResponder* responder) {
  TDialogResponder* previous = Responder;
  Responder = responder;
  return previous;
}

std::vector<std::string> NameFiltersOf(const std::string& filter) {
  std::vector<std::string> filters;
  if (filter.empty()) {
    return filters;
  }
  const auto parts = Split(filter, '|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    filters.push_back(parts[i] + " (" + QtPatterns(parts[i + 1]) + ")");
  }
  return filters;
}

bool TFileDialog::Execute(QWidget* parent) {
  if (Responder) {
    return Responder->FileDialog(*this);
  }
  const TKeyboardReturn back(parent);
  TQtFileDialog qt(parent, (Options & ofPathMustExist) != 0);
  Configure(qt, *this);
  qt.WatchNameBox();
  if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) {
    return false;
  }
  FileName = qt.selectedFiles().first().toStdString();
  return true;
}

bool TColorDialog::Execute(QWidget* parent) {
  if (Responder) {
    return Responder->ColorDialog(*this);
  }
  const TKeyboardReturn back(parent);
  QColorDialog qt(QColor::fromRgb(ColorToRgb(Color)), parent);
  qt.setOption(QColorDialog::DontUseNativeDialog);
  if (qt.exec() != QDialog::Accepted) {
    return false;
  }
  Color = RgbToColor(qt.selectedColor().rgb());
  return true;
}

namespace {

// Runs a message box; the answer is the standard button it was closed with, `escape` for the
// close box.
QMessageBox::StandardButton RunMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                          const std::string& text, const std::string& caption,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton escape,
                                          QMessageBox::StandardButton defaultButton) {
  const TKeyboardReturn back(parent);
  QMessageBox box(icon, ToQt(caption), ToQt(text), buttons, parent);
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escape);
  box.exec();
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  return clicked == QMessageBox::NoButton ? escape : clicked;
}

}  // namespace

int MessageBoxYesNoCancel(QWidget* parent, const std::string& text, const std::string& caption) {
  if (Responder) {
    return Responder->MessageBox(text, caption);
  }
  switch (RunMessageBox(parent, QMessageBox::NoIcon, text, caption,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return mrYes;
    case QMessageBox::No:
      return mrNo;
    default:
      return mrCancel;
  }
}

int MessageBoxYesNo(QWidget* parent, const std::string& text, const std::string& caption) {
  if (Responder) {
    return Responder->MessageBox(text, caption) == mrYes ? mrYes : mrNo;
  }
  return RunMessageBox(parent, QMessageBox::NoIcon, text, caption,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                       QMessageBox::Yes) == QMessageBox::Yes
             ? mrYes
             : mrNo;
}

void ShowNotice(QWidget* parent, const std::string& text, const std::string& caption) {
  if (Responder) {
    Responder->MessageBox(text, caption);
    return;
  }
  RunMessageBox(parent, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok,
                QMessageBox::Ok);
}

void ShowErrorBox(QWidget* parent, const std::string& text, const std::string& caption) {
  if (Responder) {
    Responder->ErrorBox(text, caption);
    return;
  }
  RunMessageBox(parent, QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok,
                QMessageBox::Ok);
}

void ShowModal(QDialog& form, QWidget* owner) {
  const TKeyboardReturn back(owner);
  if (!Responder) {
    form.exec();
    return;
  }
  form.show();
  Responder->ModalForm(form);
  // However the responder left it, a modal display always ends with the form gone.
  if (form.isVisible()) {
    form.hide();
  }
}

int CentredPosition(int mainPos, int mainSize, int dialogSize) {
  return mainPos + (mainSize - dialogSize) / 2;
}

void CentreOver(QWidget& dialog, const QWidget& mainWindow) {
  // As before it is shown: a dialog may take its final size only once it is polished.
  dialog.ensurePolished();
  const QRect main = mainWindow.frameGeometry();
  // A dialog that has never been shown does not know its frame yet; the main window's, drawn
  // by the same window manager, is the best measure of it until then.
  const QWidget& framed = dialog.frameGeometry().size() != dialog.size() ? dialog : mainWindow;
  const QSize frame = framed.frameGeometry().size() - framed.size();
  const QPoint clientOffset = framed.geometry().topLeft() - framed.frameGeometry().topLeft();
  const QSize outer = dialog.size() + frame;
  const QPoint topLeft(CentredPosition(main.left(), main.width(), outer.width()),
                       CentredPosition(main.top(), main.height(), outer.height()));
  // Placed by its client area in one step: whether a hidden window's position counts its frame
  // differs between window systems, the client area's does not.
  dialog.setGeometry(QRect(topLeft + clientOffset, dialog.size()));
}
