// Writers of one book in several processes get the write lock in turn: four processes storing in
// tight loops all progress, and none waits out its timeout. The run takes a few seconds; the long
// form is KV_FAIR_WRITERS_SECONDS=60 KV_FAIR_WRITERS_TIMEOUT_MS=5000 ado_test
// --gtest_filter='FairWriters*', which prints the figures.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/ado/ado_fixture.h"

extern char** environ;

namespace adotest {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

struct WriterRun {
  pid_t pid = -1;
  int out = -1;  // read end of the writer's standard output
  long stores = -1, errors = -1;
  long long slowestUs = -1;
};

using FairWritersTest = BookTest;

TEST_F(FairWritersTest, FourProcessesStoringInTightLoopsAllProgressWithoutBusyErrors) {
  const std::string seconds = EnvOr("KV_FAIR_WRITERS_SECONDS", "3");
  // Shorter than the default timeout, so that a writer left waiting shows within a short run.
  const std::string timeoutMs = EnvOr("KV_FAIR_WRITERS_TIMEOUT_MS", "1000");
  std::vector<WriterRun> writers(4);
  for (WriterRun& w : writers) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = KV_FAIR_WRITER;
    std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()),
                               const_cast<char*>(seconds.c_str()), const_cast<char*>(timeoutMs.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    w.out = pipeFds[0];
  }
  for (WriterRun& w : writers) {
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(w.out, buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    ::close(w.out);
    int status = 0;
    ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    ASSERT_EQ(std::sscanf(report.c_str(), "stores=%ld errors=%ld slowest_wait_us=%lld", &w.stores, &w.errors,
                          &w.slowestUs),
              3)
        << report;
  }
  long fewest = writers[0].stores, most = writers[0].stores, total = 0;
  long long slowest = 0;
  for (const WriterRun& w : writers) {
    EXPECT_EQ(w.errors, 0) << "busy errors in BeginTrans";
    fewest = std::min(fewest, w.stores);
    most = std::max(most, w.stores);
    slowest = std::max(slowest, w.slowestUs);
    total += w.stores;
  }
  // Served in turn, the writers store about equally often.
  EXPECT_GT(fewest, 0);
  EXPECT_GE(fewest * 2, most) << "fewest " << fewest << ", most " << most;
  std::printf("fair writers: %s s, %ld stores (fewest %ld, most %ld), slowest wait %.1f ms\n", seconds.c_str(),
              total, fewest, most, static_cast<double>(slowest) / 1000.0);
}

}  // namespace
}  // namespace adotest
