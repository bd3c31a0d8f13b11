#include "platform/TprocessIdentityU.h"

#include "platform/Tsafefileu.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// Enough for a stat line or a boot id.
constexpr std::size_t SmallFileBytes = 4096;

// The state (field 3) and the start time in clock ticks since boot (field 22) of
// /proc/<pid>/stat; empty when unknown. The command name (field 2) may hold spaces and
// parentheses, so fields count from the last ')'.
struct TProcessStat {
  std::string State;
  std::string Start;
};

// Split by hand: a string stream's first use makes the process's locale, a few tenths of a
// millisecond of the window's start, where the recovery store asks for this process's start.
TProcessStat ProcessStat(TProcessId pid) {
  const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", SmallFileBytes);
  const std::size_t close = stat.rfind(')');
  TProcessStat result;
  if (close == std::string::npos) {
    return result;
  }
  constexpr const char* Blanks = " \t\n\v\f\r";
  std::size_t at = close + 1;
  for (int number = 3; number <= 22; ++number) {
    at = stat.find_first_not_of(Blanks, at);
    if (at == std::string::npos) {
      break;
    }
    const std::size_t end = std::min(stat.find_first_of(Blanks, at), stat.size());
    if (number == 3) {
      result.State = stat.substr(at, end - at);
    } else if (number == 22) {
      result.Start = stat.substr(at, end - at);
    }
    at = end;
  }
  return result;
}

}  // namespace

std::string BootId() {
  std::string text = ReadSmallFile("/proc/sys/kernel/random/boot_id", SmallFileBytes);
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n'; }),
             text.end());
  return text;
}

bool StillRunning(TProcessId pid, const std::string& boot, const std::string& start) {
  if (pid <= 0) {
    return false;
  }
  if (!boot.empty() && boot != BootId()) {
    return false;
  }
  if (::kill(pid, 0) != 0 && errno == ESRCH) {
    return false;
  }
  const TProcessStat now = ProcessStat(pid);
  if (now.State == "Z" || now.State == "X") {
    return false;
  }
  return start.empty() || now.Start.empty() || now.Start == start;
}

std::string ProcessStartTime(TProcessId pid) {
  return ProcessStat(pid).Start;
}
