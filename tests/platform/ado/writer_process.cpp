/*
 * Runs a program with its standard output on a pipe and gathers what it prints. A positive m_pid
 * marks a process not yet reaped, and without one Signal and Finish leave everything alone. Finish
 * must run before the output is complete.
 */
#include "tests/platform/ado/writer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/spawn_program.h"

namespace adotest {

WriterProcess::WriterProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (kvtest::SpawnProgram(m_pid, program, arguments, &actions) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  m_out = pipeFds[0];
}

WriterProcess::~WriterProcess() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    Finish();
  }
  if (m_out >= 0) ::close(m_out);
}

void WriterProcess::Signal(int signal) const {
  if (m_pid > 0) ::kill(m_pid, signal);
}

int WriterProcess::Finish() {
  if (m_pid <= 0) return -1;
  char buffer[4096];
  // Draining the pipe before waitpid keeps a child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(m_out, buffer, sizeof buffer)) != 0;) {
    if (n > 0) m_output.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Clearing the pid keeps later calls from signalling a reused one.
  m_pid = -1;
  // Death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace adotest
