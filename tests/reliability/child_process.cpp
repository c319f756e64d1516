/*
 * Starts a program as a child process and follows it by its pid, where a positive value marks a
 * child not yet reaped. Kill and the destructor both end in Wait, which clears the pid, so
 * repeating them is harmless. The remaining helpers poll a condition, read run sizes from the
 * environment and print results.
 */
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/spawn_program.h"
#include "tests/support/temp_dir.h"

namespace kvrel {

Child::Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputFile)
    : m_outputFile(outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncating drops an earlier run's output, so Output cannot return stale text.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int error = kvtest::SpawnProgram(m_pid, program, arguments, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start the worker " + program);
}

Child::~Child() {
  if (m_pid > 0) Kill();
}

void Child::Kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  Wait();
}

int Child::Wait() {
  if (m_pid <= 0) return -1;
  int status = 0;
  // A signal can interrupt waitpid with -1; the call is then repeated.
  while (::waitpid(m_pid, &status, 0) < 0) {
  }
  // The system may reuse a reaped pid, so a later Kill must not signal it.
  m_pid = -1;
  // SIGKILL is 9, so a killed child gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Child::Output() const { return kvtest::ReadFile(m_outputFile); }

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

namespace {
int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  // Unset, non-numeric, zero and negative settings all end in the fallback.
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}
}  // namespace

int Rounds(int fallback) { return FromEnvironment("KV_RELIABILITY_ROUNDS", fallback); }
int RunMilliseconds(int fallback) { return FromEnvironment("KV_RELIABILITY_MS", fallback); }

void Figure(const std::string& line) {
  std::printf("reliability: %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace kvrel
