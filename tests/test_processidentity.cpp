// Who a process is, read from /proc: its start time and whether it still runs, for a process
// whose name has the blanks and parentheses that a careless reading of its stat line trips on.
#include "TempDir.h"
#include "platform/TprocessIdentityU.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

TEST(ProcessIdentity, ANameOfBlanksAndParenthesesStillGivesTheStartAndTheState) {
  TTempDir folder;
  // The kernel takes the process's name from its program's file name: ") 1 (x y" would be the
  // third and fourth fields to a reader that counts from the first ')'.
  const std::filesystem::path program = folder.Path() / ") 1 (x y) Z 7";
  std::filesystem::create_symlink("/bin/sleep", program);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string boot = BootId();
  EXPECT_FALSE(boot.empty());
  // Until the child has exec'd it carries our name; its start time is the same either way.
  const std::string start = ProcessStartTime(child);
  EXPECT_TRUE(AllDigits(start)) << start;
  ::usleep(100 * 1000);
  EXPECT_EQ(ProcessStartTime(child), start);
  EXPECT_TRUE(StillRunning(child, boot, start));
  EXPECT_FALSE(StillRunning(child, boot, start + "0"));
  EXPECT_FALSE(StillRunning(child, boot + "x", start));
  const std::string own = ProcessStartTime(::getpid());
  EXPECT_TRUE(AllDigits(own)) << own;
  EXPECT_TRUE(StillRunning(::getpid(), boot, own));
  // Killed and not yet collected it is a zombie, which counts as ended; collected, it is gone.
  ::kill(child, SIGKILL);
  ::usleep(100 * 1000);
  EXPECT_FALSE(StillRunning(child, boot, start));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(StillRunning(child, boot, start));
}
