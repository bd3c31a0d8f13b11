// Saves a level to one file over and over until it is killed: save_loop_helper <file> <first>.
// Save number n writes the level FillSaveLoopLevel(n), n counting up from <first>, and once the
// save has returned true the number goes to standard output on a line of its own, so that the
// test that kills this process knows which saves were complete.
#include "SaveLoopPattern.h"
#include "level/Tlevelu.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <file> <first save number>\n", argv[0]);
    return 2;
  }
  const std::string file = argv[1];
  TEditLevel level;
  for (std::uint32_t number = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));;
       ++number) {
    FillSaveLoopLevel(level, number);
    if (!level.Save(file)) {
      std::fprintf(stderr, "save %u failed: %s\n", number, level.LastError.c_str());
      return 1;
    }
    const std::string line = std::to_string(number) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      return 1;
    }
  }
}
