// Memory of one case, measured in a child process of its own: the child sets the group up, runs
// the case once to warm it, drops what it built (Session::Empty) and gives freed memory back to
// the system, takes its resident size as the baseline, resets the high-water mark
// (/proc/self/clear_refs) and runs the case again. Peak = high-water mark less baseline; held =
// resident size after the run (its result still alive) less baseline.
#pragma once

#include <string>

#include "bench/kvbench/harness.h"

namespace kvbench {

struct Memory {
  long peakKiB = -1;
  long heldKiB = -1;
};

// In the child: measures `name` of the open session and prints "memory <peak> <held>".
void MeasureInChild(Session& session, const std::string& name);

// In the parent: runs `self --memory-child GROUP,ROWS,CASE` with the given extra arguments and reads
// the child's line; throws when the child failed.
Memory MeasureCase(const std::string& self, const std::vector<std::string>& arguments, const Group& group,
                   const std::string& name);

}  // namespace kvbench
