/*
 * Collects wall and processor times per case and road, and prints medians with their ratios as a
 * table. Add files each iteration under its title, and Print compares road 0, the module, with
 * every later road.
 */
#include "bench/pg_read/summary.h"

#include <algorithm>

namespace pgread {
namespace {

// Needs at least one time. An odd count gives the middle value; for 1, 2, 4 and 9 it is (2 + 4) /
// 2 = 3.
double Median(const std::vector<Summary::Time>& times, double Summary::Time::*part) {
  std::vector<double> values;
  for (const Summary::Time& t : times) values.push_back(t.*part);
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void Summary::Add(const std::string& title, const std::vector<std::string>& roads, long rows,
                  const std::vector<Time>& times) {
  // Repetitions of a case share a title and so pool their times: 3 repetitions of 6 iterations
  // give 18. Roads and rows stay as first added.
  auto found = std::find_if(m_cases.begin(), m_cases.end(), [&](const Case& c) { return c.title == title; });
  if (found == m_cases.end()) {
    m_cases.push_back({title, roads, rows, std::vector<std::vector<Time>>(roads.size())});
    found = m_cases.end() - 1;
  }
  for (std::size_t i = 0; i < times.size() && i < found->times.size(); ++i) found->times[i].push_back(times[i]);
}

void Summary::Print(std::FILE* out) const {
  std::fprintf(out,
               "\n| case | rows | module ms (client CPU) | floor ms (client CPU) | module/floor, at most %.2f times | "
               "client CPU module/floor |\n|---|---|---|---|---|---|\n",
               m_target);
  for (const Case& c : m_cases) {
    if (c.times.empty() || c.times[0].empty()) continue;
    const double module = Median(c.times[0], &Time::wall), moduleCpu = Median(c.times[0], &Time::cpu);
    for (std::size_t i = 1; i < c.roads.size(); ++i) {
      const double floor = Median(c.times[i], &Time::wall), floorCpu = Median(c.times[i], &Time::cpu);
      // Medians of 4.4 ms and 4.0 ms give 1.10, which meets a target of 1.15.
      const double ratio = module / floor;
      std::fprintf(out, "| %s | %ld | %.2f (%.2f) | %s %.2f (%.2f) | %.2f %s | %.2f |\n", c.title.c_str(), c.rows,
                   module * 1000, moduleCpu * 1000, c.roads[i].c_str(), floor * 1000, floorCpu * 1000, ratio,
                   ratio <= m_target ? "met" : "MISSED", moduleCpu / floorCpu);
    }
  }
  std::fprintf(out, "(medians of %zu iterations each)\n", m_cases.empty() ? 0 : m_cases[0].times[0].size());
}

}  // namespace pgread
