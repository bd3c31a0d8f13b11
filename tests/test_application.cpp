// The application object itself: a test program of its own, since it must be the one
// QApplication of the process.
#include "DialogScript.h"
#include "platform/Applicationu.h"
#include "platform/TfontConfigReaderU.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// An object whose handler fails the way any event handler of the editor might.
class TFailingObject : public QObject {
 public:
  std::string Message;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      throw std::runtime_error(Message);
    }
    return QObject::event(event);
  }
};

TEST(Application, AnErrorInsideAHandlerIsShownAndTheProgramGoesOn) {
  TScriptedDialogs dialogs;
  dialogs.ErrorsExpected = true;
  TFailingObject failing;
  for (const char* message : {"Something went wrong", "Already ends in a full stop."}) {
    failing.Message = message;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
  }
  EXPECT_EQ(dialogs.Asked,
            (std::vector<std::string>{"error Vantor 1 Edit 3.0: Something went wrong.",
                                      "error Vantor 1 Edit 3.0: Already ends in a full stop."}));
}

TEST(Application, GuardShowsWhatItsActionRaises) {
  TScriptedDialogs dialogs;
  dialogs.ErrorsExpected = true;
  bool after = false;
  Application()->Guard([] { throw std::runtime_error("Unable to write to MAPWRIGHT.INI"); });
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(dialogs.Errors, std::vector<std::string>{"Unable to write to MAPWRIGHT.INI."});
}

TEST(Application, PathsOfTheProgram) {
  const struct {
    const char* Path;
    const char* Directory;
  } cases[] = {{"/usr/bin/mapwright", "/usr/bin/"},
               {"/mapwright", "/"},
               {"mapwright", ""},
               {"a/b/", "a/b/"},
               {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.Directory) << c.Path;
  }
  const std::string own = ProgramDirectory();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back(), '/');
  EXPECT_EQ(own, ExtractFilePath(QCoreApplication::applicationFilePath().toStdString()));
  SetProgramDirectory("/tmp/somewhere");
  EXPECT_EQ(ProgramDirectory(), "/tmp/somewhere/");
}

// The font configuration is read on a helper while the application object connects to the
// display; once waited for, Qt's fonts come from it and no helper is left running.
TEST(Application, ReadsTheFontConfigurationAheadAndWaitsForItBeforeAnyWidget) {
  if (::dlsym(RTLD_DEFAULT, "FcInit") == nullptr) {
    GTEST_SKIP() << "needs Qt built with fontconfig (libfontconfig1 loaded with QtGui)";
  }
  TFontConfigReader reader;
  EXPECT_TRUE(reader.Reading());
  reader.Wait();
  EXPECT_FALSE(reader.Reading());
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
  EXPECT_GT(QFontMetrics(QFont()).height(), 0);
  reader.Wait();
  EXPECT_FALSE(reader.Reading());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication application(argc, argv);
  application.SetTitle("Vantor 1 Edit 3.0");
  return RUN_ALL_TESTS();
}
