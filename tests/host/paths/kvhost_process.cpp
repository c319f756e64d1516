/*
 * Starts the host in a forked child with a prepared environment, waits for it and hands back its
 * exit code and output. The output passes through two files beside the home folder, read once the
 * child has ended and then removed. Listing gives a folder's contents in a stable form, so that
 * tests can compare the disk before and after a run.
 */
#include "tests/host/paths/kvhost_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace hosttest {

std::string HostProgram() {
  const char* other = std::getenv("KVHOST_UNDER_TEST");
  return other ? other : KVHOST_PATH;
}

HostRun RunHost(const std::string& home, const std::vector<std::string>& args, int asUser,
                const std::vector<std::string>& env) {
  // For "/tmp/t/home/" the files are "/tmp/t/home.out" and "/tmp/t/home.err"; with the slash kept
  // they would land inside home and show up in its listing.
  const std::string base = home.back() == '/' ? home.substr(0, home.size() - 1) : home;  // beside home
  const std::string outFile = base + ".out", errFile = base + ".err";
  const pid_t pid = fork();
  if (pid == 0) {
    // The group changes first, because after setuid the child no longer has the right to change
    // it.
    if (asUser >= 0 && (setgid(asUser) != 0 || setuid(asUser) != 0)) _exit(122);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(home.c_str()) != 0) _exit(120);
    setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Applied after the defaults above so that a test can override them; only the first '='
    // splits, so a value may contain more.
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const std::string program = HostProgram();
    const char* host = program.c_str();
    std::vector<char*> argv{const_cast<char*>(host)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(host, argv.data());
    // Reached only if execv fails; _exit leaves the parent's copied stdio buffers and exit
    // handlers alone.
    _exit(121);
  }
  HostRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = kvtest::ReadFile(outFile);
  run.err = kvtest::ReadFile(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

std::vector<std::string> Listing(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().lexically_relative(folder).string();
    // symlink_status does not follow links, so a link to a folder is listed without the '/'.
    if (it->symlink_status(ec).type() == fs::file_type::directory) name += '/';
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hosttest
