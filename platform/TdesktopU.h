// Pages shown by the desktop's own browser. A test installs an opener of its own and sees the
// address without a browser being started.
#pragma once

#include <functional>
#include <string>

// Takes a URL ("file:///usr/share/doc/..."); false when the desktop could not show it.
using TUrlOpener = std::function<bool(const std::string& url)>;

// Asks the desktop to show `url`, through the installed opener if there is one.
bool OpenUrl(const std::string& url);
// Installs `opener` in place of the desktop (an empty one restores it); returns the previous one.
TUrlOpener SetUrlOpener(TUrlOpener opener);
