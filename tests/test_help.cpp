// Help as the real window offers it: the list of keys read from its actions, the keys in the
// tool tips, and F1 opening the manual found beside the program.
#include "EditorFixture.h"
#include "mainwindow/TshortcutsFormU.h"
#include "mainwindow/TuserManualU.h"
#include "platform/TdesktopU.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Help = EditorTest;
// (menu, item, keys) as the dialog shows them.
using TListed = std::tuple<std::string, std::string, std::string>;

// Joins the action's keys in the order the action holds them, so an action with two reads
// "Ctrl+Shift+Z, Ctrl+Y" and one without any gives an empty string.
std::string KeysOf(const QAction& action) {
  QStringList keys;
  for (const QKeySequence& key : action.shortcuts()) {
    keys << key.toString(QKeySequence::NativeText);
  }
  return keys.join(", ").toStdString();
}

// The shown rows of the dialog's list, each under its shown menu.
std::vector<TListed> ShownRows(const TShortcutsForm& form) {
  std::vector<TListed> rows;
  for (int i = 0; i < form.lstShortcuts->topLevelItemCount(); ++i) {
    const QTreeWidgetItem& group = *form.lstShortcuts->topLevelItem(i);
    for (int j = 0; j < group.childCount(); ++j) {
      // Both flags are needed: hiding a menu's row leaves the items' own hidden flag unset, though
      // they no longer show.
      if (!group.isHidden() && !group.child(j)->isHidden()) {
        rows.emplace_back(group.text(0).toStdString(), group.child(j)->text(0).toStdString(),
                          group.child(j)->text(1).toStdString());
      }
    }
  }
  return rows;
}

// Drops menu and keys. Being a set, the result ignores row order and merges equal item names, so
// it suits the filter cases but not a count of rows.
std::set<std::string> ItemsOf(const std::vector<TListed>& rows) {
  std::set<std::string> items;
  for (const TListed& row : rows) {
    items.insert(std::get<1>(row));
  }
  return items;
}

TEST_F(Help, TheShortcutsDialogListsEveryActionThatHasAKeyUnderItsMenu) {
  StartEditor();
  // A multiset, so two actions with the same text and keys must be listed twice.
  std::multiset<std::pair<std::string, std::string>> expected;
  // The search is recursive, so actions owned by child objects of the window count too.
  for (const QAction* action : Form().findChildren<QAction*>()) {
    if (!action->shortcuts().isEmpty()) {
      expected.emplace(PlainText(action->text()).toStdString(), KeysOf(*action));
    }
  }
  // Guards the comparison below: two empty collections would be equal and prove nothing.
  ASSERT_GE(expected.size(), 25u);
  // Set before the trigger below, because the dialog is modal and has to be examined and closed
  // while trigger() is still running.
  Dialogs->OnModalForm = [&](QDialog& dialog) {
    // The cast to a reference throws if another kind of dialog comes up.
    auto& form = dynamic_cast<TShortcutsForm&>(dialog);
    const std::vector<TListed> all = ShownRows(form);
    // The menu is left out here because the pairs taken from the actions have none; the sample
    // rows that follow check it.
    std::multiset<std::pair<std::string, std::string>> listed;
    for (const auto& [menu, item, keys] : all) {
      listed.emplace(item, keys);
    }
    EXPECT_EQ(listed, expected);
    for (const TListed& row :
         {TListed{"File", "Save As", "Ctrl+Shift+S"},
          TListed{"Edit", "Redo", "Ctrl+Shift+Z, Ctrl+Y"},
          TListed{"View", "Cycle Library Height", "F9"}, TListed{"Tools", "Bucket Fill", "F"},
          TListed{"Help", "User Manual", "F1"}}) {
      EXPECT_NE(std::find(all.begin(), all.end(), row), all.end()) << std::get<1>(row);
    }

    // A filter narrows by the item's text, by its keys or by its menu, ignoring case.
    struct TFilterCase {
      const char* Text;
      std::set<std::string> Items;
    };
    for (const TFilterCase& c :
         {TFilterCase{"fill", {"Bucket Fill", "Rectangle Fill"}},
          TFilterCase{"ctrl+shift", {"Open Folder", "Save As", "Redo"}},
          TFilterCase{"HELP", {"User Manual"}}, TFilterCase{"no such command", {}}}) {
      // Typed key by key, as a user would. Typing adds to what the field holds, so it must be
      // cleared before the next case.
      QTest::keyClicks(form.edtFilter, c.Text);
      EXPECT_EQ(ItemsOf(ShownRows(form)), c.Items) << c.Text;
      form.edtFilter->clear();
    }
    // Vectors are compared here, so clearing the filter must bring back the same rows in the same
    // order.
    EXPECT_EQ(ShownRows(form), all);
    dialog.accept();
  };
  Form().mnuHelpShortcuts->trigger();
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{"form Keyboard Shortcuts"});
}

