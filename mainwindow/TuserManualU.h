// Help > User Manual: the manual in the desktop's browser, found beside the program wherever it
// runs from.
#pragma once

#include <string>
#include <vector>

class QWidget;

// Where the manual may be for a program in `programDirectory` (with its trailing separator), in
// the order looked at: installed (lib/mapwright/ beside share/doc/mapwright/), made by a build
// (bin/ beside share/doc/mapwright/), and the source of a build tree (build/bin/ inside it).
std::vector<std::string> UserManualPlaces(const std::string& programDirectory);
// The first of those that is a regular file; empty when none is.
std::string FindUserManual(const std::string& programDirectory);
// Opens the running program's manual in the browser, or says where it was looked for.
void OpenUserManual(QWidget* parent);
