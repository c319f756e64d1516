// The times of every case's iterations, kept through the run for one table at its end: per case
// the median time of the module and of each floor, and the module's ratio to each floor (of the
// medians) against the target.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pgread {

class Summary {
 public:
  explicit Summary(double target) : m_target(target) {}
  // One iteration of a case: its rows, and the seconds of each road, the module's first, the
  // floors after it in the order of `roads`.
  void Add(const std::string& title, const std::vector<std::string>& roads, long rows, const std::vector<double>& seconds);
  // A Markdown table of the cases in the order they first ran.
  void Print(std::FILE* out) const;

 private:
  struct Case {
    std::string title;
    std::vector<std::string> roads;
    long rows = 0;
    std::vector<std::vector<double>> seconds;  // per road, per iteration
  };
  double m_target;
  std::vector<Case> m_cases;
};

}  // namespace pgread
