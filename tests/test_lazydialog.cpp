/*
 * Checks that a dialog whose controls are made late ends up the same as one built in its
 * constructor call. A table of forms is combined with a table of triggers; each pair makes one
 * dialog of either kind, applies the trigger to both and compares their text snapshots. The
 * fixture supplies the global Settings object that must stand before a form is built. A separate
 * test runs the event loop and expects the late dialogs to stay empty.
 */
#include "TempDir.h"
#include "mainwindow/AboutFormU.h"
#include "platform/Dialogsu.h"
#include "settings/SettingsFormU.h"
#include "settings/Tsettingsu.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything a user could tell two dialogs apart by: the window, and every control with its
// place, caption, visibility and colour.
std::string Snapshot(const QDialog& dialog) {
  std::ostringstream out;
  const QRect frame = dialog.geometry();
  out << dialog.windowTitle().toStdString() << " flags " << int(dialog.windowFlags()) << " at "
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " font "
      << dialog.font().toString().toStdString() << " visible " << dialog.isVisible() << "\n";
  std::vector<std::string> controls;
  for (const QWidget* control : dialog.findChildren<QWidget*>()) {
    std::ostringstream line;
    const QRect place = control->geometry();
    // isHidden tells whether a control is hidden in its own right, so it still means something
    // while the dialog itself is not shown.
    line << control->metaObject()->className() << " " << control->objectName().toStdString() << " "
         << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
         << " hidden " << control->isHidden() << " colour "
         << control->palette().color(QPalette::Window).name().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      line << " \"" << label->text().toStdString() << "\"";
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      line << " \"" << button->text().toStdString() << "\" checked " << button->isChecked();
    }
    controls.push_back(line.str());
  }
  // Sorted, so that the order in which the children were made does not count as a difference.
  std::sort(controls.begin(), controls.end());
  for (const std::string& line : controls) {
    out << line << "\n";
  }
  return out.str();
}

struct TFormCase {
  const char* Name;
  std::function<std::unique_ptr<TLazyDialog>(TFormBuild)> Make;
  // A use of the form's own that needs its controls.
  std::function<void(TLazyDialog&)> Use;
};

struct TTrigger {
  const char* Name;
  std::function<void(TLazyDialog&, const TFormCase&)> Apply;
};

// GoogleTest finds PrintTo by the argument's namespace and uses it to name a parameter in its
// messages.
void PrintTo(const TFormCase& c, std::ostream* os) {
  *os << c.Name;
}

void PrintTo(const TTrigger& t, std::ostream* os) {
  *os << t.Name;
}

// The static_cast in each Use is valid only for a form from the Make of the same row, so the two
// must be changed together.
const TFormCase Forms[] = {
    {"Settings", [](TFormBuild build) { return std::make_unique<TSettingsForm>(build); },
     [](TLazyDialog& form) { static_cast<TSettingsForm&>(form).SetGridColorPanelColor(0x00FF00); }},
    {"About", [](TFormBuild build) { return std::make_unique<TAboutForm>(build); },
     [](TLazyDialog& form) {
       static_cast<TAboutForm&>(form).SetPaletteNote("the palette file ends early");
     }},
};

const TTrigger Triggers[] = {
    {"Shown", [](TLazyDialog& form, const TFormCase&) { form.show(); }},
    {"CentredOverTheMainWindow",
     [](TLazyDialog& form, const TFormCase&) {
       // Never shown and given a fixed place, so that both dialogs are centred over the same
       // rectangle.
       QMainWindow window;
       window.setGeometry(100, 80, 700, 500);
       CentreOver(form, window);
     }},
    {"Polished", [](TLazyDialog& form, const TFormCase&) { form.ensurePolished(); }},
    {"UsedThroughItsOwnCall", [](TLazyDialog& form, const TFormCase& c) { c.Use(form); }},
};

class LazyDialog : public testing::TestWithParam<std::tuple<TFormCase, TTrigger>> {
 protected:
  // The settings dialog shows the settings when it opens; they come from a file of the test's.
  void SetUp() override {
    // Set before the settings object is made; the 1 replaces a value already in the environment.
    setenv("XDG_CONFIG_HOME", Folder.Path().c_str(), 1);
    // The fixture owns this object although the pointer outlives it, hence the delete and the
    // reset to nullptr in TearDown.
    Settings = new TSettings();
    Settings->GridColor = 0x0000FF;
  }
  void TearDown() override {
    delete Settings;
    Settings = nullptr;
  }

  TTempDir Folder;
};

TEST_P(LazyDialog, HasNoControlsUntilNeededAndThenTheSameAsOneBuiltAtOnce) {
  const auto& [form, trigger] = GetParam();
  const std::unique_ptr<TLazyDialog> lazy = form.Make(TFormBuild::WhenNeeded);
  EXPECT_FALSE(lazy->IsBuilt());
  EXPECT_TRUE(lazy->findChildren<QWidget*>().isEmpty());
  const std::unique_ptr<TLazyDialog> built = form.Make(TFormBuild::Now);
  EXPECT_TRUE(built->IsBuilt());
  ASSERT_FALSE(built->findChildren<QWidget*>().isEmpty());

  // Both dialogs get the same trigger, so a difference in the snapshots can only come from when
  // the controls were built.
  trigger.Apply(*lazy, form);
  trigger.Apply(*built, form);
  EXPECT_TRUE(lazy->IsBuilt());
  EXPECT_EQ(Snapshot(*lazy), Snapshot(*built));
  // A second need builds nothing more.
  lazy->EnsureBuilt();
  form.Use(*lazy);
  form.Use(*built);
  EXPECT_EQ(Snapshot(*lazy), Snapshot(*built));
}

// Two forms by four triggers give eight tests, with names such as SettingsShown.
INSTANTIATE_TEST_SUITE_P(Forms, LazyDialog,
                         testing::Combine(testing::ValuesIn(Forms), testing::ValuesIn(Triggers)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  std::get<1>(info.param).Name;
                         });

// Qt asks every new widget to polish itself when the event loop first runs; that is not a need,
// or the dialogs would be built before the main window's first paint after all.
TEST(LazyDialogs, StayUnbuiltWhileTheEventLoopRuns) {
  for (const TFormCase& form : Forms) {
    SCOPED_TRACE(form.Name);
    const std::unique_ptr<TLazyDialog> lazy = form.Make(TFormBuild::WhenNeeded);
    // The second pass handles events that were posted during the first.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(lazy->IsBuilt());
    EXPECT_TRUE(lazy->findChildren<QWidget*>().isEmpty());
  }
}

}  // namespace
