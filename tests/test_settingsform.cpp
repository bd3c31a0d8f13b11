/*
 * Checks the settings dialog's layout, font scaling and effect on the stored settings by sending
 * it the Qt events a user would cause. The fixture points the configuration folder at a temporary
 * one, creates the global Settings and then the form, and removes them in the opposite order. Most
 * behaviour tests go through Open, which hands the modal display to a callback that clicks
 * controls and must close the form. Colour dialogs are answered from a queue filled before
 * opening, and Dialogs.Asked records which dialogs appeared. Parameterised suites reuse the same
 * fixture for geometry, fonts, loading and dismissal.
 */
#include "DesignFont.h"
#include "DialogScript.h"
#include "TempDir.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The low byte is red, so this is pure red and OtherColor pure green. They must differ, or
// choosing OtherColor would not count as a change.
constexpr TColor StoredColor = 0x0000FF;
constexpr TColor OtherColor = 0x00FF00;

// Sends one mouse event to the widget's centre. The event is handled before sendEvent returns, so
// a caller can check the effect on the next line.
void SendClick(QWidget& widget, QEvent::Type type, Qt::MouseButton button) {
  const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
  // Qt expects the buttons still held after the event: the button itself on a press or double
  // click, none once it is released.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, inside, widget.mapToGlobal(inside), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// A press and a release, as the user's click arrives.
void Click(QWidget& widget) {
  SendClick(widget, QEvent::MouseButtonPress, Qt::LeftButton);
  // A Qt button reports its click on the release, and only after a press inside it, so both events
  // are needed.
  SendClick(widget, QEvent::MouseButtonRelease, Qt::LeftButton);
}

// The events of a double click: the second press arrives as a double click.
void DoubleClick(QWidget& widget, Qt::MouseButton button = Qt::LeftButton) {
  SendClick(widget, QEvent::MouseButtonPress, button);
  SendClick(widget, QEvent::MouseButtonRelease, button);
  // This takes the place of the second press and is what reaches a widget's double-click handler.
  // The release after it leaves no button held.
  SendClick(widget, QEvent::MouseButtonDblClick, button);
  SendClick(widget, QEvent::MouseButtonRelease, button);
}

// What the window manager sends when the user clicks the close box.
void CloseFromFrame(QWidget& widget) {
  // The event goes to the native window rather than the widget, so the close takes the same route
  // as one from the desktop. windowHandle() is null until the native window exists, so the form
  // must have been shown first.
  QCloseEvent close;
  QApplication::sendEvent(widget.windowHandle(), &close);
}

// Each group box's frame and title, as its style draws them, keep clear of the controls inside:
// the frame's top line runs above them, the title ends above those below it, and the line is
// drawn where the style says it is (within a pixel: the widget rounds the title's place).
void ExpectFramesClearOfTheirControls(QWidget& form) {
  // Showing the form and handling pending events first lets style and layout settle before
  // anything is measured.
  form.show();
  QApplication::processEvents();
  for (QGroupBox* box : form.findChildren<QGroupBox*>()) {
    // The box's own initStyleOption is protected, so the option is filled in by hand. It needs the
    // title and both subcontrols, since the style works out the frame and the label place from
    // them.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QStyle& style = *box->style();
    const QRect frame =
        style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    const QRect title =
        style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const std::string name = box->objectName().toStdString();
    // Direct children only, because geometry() is relative to the parent and so shares the box's
    // coordinates with frame and title.
    for (const QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect inside = control->geometry();
      const std::string what = name + " / " + control->objectName().toStdString();
      // The etched line is two pixels thick.
      EXPECT_GT(inside.top(), frame.top() + 1) << what;
      // QRect's bottom() is the last row inside the rectangle, so the line covers frame.bottom() -
      // 1 and frame.bottom(). With a frame ending at row 40, rows 39 and 40 are line and a control
      // may reach row 38 at most.
      EXPECT_LT(inside.bottom(), frame.bottom() - 1) << what;
      EXPECT_GT(inside.left(), frame.left() + 1) << what;
      EXPECT_LT(inside.right(), frame.right() - 1) << what;
      // Only a control sharing some columns with the title has to start below it; one entirely to
      // its side may sit higher.
      if (title.left() <= inside.right() && inside.left() <= title.right()) {
        EXPECT_LT(title.bottom(), inside.top()) << what;
      }
    }
    const QImage shown = box->grab().toImage();
    // The grabbed image is in device pixels while the rectangles are in logical ones, so positions
    // are multiplied by this ratio.
    const qreal ratio = shown.devicePixelRatio();
    const QRgb dark = box->palette().color(QPalette::Dark).rgb();
    // Right of every control, left of the frame's right edge.
    const int x = qRound((frame.right() - 6) * ratio);
    const auto row = [&](int y) { return shown.pixel(x, qRound((y + 0.5) * ratio)); };
    EXPECT_TRUE(row(frame.top() - 1) == dark || row(frame.top()) == dark) << name;
    // A little below the line the background must show again; otherwise an area filled with the
    // dark colour would pass as a line.
    EXPECT_NE(row(frame.top() + 3), dark) << name;
  }
}

class SettingsFormTest : public testing::Test {
 protected:
  // The folder variable has to be set before TSettings is created, because its constructor reads
  // the file. A failed assertion at the end skips the test body but not TearDown, which by then
  // finds both objects in place.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
      OldConfigHome = old;
    }
    setenv("XDG_CONFIG_HOME", Folder.Path().c_str(), 1);
    Settings = new TSettings();
    // Fixed starting values, so that the tests can tell a change from the stored state without
    // relying on the store's defaults.
    Settings->DrawGrid = false;
    Settings->GridColor = StoredColor;
    Settings->RememberWindowPositions = true;
    Settings->Changed = false;
    Form = new TSettingsForm();
    SettingsForm = Form;
    // The designed pixels are checked at the design font's proportions.
    Form->setFont(DesignMetricsFont());
    ASSERT_TRUE(HasDesignMetrics(Form->font())) << "DejaVu Sans Condensed is not installed";
  }

  // The form goes before the settings it works on. Deleting Settings writes the settings file, so
  // the variable may be restored only afterwards, or the write would land in the user's real
  // configuration.
  void TearDown() override {
    SettingsForm = nullptr;
    delete Form;
    delete Settings;
    Settings = nullptr;
    if (OldConfigHome) {
      setenv("XDG_CONFIG_HOME", OldConfigHome->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }

  // Opens the dialog modally and lets `act` work it; `act` must end the display.
  void Open(const std::function<void(TSettingsForm&)>& act) {
    // The callback refers to act and to the fixture, which is sound because ShowModal returns
    // before Open does. Each Open replaces the callback of the one before.
    Dialogs.OnModalForm = [&](QDialog&) { act(*Form); };
    ShowModal(*Form);
  }

  // The panel colour the next opening shows, the dialog closed again with Cancel.
  TColor ColourAtNextOpening() {
    // No test expects -1 as a panel colour, so a callback that never ran would show up as a
    // mismatch.
    TColor shown = -1;
    Open([&](TSettingsForm& form) {
      shown = form.GridColorPanelColor();
      // Leaving with Cancel keeps this look at the dialog from altering Settings or Changed.
      Click(*form.btnCancel);
    });
    return shown;
  }

  // Holds the three values the dialog edits plus Changed. The defaulted comparison covers each
  // field, so one check shows that nothing moved.
  struct TSnapshot {
    bool DrawGrid;
    TColor GridColor;
    bool RememberWindowPositions;
    bool Changed;
    bool operator==(const TSnapshot&) const = default;
  };
  static TSnapshot Snapshot() {
    return {Settings->DrawGrid, Settings->GridColor, Settings->RememberWindowPositions,
            Settings->Changed};
  }

  TTempDir Folder;
  std::optional<std::string> OldConfigHome;
  TScriptedDialogs Dialogs;
  // Owned by the fixture and deleted in TearDown; the global SettingsForm points to the same
  // object.
  TSettingsForm* Form = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The form as designed

TEST_F(SettingsFormTest, IsAFixedDialogWithACloseBoxOnly) {
  EXPECT_EQ(Form->windowTitle(), "Settings");
  // Equal actual, minimum and maximum sizes are what make the dialog impossible to resize.
  EXPECT_EQ(Form->size(), QSize(191, 139));
  EXPECT_EQ(Form->minimumSize(), QSize(191, 139));
  EXPECT_EQ(Form->maximumSize(), QSize(191, 139));
  const Qt::WindowFlags flags = Form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(Form->font().pointSize(), 8);
  // Push buttons inside a QDialog have autoDefault on unless it is switched off. With both
  // properties off, neither button is the one Enter triggers for the whole dialog.
  EXPECT_FALSE(Form->btnOK->isDefault() || Form->btnOK->autoDefault());
  EXPECT_FALSE(Form->btnCancel->isDefault() || Form->btnCancel->autoDefault());
}

// Parent is the object name of the enclosing widget, and Geometry is relative to it: chkDrawGrid
// at (8, 16) in gbGrid at (4, 0) lies at (12, 16) on the form.
struct TComponent {
  const char* Name;
  const char* Parent;
  QRect Geometry;
  const char* Caption;
};

// GoogleTest finds this by argument type and then names the component in messages instead of
// dumping the struct's bytes. It must stay in the same namespace as the type.
void PrintTo(const TComponent& c, std::ostream* os) {
  *os << c.Name;
}

class SettingsFormLayout : public SettingsFormTest,
                           public testing::WithParamInterface<TComponent> {};

// Widgets have no common caption property, so each kind is asked in its own way; QAbstractButton
// covers push buttons and check boxes. Any other widget gives an empty string, which equals the ""
// in the table.
QString CaptionOf(const QWidget& widget) {
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    return button->text();
  }
  if (auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    return group->title();
  }
  if (auto* label = qobject_cast<const QLabel*>(&widget)) {
    return label->text();
  }
  return {};
}

TEST_P(SettingsFormLayout, PlacesTheComponent) {
  const TComponent& c = GetParam();
  // The search goes through all levels, so controls inside the group boxes are found from the
  // form. The parent is therefore checked separately below.
  auto* widget = Form->findChild<QWidget*>(c.Name);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->parentWidget()->objectName(), c.Parent);
  EXPECT_EQ(widget->geometry(), c.Geometry);
  EXPECT_EQ(CaptionOf(*widget), c.Caption);
}

