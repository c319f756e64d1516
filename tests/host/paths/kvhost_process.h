// Runs the demo host in a child process with its own data and settings folders.
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct HostRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out, err;
};

// kvhost with `args`, XDG_DATA_HOME and XDG_CONFIG_HOME below `home`, no display; the current
// folder is `home`. `env` then sets ("NAME=VALUE") or removes ("NAME") variables. With `asUser`
// >= 0 the child becomes that user (and group) first, which needs root.
HostRun RunHost(const std::string& home, const std::vector<std::string>& args, int asUser = -1,
                const std::vector<std::string>& env = {});

// The host program the tests run: KVHOST_UNDER_TEST (another build, to see a test fail) or
// this build's.
std::string HostProgram();

// Every name below `folder` (relative, sorted; folders end in '/'), for before/after checks.
std::vector<std::string> Listing(const std::string& folder);

}  // namespace hosttest
