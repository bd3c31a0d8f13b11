// Lock files: a file kept locked (flock) for as long as a process runs, which the kernel lets go
// of however the process ends, so that another process can tell a living owner from a dead one.
#pragma once

#include <chrono>
#include <string>

// A lock file opened (made if need be, when `create`) and locked, waiting as LockExclusively
// does; -1 with errno telling why when it cannot be opened or stays locked.
int OpenLockFile(const std::string& lockPath, bool create, int attempts,
                 std::chrono::milliseconds pause);
// The lock file opened and locked without waiting, as long as the name still leads to
// the file locked; -1 when another process holds it or it cannot be told. Without `create`, a
// lock file that is not there is not made: -1 with errno ENOENT, nobody holding that lock.
int TryLockFile(const std::string& lockPath, bool create);
