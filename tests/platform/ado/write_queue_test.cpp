// The writers' queue beside a book: a waiter that is stopped costs the others nothing beyond the
// holder's own time, and a queue file that makes no sense is started afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/ado/process_state.h"
#include "tests/platform/ado/ado_fixture.h"
#include "tests/platform/ado/queue_file.h"
#include "tests/platform/ado/writer_process.h"

namespace adotest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int EnvMs(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// Polls until `done`; false when it is still false after ten seconds.
template <typename Done>
bool WaitUntil(Done done) {
  for (const auto end = Clock::now() + std::chrono::seconds(10); !done();) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

long long Ms(Clock::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

using WriteQueueTest = BookTest;

// A holder, a waiter stopped (SIGSTOP) in the queue behind it, and the next writer: once the
// holder commits, the next writer gets in at once, long before its timeout, and the stopped
// waiter still gets in after it is continued. The figures of the long form:
// KV_QUEUE_TIMEOUT_MS=1000|5000 KV_QUEUE_HOLD_MS=... ado_test --gtest_filter='WriteQueue*Stopped*'.
TEST_F(WriteQueueTest, AStoppedWaiterCostsTheNextWriterNothingBeyondTheHoldersTime) {
  const int timeoutMs = EnvMs("KV_QUEUE_TIMEOUT_MS", 5000);
  const int holdMs = EnvMs("KV_QUEUE_HOLD_MS", 300);
  _ConnectionPtr holder = Connect();
  _ConnectionPtr next = Connect();
  next->SetBusyTimeout(timeoutMs);
  holder->BeginTrans();
  const std::int64_t drawn = TicketsDrawn(path);

  WriterProcess stopped(KV_FAIR_WRITER, {path, "0", "60000"});
  ASSERT_TRUE(stopped.started());
  // Stopped once its ticket is drawn and the drawing done: a waiter stopped in the middle of
  // drawing would hold up every writer after it.
  ASSERT_TRUE(WaitUntil([&] { return TicketsDrawn(path) == drawn + 1 && !DrawingTicket(path); }))
      << "the waiter never queued";
  stopped.Signal(SIGSTOP);

  Clock::time_point asked, in;
  bool nextIn = false;
  std::thread writer([&] {
    asked = Clock::now();
    try {
      next->BeginTrans();
      in = Clock::now();
      nextIn = true;
      next->CommitTrans();
    } catch (const _com_error&) {
    }
  });
  const bool queued = WaitUntil([&] { return TicketsDrawn(path) == drawn + 2; });
  std::this_thread::sleep_for(milliseconds(holdMs));
  const auto freed = Clock::now();
  holder->CommitTrans();
  writer.join();
  stopped.Signal(SIGCONT);
  EXPECT_EQ(stopped.Finish(), 0) << stopped.output();
  ASSERT_TRUE(queued) << "the next writer never queued";
  ASSERT_TRUE(nextIn) << "the next writer failed";
  EXPECT_LT(in - asked, milliseconds(timeoutMs)) << "the next writer waited out its timeout";
  std::printf(
      "stopped waiter, timeout %d ms: the book was free from %lld ms on, the next writer got in at %lld ms "
      "(%lld ms after the holder's commit)\n",
      timeoutMs, Ms(freed - asked), Ms(in - asked), Ms(in - freed));
}

// A stopped process is told from a running one, and a pid from another process that had it.
TEST(ProcessStateTest, AStoppedProcessIsToldByItsPidAndStartTime) {
  WriterProcess sleeper("/bin/sleep", {"30"});
  ASSERT_TRUE(sleeper.started());
  const pid_t pid = sleeper.pid();
  const std::uint64_t started = ado::detail::ProcessStartTime(pid);
  ASSERT_NE(started, 0u);
  EXPECT_FALSE(ado::detail::ProcessStopped(pid, started));
  sleeper.Signal(SIGSTOP);
  EXPECT_TRUE(WaitUntil([&] { return ado::detail::ProcessStopped(pid, started); }));
  EXPECT_FALSE(ado::detail::ProcessStopped(pid, started + 1)) << "another process with that pid";
  sleeper.Signal(SIGCONT);
  EXPECT_TRUE(WaitUntil([&] { return !ado::detail::ProcessStopped(pid, started); }));
  EXPECT_FALSE(ado::detail::ProcessStopped(::getpid(), ado::detail::ProcessStartTime(::getpid())));
}

// Damage in the queue file's counter (beyond any count that can be reached, or negative) or in
// the whole of its start: the queue starts again from the first ticket and writers go on.
TEST_F(WriteQueueTest, AQueueFileThatMakesNoSenseIsStartedAfresh) {
  const auto counter = [](std::int64_t value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"largest", counter(std::numeric_limits<std::int64_t>::max())},
      {"one below the largest", counter(std::numeric_limits<std::int64_t>::max() - 1)},
      {"beyond reach", counter(std::int64_t{1} << 62)},
      {"negative", counter(-5)},
      {"smallest", counter(std::numeric_limits<std::int64_t>::min())},
      {"start all ones", std::string(4096, '\xff')},
      {"start all 0x7f", std::string(16384, '\x7f')},
  };
  _ConnectionPtr first = Connect(), second = Connect();
  for (_ConnectionPtr* c : {&first, &second}) (*c)->SetBusyTimeout(10000);
  for (const auto& c : cases) {
    ASSERT_TRUE(DamageQueueFile(path, c.bytes)) << c.name;
    for (int round = 0; round < 2; ++round)
      for (_ConnectionPtr* writer : {&first, &second}) {
        const auto asked = Clock::now();
        EXPECT_EQ((*writer)->BeginTrans(), 1) << c.name;
        EXPECT_LT(Clock::now() - asked, milliseconds(5000)) << c.name;
        (*writer)->CommitTrans();
      }
    EXPECT_EQ(TicketsDrawn(path), 4) << c.name;
  }
}

}  // namespace
}  // namespace adotest
