/*
 * Opens each group once, times its cases in shuffled rounds inside that session and reduces the
 * times to one result per case that ran. Reset comes before each Run, outside the seconds that Run
 * returns. One generator serves all the groups, so dropping a group changes the orders of those
 * after it.
 */
#include "bench/kvbench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

namespace kvbench {

// Sorts its own copy, so the callers' times stay in run order. {4, 1, 3} gives 3, {4, 1, 3, 2}
// gives 2.5, an empty list 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::vector<CaseResult> RunGroups(const std::vector<Group>& groups, unsigned seed, const std::string& only) {
  std::mt19937 random(seed);
  std::vector<CaseResult> results;
  for (const Group& group : groups) {
    const auto began = std::chrono::steady_clock::now();
    std::map<std::string, std::vector<double>> times;
    long handled = 0;
    group.open([&](Session& session) {
      // Read while the session is open; the results are made after it has closed.
      handled = session.RowsHandled();
      std::vector<std::string> order = group.cases;
      if (!only.empty()) order = {only};
      for (int round = 0; round < group.rounds; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        for (const std::string& name : order) {
          session.Reset(name);
          times[name].push_back(session.Run(name));
        }
      }
      for (const std::string& name : group.cases) session.Reset(name);
    });
    for (const std::string& name : group.cases) {
      if (times[name].empty()) continue;
      CaseResult result;
      result.group = group.name;
      result.rows = handled > 0 ? handled : group.rows;
      result.bookRows = group.rows;
      result.name = name;
      result.seconds = times[name];
      result.median = Median(result.seconds);
      results.push_back(result);
    }
    // 0 when `only` left the first case out; the ratios then print as x0.00.
    const double floor = Median(times[group.cases.front()]);
    std::fprintf(stderr, "%-16s %9ld rows:", group.name.c_str(), handled > 0 ? handled : group.rows);
    for (const std::string& name : group.cases)
      if (!times[name].empty())
        std::fprintf(stderr, "  %s %.2f ms (x%.2f)", name.c_str(), Median(times[name]) * 1e3,
                   floor > 0 ? Median(times[name]) / floor : 0.0);
    std::fprintf(stderr, "  [%.0f s]\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  }
  return results;
}

}  // namespace kvbench
