#include "mainwindow/Main.h"
#include "mainwindow/AboutFormU.h"
#include "platform/Applicationu.h"
#include "settings/SettingsFormU.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  application.SetTitle("Vantor 1 Edit 3.0");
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
