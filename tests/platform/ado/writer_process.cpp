#include "tests/platform/ado/writer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace adotest {

WriterProcess::WriterProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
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
  for (ssize_t n; (n = ::read(m_out, buffer, sizeof buffer)) != 0;) {
    if (n > 0) m_output.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace adotest
