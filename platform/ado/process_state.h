// Whether another process of the machine is stopped (by a signal such as SIGSTOP, or at a
// debugger's breakpoint), read from the system's process table (/proc).
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace ado::detail {

// The time the process started, in clock ticks since boot; with the pid it names one process,
// as pids are reused. 0 when it cannot be read.
std::uint64_t ProcessStartTime(pid_t pid);
// True only when the process `pid` that started at `startTime` is stopped now; false when it
// runs, sleeps, is gone, or cannot be told (another pid namespace, no /proc).
bool ProcessStopped(pid_t pid, std::uint64_t startTime);

}  // namespace ado::detail