// The last argument turns each Name into part of the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFormLayout,
    testing::Values(TComponent{"btnOK", "TSettingsForm", QRect(100, 108, 75, 25), "OK"},
                    TComponent{"btnCancel", "TSettingsForm", QRect(12, 108, 75, 25), "Cancel"},
                    TComponent{"gbGrid", "TSettingsForm", QRect(4, 0, 181, 41), " Grid "},
                    TComponent{"chkDrawGrid", "gbGrid", QRect(8, 16, 73, 17), "Draw Grid"},
                    TComponent{"pnlGridColor", "gbGrid", QRect(92, 12, 22, 22), ""},
                    TComponent{"lblGridColor", "gbGrid", QRect(120, 16, 46, 13), "Grid Color"},
                    TComponent{"grpWindows", "TSettingsForm", QRect(4, 48, 181, 45), " Windows "},
                    TComponent{"chkRememberWindowPositions", "grpWindows", QRect(8, 16, 161, 17),
                               "Remember Window Positions"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SettingsFormTest, PanelIsALoweredBevelShowingItsColour) {
  EXPECT_EQ(Form->pnlGridColor->frameShape(), QFrame::Panel);
  EXPECT_EQ(Form->pnlGridColor->frameShadow(), QFrame::Sunken);
  // Blue is in the high byte of the three: 0x336699 has blue 33, green 66 and red 99, hence
  // qRgb(0x99, 0x66, 0x33) below. The palette colour is painted only with autoFillBackground on.
  Form->SetGridColorPanelColor(0x336699);
  EXPECT_EQ(Form->GridColorPanelColor(), 0x336699);
  EXPECT_TRUE(Form->pnlGridColor->autoFillBackground());
  EXPECT_EQ(Form->pnlGridColor->palette().color(QPalette::Window).rgb(), qRgb(0x99, 0x66, 0x33));
}

TEST_F(SettingsFormTest, PanelKeepsAColourExactlyEvenBeyondTheScreensRange) {
  // A stored value with its top byte set must read back unchanged, or OK would see a change.
  Form->SetGridColorPanelColor(static_cast<TColor>(0x80000005));
  EXPECT_EQ(Form->GridColorPanelColor(), static_cast<TColor>(0x80000005));
}

// Follows Qt's circular focus chain from btnOK until it comes round again. The chain also holds
// widgets Tab skips, such as labels, so those without tab focus are left out. The limit of 20
// stops the walk if a chain of focusable widgets never returned to the start.
TEST_F(SettingsFormTest, TabsThroughTheControlsInOrder) {
  std::vector<std::string> order;
  QWidget* widget = Form->btnOK;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) {
      order.push_back(widget->objectName().toStdString());
    }
    widget = widget->nextInFocusChain();
  } while (widget != Form->btnOK && order.size() < 20);
  EXPECT_EQ(order, (std::vector<std::string>{"btnOK", "btnCancel", "chkDrawGrid", "pnlGridColor",
                                             "chkRememberWindowPositions"}));
}

