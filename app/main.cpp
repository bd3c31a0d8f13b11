#include "mainwindow/Main.h"
#include "app/TcommandLineU.h"
#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"

#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <filesystem>

#include <iostream>
#include <string>
#include <vector>

namespace {

// What Qt left of the arguments once it took its own, without the program name.
std::vector<std::string> EditorArguments(const QApplication& application) {
  std::vector<std::string> arguments;
  const QStringList given = application.arguments();
  for (qsizetype i = 1; i < given.size(); ++i) {
    arguments.push_back(given[i].toLocal8Bit().toStdString());
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // Commands run before any application object exists, so that they need no display.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (TCommandLine::IsCommand(arguments)) {
    return TCommandLine::Run(arguments, TCommandLine::ProgramFolder(), std::cout, std::cerr);
  }
  TApplication application(argc, argv);
  std::string fileName;
  if (!TCommandLine::EditorFile(EditorArguments(application), fileName, std::cerr)) {
    return TCommandLine::BadUsage;
  }
  // A full path, as Open gives, so that the recent files know it from any folder.
  if (std::error_code error; !fileName.empty()) {
    const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
    if (!error) {
      fileName = absolute.string();
    }
  }
  application.SetTitle("Vantor 1 Edit 3.0");
  application.setWindowIcon(QIcon(QString::fromStdString(ProgramDirectory() + "mapwright.png")));
  application.Guard([&] {
    application.CreateForm(MainForm);
    // Hidden until the user asks for them: their controls are built then, not before the first
    // paint of the main window.
    application.CreateForm(SettingsForm, TFormBuild::WhenNeeded);
    application.CreateForm(AboutForm, TFormBuild::WhenNeeded);
    MainForm->show();
    if (!fileName.empty()) {
      // After what start-up itself has to report, so that the boxes come in that order.
      QTimer::singleShot(0, MainForm, [fileName] { MainForm->OpenFile(fileName); });
    }
    application.Run();
  });
  application.DestroyForms();
  return 0;
}
