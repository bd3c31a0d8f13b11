/*
 * Checks the dialog layer from two sides: with a TScriptedDialogs object answering in place of Qt,
 * and with Qt's real widgets driven from inside their own event loops. The installed responder is
 * shared state that decides which side a call reaches, so the tests of real dialogs create no
 * script. Calls such as Execute and ShowModal block until the dialog ends, so the code that will
 * operate a real dialog must be queued with WhenShown before the call. Small parameterised tests
 * cover the filter conversion and the centring arithmetic behind those dialogs.
 */
#include "DialogScript.h"
#include "TempDir.h"
#include "platform/Dialogsu.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Descriptions and pattern lists alternate between the bars, so this holds two filters. The
// "(*.vt?)" belongs to the first description; the patterns that count are the four after the bar.
const std::string WorldFilter = "World Files (*.vt?)|*.vt1;*.vt2;*.vt3;*.vt0|All Files (*.*)|*.*";

// Runs `act` on the modal dialog of type T as soon as it is up, from inside its own event loop.
// Gives up (and fails) when some other modal window stays in the way.
template <typename T>
void WhenShown(std::function<void(T&)> act) {
  // The timer has no parent, so the callback disposes of it on both ways out. The counter sits
  // behind a shared pointer because the lambda is not mutable and could not change a plain
  // captured int.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act]() {
    QWidget* modal = QApplication::activeModalWidget();
    // qobject_cast gives null for a null pointer or another type of window, so both cases simply
    // count as one more try.
    if (auto* dialog = qobject_cast<T*>(modal); dialog && dialog->isVisible()) {
      // Stopping comes before `act`, which may open a nested modal loop where a running timer
      // would fire again and start `act` twice. deleteLater is used because this code runs inside
      // the timer's own signal.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected dialog never came up";
      // Closing the window in the way lets the blocked call return, so the test can end with the
      // failure instead of hanging.
      if (modal) {
        modal->close();
      }
    }
  });
  // At 5 ms a tick, giving up on the 501st miss means a wait of roughly 2.5 seconds.
  timer->start(5);
}

void PressEscape(QWidget& widget) {
  // sendEvent delivers synchronously and does not take ownership, so the event can live on the
  // stack and the widget needs no keyboard focus.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

// What the window manager sends when the user clicks the close box.
void CloseFromFrame(QWidget& widget) {
  // The event goes to the native window rather than the widget, the route a real close request
  // takes. windowHandle() is null until that window exists, so the widget must have been shown.
  QCloseEvent close;
  QApplication::sendEvent(widget.windowHandle(), &close);
}

// ---------------------------------------------------------------------------------------------
// Filters and centring

struct TFilterCase {
  std::string Filter;
  std::vector<std::string> Expected;
};

// GoogleTest finds this overload by argument type and uses it to name the failing case; without it
// the struct would be printed as raw bytes.
void PrintTo(const TFilterCase& c, std::ostream* os) {
  *os << '"' << c.Filter << '"';
}

class NameFilters : public testing::TestWithParam<TFilterCase> {};

TEST_P(NameFilters, BecomeQtFilters) {
  EXPECT_EQ(NameFiltersOf(GetParam().Filter), GetParam().Expected);
}

// In the last case " *.a ; ;*.b " splits at the semicolons, the pieces are trimmed and the blank
// one is dropped, leaving "*.a *.b". "*.*" must turn into "*", which also matches names without a
// dot.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, NameFilters,
    testing::Values(TFilterCase{WorldFilter,
                                {"World Files (*.vt?) (*.vt1 *.vt2 *.vt3 *.vt0)",
                                 "All Files (*.*) (*)"}},
                    TFilterCase{"", {}}, TFilterCase{"Text|*.txt", {"Text (*.txt)"}},
                    // A description without patterns is no filter.
                    TFilterCase{"Text|*.txt|Dangling", {"Text (*.txt)"}},
                    TFilterCase{"Mixed| *.a ; ;*.b ", {"Mixed (*.a *.b)"}}));

