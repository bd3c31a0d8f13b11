// main() for tests that show widgets: the application object exists before the first test.
// Qt's own dialogs keep their state in a configuration folder, and the editor its recovery copies
// in the state folder; the tests give them a throwaway one, so that running them leaves the
// user's folders alone. Without a platform chosen they draw
// offscreen, which is also what lets the build list the tests on a machine without a display.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string folder = (std::filesystem::temp_directory_path() / "mapwright-qt-XXXXXX").string();
  const bool haveFolder = mkdtemp(folder.data()) != nullptr;
  if (haveFolder) {
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (haveFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return result;
}