TEST_F(Help, MenuItemsAndToolButtonsNameTheirKeyInTheirToolTips) {
  StartEditor();
  QAction* fill = Form().mnuToolsItems[2];
  struct TTipCase {
    QAction* Item;
    const char* Tip;
  };
  for (const TTipCase& c :
       {TTipCase{fill, "Bucket Fill (F)"}, TTipCase{Form().mnuFileSaveAs, "Save As (Ctrl+Shift+S)"},
        TTipCase{Form().mnuFileOpen, "Open (Ctrl+O)"},
        TTipCase{Form().mnuHelpManual, "User Manual (F1)"},
        TTipCase{Form().mnuViewShowGrid, "Show Grid (Ctrl+G)"}}) {
    EXPECT_EQ(c.Item->toolTip(), c.Tip);
  }
  // widgetForAction gives null for an action that is not on the bar, so the tool must have a
  // button there.
  EXPECT_EQ(Form().tbTools->widgetForAction(fill)->toolTip(), "Bucket Fill (F)");
  for (const QMenu* menu :
       {Form().mnuFile, Form().mnuFileRecent, Form().mnuFileExport, Form().mnuFileImport,
        Form().mnuEdit, Form().mnuView, Form().mnuTools, Form().mnuHelp}) {
    // A QMenu shows no tool tips of its items unless this property is on; it is off by default.
    EXPECT_TRUE(menu->toolTipsVisible()) << menu->title().toStdString();
    for (const QAction* action : menu->actions()) {
      // shortcut() is only the first of an action's keys: Redo, with Ctrl+Shift+Z and Ctrl+Y, must
      // end in " (Ctrl+Shift+Z)". Items without a key are passed over.
      if (!action->shortcut().isEmpty()) {
        EXPECT_TRUE(action->toolTip().endsWith(
            " (" + action->shortcut().toString(QKeySequence::NativeText) + ")"))
            << action->toolTip().toStdString();
      }
    }
  }
}

// The manual where each kind of run finds it, relative to a folder standing for the root.
struct TManualCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* Name;
  const char* ProgramFolder;
  const char* Manual;
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const TManualCase& c, std::ostream* os) {
  *os << c.Name;
}

