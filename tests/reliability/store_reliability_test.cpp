// The two-field limit store under kill -9 and under two writers, with real processes and a
// real book.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_values.h"
#include "tests/support/book_file.h"

namespace {

using kvtest::BookFile;

// The field null stays true, with both limits 0, unless a row was read and neither column is NULL,
// so one missing limit marks the whole pair as missing.
struct Limits {
  double lower = 0, upper = 0;
  bool null = true;
};

// The limits of goods item 1, read on a connection of its own (which rolls back a hot journal).
Limits ReadLimits(const std::string& path) {
  Limits limits;
  sqlite3* db = nullptr;
  // Read-write even though only a SELECT follows: SQLite has to write to the book to roll a
  // journal back.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT deLowerStock_Gd, deUpperStock_Gd FROM Goods WHERE nID_Gd=1", -1, &st,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL &&
      sqlite3_column_type(st, 1) != SQLITE_NULL) {
    limits = {sqlite3_column_double(st, 0), sqlite3_column_double(st, 1), false};
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return limits;
}

std::string IntegrityCheck(const BookFile& book) { return book.Query("PRAGMA integrity_check"); }

// Each round resets the pair, lets a writer process loop, kills it and compares what is left with
// StorePairAt. A lower limit from one store beside the upper of another fails the comparison.
TEST(StoreCrash, KilledStoreLeavesTheOldOrTheNewPair) {
  const int rounds = kvrel::Rounds(12);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, 15);
  BookFile book;
  book.Exec("INSERT INTO Goods (nID_Gd, sName_Gd, deLowerStock_Gd, deUpperStock_Gd) VALUES (1, 'g', 0.25, 1000000.75)");
  const std::string journal = book.path() + "-journal";
  int hotJournals = 0;
  long storesSeen = 0;
  for (int round = 0; round < rounds; ++round) {
    book.Exec("UPDATE Goods SET deLowerStock_Gd=0.25, deUpperStock_Gd=1000000.75 WHERE nID_Gd=1");
    kvrel::Child writer({"store-loop", book.path(), "1"}, book.dir().file("worker.out"));
    // The worker prints only after its first commit, so from here on the kill falls into the
    // running loop and not into its start.
    ASSERT_TRUE(kvrel::WaitUntil([&] { return !writer.Output().empty(); })) << "the writer never stored";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    writer.Kill();

    // Looked at before ReadLimits, because the first read of the book rolls a hot journal back and
    // removes it. An empty journal has nothing to roll back and is not counted.
    if (std::filesystem::exists(journal) && std::filesystem::file_size(journal) > 0) ++hotJournals;
    const Limits limits = ReadLimits(book.path());
    ASSERT_EQ(IntegrityCheck(book), "ok") << "round " << round;
    ASSERT_FALSE(limits.null) << "round " << round;
    // The whole part of the lower limit is the number of the store. The reset pair has 0.25, which
    // truncates to 0, so an untouched book is compared with StorePairAt(0).
    const long stored = static_cast<long>(limits.lower);
    const kvrel::Pair pair = kvrel::StorePairAt(stored);
    // The worker stored these same texts, so the doubles must match exactly, without a tolerance.
    ASSERT_EQ(limits.lower, std::strtod(pair.lower.c_str(), nullptr)) << "round " << round;
    ASSERT_EQ(limits.upper, std::strtod(pair.upper.c_str(), nullptr))
        << "round " << round << ": lower of store " << stored << " with upper " << limits.upper;
    // Each worker counts from 1 again, so the number of the last store is also how many stores the
    // round made.
    storesSeen += stored;
  }
  // The zeros are fixed text: a corrupt book or a mixed pair would have left the test at an ASSERT
  // above.
  kvrel::Figure("store kill -9: " + std::to_string(rounds) + " rounds, " + std::to_string(storesSeen) +
                " stores, 0 corrupt books, 0 mixed pairs, " + std::to_string(hotJournals) +
                " rounds rolled back from a hot journal");
}

