// Hosts adding categories under the same parent at once each get a code of their own, on both
// providers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/book/pg_book.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/book_file.h"

namespace {

// One clerk's result: `out` holds its standard output and error together, and `exitCode` stays -1
// if the shell could not be started or did not exit normally.
struct ClerkRun {
  int exitCode = -1;
  std::string out;
};

// The book travels in an environment variable that the shell expands inside double quotes, so
// blanks and quotes in a connection string still reach the clerk as one argument.
ClerkRun RunClerk(const std::string& book, long parent, int count) {
  const std::string command = std::string("'") + KV_CATEGORY_CLERK + "' \"$KV_CLERK_BOOK\" " + std::to_string(parent) +
                              " " + std::to_string(count) + " 2>&1";
  ClerkRun run;
  FILE* pipe = nullptr;
  {
    // The environment belongs to the whole process and the test calls this from several threads.
    // The child takes its copy when popen starts it, so the lock ends there and the clerks still
    // run side by side.
    static std::mutex environment;
    std::lock_guard lock(environment);
    setenv("KV_CLERK_BOOK", book.c_str(), 1);
    pipe = ::popen(command.c_str(), "r");
  }
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class CategoryEditor : public ::testing::TestWithParam<bool> {
 protected:
  // With the parameter false, `server` stays empty and Book and Count use the embedded book; with
  // true, the demo book is first copied to the server.
  void SetUp() override {
    if (!GetParam()) return;
    KV_REQUIRE_PG_SERVER();
    server.emplace();
    ASSERT_TRUE(server->ok());
    std::string error;
    ASSERT_TRUE(book::CopyBookToServer(lite.path(), server->connectionString(), nullptr, &error)) << error;
  }
  std::string Book() const { return server ? server->connectionString() : lite.path(); }
  std::string Count(const std::string& condition) const {
    return server ? server->Query("SELECT count(*) FROM \"Sort\" WHERE " + condition)
                  : lite.Query("SELECT count(*) FROM [Sort] WHERE " + condition);
  }
  kvtest::BookFile lite{kvtest::BookFile::Content::Demo};
  std::optional<kvtest::ServerDatabase> server;
};

TEST_P(CategoryEditor, HostsAddingUnderOneParentAtOnceGetCodesOfTheirOwn) {
  constexpr int kHosts = 4, kEach = 10;
  const std::string root = server ? server->Query("SELECT \"nID_Sort\" FROM \"Sort\" WHERE \"sGrade_Sort\" = ''")
                                  : lite.Query("SELECT nID_Sort FROM [Sort] WHERE sGrade_Sort = ''");
  // A category directly below the root has a two-character code, so this count must grow by
  // exactly the number added.
  const std::string before = Count("length(\"sGrade_Sort\") = 2");
  std::vector<ClerkRun> runs(kHosts);
  std::vector<std::thread> threads;
  // `runs` has its full size before any thread starts, so each thread writes to an element of its
  // own that does not move.
  for (ClerkRun& run : runs) threads.emplace_back([&] { run = RunClerk(Book(), std::stol(root), kEach); });
  for (std::thread& t : threads) t.join();
  std::set<std::string> grades;
  for (const ClerkRun& run : runs) {
    EXPECT_EQ(run.exitCode, 0) << run.out;
    size_t start = 0;
    // Each finished line is one code; insert reports false for a code already printed by this
    // clerk or another.
    for (size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_TRUE(grades.insert(run.out.substr(start, end - start)).second) << "a code given twice: " << run.out;
  }
  EXPECT_EQ(grades.size(), static_cast<size_t>(kHosts * kEach));
  EXPECT_EQ(std::stoi(Count("length(\"sGrade_Sort\") = 2")), std::stoi(before) + kHosts * kEach);
  // The set knows only printed codes; this also finds an added category sharing its code with a
  // row that was there before.
  EXPECT_EQ(Count("\"sName_Sort\" = 'added' AND \"sGrade_Sort\" IN (SELECT \"sGrade_Sort\" FROM \"Sort\" GROUP BY 1 "
                  "HAVING count(*) > 1)"),
            "0");
}

INSTANTIATE_TEST_SUITE_P(, CategoryEditor, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

}  // namespace