// Serves both TEST_P and TEST_F tests. Those under TEST_F have no parameter, so neither they nor
// the fixture's shared methods may call GetParam().
class HelpManual : public EditorTest, public testing::WithParamInterface<TManualCase> {
 protected:
  void TearDown() override {
    SetUrlOpener({});
    // Empty means RunFrom was not called, so there is no folder to put back.
    if (!OldProgramDir.empty()) {
      SetProgramDirectory(OldProgramDir);
    }
    EditorTest::TearDown();
  }
  // The running program's folder for the manual's look-up, made under Root; the test's own
  // folder is back before the window closes.
  void RunFrom(const char* folder) {
    const std::filesystem::path program = Root.Path() / folder;
    std::filesystem::create_directories(program);
    // Call RunFrom once per test: a second call would remember the first call's folder as the old
    // one.
    OldProgramDir = ProgramDirectory();
    SetProgramDirectory(program.string() + "/");
  }
  // F1 pressed in the window; the addresses it asked the desktop for.
  std::vector<std::string> PressF1() {
    std::vector<std::string> opened;
    // The opener holds a reference to the local list, so it must be removed before this method
    // returns.
    SetUrlOpener([&](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    // Qt delivers a window's shortcuts only while that window is active.
    QApplication::setActiveWindow(&Form());
    QTest::keyClick(&Form(), Qt::Key_F1);
    SetUrlOpener({});
    return opened;
  }
  TTempDir Root;
  std::string OldProgramDir;
};

TEST_P(HelpManual, F1OpensTheManualFoundBesideTheProgram) {
  StartEditor();
  const std::filesystem::path manual = Root.Path() / GetParam().Manual;
  std::filesystem::create_directories(manual.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // F1 is pressed.
  std::ofstream(manual) << "<html><body>manual</body></html>\n";
  RunFrom(GetParam().ProgramFolder);
  // The address is compared fully encoded: "my levels" must arrive as "my%20levels".
  EXPECT_EQ(PressF1(),
            std::vector<std::string>{QUrl::fromLocalFile(QString::fromStdString(manual.string()))
                                         .toString(QUrl::FullyEncoded)
                                         .toStdString()});
  EXPECT_EQ(Dialogs->Asked, std::vector<std::string>{});
}

// The manual lies at a different place relative to the program in these cases: from
// usr/lib/mapwright it is two folders up and then share/doc/mapwright, from build/bin one up, and
// from src/build/bin two up and then docs.
INSTANTIATE_TEST_SUITE_P(
    Places, HelpManual,
    testing::Values(TManualCase{"Installed", "usr/lib/mapwright",
                                "usr/share/doc/mapwright/manual.html"},
                    TManualCase{"BuildTree", "build/bin", "build/share/doc/mapwright/manual.html"},
                    TManualCase{"SourceTree", "src/build/bin", "src/docs/manual.md"},
                    TManualCase{"NameWithBlanks", "my levels/bin",
                                "my levels/share/doc/mapwright/manual.html"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HelpManual, WithoutAManualF1SaysWhereItLookedAndOpensNothing) {
  StartEditor();
  RunFrom("lib/mapwright");
  // A folder where the manual should be is no manual.
  std::filesystem::create_directories(Root.Path() / "share/doc/mapwright/manual.html");
  // Queued before the key press, as the message is answered while F1 is being handled.
  Dialogs->MessageAnswers = {mrOk};
  EXPECT_EQ(PressF1(), std::vector<std::string>{});
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  // rfind with position 0 tests only the start of the text.
  EXPECT_EQ(Dialogs->Asked[0].rfind("message User Manual: The user manual is not installed.", 0),
            0u)
      << Dialogs->Asked[0];
  EXPECT_NE(Dialogs->Asked[0].find((Root.Path() / "share/doc/mapwright/manual.html").string()),
            std::string::npos);
}

TEST_F(HelpManual, ABrowserThatCannotStartIsReported) {
  StartEditor();
  RunFrom("bin");
  std::filesystem::create_directories(Root.Path() / "share/doc/mapwright");
  std::ofstream(Root.Path() / "share/doc/mapwright/manual.html") << "<html></html>\n";
  Dialogs->ErrorsExpected = true;
  // PressF1 cannot be used here, since its opener reports success; this one reports failure.
  SetUrlOpener([](const std::string&) { return false; });
  QApplication::setActiveWindow(&Form());
  QTest::keyClick(&Form(), Qt::Key_F1);
  SetUrlOpener({});
  ASSERT_EQ(Dialogs->Errors.size(), 1u);
  EXPECT_EQ(Dialogs->Errors[0].rfind("The desktop could not open the user manual, ", 0), 0u);
}

}  // namespace
