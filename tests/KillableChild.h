// A test's helper program run as a child process, for the test to kill with SIGKILL at a moment
// of its choosing (an editor killed in the middle of its work).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class TKillableChild {
 public:
  // `args` starts with the program's path; the child's error output goes to `errors` when one
  // is named.
  explicit TKillableChild(const std::vector<std::string>& args, const std::string& errors = "") {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    Pid = ::fork();
    if (Pid == 0) {
      const int fd = errors.empty()
                         ? -1
                         : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::dup2(fd, STDERR_FILENO);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~TKillableChild() { Kill(); }
  TKillableChild(const TKillableChild&) = delete;
  TKillableChild& operator=(const TKillableChild&) = delete;

  pid_t Pid = -1;

  // Kills the child and waits for it; true when it was the kill that ended it (false as well
  // when it was killed already).
  bool Kill() {
    if (Pid <= 0) {
      return false;
    }
    ::kill(Pid, SIGKILL);
    int status = 0;
    ::waitpid(Pid, &status, 0);
    Pid = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
};
