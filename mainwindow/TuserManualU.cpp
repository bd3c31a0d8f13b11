/*
 * Looks for the manual at a few places relative to the program's directory and opens the first one
 * found. FindUserManual and the notice for a missing manual both use UserManualPlaces, so the
 * notice names exactly the paths that were tried.
 */
#include "mainwindow/TuserManualU.h"

#include "platform/Applicationu.h"
#include "platform/Dialogsu.h"
#include "platform/TdesktopU.h"

#include <QString>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace {
constexpr const char* ManualCaption = "User Manual";
}  // namespace

std::vector<std::string> UserManualPlaces(const std::string& programDirectory) {
  const std::filesystem::path dir(programDirectory);
  std::vector<std::string> places;
  for (const char* relative : {"../../share/doc/mapwright/manual.html",
                               "../share/doc/mapwright/manual.html", "../../docs/manual.md"}) {
    // Resolves ".." in the text alone, without the disk: "/opt/bin/" with the second entry gives
    // "/opt/share/doc/mapwright/manual.html".
    places.push_back((dir / relative).lexically_normal().string());
  }
  return places;
}

std::string FindUserManual(const std::string& programDirectory) {
  for (const std::string& place : UserManualPlaces(programDirectory)) {
    std::error_code error;
    // With an error code, a place that cannot be examined counts as not found instead of throwing.
    if (std::filesystem::is_regular_file(place, error)) {
      return place;
    }
  }
  return {};
}

void OpenUserManual(QWidget* parent) {
  const std::string manual = FindUserManual(ProgramDirectory());
  if (manual.empty()) {
    std::string text = "The user manual is not installed. It was looked for in:";
    for (const std::string& place : UserManualPlaces(ProgramDirectory())) {
      text += "\n" + place;
    }
    ShowNotice(parent, text, ManualCaption);
    return;
  }
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(manual));
  if (!OpenUrl(url.toString(QUrl::FullyEncoded).toStdString())) {
    ShowErrorBox(parent, "The desktop could not open the user manual, " + manual + ".",
                 ManualCaption);
  }
}
