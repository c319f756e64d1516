/*
 * Builds a null-terminated argv with the program itself as argv[0] and passes it to posix_spawn.
 */
#include "tests/support/spawn_program.h"

extern char** environ;

namespace kvtest {

int SpawnProgram(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `all`, which must stay unchanged until posix_spawn returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  return posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
}

}  // namespace kvtest
