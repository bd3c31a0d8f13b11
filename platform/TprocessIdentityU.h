// Who a process is beyond its id, which the kernel hands out again: the boot it runs in and the
// time it started, as Linux's /proc tells them. It tells whether the process that left files
// behind, such as an editor's recovery copies, still runs.
#pragma once

#include <sys/types.h>

#include <string>

using TProcessId = pid_t;

// This boot's id, without its line end; "" when it cannot be read.
std::string BootId();
// When the process started, in clock ticks since boot, as text; "" when unknown.
std::string ProcessStartTime(TProcessId pid);
// False only when the process is certainly gone: another boot, no such pid, a pid that now
// belongs to a process started at another time, or one that has died and waits only for its
// parent to collect its exit status (a killed editor whose launcher has not looked yet). What
// cannot be told counts as running.
bool StillRunning(TProcessId pid, const std::string& boot, const std::string& start);
