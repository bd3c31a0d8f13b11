#include "mainwindow/Main.h"
#include "app/TcommandLineU.h"
#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "platform/TfontConfigReaderU.h"
#include "settings/SettingsFormU.h"

#include <QIcon>
#include <QTimer>

#include <filesystem>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Commands run before any application object exists, so that they need no display.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (TCommandLine::IsCommand(arguments)) {
    return TCommandLine::Run(arguments, TCommandLine::ProgramFolder(), std::cout, std::cerr);
  }
  // Also before the application object, which needs a display: a mistake is told as such.
  TCommandLine::TEditorArguments editor;
  if (!TCommandLine::EditorArguments(TCommandLine::WithoutQtOptions(arguments), editor,
                                     std::cerr)) {
    return TCommandLine::BadUsage;
  }
  // Read while the application object connects to the display, before any widget measures a text.
  TFontConfigReader fontConfig;
  TApplication application(argc, argv);
  fontConfig.Wait();
  // Full paths, as Open gives, so that the recent files know them from any folder.
  const auto fullPath = [](const std::string& name) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return name.empty() || error ? name : absolute.string();
  };
  std::string fileName = fullPath(editor.File);
  // A folder is a game's folder: the window starts on it, with its palette and library.
  std::string folder;
  if (std::error_code error; !fileName.empty() && std::filesystem::is_directory(fileName, error)) {
    folder = fileName;
    fileName.clear();
  }
  TMainForm::StartWith({fullPath(editor.Palette), fullPath(editor.Library), folder});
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
