// The stock-limit dialog in processes of their own on one book: a store that the book refuses
// ends the process through the database error path and leaves the book as it was, and two
// clerks storing at the same moment take turns without a failure or a mixed pair.
#include <chrono>
#include <regex>
#include <string>

#include "tests/dialogs/stock_limit/stock_limit_fixture.h"
#include "tests/support/connection.h"

namespace {

using kvtest::Worker;

class StockLimitSharedBookTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::FillStockBook(book); }
  kvtest::BookFile book{kvtest::BookFile::Content::Empty};
};

// The error path's message box on the worker's standard error: stop icon (16), the system text
// of the code, a blank line, the provider's description.
const struct {
  const char* what;
  int goodsId;
  const char* lower;
  const char* upper;
  const char* option;  // for the worker: "drop-row", "busy=<ms>" or ""
  bool lockedByAnother;
  const char* box;     // regular expression over the box's text
} kRefusedStores[] = {
    {"letters in the lower limit", kvtest::kSugar, "abc", "5", "", false, "类型不匹配。\r\n\r\n.*deLowerStock_Gd"},
    {"full-width digits in the lower limit", kvtest::kSugar, "１２", "5", "", false,
     "类型不匹配。\r\n\r\n.*deLowerStock_Gd"},
    {"an upper limit beyond the book's decimal", kvtest::kSugar, "1", "1e400", "", false,
     "\r\n\r\n.*1e400.*deUpperStock_Gd"},
    {"an upper limit with cents beyond the 15 digits the book keeps exactly", kvtest::kSugar, "1",
     "1234567890123456.78", "", false, "溢出。\r\n\r\n.*deUpperStock_Gd"},
    {"the greatest value of the column's type, with cents", kvtest::kSugar, "1", "9,999,999,999,999,999.99", "", false,
     "溢出。\r\n\r\n.*deUpperStock_Gd"},
    {"a lower limit of 17 digits before the point", kvtest::kSugar, "10,000,000,000,000,000", "", "", false,
     "溢出。\r\n\r\n.*deLowerStock_Gd"},
    {"a goods id without a row", 99, "1", "2", "", false, "Unknown error 0x800A0BCD\r\n\r\n.*no current row"},
    {"a row deleted before OK", kvtest::kSugar, "1", "5", "drop-row", false,
     "Unknown error 0x800A0BCD\r\n\r\n.*no current row"},
    {"the write lock held by another clerk", kvtest::kSugar, "1", "5", "busy=200", true,
     "\r\n\r\n.*database is locked"},
};

TEST_F(StockLimitSharedBookTest, RefusedStoreTakesTheErrorPathAndTheNextOpenerSeesTheOldLimits) {
  for (const auto& c : kRefusedStores) {
    SCOPED_TRACE(c.what);
    const std::string before = kvtest::StoredLimits(book, kvtest::kSugar);
    std::vector<std::string> args{"store", book.path(), std::to_string(c.goodsId), c.lower, c.upper};
    if (*c.option) args.push_back(c.option);
    _ConnectionPtr other = kvtest::Connect(book.path());
    if (c.lockedByAnother) other->BeginTrans();
    Worker worker(args);
    EXPECT_EQ(worker.Wait(), 1) << worker.Out() << worker.Err();
    if (c.lockedByAnother) other->CommitTrans();
    const std::string err = worker.Err();
    EXPECT_TRUE(std::regex_search(err, std::regex(std::string("<box type=16>[^<]*") + c.box + "[^<]*</box>")))
        << err;
    EXPECT_EQ(err.find("<box", err.find("</box>")), std::string::npos) << "one box only";

    if (std::string(c.option) == "drop-row") {
      EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), "<none>");
      book.Exec("INSERT INTO Goods VALUES (4, 1, 'G04', '白糖', '1kg', '', 1, 2, 1, 2)");
      continue;
    }
    // The next opener sees the old limits, and the lock of the open transaction went with the
    // process: a write goes through without waiting.
    EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), before);
    _ConnectionPtr next = kvtest::Connect(book.path());
    next->SetBusyTimeout(0);
    EXPECT_NO_THROW({
      next->BeginTrans();
      next->CommitTrans();
    });
  }
}

