// Writers of one book in several processes get the write lock in turn: four processes storing in
// tight loops are served first come, first served, and none waits out its timeout. The check is
// on the order of the turns, which the machine's load cannot change; the rates are figures only.
// The long form is KV_FAIR_WRITERS_SECONDS=60 KV_FAIR_WRITERS_TIMEOUT_MS=5000 ado_test
// --gtest_filter='FairWriters*' (scripts/reliability.sh), which prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/ado/ado_fixture.h"
#include "tests/platform/ado/writer_process.h"

namespace adotest {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

struct Turn {
  long place = 0;  // in the order of all stores
  std::int64_t drawnBefore = 0, drawnInside = 0;
  int writer = 0;
};

struct WriterReport {
  long stores = -1, errors = -1;
  long long slowestUs = -1;
};

// Parses a writer's output, adding its turns to `turns`; false when it is no report.
bool ParseReport(const std::string& output, int writer, WriterReport& report, std::vector<Turn>& turns) {
  std::istringstream in(output);
  std::string line;
  if (!std::getline(in, line) || std::sscanf(line.c_str(), "stores=%ld errors=%ld slowest_wait_us=%lld", &report.stores,
                                             &report.errors, &report.slowestUs) != 3)
    return false;
  while (std::getline(in, line)) {
    Turn t;
    long long before = 0, inside = 0;
    if (std::sscanf(line.c_str(), "turn %ld %lld %lld", &t.place, &before, &inside) != 3) return false;
    t.drawnBefore = before;
    t.drawnInside = inside;
    t.writer = writer;
    turns.push_back(t);
  }
  return true;
}

using FairWritersTest = BookTest;

TEST_F(FairWritersTest, FourProcessesStoringInTightLoopsAreServedInTurnWithoutBusyErrors) {
  const std::string seconds = EnvOr("KV_FAIR_WRITERS_SECONDS", "3");
  // Long enough that no load of the machine makes a writer wait it out in its turn (1 s did, with
  // two suites and a build running beside it: a wait of 872 ms and busy errors); a writer left
  // out of its turn shows in the order of the stores.
  const std::string timeoutMs = EnvOr("KV_FAIR_WRITERS_TIMEOUT_MS", "10000");
  constexpr int kWriters = 4;
  std::vector<std::unique_ptr<WriterProcess>> processes;
  for (int w = 0; w < kWriters; ++w) {
    processes.push_back(
        std::make_unique<WriterProcess>(KV_FAIR_WRITER, std::vector<std::string>{path, seconds, timeoutMs}));
    ASSERT_TRUE(processes.back()->started());
  }
  std::vector<WriterReport> reports(kWriters);
  std::vector<Turn> turns;
  for (int w = 0; w < kWriters; ++w) {
    WriterProcess& p = *processes[static_cast<size_t>(w)];
    ASSERT_EQ(p.Finish(), 0) << p.output().substr(0, 200);
    ASSERT_TRUE(ParseReport(p.output(), w, reports[static_cast<size_t>(w)], turns)) << p.output().substr(0, 200);
  }
  long fewest = reports[0].stores, most = reports[0].stores, total = 0;
  long long slowest = 0;
  for (const WriterReport& r : reports) {
    EXPECT_EQ(r.errors, 0) << "busy errors in BeginTrans";
    EXPECT_GT(r.stores, 0) << "a writer never got in";
    fewest = std::min(fewest, r.stores);
    most = std::max(most, r.stores);
    slowest = std::max(slowest, r.slowestUs);
    total += r.stores;
  }
  // Every store saw the count of all stores before it: none was lost, each place once.
  std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.place < b.place; });
  ASSERT_EQ(static_cast<long>(turns.size()), total);
  for (size_t i = 0; i < turns.size(); ++i) ASSERT_EQ(turns[i].place, 10 + static_cast<long>(i)) << "lost updates";

  // First come, first served: a store whose ticket was surely drawn before another's (drawn
  // inside it before the other asked) comes first. No writer is served twice while one waits.
  std::int64_t earliestLater = INT64_MAX;  // least drawnInside among the stores after turns[i]
  long outOfTurn = 0;
  std::string first;
  for (size_t i = turns.size(); i-- > 0;) {
    if (turns[i].drawnBefore >= earliestLater && outOfTurn++ == 0)
      first = "store " + std::to_string(turns[i].place) + " of writer " + std::to_string(turns[i].writer) +
              ", asked when " + std::to_string(turns[i].drawnBefore) + " tickets were drawn";
    earliestLater = std::min(earliestLater, turns[i].drawnInside);
  }
  EXPECT_EQ(outOfTurn, 0) << "stores served after a store whose ticket was drawn later, the last one " << first;
  std::printf("fair writers: %s s, %ld stores (fewest %ld, most %ld), slowest wait %.1f ms\n", seconds.c_str(),
              total, fewest, most, static_cast<double>(slowest) / 1000.0);
}

}  // namespace
}  // namespace adotest