// One axis of the centring sum: MainPos + (MainSize - DialogSize) / 2.
struct TCentreCase {
  int MainPos, MainSize, DialogSize, Expected;
};

void PrintTo(const TCentreCase& c, std::ostream* os) {
  *os << c.MainPos << ", " << c.MainSize << ", " << c.DialogSize;
}

class Centring : public testing::TestWithParam<TCentreCase> {};

TEST_P(Centring, TruncatesTowardZeroWithoutClamping) {
  const auto& c = GetParam();
  EXPECT_EQ(CentredPosition(c.MainPos, c.MainSize, c.DialogSize), c.Expected);
}

// The half difference is truncated before the position is added. For 100, 199, 236 that is -37 / 2
// = -18, giving 82; halving the whole sum, 163 / 2, would give 81.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, Centring,
    testing::Values(TCentreCase{0, 199, 236, -18}, TCentreCase{100, 199, 236, 82},
                    TCentreCase{10, 600, 191, 214}, TCentreCase{0, 237, 236, 0},
                    // -1 / 2 is 0, not -1: rounding toward zero.
                    TCentreCase{0, 235, 236, 0}, TCentreCase{-500, 300, 100, -400}));

TEST(CentreOver, PlacesTheDialogOverTheMainWindow) {
  QWidget main;
  main.setGeometry(100, 50, 199, 300);
  QDialog dialog;
  dialog.resize(236, 154);
  CentreOver(dialog, main);
  // x is 100 + (199 - 236) / 2 = 82 and y is 50 + (300 - 154) / 2 = 123. The widgets are not
  // shown, so no window frame shifts these numbers.
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(82, 123));
  EXPECT_EQ(dialog.size(), QSize(236, 154));
}

TEST(CentreOver, MayPutTheDialogOffTheScreen) {
  QWidget main;
  main.setGeometry(-300, -200, 100, 40);
  QDialog dialog;
  dialog.resize(300, 200);
  CentreOver(dialog, main);
  // x is -300 + (100 - 300) / 2 = -400 and y is -200 + (40 - 200) / 2 = -280; neither is pulled
  // back to the screen edge.
  EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(-400, -280));
}

// ---------------------------------------------------------------------------------------------
// The responder answers instead of Qt

TEST(Responder, AnswersEveryKindOfDialog) {
  TScriptedDialogs dialogs;
  // Answers are queued by kind and used in order: mrNo goes to the first message box and mrYes to
  // the second, although file, colour and error dialogs come between them.
  dialogs.MessageAnswers = {mrNo, mrYes};
  dialogs.FileAnswers.push_back(ChooseFile("/tmp/x.vt1"));
  dialogs.FileAnswers.push_back(CancelFile());
  dialogs.ColorAnswers.push_back(ChooseColor(0x123456));
  dialogs.ColorAnswers.push_back(CancelColor());
  // Without this flag an error box counts as a test failure, as
  // UnansweredQuestionsFailAndAnswerCancel shows.
  dialogs.ErrorsExpected = true;

  EXPECT_EQ(MessageBoxYesNoCancel(nullptr, "Save?", "Editor"), mrNo);
  TOpenDialog open;
  open.Title = "Open Level";
  open.FileName = "worldal?.vt?";
  EXPECT_TRUE(open.Execute(nullptr));
  EXPECT_EQ(open.FileName, "/tmp/x.vt1");
  TSaveDialog save;
  save.Title = "Save Level";
  save.FileName = "keep";
  EXPECT_FALSE(save.Execute(nullptr));
  // A cancelled dialog must leave the caller's field as it was; the same holds for the colour
  // below.
  EXPECT_EQ(save.FileName, "keep");
  TColorDialog colour;
  EXPECT_TRUE(colour.Execute(nullptr));
  EXPECT_EQ(colour.Color, 0x123456);
  EXPECT_FALSE(colour.Execute(nullptr));
  EXPECT_EQ(colour.Color, 0x123456);
  ShowErrorBox(nullptr, "Broken.", "Vantor 1 Edit 3.0");
  EXPECT_EQ(MessageBoxYesNoCancel(nullptr, "Save library?", "Library"), mrYes);

  // The log keeps one sequence across the kinds of dialog, so it also proves the order in which
  // they were asked. Error texts are collected in Errors as well.
  EXPECT_EQ(dialogs.Asked,
            (std::vector<std::string>{"message Editor: Save?", "file Open Level", "file Save Level",
                                      "colour", "colour", "error Vantor 1 Edit 3.0: Broken.",
                                      "message Library: Save library?"}));
  EXPECT_EQ(dialogs.Errors, std::vector<std::string>{"Broken."});
}

