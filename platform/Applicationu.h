// The application object: its title, the forms it owns, the message loop, and the one place
// where an error raised inside any handler stops and is shown to the user.
#pragma once

#include <QApplication>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The error box: the message with a full stop appended when it has none, the application's
// title as caption, an error icon.
void ShowException(const std::exception& error);

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  void SetTitle(const std::string& title);
  std::string Title() const;

  // Creates a form owned by the application from `args`; `ref` is set before the form's create
  // event runs, so the event can already reach the form through it. Forms are destroyed in the
  // reverse order of their creation.
  template <class TForm, class... TArgs>
  void CreateForm(TForm*& ref, TArgs&&... args) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(args)...);
    ref = form.get();
    Forms.push_back(std::move(form));
    if constexpr (requires { ref->DoCreate(); }) {
      Guard([&] { ref->DoCreate(); });
    }
  }
  void DestroyForms();

  int Run() { return exec(); }

  // Runs `action`, showing any error it raises instead of letting it escape.
  template <class F>
  void Guard(F&& action) {
    try {
      action();
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::vector<std::unique_ptr<QObject>> Forms;
};

// The running application, or nullptr before it exists.
TApplication* Application();

// The error box's text for a message: a full stop appended unless it ends in one.
std::string ErrorBoxText(const std::string& message);

// The directory part of a path, with its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);

// The folder of the running program, with its trailing separator. Tests point it at a folder
// of their own.
std::string ProgramDirectory();
void SetProgramDirectory(const std::string& directory);
