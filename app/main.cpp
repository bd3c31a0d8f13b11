#include "mainwindow/Main.h"
#include "app/TcommandLineU.h"
#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"

#include <QIcon>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // Commands run before any application object exists, so that they need no display.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (TCommandLine::IsCommand(arguments)) {
    return TCommandLine::Run(arguments, TCommandLine::ProgramFolder(), std::cout, std::cerr);
  }
  TApplication application(argc, argv);
  application.SetTitle("Vantor 1 Edit 3.0");
  application.setWindowIcon(QIcon(QString::fromStdString(ProgramDirectory() + "mapwright.png")));
  application.Guard([&] {
    application.CreateForm(MainForm);
    application.CreateForm(SettingsForm);
    application.CreateForm(AboutForm);
    MainForm->show();
    application.Run();
  });
  application.DestroyForms();
  return 0;
}
