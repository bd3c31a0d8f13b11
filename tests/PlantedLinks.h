// What another user can do to a folder that everyone may write to: plant a symbolic link there,
// made by a real process of a throwaway uid (tests run as root), so that a save of ours through
// it would replace a file of their choosing.
#pragma once

#include "ProgramRun.h"
#include "TempDir.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Acting as another user takes root: without it, a test that needs to says so and stops.
#define SKIP_UNLESS_ROOT_FOR_ANOTHER_USER()                                                 \
  if (::geteuid() != 0) {                                                                   \
    GTEST_SKIP() << "needs root: planting a link as another user (uid 4242) takes setpriv " \
                 << "run as root";                                                          \
  }

// A uid that no account has: only the links the tests plant belong to it.
inline constexpr uid_t OtherUser = 4242;

// `name` in `dir` as /tmp is: sticky, and writable by everyone. The folder above it is opened for
// passing through, so that the other user reaches it.
inline std::string SharedFolder(const TTempDir& dir, const std::string& name) {
  ::chmod(dir.Path().c_str(), 0711);
  const std::string folder = dir.File(name);
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 01777);
  return folder;
}

// Makes `link`, leading to `target`, as OtherUser does: `ln -s` run under setpriv. Empty when it
// is there, owned by that user; otherwise what failed, naming what is missing.
inline std::string PlantLinkAsOtherUser(const std::string& target, const std::string& link,
                                        const std::filesystem::path& scratch) {
  const std::string setpriv = FindOnPath("setpriv");
  const std::string ln = FindOnPath("ln");
  if (setpriv.empty() || ln.empty()) {
    return "planting a link as another user needs setpriv (util-linux) and ln (coreutils)";
  }
  const std::string uid = std::to_string(OtherUser);
  const TProgramResult run = RunProgram(
      {setpriv, "--reuid=" + uid, "--regid=" + uid, "--clear-groups", ln, "-s", target, link}, {},
      scratch);
  struct stat info {};
  if (run.Exit != 0 || ::lstat(link.c_str(), &info) != 0 || info.st_uid != OtherUser) {
    return "setpriv ln -s " + target + " " + link + " failed: " + run.Err;
  }
  return "";
}