// The dialog of a host that runs under the clerk's locale, one with a decimal comma among them:
// the stored limits it shows (a double on the slow path of reading), its checks and its store
// read numbers with a point all the same.
TEST_F(StockLimitSharedBookTest, ChecksAndStoresTheSameUnderACommaDecimalLocale) {
  const struct {
    const char* lower;
    const char* upper;
    int code;            // 0 stored, 3 a tip kept the dialog open
    const char* stored;  // afterwards; nullptr: as before
  } cases[] = {
      {"1,234.5", "2000.25", 0, "1234.50|2000.25"},
      {"", "0.001", 3, nullptr},
      {", 266c7771.", "88", 3, nullptr},  // the check reads 266, as the store would: no store is tried
  };
  for (const auto& [locale, point] : {std::pair{"C", "."}, std::pair{"de_DE.UTF-8", ","}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.lower + " / " + c.upper);
      book.Exec("UPDATE Goods SET deLowerStock_Gd=0.125, deUpperStock_Gd=-0.004 WHERE nID_Gd=4");
      const std::string before = kvtest::StoredLimits(book, kvtest::kSugar);
      Worker worker({"store", book.path(), std::to_string(kvtest::kSugar), c.lower, c.upper},
                    {std::string("LC_ALL=") + locale});
      EXPECT_EQ(worker.Wait(), c.code) << worker.Out() << worker.Err();
      EXPECT_NE(worker.Out().find(std::string("decimal_point=") + point + "\n"), std::string::npos)
          << "the worker runs under " << locale << " (scripts/setup.sh generates it): " << worker.Out();
      EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), c.stored ? c.stored : before);
    }
  }
}

// Two clerks store limits of one goods item at the same moment, many times over. Every store
// is one UPDATE of both limits (a trigger logs each one), none fails, and the row never holds
// the lower limit of one store with the upper limit of another.
TEST_F(StockLimitSharedBookTest, TwoClerksStoringAtOnceTakeTurnsAndNeverMixTheirLimits) {
  book.Exec("CREATE TABLE StoreLog (n INTEGER PRIMARY KEY, lower, upper)");
  book.Exec(
      "CREATE TRIGGER LogStore AFTER UPDATE ON Goods BEGIN "
      "INSERT INTO StoreLog (lower, upper) VALUES (new.deLowerStock_Gd, new.deUpperStock_Gd); END");
  constexpr int kRounds = 40;
  using namespace std::chrono;
  const long long start =
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + 3000;
  const std::string id = std::to_string(kvtest::kFlour);
  Worker first({"race", book.path(), id, "1", std::to_string(kRounds), std::to_string(start)});
  Worker second({"race", book.path(), id, "2", std::to_string(kRounds), std::to_string(start)});

  // A store of clerk t, round r, is lower t*10000+r with upper t*100000+r.
  const auto consistent = [](const std::string& pair) {
    const size_t bar = pair.find('|');
    if (bar == std::string::npos) return false;
    const double lower = std::stod(pair.substr(0, bar)), upper = std::stod(pair.substr(bar + 1));
    const int tag = static_cast<int>(lower) / 10000;
    return (tag == 1 || tag == 2) && upper - lower == tag * 90000.0;
  };
  const std::string readPair = "SELECT deLowerStock_Gd || '|' || deUpperStock_Gd FROM Goods WHERE nID_Gd=" + id;
  int looks = 0;
  while (first.Running() || second.Running()) {
    const std::string pair = book.Query(readPair);
    if (pair != "10|1234.5") {
      ++looks;
      EXPECT_TRUE(consistent(pair)) << pair;
    }
  }
  EXPECT_EQ(first.Wait(), 0) << first.Out() << first.Err();
  EXPECT_EQ(second.Wait(), 0) << second.Out() << second.Err();
  // The clerks really stored at the same time: their stores alternate in the log.
  const std::string turns = book.Query(
      "SELECT count(*) FROM StoreLog a JOIN StoreLog b ON b.n = a.n + 1 "
      "WHERE CAST(a.lower / 10000 AS INTEGER) <> CAST(b.lower / 10000 AS INTEGER)");
  EXPECT_GT(std::stoi(turns), 0);
  std::printf("clerk 1: %sclerk 2: %sturns between the clerks: %s; row read %d times while they stored\n",
              first.Out().c_str(), second.Out().c_str(), turns.c_str(), looks);

  EXPECT_EQ(book.Query("SELECT count(*) FROM StoreLog"), std::to_string(2 * kRounds));
  EXPECT_EQ(book.Query("SELECT count(*) FROM StoreLog WHERE lower IS NULL OR upper IS NULL"), "0");
  for (int tag : {1, 2}) {
    SCOPED_TRACE(tag);
    // Each of its stores was logged once, with its own pair.
    EXPECT_EQ(book.Query("SELECT count(DISTINCT lower) FROM StoreLog WHERE upper - lower = " +
                         std::to_string(tag * 90000) + " AND lower BETWEEN " + std::to_string(tag * 10000) +
                         " AND " + std::to_string(tag * 10000 + kRounds - 1)),
              std::to_string(kRounds));
  }
  EXPECT_TRUE(consistent(book.Query(readPair)));
}

}  // namespace