// ---------------------------------------------------------------------------------------------
// Scaled to the font it gets

struct TFontCase {
  const char* Name;
  // None: the font the form has when built on this desktop.
  std::optional<QFont> Font;
};

void PrintTo(const TFontCase& c, std::ostream* os) {
  *os << c.Name;
}

class SettingsFormFonts : public SettingsFormTest, public testing::WithParamInterface<TFontCase> {};

TEST_P(SettingsFormFonts, ShowsEveryCaptionWholeInALargerFixedDialog) {
  // A form of its own, because the fixture's form already has the design font and would not show
  // what a new one gets from the desktop.
  TSettingsForm form;
  if (GetParam().Font) {
    form.setFont(*GetParam().Font);
  }
  // With the design font nothing would need to grow, and the width check below could not hold.
  ASSERT_FALSE(HasDesignMetrics(form.font()));
  ExpectCaptionsFit(form);
  // The width must grow, whereas the height may stay if the larger captions still fit the designed
  // rows.
  EXPECT_GT(form.width(), 191);
  EXPECT_GE(form.height(), 139);
  EXPECT_EQ(form.minimumSize(), form.size());
  EXPECT_EQ(form.maximumSize(), form.size());
  // The buttons keep their order and the group boxes theirs.
  EXPECT_LT(form.btnCancel->geometry().right(), form.btnOK->x());
  EXPECT_LT(form.gbGrid->geometry().bottom(), form.grpWindows->y());
  EXPECT_LT(form.grpWindows->geometry().bottom(), form.btnOK->y());
  EXPECT_LT(form.chkDrawGrid->geometry().right(), form.pnlGridColor->x());
  EXPECT_LT(form.pnlGridColor->geometry().right(), form.lblGridColor->x());
  ExpectFramesClearOfTheirControls(form);
}

