// The user-files policy as the installed editor meets it, for the package test: run on an
// unpacked package's program directory, it tells where the library and the dialogs go and, with
// --save, saves a changed library there as the editor would.
//
//   userfiles_probe <program directory> [--save]
#include "platform/Tsafefileu.h"
#include "platform/TuserFilesU.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool save = argc == 3 && std::string(argv[2]) == "--save";
  if (argc != 2 && !save) {
    std::cerr << "usage: userfiles_probe <program directory> [--save]\n";
    return 2;
  }
  TUserFiles files(argv[1]);
  const std::string library = files.LibraryFileName();
  std::cout << "library " << library << "\n"
            << "dialogs " << files.DialogStartFolder() << "\n"
            << "problem " << files.LastError() << "\n";
  if (!save) {
    return 0;
  }
  std::vector<unsigned char> bytes;
  std::uintmax_t size = 0;
  std::string error;
  if (!ReadRegularFile(library, TUserFiles::MaxStarterBytes, bytes, size, error) || bytes.empty()) {
    std::cerr << "cannot read " << library << ": " << error << "\n";
    return 1;
  }
  bytes[0] ^= 0xFF;  // a change the saved file must show
  if (!WriteFileSafely(library, bytes.data(), bytes.size(), error)) {
    std::cerr << "cannot save " << library << ": " << error << "\n";
    return 1;
  }
  std::cout << "saved " << library << "\n";
  return 0;
}
