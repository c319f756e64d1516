#include "bench/pg_read/summary.h"

#include <algorithm>

namespace pgread {
namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void Summary::Add(const std::string& title, const std::vector<std::string>& roads, long rows,
                  const std::vector<double>& seconds) {
  auto found = std::find_if(m_cases.begin(), m_cases.end(), [&](const Case& c) { return c.title == title; });
  if (found == m_cases.end()) {
    m_cases.push_back({title, roads, rows, std::vector<std::vector<double>>(roads.size())});
    found = m_cases.end() - 1;
  }
  for (std::size_t i = 0; i < seconds.size() && i < found->seconds.size(); ++i) found->seconds[i].push_back(seconds[i]);
}

void Summary::Print(std::FILE* out) const {
  std::fprintf(out, "\n| case | rows | iterations | module ms | floors: ms, module/floor (at most %.2f times) |\n|---|---|---|---|---|\n",
               m_target);
  for (const Case& c : m_cases) {
    if (c.seconds.empty() || c.seconds[0].empty()) continue;
    const double module = Median(c.seconds[0]);
    std::string floors;
    for (std::size_t i = 1; i < c.roads.size(); ++i) {
      const double floor = Median(c.seconds[i]);
      const double ratio = module / floor;
      char cell[160];
      std::snprintf(cell, sizeof cell, "%s%s %.2f, %.2fx %s", floors.empty() ? "" : "; ", c.roads[i].c_str(),
                    floor * 1000, ratio, ratio <= m_target ? "met" : "MISSED");
      floors += cell;
    }
    std::fprintf(out, "| %s | %ld | %zu | %.2f | %s |\n", c.title.c_str(), c.rows, c.seconds[0].size(), module * 1000,
                 floors.c_str());
  }
}

}  // namespace pgread
