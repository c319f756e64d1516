// The stock-limit dialog in processes of its own on a server book, as clerks on several machines
// run it: a store reaches the server, a store the server refuses takes the database error path
// with the server's description, and two clerks storing at once take turns without a mixed pair.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/book/pg_book.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/book_file.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;

// A run of the stock-limit dialog's worker; its standard error goes to a file.
struct WorkerRun {
  int code = -1;
  std::string err;
};

class StockLimitOnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    server.emplace();
    ASSERT_TRUE(server->ok());
    std::string error;
    ASSERT_TRUE(book::CopyBookToServer(demo.path(), server->connectionString(), nullptr, &error)) << error;
  }
  pid_t Start(const std::vector<std::string>& args, const std::string& errFile) const {
    std::vector<std::string> all{STOCK_LIMIT_WORKER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, STOCK_LIMIT_WORKER, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  WorkerRun Store(const char* goods, const char* lower, const char* upper) {
    const std::string errFile = dir.file("store.err");
    WorkerRun run;
    run.code = Wait(Start({"store", server->connectionString(), goods, lower, upper}, errFile));
    run.err = kvtest::ReadFile(errFile);
    return run;
  }
  std::string Limits(int goods) const {
    return server->Query("SELECT coalesce(\"deLowerStock_Gd\"::text, 'NULL') || '|' || coalesce(\"deUpperStock_Gd\"::text, "
                         "'NULL') FROM \"Goods\" WHERE \"nID_Gd\"=" + std::to_string(goods));
  }

  kvtest::BookFile demo{kvtest::BookFile::Content::Demo};
  kvtest::TempDir dir;
  std::optional<kvtest::ServerDatabase> server;
};

TEST_F(StockLimitOnServerTest, AStoreReachesTheServerAndARefusedOneTakesTheErrorPath) {
  WorkerRun run = Store("4", "1,000", "9,876,543,210,987.65");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Limits(4), "1000.00|9876543210987.65");
  run = Store("4", "", "");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Limits(4), "NULL|NULL");

  // The checks read what the store reads: a blank left by a comma is skipped and the values are
  // compared at two decimals, so these pairs get a tip (exit code 3) and nothing is stored.
  for (const auto& [lower, upper] : {std::pair{", 7", "6"}, std::pair{"1", "1.001"}, std::pair{", 266c7771.", "88"}}) {
    run = Store("4", lower, upper);
    EXPECT_EQ(run.code, 3) << lower << " / " << upper << ": " << run.err;
  }
  EXPECT_EQ(Limits(4), "NULL|NULL");

  // Values the embedded book cannot keep exactly are refused here too, with the overflow error.
  for (const char* upper : {"98,765,432,109,876.54", "9,999,999,999,999,999.99", "10,000,000,000,000,000"}) {
    run = Store("4", "1", upper);
    EXPECT_EQ(run.code, 1) << upper;
    EXPECT_THAT(run.err, HasSubstr("<box type=16>溢出。\r\n\r\n")) << upper;
    EXPECT_THAT(run.err, HasSubstr("deUpperStock_Gd")) << upper;
  }
  EXPECT_EQ(Limits(4), "NULL|NULL") << "nothing stored";

  // Letters in the lower limit: the message box of the error path, then exit code 1.
  run = Store("4", "abc", "5");
  EXPECT_EQ(run.code, 1);
  EXPECT_THAT(run.err, HasSubstr("<box type=16>"));
  EXPECT_THAT(run.err, HasSubstr("deLowerStock_Gd"));
  EXPECT_EQ(Limits(4), "NULL|NULL") << "nothing stored";
  // A goods id without a row: no current row.
  run = Store("99999", "1", "2");
  EXPECT_EQ(run.code, 1);
  EXPECT_THAT(run.err, HasSubstr("no current row"));
}

TEST_F(StockLimitOnServerTest, TwoClerksStoringAtOnceTakeTurnsWithoutAMixedPair) {
  constexpr int kRounds = 15;
  using namespace std::chrono;
  const long long start =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 3000;  // both set up by then
  std::vector<pid_t> clerks;
  for (const char* tag : {"1", "2"})
    clerks.push_back(Start({"race", server->connectionString(), "6", tag, std::to_string(kRounds), std::to_string(start)},
                           dir.file(std::string("race") + tag + ".err")));
  for (size_t i = 0; i < clerks.size(); ++i)
    EXPECT_EQ(Wait(clerks[i]), 0) << kvtest::ReadFile(dir.file("race" + std::to_string(i + 1) + ".err"));
  // The last store of either clerk, whole: lower tag*10000+r with upper tag*100000+r.
  const std::string limits = Limits(6);
  const std::string lower = limits.substr(0, limits.find('|')), upper = limits.substr(limits.find('|') + 1);
  const long long l = std::stoll(lower), u = std::stoll(upper);
  EXPECT_EQ(u / 100000, l / 10000) << limits;
  EXPECT_EQ(u % 100000, l % 10000) << limits;
  EXPECT_EQ(l % 10000, kRounds - 1) << limits;
}

}  // namespace