TEST(Responder, ShowModalShowsTheFormWhileTheScriptRuns) {
  TScriptedDialogs dialogs;
  QDialog form;
  form.setWindowTitle("Settings");
  bool visibleMeanwhile = false;
  // The handler stands in for the user and has to close the form before it returns;
  // AFormLeftOpenFailsAndIsHidden covers the other case.
  dialogs.OnModalForm = [&](QDialog& shown) {
    visibleMeanwhile = shown.isVisible();
    EXPECT_EQ(&shown, &form);
    shown.close();
  };
  ShowModal(form);
  EXPECT_TRUE(visibleMeanwhile);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(dialogs.Asked, std::vector<std::string>{"form Settings"});
}

TEST(Responder, UnansweredQuestionsFailAndAnswerCancel) {
  TScriptedDialogs dialogs;
  // Starts as mrYes so that the mrCancel expected below can only have come from the call.
  // `accepted` is reset to true for the same reason.
  int answer = mrYes;
  // The macro passes when the statement raises exactly one non-fatal failure containing the given
  // text, so the expected failure does not fail this test.
  EXPECT_NONFATAL_FAILURE(answer = MessageBoxYesNoCancel(nullptr, "Save?", "Editor"),
                          "unanswered message box");
  EXPECT_EQ(answer, mrCancel);
  TSaveDialog save;
  bool accepted = true;
  EXPECT_NONFATAL_FAILURE(accepted = save.Execute(nullptr), "unanswered file dialog");
  EXPECT_FALSE(accepted);
  TColorDialog colour;
  accepted = true;
  EXPECT_NONFATAL_FAILURE(accepted = colour.Execute(nullptr), "unanswered colour dialog");
  EXPECT_FALSE(accepted);
  QDialog form;
  EXPECT_NONFATAL_FAILURE(ShowModal(form), "unanswered modal form");
  EXPECT_FALSE(form.isVisible());
  EXPECT_NONFATAL_FAILURE(ShowErrorBox(nullptr, "Oops.", "Title"), "unexpected error box");
}

TEST(Responder, AFormLeftOpenFailsAndIsHidden) {
  TScriptedDialogs dialogs;
  dialogs.OnModalForm = [](QDialog&) {};
  QDialog form;
  EXPECT_NONFATAL_FAILURE(ShowModal(form), "left the form");
  EXPECT_FALSE(form.isVisible());
}

TEST(Responder, LeftoverAnswersFailWhenTheScriptEnds) {
  // The script is created inside the statement because the failure comes from its destructor,
  // which must run while the macro is still listening.
  EXPECT_NONFATAL_FAILURE(
      {
        TScriptedDialogs dialogs;
        dialogs.MessageAnswers = {mrYes};
      },
      "message answers never used");
}

TEST(Responder, NestedScriptsRestoreTheOuterOne) {
  TScriptedDialogs outer;
  outer.MessageAnswers = {mrNo};
  {
    // The inner script takes over with its own queue and leaves the outer mrNo unused. If its end
    // did not bring the outer script back, the next call would open a real box with nobody to
    // answer it.
    TScriptedDialogs inner;
    inner.MessageAnswers = {mrYes};
    EXPECT_EQ(MessageBoxYesNoCancel(nullptr, "a", "b"), mrYes);
  }
  EXPECT_EQ(MessageBoxYesNoCancel(nullptr, "a", "b"), mrNo);
  // Passing `outer` itself means that the check leaves it installed.
  EXPECT_TRUE(SetDialogResponder(&outer) == &outer);
}

// ---------------------------------------------------------------------------------------------
// Qt's dialogs, when no responder is installed

