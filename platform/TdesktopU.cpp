/*
 * Keeps one process-wide opener that OpenUrl consults on each call, falling back to Qt's desktop
 * services while it is empty.
 */
#include "platform/TdesktopU.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace {
TUrlOpener Opener;
}  // namespace

bool OpenUrl(const std::string& url) {
  if (Opener) {
    return Opener(url);
  }
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
  return std::exchange(Opener, std::move(opener));
}
