/*
 * Takes a case's memory figures in a process of its own, so that nothing the parent has allocated
 * counts in them. MeasureCase starts the program through a shell and reads its output from a pipe;
 * MeasureInChild does the measuring and prints the line that MeasureCase parses. The format of
 * that line is written in both, so it has to change in both together.
 */
#include "bench/kvbench/memory.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvbench {
namespace {

// A line such as "VmRSS:   1234 kB" gives 1234, as stol skips the blanks and stops at the unit; -1
// when no line starts with the key.
long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0) return std::stol(line.substr(length));
  return -1;
}

// Sets VmHWM back to the current resident size; otherwise the peak of the warm-up run could remain
// in it.
void ResetHighWaterMark() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace

void MeasureInChild(Session& session, const std::string& name) {
  session.Reset(name);
  session.Run(name);
  session.Empty(name);
  // Freed pages that stay resident would raise the baseline and hide what the second run takes.
  malloc_trim(0);
  const long baseline = StatusKiB("VmRSS:");
  ResetHighWaterMark();
  session.Run(name);
  const long peak = StatusKiB("VmHWM:");
  const long held = StatusKiB("VmRSS:");
  std::printf("memory %ld %ld\n", peak - baseline, held - baseline);
  std::fflush(stdout);
}

Memory MeasureCase(const std::string& self, const std::vector<std::string>& arguments, const Group& group,
                   const std::string& name) {
  std::string command = "'" + self + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " --memory-child '" + group.name + "," + std::to_string(group.rows) + "," + name + "'";
  Memory memory;
  FILE* child = popen(command.c_str(), "r");
  if (!child) throw std::runtime_error("cannot start " + command);
  char line[256];
  while (std::fgets(line, sizeof line, child))
    if (std::sscanf(line, "memory %ld %ld", &memory.peakKiB, &memory.heldKiB) == 2) break;
  // Reads on to the end, so that a child still printing does not meet a closed pipe and fail in
  // pclose.
  while (std::fgets(line, sizeof line, child)) {
  }
  if (pclose(child) != 0 || memory.peakKiB < 0)
    throw std::runtime_error("the memory child of " + group.name + " " + name + " failed");
  return memory;
}

}  // namespace kvbench