struct TMessageCase {
  // Name becomes part of the test's name, so it may hold only letters and digits.
  const char* Name;
  std::function<void(QMessageBox&)> Answer;
  int Expected;
};

void PrintTo(const TMessageCase& c, std::ostream* os) {
  *os << c.Name;
}

class RealMessageBox : public testing::TestWithParam<TMessageCase> {};

TEST_P(RealMessageBox, AsksYesNoCancelWithoutAnIcon) {
  WhenShown<QMessageBox>([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "Editor");
    EXPECT_EQ(box.text(), "Save changes to Editor level?");
    EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // This has to end the box, because MessageBoxYesNoCancel is still blocked in its event loop.
    GetParam().Answer(box);
  });
  EXPECT_EQ(MessageBoxYesNoCancel(nullptr, "Save changes to Editor level?", "Editor"),
            GetParam().Expected);
}

// Escape and the close box press no button directly; Qt resolves both to the Cancel button, hence
// mrCancel.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, RealMessageBox,
    testing::Values(
        TMessageCase{"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, mrYes},
        TMessageCase{"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, mrNo},
        TMessageCase{"Cancel", [](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); },
                     mrCancel},
        TMessageCase{"Escape", [](QMessageBox& box) { PressEscape(box); }, mrCancel},
        TMessageCase{"CloseBox", [](QMessageBox& box) { CloseFromFrame(box); }, mrCancel}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RealErrorBox, ShowsTheMessageWithAnErrorIconAndOK) {
  // The error box returns no answer to compare, so this flag is the proof that a box really came
  // up.
  bool shown = false;
  WhenShown<QMessageBox>([&](QMessageBox& box) {
    shown = true;
    EXPECT_EQ(box.windowTitle(), "Vantor 1 Edit 3.0");
    EXPECT_EQ(box.text(), "Something failed.");
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->click();
  });
  ShowErrorBox(nullptr, "Something failed.", "Vantor 1 Edit 3.0");
  EXPECT_TRUE(shown);
}

TEST(RealModalForm, RunsUntilTheFormCloses) {
  QDialog form;
  WhenShown<QDialog>([](QDialog& shown) { shown.close(); });
  ShowModal(form);
  EXPECT_FALSE(form.isVisible());
}

// Gives the file tests one common starting state, so they differ in title, folder and options. The
// initial FileName is a pattern, not a real name, which the cancel and wildcard tests rely on.
void FillLevelDialog(TFileDialog& dialog, const std::string& title, const fs::path& folder,
                     unsigned options) {
  dialog.Title = title;
  dialog.DefaultExt = "vt1";
  dialog.FileName = "worldal?.vt?";
  dialog.Filter = WorldFilter;
  dialog.InitialDir = folder.string() + "/";
  dialog.Options = options;
}

constexpr unsigned OpenOptions =
    ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing;
// Unlike OpenOptions this leaves out ofFileMustExist, since a new name is valid when saving, and
// adds the overwrite prompt.
constexpr unsigned SaveOptions =
    ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing;

TEST(RealFileDialog, OpenUsesQtsOwnDialogWithTheLevelSettings) {
  TTempDir folder;
  const fs::path level = folder.Path() / "a.vt1";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // dialog looks for it.
  std::ofstream(level) << "x";
  TOpenDialog open;
  FillLevelDialog(open, "Open Level", folder.Path(), OpenOptions);
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    EXPECT_EQ(qt.windowTitle(), "Open Level");
    EXPECT_TRUE(qt.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(qt.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(qt.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(qt.defaultSuffix(), "vt1");
    EXPECT_EQ(qt.nameFilters(), QStringList({"World Files (*.vt?) (*.vt1 *.vt2 *.vt3 *.vt0)",
                                             "All Files (*.*) (*)"}));
    // The list shows the descriptions as written and filters by the patterns behind them.
    EXPECT_EQ(qt.selectedNameFilter(), "World Files (*.vt?)");
    // The model is a child of Qt's own widget dialog, so this lookup depends on
    // DontUseNativeDialog being set.
    auto* model = qt.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameFilters(), QStringList({"*.vt1", "*.vt2", "*.vt3", "*.vt0"}));
    EXPECT_EQ(fs::path(qt.directory().absolutePath().toStdString()), folder.Path());
    qt.selectFile(QString::fromStdString(level.string()));
    static_cast<QDialog&>(qt).accept();  // QFileDialog hides it; still its own accept()
  });
  ASSERT_TRUE(open.Execute(nullptr));
  EXPECT_EQ(fs::path(open.FileName), level);
}

TEST(RealFileDialog, SaveAsksBeforeOverwritingAndAddsTheDefaultExtension) {
  TTempDir folder;
  TSaveDialog save;
  FillLevelDialog(save, "Save Level", folder.Path(), SaveOptions);
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    EXPECT_EQ(qt.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(qt.fileMode(), QFileDialog::AnyFile);
    // The sense is inverted: ofOverwritePrompt being set must leave Qt's DontConfirmOverwrite off.
    EXPECT_FALSE(qt.testOption(QFileDialog::DontConfirmOverwrite));
    qt.selectFile(QString::fromStdString((folder.Path() / "fresh").string()));
    static_cast<QDialog&>(qt).accept();  // QFileDialog hides it; still its own accept()
  });
  ASSERT_TRUE(save.Execute(nullptr));
  // "fresh" has no extension, so DefaultExt completes it to "fresh.vt1".
  EXPECT_EQ(fs::path(save.FileName), folder.Path() / "fresh.vt1");
}

