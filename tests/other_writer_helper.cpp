// Another process at work on a level file while the editor has it open:
//   other_writer_helper editor  <file> <number>   a second editor: loads the file, changes it
//                                                  into save-loop level <number>, saves it
//   other_writer_helper rewrite <file> <number>   a program that writes the file in place
//   other_writer_helper replace <file> <number>   a program that writes a new file beside it
//                                                  and renames it over the old one
// The level written is FillSaveLoopLevel(<number>), so that the test can tell whose it is.
#include "SaveLoopPattern.h"
#include "level/Tdocumentu.h"
#include "level/Tlevelu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int SaveAsSecondEditor(const std::string& file, std::uint32_t number) {
  TLevelDocument document("Editor");
  if (!document.Load(file)) {
    std::fprintf(stderr, "cannot open %s: %s\n", file.c_str(), document.LastError().c_str());
    return 1;
  }
  document.BeginEdit();
  document.RecordBlock(0, 0, LevelWidth, LevelHeight);
  FillSaveLoopLevel(document.Level(), number);
  if (!document.Save(file)) {
    std::fprintf(stderr, "cannot save %s: %s\n", file.c_str(), document.LastError().c_str());
    return 1;
  }
  return 0;
}

// In place, the inode kept. The modification time then goes a second past what it was, as a
// rewrite a moment later would leave it, so that a clock coarser than the test cannot hide it.
int Rewrite(const std::string& file, const TWorldFileBytes& bytes) {
  struct stat before {};
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &before) != 0 ||
      ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(file.c_str());
    return 1;
  }
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_sec += 1;
  const bool dated = ::futimens(fd, times) == 0;
  if (::close(fd) != 0 || !dated) {
    std::perror(file.c_str());
    return 1;
  }
  return 0;
}

int Replace(const std::string& file, const TWorldFileBytes& bytes) {
  const std::string fresh = file + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::close(fd) != 0 || ::rename(fresh.c_str(), file.c_str()) != 0) {
    std::perror(file.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s editor|rewrite|replace <file> <number>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string file = argv[2];
  const auto number = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  if (mode == "editor") {
    return SaveAsSecondEditor(file, number);
  }
  TEditLevel level;
  FillSaveLoopLevel(level, number);
  const TWorldFileBytes bytes = EncodeWorldFile(level);
  if (mode == "rewrite") {
    return Rewrite(file, bytes);
  }
  if (mode == "replace") {
    return Replace(file, bytes);
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
