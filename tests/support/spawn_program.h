// Starts a helper program of the tests as a process of its own.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kvtest {

// posix_spawn of `program` with `arguments` after it, the test's environment and `actions`;
// posix_spawn's result (0 when started, `pid` then set).
int SpawnProgram(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t* actions);

}  // namespace kvtest
