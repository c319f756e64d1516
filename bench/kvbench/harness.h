// The benchmark's harness: groups of cases that share one set-up (a book, an open dialog), run
// round by round in a fresh random order each round, so that every case of a group meets the
// same load of this shared machine; medians per case. Memory is measured in a child process per
// case (see memory.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kvbench {

// A set-up group, open: runs one case (after Reset) and gives the seconds it timed itself.
class Session {
 public:
  virtual ~Session() = default;
  // Brings the case's starting state back, untimed (drops what its last run built).
  virtual void Reset(const std::string& name) = 0;
  // Brings the case's starting state back with what it builds dropped (the memory child's
  // baseline); by default as Reset.
  virtual void Empty(const std::string& name) { Reset(name); }
  // Runs the case once; the seconds of the part the user waits for.
  virtual double Run(const std::string& name) = 0;
  // The rows the cases handle when the group cannot know them beforehand (0: the group's rows).
  virtual long RowsHandled() const { return 0; }
};

struct Group {
  std::string name;   // "list_root", "tree", ...
  long rows = 0;      // the rows the cases handle (goods listed, categories)
  std::vector<std::string> cases;  // cases[0] is the floor
  std::vector<std::string> memoryCases;  // measured in child processes (empty: none)
  int rounds = 5;
  // Sets the group up, calls `body` with the open session, tears down.
  std::function<void(const std::function<void(Session&)>& body)> open;
};

struct CaseResult {
  std::string group;
  long rows = 0;      // the rows the cases handled
  long bookRows = 0;  // the group's size (Group::rows)
  std::string name;
  std::vector<double> seconds;
  double median = 0;
  long peakKiB = -1;  // above the set-up's resident memory; -1 when not measured
  long heldKiB = -1;
};

double Median(std::vector<double> values);

// Runs every group's rounds; `progress` gets one line per finished group.
// With `only` set, runs that case alone, round after round (for a profiler).
std::vector<CaseResult> RunGroups(const std::vector<Group>& groups, unsigned seed, const std::string& only = {});

}  // namespace kvbench
