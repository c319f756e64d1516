// A helper program of the queue tests run as a process of its own, its standard output read
// through a pipe.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace adotest {

class WriterProcess {
 public:
  // Starts `program` with `arguments`; started() is false when it could not be.
  WriterProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~WriterProcess();  // kills and reaps a process still running
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  bool started() const { return m_pid > 0; }
  pid_t pid() const { return m_pid; }
  void Signal(int signal) const;
  // Reads the output to its end and reaps the process: its exit code, or 128 + the signal.
  int Finish();
  const std::string& output() const { return m_output; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_output;
};

}  // namespace adotest