TEST(RealFileDialog, OverwritesSilentlyWithoutThePromptOption) {
  TTempDir folder;
  TSaveDialog save;
  FillLevelDialog(save, "Save Level", folder.Path(), SaveOptions & ~ofOverwritePrompt);
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    EXPECT_TRUE(qt.testOption(QFileDialog::DontConfirmOverwrite));
    qt.reject();
  });
  EXPECT_FALSE(save.Execute(nullptr));
}

TEST(RealFileDialog, RefusesANameInAMissingFolder) {
  TTempDir folder;
  TSaveDialog save;
  FillLevelDialog(save, "Save Level", folder.Path(), SaveOptions);
  bool warned = false;
  bool stayedOpen = false;
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    // The second watcher must be queued before accept(), which opens the warning and does not
    // return until that box is closed.
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      warned = true;
      box.close();
    });
    qt.selectFile(QString::fromStdString((folder.Path() / "missing" / "x.vt1").string()));
    static_cast<QDialog&>(qt).accept();  // QFileDialog hides it; still its own accept()
    // Read before reject(), which hides the dialog whatever accept() did.
    stayedOpen = qt.isVisible();
    qt.reject();
  });
  EXPECT_FALSE(save.Execute(nullptr));
  EXPECT_TRUE(warned);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(save.FileName, "worldal?.vt?");
}

TEST(RealFileDialog, CancelKeepsTheFileName) {
  TTempDir folder;
  TOpenDialog open;
  FillLevelDialog(open, "Open Level", folder.Path(), OpenOptions);
  WhenShown<QFileDialog>([](QFileDialog& qt) { qt.reject(); });
  EXPECT_FALSE(open.Execute(nullptr));
  EXPECT_EQ(open.FileName, "worldal?.vt?");
}

// Finds the box by the object name Qt gives it in its widget dialog.
QLineEdit& NameBox(QFileDialog& qt) {
  auto* box = qt.findChild<QLineEdit*>("fileNameEdit");
  EXPECT_NE(box, nullptr);
  return *box;
}

// The standard button differs with the mode, Save or Open. The result is null when there is no
// button box or no such button, so callers check it.
QPushButton* AcceptButton(QFileDialog& qt) {
  auto* buttons = qt.findChild<QDialogButtonBox*>("buttonBox");
  return buttons
             ? buttons->button(qt.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                          : QDialogButtonBox::Open)
             : nullptr;
}

