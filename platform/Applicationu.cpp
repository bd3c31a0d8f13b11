/*
 * Delivers Qt's events under a catch, so a handler's exception becomes an error box and the
 * message loop goes on. It also owns the forms' teardown and answers where the program lives: a
 * folder set earlier wins over the executable's own path.
 */
#include "platform/Applicationu.h"

#include "platform/Dialogsu.h"

#include <QWidget>

#include <optional>

namespace {

std::optional<std::string>& ProgramDirectoryOverride() {
  static std::optional<std::string> directory;
  return directory;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() {
  DestroyForms();
}

// Only the name: a display name would be appended to every window's caption, and the main
// window's caption is its own.
void TApplication::SetTitle(const std::string& title) {
  setApplicationName(QString::fromStdString(title));
}

std::string TApplication::Title() const {
  return applicationName().toStdString();
}

void TApplication::DestroyForms() {
  // Popping from the back fixes the order; the vector's own destruction promises none.
  while (!Forms.empty()) {
    Forms.pop_back();
  }
}

void ShowException(const std::exception& error) {
  ShowErrorBox(QApplication::activeWindow(), ErrorBoxText(error.what()),
               QCoreApplication::applicationName().toStdString());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(error);
  }
  // The event counts as unhandled after an error; exceptions not derived from std::exception still
  // pass through.
  return false;
}

TApplication* Application() {
  // Also null when the running instance is not a TApplication.
  return qobject_cast<TApplication*>(QCoreApplication::instance());
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && message.back() == '.') {
    return message;
  }
  return message + ".";
}

std::string ExtractFilePath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "/opt/ed/bin" gives "/opt/ed/", and "bin" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory() {
  if (ProgramDirectoryOverride()) {
    return *ProgramDirectoryOverride();
  }
  return ExtractFilePath(QCoreApplication::applicationFilePath().toStdString());
}

void SetProgramDirectory(const std::string& directory) {
  std::string folder = directory;
  if (!folder.empty() && folder.back() != '/') {
    folder += '/';
  }
  // An empty folder still counts as set, so ProgramDirectory then returns "" instead of the
  // executable's folder.
  ProgramDirectoryOverride() = folder;
}
