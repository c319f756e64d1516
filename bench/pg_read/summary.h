// The times of every case's iterations, kept through the run for one table at its end: per case
// the median time of the module and of each floor, the module's ratio to each floor (of the
// medians) against the target, and the same for the client's processor time alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pgread {

class Summary {
 public:
  struct Time {
    double wall = 0;  // seconds on the clock
    double cpu = 0;   // seconds of the client thread's processor time
  };

  explicit Summary(double target) : m_target(target) {}
  // One iteration of a case: its rows, and the time of each road, the module's first, the floors
  // after it in the order of `roads`.
  void Add(const std::string& title, const std::vector<std::string>& roads, long rows, const std::vector<Time>& times);
  // A Markdown table of the cases in the order they first ran.
  void Print(std::FILE* out) const;

 private:
  struct Case {
    std::string title;
    std::vector<std::string> roads;
    long rows = 0;
    std::vector<std::vector<Time>> times;  // per road, per iteration
  };
  double m_target;
  std::vector<Case> m_cases;
};

}  // namespace pgread