// Types `name` over whatever the name box holds and presses Enter, as the user does.
void TypeAndEnter(QFileDialog& qt, const QString& name) {
  // With everything selected, the first key typed replaces the old text.
  QLineEdit& box = NameBox(qt);
  box.selectAll();
  QTest::keyClicks(&box, name);
  // Catches a completer that changed the text before Enter submits it.
  EXPECT_EQ(box.text(), name);
  QTest::keyClick(&box, Qt::Key_Return);
}

// The placeholder makes a comparison fail with a readable value instead of dereferencing null.
QStringList ListFilter(QFileDialog& qt) {
  auto* model = qt.findChild<QFileSystemModel*>();
  return model ? model->nameFilters() : QStringList{"no model"};
}

std::vector<std::string> FolderContents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no guaranteed order, so sorting is needed before comparing with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

struct TWildcardCase {
  const char* Name;
  bool ForSaving;
  // What the user ends with: a name that is taken.
  std::string RealName;
  // The file name expected in the result, relative to the temporary folder.
  std::string Chosen;
};

void PrintTo(const TWildcardCase& c, std::ostream* os) {
  *os << c.Name;
}

class WildcardName : public testing::TestWithParam<TWildcardCase> {};

TEST_P(WildcardName, FiltersTheListAndKeepsTheDialogOpen) {
  const auto& c = GetParam();
  TTempDir folder;
  std::ofstream(folder.Path() / "a.vt1") << "x";
  std::ofstream(folder.Path() / "notes.txt") << "x";
  TSaveDialog save;
  TOpenDialog open;
  // The cast gives both branches a common type, so the reference binds to the real object and one
  // body tests saving and opening.
  TFileDialog& dialog = c.ForSaving ? static_cast<TFileDialog&>(save) : open;
  FillLevelDialog(dialog, c.ForSaving ? "Save Level" : "Open Level", folder.Path(),
                  c.ForSaving ? SaveOptions : OpenOptions);
  bool checked = false;
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    EXPECT_EQ(NameBox(qt).text(), "worldal?.vt?");
    QPushButton* button = AcceptButton(qt);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled()) << "a pattern can be accepted like a name";

    // Enter on a pattern must apply it to the list and keep the dialog open, not return it as a
    // file name.
    QTest::keyClick(&NameBox(qt), Qt::Key_Return);  // the name it starts with
    EXPECT_TRUE(qt.isVisible());
    EXPECT_EQ(ListFilter(qt), QStringList{"worldal?.vt?"});
    EXPECT_EQ(NameBox(qt).text(), "worldal?.vt?");

    // The semicolon separates two patterns and the blank after it is trimmed.
    TypeAndEnter(qt, "*.txt; *.vt1");
    EXPECT_TRUE(qt.isVisible());
    EXPECT_EQ(ListFilter(qt), QStringList({"*.txt", "*.vt1"}));

    // Goes through the accept button this time, which must treat a pattern just as Enter does.
    NameBox(qt).setText("*.vt?");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(qt.isVisible());
    EXPECT_EQ(ListFilter(qt), QStringList{"*.vt?"});

    // "*.*" lists every file, as the "All Files" filter does.
    TypeAndEnter(qt, "*.*");
    EXPECT_EQ(ListFilter(qt), QStringList{"*"});
    EXPECT_TRUE(qt.isVisible());

    checked = true;
    // Set rather than typed: the name box completes the name of an existing file as it is typed.
    NameBox(qt).setText(QString::fromStdString(c.RealName));
    QTest::keyClick(&NameBox(qt), Qt::Key_Return);
  });
  ASSERT_TRUE(dialog.Execute(nullptr));
  EXPECT_TRUE(checked);
  EXPECT_EQ(fs::path(dialog.FileName), folder.Path() / c.Chosen);
  // Neither the patterns nor the chosen "fresh.vt1" may appear on disk: the dialog returns a name
  // and creates nothing.
  EXPECT_EQ(FolderContents(folder.Path()), (std::vector<std::string>{"a.vt1", "notes.txt"}));
}