// The same through the real dialog: the stock-limit dialog's own test clerk (a process that runs
// the dialog, types the limits and presses OK) stores lower 10000 + r and upper 100000 + r in
// round r, and is killed at a random moment.
TEST(StoreCrash, KilledDialogStoreLeavesTheOldOrTheNewPair) {
  const int rounds = kvrel::Rounds(12);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, 30);
  BookFile book;
  book.Exec("INSERT INTO Goods (nID_Gd, sName_Gd, deLowerStock_Gd, deUpperStock_Gd) VALUES (1, 'g', 5, 90005)");
  long storesSeen = 0;
  for (int round = 0; round < rounds; ++round) {
    // The old pair also differs by 90000, so one check covers old and new. Its lower limit is
    // below 10000, which lets the wait below recognise the clerk's first store.
    book.Exec("UPDATE Goods SET deLowerStock_Gd=5, deUpperStock_Gd=90005 WHERE nID_Gd=1");
    const std::string now = std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // The huge count is there so that the kill, not the last round, ends the clerk.
    kvrel::Child clerk(KV_STOCK_LIMIT_WORKER, {"race", book.path(), "1", "1", "1000000", now},
                       book.dir().file("clerk.out"));
    ASSERT_TRUE(kvrel::WaitUntil([&] { return ReadLimits(book.path()).lower >= 10000; }))
        << "the clerk never stored";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    clerk.Kill();

    const Limits limits = ReadLimits(book.path());
    ASSERT_EQ(IntegrityCheck(book), "ok") << "round " << round;
    ASSERT_FALSE(limits.null) << "round " << round;
    // Both limits grow with r, so a whole pair keeps the distance (100000 + r) - (10000 + r) =
    // 90000. Lower 10003 beside upper 100002 would give 89999.
    ASSERT_EQ(limits.upper - limits.lower, 90000)
        << "round " << round << ": lower " << limits.lower << " with upper " << limits.upper;
    // Rounds of the clerk start at r = 0, so a lower limit of 10003 means 4 stores.
    storesSeen += static_cast<long>(limits.lower) - 10000 + 1;
  }
  kvrel::Figure("dialog store kill -9: " + std::to_string(rounds) + " rounds, " + std::to_string(storesSeen) +
                " stores, 0 corrupt books, 0 mixed pairs");
}

TEST(StoreWriters, TwoProcessesStoringOneItemLoseNoUpdateAndBothProgress) {
  const int milliseconds = kvrel::RunMilliseconds(1000);
  BookFile book;
  // Starting at 0 makes the lower limit a count of all committed stores, with the upper limit
  // kUpperOffset above it.
  book.Exec("INSERT INTO Goods (nID_Gd, sName_Gd, deLowerStock_Gd, deUpperStock_Gd) VALUES (1, 'g', 0, " +
            std::to_string(kvrel::kUpperOffset) + ")");
  const std::string ms = std::to_string(milliseconds);
  kvrel::Child first({"store-count", book.path(), "1", ms}, book.dir().file("first.out"));
  kvrel::Child second({"store-count", book.path(), "1", ms}, book.dir().file("second.out"));
  // Both processes are created before the first Wait, so that they compete for the book. Their
  // outputs are read only after both have ended, when the summary lines are complete.
  const int firstExit = first.Wait(), secondExit = second.Wait();
  ASSERT_EQ(firstExit, 0) << "the first writer failed (a busy error ends it with 3)";
  ASSERT_EQ(secondExit, 0) << "the second writer failed (a busy error ends it with 3)";
  long stores[2] = {}, slowest[2] = {};
  const std::string outputs[2] = {first.Output(), second.Output()};
  for (int w = 0; w < 2; ++w)
    ASSERT_EQ(std::sscanf(outputs[w].c_str(), "stores=%ld slowest_ms=%ld", &stores[w], &slowest[w]), 2) << outputs[w];
  EXPECT_GT(stores[0], 0);
  EXPECT_GT(stores[1], 0);
  const Limits limits = ReadLimits(book.path());
  // Each store adds 1 to the value it read in its own transaction. With 40 and 35 stores the limit
  // must be 75; two writers starting from the same value would leave it lower.
  EXPECT_EQ(limits.lower, static_cast<double>(stores[0] + stores[1])) << "updates were lost";
  EXPECT_EQ(limits.upper, limits.lower + kvrel::kUpperOffset);
  kvrel::Figure("store two writers for " + ms + " ms: " + std::to_string(stores[0]) + " and " +
                std::to_string(stores[1]) + " stores, " +
                std::to_string(stores[0] + stores[1] - static_cast<long>(limits.lower)) +
                " lost, 0 busy errors, slowest wait for the lock " +
                std::to_string(std::max(slowest[0], slowest[1])) + " ms");
}

}  // namespace
