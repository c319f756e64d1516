#include "platform/ado/process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ado::detail {
namespace {

struct ProcessStat {
  char state = '?';
  std::uint64_t startTime = 0;
};

// "/proc/<pid>/stat": "pid (name) state ppid ...", the start time its 22nd field. The name may
// hold blanks and parentheses, so the fields are counted from the last ')'.
bool ReadStat(pid_t pid, ProcessStat& stat) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return false;
  buffer[n] = '\0';
  const std::string text(buffer, static_cast<size_t>(n));
  const size_t name = text.rfind(')');
  if (name == std::string::npos || name + 2 >= text.size()) return false;
  stat.state = text[name + 2];
  // Fields after the name are separated by single blanks; the state is field 3.
  size_t at = name + 2;
  for (int field = 3; field < 22; ++field) {
    at = text.find(' ', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  stat.startTime = std::strtoull(text.c_str() + at, nullptr, 10);
  return true;
}

}  // namespace

std::uint64_t ProcessStartTime(pid_t pid) {
  ProcessStat stat;
  return ReadStat(pid, stat) ? stat.startTime : 0;
}

bool ProcessStopped(pid_t pid, std::uint64_t startTime) {
  ProcessStat stat;
  if (pid <= 0 || startTime == 0 || !ReadStat(pid, stat) || stat.startTime != startTime) return false;
  return stat.state == 'T' || stat.state == 't';  // stopped by a signal, stopped while traced
}

}  // namespace ado::detail