// Saving ends with a new name and gains the default extension; opening needs the existing "a.vt1".
INSTANTIATE_TEST_SUITE_P(Dialogs, WildcardName,
                         testing::Values(TWildcardCase{"Save", true, "fresh", "fresh.vt1"},
                                         TWildcardCase{"Open", false, "a.vt1", "a.vt1"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WildcardName, AFolderBeforeThePatternIsEntered) {
  TTempDir folder;
  fs::create_directory(folder.Path() / "sub dir");
  TSaveDialog save;
  FillLevelDialog(save, "Save Level", folder.Path(), SaveOptions);
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    // The part before the slash becomes the current folder and "*.vt2" stays behind as pattern and
    // name. The blank in "sub dir" must not split the text.
    TypeAndEnter(qt, "sub dir/*.vt2");
    EXPECT_TRUE(qt.isVisible());
    EXPECT_EQ(fs::path(qt.directory().absolutePath().toStdString()), folder.Path() / "sub dir");
    EXPECT_EQ(ListFilter(qt), QStringList{"*.vt2"});
    EXPECT_EQ(NameBox(qt).text(), "*.vt2");
    qt.reject();
  });
  EXPECT_FALSE(save.Execute(nullptr));
  EXPECT_EQ(save.FileName, "worldal?.vt?");
  EXPECT_TRUE(fs::is_empty(folder.Path() / "sub dir"));
}

TEST(WildcardName, AMissingFolderBeforeThePatternIsRefused) {
  TTempDir folder;
  std::ofstream(folder.Path() / "plain") << "x";  // a file where a folder is named
  TOpenDialog open;
  FillLevelDialog(open, "Open Level", folder.Path(), OpenOptions);
  std::vector<std::string> warnings;
  WhenShown<QFileDialog>([&](QFileDialog& qt) {
    // Taken before typing, so the loop can show that a refused pattern leaves the list's filter
    // alone.
    const QStringList before = ListFilter(qt);
    for (const char* typed : {"missing/*.vt1", "plain/*.vt1"}) {
      // A watcher acts once and is then gone, so each typed name needs its own.
      WhenShown<QMessageBox>([&](QMessageBox& box) {
        warnings.push_back(box.text().toStdString());
        box.close();
      });
      TypeAndEnter(qt, typed);
      EXPECT_TRUE(qt.isVisible());
      EXPECT_EQ(fs::path(qt.directory().absolutePath().toStdString()), folder.Path());
      EXPECT_EQ(ListFilter(qt), before);
    }
    qt.reject();
  });
  EXPECT_FALSE(open.Execute(nullptr));
  // Stops here on a wrong count, because the lines below index both entries.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], (folder.Path() / "missing").string() + "/\nThe folder does not exist.");
  EXPECT_EQ(warnings[1], (folder.Path() / "plain").string() + "/\nThe folder does not exist.");
}

TEST(RealColorDialog, OpensWithTheColourAndReturnsTheChosenOne) {
  TColorDialog colour;
  colour.Color = 0x336699;
  WhenShown<QColorDialog>([](QColorDialog& qt) {
    EXPECT_TRUE(qt.testOption(QColorDialog::DontUseNativeDialog));
    // Color holds red in its lowest byte: 0x336699 is red 0x99, green 0x66, blue 0x33. The way
    // back follows the same order, so red 0x12, green 0x34, blue 0x56 returns as 0x563412.
    EXPECT_EQ(qt.currentColor().rgb(), qRgb(0x99, 0x66, 0x33));
    qt.setCurrentColor(QColor(0x12, 0x34, 0x56));
    qt.accept();
  });
  ASSERT_TRUE(colour.Execute(nullptr));
  EXPECT_EQ(colour.Color, 0x563412);
}

TEST(RealColorDialog, CancelKeepsTheColour) {
  TColorDialog colour;
  colour.Color = 0x336699;
  WhenShown<QColorDialog>([](QColorDialog& qt) {
    // Picking another colour first makes the test meaningful: the rejected choice must not reach
    // Color.
    qt.setCurrentColor(QColor(0x12, 0x34, 0x56));
    qt.reject();
  });
  EXPECT_FALSE(colour.Execute(nullptr));
  EXPECT_EQ(colour.Color, 0x336699);
}

}  // namespace