// "Desktop" leaves the form's font alone; the other two set sizes above the designed 8 points.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsFormFonts,
                         testing::Values(TFontCase{"Desktop", std::nullopt},
                                         TFontCase{"DejaVu10", QFont("DejaVu Sans", 10)},
                                         TFontCase{"DejaVu12", QFont("DejaVu Sans", 12)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SettingsFormTest, BuiltAtTheDesignFontItIsAsDesigned) {
  const QFont desktop = QApplication::font();
  // Set before the form is built, so the design font arrives through the constructor, not through
  // a later setFont. The inner block destroys the form before the desktop font returns, and the
  // checks do not leave early, so the font is always put back for later tests.
  QApplication::setFont(DesignMetricsFont());
  {
    TSettingsForm form;
    EXPECT_EQ(form.size(), QSize(191, 139));
    EXPECT_EQ(form.chkRememberWindowPositions->geometry(), QRect(8, 16, 161, 17));
    EXPECT_EQ(form.lblGridColor->geometry(), QRect(120, 16, 46, 13));
    ExpectFramesClearOfTheirControls(form);
  }
  QApplication::setFont(desktop);
}

// Going back must give the exact designed numbers. Scaling from the current geometry instead of
// the designed one could leave rounding errors after each font change.
TEST_F(SettingsFormTest, ALargerFontAndBackLeavesTheDesignExact) {
  Form->setFont(QFont("DejaVu Sans", 12));
  ASSERT_GT(Form->width(), 191);
  Form->setFont(DesignMetricsFont());
  EXPECT_EQ(Form->size(), QSize(191, 139));
  EXPECT_EQ(Form->btnOK->geometry(), QRect(100, 108, 75, 25));
  EXPECT_EQ(Form->chkDrawGrid->geometry(), QRect(8, 16, 73, 17));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

struct TLoadCase {
  bool DrawGrid;
  TColor GridColor;
  bool Remember;
};

void PrintTo(const TLoadCase& c, std::ostream* os) {
  *os << c.DrawGrid << ", " << std::hex << c.GridColor << ", " << c.Remember;
}

class SettingsFormLoad : public SettingsFormTest, public testing::WithParamInterface<TLoadCase> {};

TEST_P(SettingsFormLoad, OpeningShowsTheStoredSettings) {
  // Changed after the form was built, so the values can only reach the controls if opening loads
  // them.
  Settings->DrawGrid = GetParam().DrawGrid;
  Settings->GridColor = GetParam().GridColor;
  Settings->RememberWindowPositions = GetParam().Remember;
  // Controls left in the opposite state by an earlier opening.
  Form->chkDrawGrid->setChecked(!GetParam().DrawGrid);
  Form->chkRememberWindowPositions->setChecked(!GetParam().Remember);
  Open([this](TSettingsForm& form) {
    EXPECT_EQ(form.chkDrawGrid->isChecked(), GetParam().DrawGrid);
    EXPECT_EQ(form.GridColorPanelColor(), GetParam().GridColor);
    EXPECT_EQ(form.chkRememberWindowPositions->isChecked(), GetParam().Remember);
    Click(*form.btnCancel);
  });
}

// Between them the cases have each check box both ticked and unticked, with black, white and a
// middle grey as colours.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsFormLoad,
                         testing::Values(TLoadCase{true, 0x000000, false},
                                         TLoadCase{false, 0xFFFFFF, true},
                                         TLoadCase{true, 0x808080, true}));

TEST_F(SettingsFormTest, OkWithoutChangesClearsChangedAndKeepsEveryValue) {
  // Starts as true so that the false expected below must come from OK itself and not from the
  // fixture.
  Settings->Changed = true;
  const TSnapshot before = Snapshot();
  Open([](TSettingsForm& form) { Click(*form.btnOK); });
  EXPECT_FALSE(Form->isVisible());
  EXPECT_EQ(Snapshot(),
            (TSnapshot{before.DrawGrid, before.GridColor, before.RememberWindowPositions, false}));
  EXPECT_EQ(Dialogs.Asked, std::vector<std::string>{"form Settings"});
}

TEST_F(SettingsFormTest, OkChangesSettingsInMemoryOnly) {
  Open([](TSettingsForm& form) {
    Click(*form.chkDrawGrid);
    Click(*form.btnOK);
  });
  ASSERT_TRUE(Settings->DrawGrid);
  // Creating TSettings only reads, so an empty folder shows that neither opening the dialog nor OK
  // wrote a file.
  EXPECT_TRUE(fs::is_empty(Folder.Path())) << "the settings file is written at shutdown only";
}

// The window option is stored like the others but does not count towards Changed, so OK sets the
// flag to false even though a value differs.
TEST_F(SettingsFormTest, RememberWindowPositionsAloneIsNoGridChange) {
  Settings->Changed = true;
  Open([](TSettingsForm& form) {
    Click(*form.chkRememberWindowPositions);
    Click(*form.btnOK);
  });
  EXPECT_FALSE(Settings->RememberWindowPositions);
  EXPECT_FALSE(Settings->Changed);
}

// Two clicks bring the box back to its stored state. OK has to compare values, not remember that
// something was clicked.
TEST_F(SettingsFormTest, DrawGridTickedAndUntickedIsNoChange) {
  Open([](TSettingsForm& form) {
    Click(*form.chkDrawGrid);
    Click(*form.chkDrawGrid);
    Click(*form.btnOK);
  });
  EXPECT_FALSE(Settings->DrawGrid);
  EXPECT_FALSE(Settings->Changed);
}

TEST_F(SettingsFormTest, DrawGridTickedIsAChange) {
  Open([](TSettingsForm& form) {
    Click(*form.chkDrawGrid);
    Click(*form.btnOK);
  });
  EXPECT_TRUE(Settings->DrawGrid);
  EXPECT_TRUE(Settings->Changed);
}

TEST_F(SettingsFormTest, ColourDialogStartsWithThePanelColour) {
  TColor offered = -1;
  // The answer runs in place of the colour dialog. Color holds the colour offered on entry, and
  // returning false means the user cancelled.
  Dialogs.ColorAnswers.push_back([&](TColorDialog& dialog) {
    offered = dialog.Color;
    return false;
  });
  Open([](TSettingsForm& form) {
    // A colour that differs from the stored one shows that the dialog starts from the panel and
    // not from Settings.
    form.SetGridColorPanelColor(0x445566);
    DoubleClick(*form.pnlGridColor);
    Click(*form.btnCancel);
  });
  EXPECT_EQ(offered, 0x445566);
}

TEST_F(SettingsFormTest, SameColourConfirmedIsNoChange) {
  Settings->Changed = true;
  // Confirming the stored colour leaves nothing different to store, so OK must still clear the
  // flag set above.
  Dialogs.ColorAnswers.push_back(ChooseColor(StoredColor));
  Open([](TSettingsForm& form) {
    DoubleClick(*form.pnlGridColor);
    Click(*form.btnOK);
  });
  EXPECT_EQ(Settings->GridColor, StoredColor);
  EXPECT_FALSE(Settings->Changed);
  EXPECT_EQ(Dialogs.Asked, (std::vector<std::string>{"form Settings", "colour"}));
}

TEST_F(SettingsFormTest, NewColourConfirmedThenOkIsStoredAndAChange) {
  Dialogs.ColorAnswers.push_back(ChooseColor(OtherColor));
  Open([](TSettingsForm& form) {
    DoubleClick(*form.pnlGridColor);
    EXPECT_EQ(form.GridColorPanelColor(), OtherColor);
    // The choice stays on the panel until OK.
    EXPECT_EQ(Settings->GridColor, StoredColor);
    Click(*form.btnOK);
  });
  EXPECT_EQ(Settings->GridColor, OtherColor);
  EXPECT_TRUE(Settings->Changed);
  // Opens the dialog again to show that the accepted colour is also what a later opening loads.
  EXPECT_EQ(ColourAtNextOpening(), OtherColor);
}

TEST_F(SettingsFormTest, CancelledColourDialogKeepsThePanelColour) {
  Dialogs.ColorAnswers.push_back([](TColorDialog& dialog) {
    dialog.Color = OtherColor;  // a colour picked and then abandoned
    return false;
  });
  Open([](TSettingsForm& form) {
    DoubleClick(*form.pnlGridColor);
    EXPECT_EQ(form.GridColorPanelColor(), StoredColor);
    Click(*form.btnOK);
  });
  EXPECT_EQ(Settings->GridColor, StoredColor);
  EXPECT_FALSE(Settings->Changed);
}

TEST_F(SettingsFormTest, OnlyALeftDoubleClickOpensTheColourDialog) {
  // Any colour dialog here would be unanswered and fail the test.
  Open([](TSettingsForm& form) {
    Click(*form.pnlGridColor);
    DoubleClick(*form.pnlGridColor, Qt::RightButton);
    Click(*form.btnCancel);
  });
  EXPECT_EQ(Dialogs.Asked, std::vector<std::string>{"form Settings"});
}

// Reaches the swatch with Tab from the check box before it, then presses Space, covering the way
// to the colour dialog without a mouse.
TEST_F(SettingsFormTest, TheSwatchSaysHowToChooseAndSpaceChoosesFromTheKeyboard) {
  Dialogs.ColorAnswers.push_back(ChooseColor(OtherColor));
  Open([](TSettingsForm& form) {
    EXPECT_EQ(form.pnlGridColor->toolTip(), "Double-click to choose a colour");
    // Keyboard focus is given only within the active window, so the form is made active before
    // setFocus.
    QApplication::setActiveWindow(&form);
    form.chkDrawGrid->setFocus(Qt::OtherFocusReason);
    // Inside a lambda ASSERT_EQ leaves only the lambda, so a failure here also skips the click on
    // OK at its end.
    ASSERT_EQ(QApplication::focusWidget(), form.chkDrawGrid);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(form.chkDrawGrid, &tab);
    ASSERT_EQ(QApplication::focusWidget(), form.pnlGridColor);
    // Shown as focused, since the panel draws no focus frame of its own.
    EXPECT_EQ(form.pnlGridColor->lineWidth(), 2);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(form.pnlGridColor, &space);
    EXPECT_EQ(form.GridColorPanelColor(), OtherColor);
    Click(*form.btnOK);
  });
  EXPECT_EQ(Dialogs.Asked, (std::vector<std::string>{"form Settings", "colour"}));
  EXPECT_EQ(Settings->GridColor, OtherColor);
  EXPECT_TRUE(Settings->Changed);
}

struct TDismissCase {
  const char* Name;
  // Must close the form, since nothing else in the test's callback does.
  std::function<void(TSettingsForm&)> Dismiss;
};

void PrintTo(const TDismissCase& c, std::ostream* os) {
  *os << c.Name;
}

class SettingsFormDismiss : public SettingsFormTest,
                            public testing::WithParamInterface<TDismissCase> {};

// All three controls are edited before leaving, so each would differ if any edit were kept. The
// two passes show that leaving neither sets nor clears Changed.
TEST_P(SettingsFormDismiss, AbandonsEveryEditAndKeepsChanged) {
  for (const bool changedBefore : {false, true}) {
    Settings->Changed = changedBefore;
    const TSnapshot before = Snapshot();
    // One answer is queued per pass, because each pass opens the colour dialog once.
    Dialogs.ColorAnswers.push_back(ChooseColor(OtherColor));
    Open([this](TSettingsForm& form) {
      DoubleClick(*form.pnlGridColor);
      Click(*form.chkDrawGrid);
      Click(*form.chkRememberWindowPositions);
      GetParam().Dismiss(form);
    });
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Snapshot(), before);
    // The panel still held OtherColor when the form closed, so seeing the stored colour proves
    // that the next opening loads it afresh.
    EXPECT_EQ(ColourAtNextOpening(), StoredColor);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFormDismiss,
    testing::Values(TDismissCase{"Cancel", [](TSettingsForm& form) { Click(*form.btnCancel); }},
                    TDismissCase{"CloseBox", [](TSettingsForm& form) { CloseFromFrame(form); }},
                    TDismissCase{"Escape",
                                 [](TSettingsForm& form) {
                                   // QDialog treats Escape as a rejection, a route that does not
                                   // pass through the Cancel button's click.
                                   QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape,
                                                    Qt::NoModifier);
                                   QApplication::sendEvent(&form, &escape);
                                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Cancel leaves the flag from the last OK alone. The final OK finds DrawGrid already stored as
// true, sees no difference and clears the flag without touching the value.
TEST_F(SettingsFormTest, ChangedStaysSetThroughLaterCancelsUntilTheNextOk) {
  Open([](TSettingsForm& form) {
    Click(*form.chkDrawGrid);
    Click(*form.btnOK);
  });
  ASSERT_TRUE(Settings->Changed);
  for (int i = 0; i < 3; ++i) {
    Open([](TSettingsForm& form) { Click(*form.btnCancel); });
    EXPECT_TRUE(Settings->Changed) << "after cancel " << i;
  }
  Open([](TSettingsForm& form) { Click(*form.btnOK); });
  EXPECT_FALSE(Settings->Changed);
  EXPECT_TRUE(Settings->DrawGrid);
}

// Both buttons give Rejected, so code that shows the dialog cannot tell from the result whether
// the settings were accepted.
TEST_F(SettingsFormTest, OkAndCancelEndTheDisplayTheSameWay) {
  int okResult = -1;
  Open([](TSettingsForm& form) { Click(*form.btnOK); });
  okResult = Form->result();
  Open([](TSettingsForm& form) { Click(*form.btnCancel); });
  EXPECT_EQ(Form->result(), okResult);
  EXPECT_EQ(okResult, QDialog::Rejected);
}

TEST_F(SettingsFormTest, RunsModallyWithoutAScriptToo) {
  // Qt's own modal loop: the dialog ends when OK is clicked from inside it.
  SetDialogResponder(nullptr);
  Settings->Changed = true;
  // Queued, so the click waits until the loop inside ShowModal handles it. A direct call would
  // click before the dialog was shown, and the loop would then have nothing to end it.
  QMetaObject::invokeMethod(
      Form, [this] { Click(*Form->btnOK); }, Qt::QueuedConnection);
  ShowModal(*Form);
  SetDialogResponder(&Dialogs);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(Settings->Changed);
}

}  // namespace
