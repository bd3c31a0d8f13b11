// A folder that is the user's alone, for files that nobody else may read, replace or plant: it is
// the user's, nobody else may write into it, it is no symbolic link, and every folder above it
// belongs to the user or to root and is closed to other writers unless it is sticky (as /tmp is,
// where nobody may rename what is not theirs). What is checked is the folder as opened, so that
// nothing can be swapped in between.
#pragma once

#include <string>
#include <vector>

// The folder opened for reading when it is private; -1 otherwise, with the reason in `error`,
// which stays empty when the folder does not exist.
int OpenPrivateFolder(const std::string& folder, std::string& error);
// Creates the folder and its missing parents 0700. An existing folder is used only when it is
// private; false with the reason otherwise.
bool EnsurePrivateFolder(const std::string& folder, std::string& error);
// The names in the folder ("." and ".." left out) when it is private; false otherwise, with the
// reason in `error`, which stays empty when the folder does not exist.
bool ListPrivateFolder(const std::string& folder, std::vector<std::string>& names,
                       std::string& error);
