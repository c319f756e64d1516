// Child processes of the reliability tests: the worker program started with arguments, its
// output kept in a file, killed with SIGKILL or waited for; and the sizes of the runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kvrel {

class Child {
 public:
  // Starts the worker with these arguments; its standard output goes to `outputFile`.
  Child(const std::vector<std::string>& arguments, const std::string& outputFile)
      : Child(KV_RELIABILITY_WORKER, arguments, outputFile) {}
  // The same with another program.
  Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputFile);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Kill();  // SIGKILL, then reaps it
  // Waits for the end; the exit code, or 128 + signal when a signal ended it.
  int Wait();
  std::string Output() const;

 private:
  pid_t m_pid = -1;
  std::string m_outputFile;
};

// Polls `done` every millisecond; false when it is still false after `limit`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Rounds of the crash tests (KV_RELIABILITY_ROUNDS, default `fallback`) and the length of the
// concurrency runs in milliseconds (KV_RELIABILITY_MS, default `fallback`).
int Rounds(int fallback);
int RunMilliseconds(int fallback);

// Prints one figure line that scripts/reliability.sh collects.
void Figure(const std::string& line);

}  // namespace kvrel
