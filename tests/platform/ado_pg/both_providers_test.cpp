// The data layer's contract on both providers: the demo book as an SQLite file and the same book
// copied to the server, read and written through _Connection and _Recordset with the module's SQL
// texts, give the same answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/book/book_generator.h"
#include "host/book/pg_book.h"
#include "platform/ado/ado.h"
#include "platform/com/decimal.h"
#include "platform/win32/codepage.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/book_file.h"
#include "tests/support/com_raised.h"
#include "tests/support/utf8_of.h"

namespace {

using ::testing::HasSubstr;

// The test parameter matters in SetUp, which fills `server` for one provider and leaves it empty
// for the other; Connect then chooses its target by whether it is set, and the test bodies stay
// the same for both. The fixture and its book are made anew for each test, so a test may write
// freely. Work by several users is checked first with two connections in one process, where the
// order of steps is fixed, and then with separate clerk processes that run against each other.
// ServerProviderTest stands apart because what it checks holds for the server alone.
enum class Provider { Embedded, Server };

using kvtest::Code;
using kvtest::Raised;

// Connections and recordsets are locals of the test bodies, so they are released before the
// fixture's members, the book file and the server database they work on.
class BothProvidersTest : public ::testing::TestWithParam<Provider> {
 protected:
  // An ASSERT that fails here also keeps the test body from running, so no test meets a
  // half-copied server book.
  void SetUp() override {
    if (GetParam() != Provider::Server) return;
    KV_REQUIRE_PG_SERVER();
    server.emplace();
    ASSERT_TRUE(server->ok());
    std::string error;
    ASSERT_TRUE(book::CopyBookToServer(lite.path(), server->connectionString(), nullptr, &error)) << error;
  }
  // Each call opens a connection of its own. Tests that play two users rely on this, as the
  // transactions have to be separate.
  _ConnectionPtr Connect() const {
    _ConnectionPtr connection;
    EXPECT_EQ(connection.CreateInstance("ADODB.Connection"), S_OK);
    connection->Open((server ? server->connectionString() : lite.path()).c_str(), "", "", -1);
    return connection;
  }
  static _RecordsetPtr Query(const _ConnectionPtr& connection, const char* sql) {
    _RecordsetPtr recordset;
    EXPECT_EQ(recordset.CreateInstance("ADODB.Recordset"), S_OK);
    recordset->Open(sql, connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
    return recordset;
  }
  // A field as the module reads text: code page 936 bytes.
  static std::string Text(const _RecordsetPtr& r, const char* field) {
    // The _bstr_t is a temporary that lives until the end of this statement, long enough for the
    // std::string to copy its characters.
    return static_cast<const char*>(static_cast<_bstr_t>(r->GetCollect(field)));
  }
  static std::string Decimal(const _RecordsetPtr& r, const char* field) {
    const _variant_t v = r->GetCollect(field);
    // ASSERT cannot be used in a function that returns a value, so a wrong type, NULL included, is
    // recorded as a failure and gives an empty text instead of reaching DecimalValue.
    EXPECT_EQ(v.vt, VT_DECIMAL) << field;
    return v.vt == VT_DECIMAL ? com::DecimalToScaledText(v.DecimalValue()) : "";
  }
  // The demo book's count of what `condition` selects, asked of the SQLite file directly.
  std::string DemoCount(const std::string& condition) const {
    return lite.Query("SELECT count(*) FROM Goods LEFT JOIN [Sort] ON nID_Sort=nSortID_Gd WHERE " + condition);
  }

  // Needed on both providers: as the book itself for the embedded one, and for the server as the
  // source of the copy and the reference that DemoCount asks.
  kvtest::BookFile lite{kvtest::BookFile::Content::Demo};
  std::optional<kvtest::ServerDatabase> server;
};

TEST_P(BothProvidersTest, TheModulesQueriesReadTheBook) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr r = Query(connection, "SELECT * FROM System WHERE sKey_Sys='DataVer'");
  EXPECT_EQ(Text(r, "sValue_Sys"), book::kDataVersion);
  r->Close();
  for (const auto& [op, right, found] : {std::tuple{1, 3, true}, std::tuple{2, 3, false}}) {
    const std::string sql = "SELECT * FROM Purview WHERE nOpID_Pur=" + std::to_string(op) +
                            " AND nType_Pur=" + std::to_string(right);
    r = Query(connection, sql.c_str());
    EXPECT_EQ(!r->IsEOF(), found) << sql;
    r->Close();
  }
  r = Query(connection, "SELECT * FROM [Sort] WHERE sGrade_Sort=''");
  EXPECT_EQ(static_cast<int>(r->GetCollect("nID_Sort")), book::kRootSortId);
  EXPECT_EQ(Text(r, "sName_Sort"), "\xC8\xAB\xB2\xBF\xBB\xF5\xCE\xEF");  // 全部货物 in code page 936
  r->Close();

  r = Query(connection, "SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort");
  std::vector<std::string> grades;
  const long nameField = r->GetFieldOrdinal("sName_Sort");
  FieldRead row[2];  // the tree's road: a row in one call, the id and the name without a variant
  std::string rowName;
  row[0].ordinal = r->GetFieldOrdinal("nID_Sort");
  row[1].ordinal = nameField, row[1].text = &rowName;
  for (; !r->IsEOF(); r->MoveNext()) {
    grades.push_back(Text(r, "sGrade_Sort"));
    std::string name;  // by ordinal, without a variant
    EXPECT_TRUE(r->GetCollectText(nameField, name));
    EXPECT_EQ(name, Text(r, "sName_Sort"));
    EXPECT_TRUE(r->GetCollectRow(row, 2));
    EXPECT_TRUE(row[0].read && row[1].read);
    EXPECT_EQ(rowName, name);
    EXPECT_EQ(row[0].number, static_cast<int>(r->GetCollect("nID_Sort")));
  }
  std::string untouched = "untouched";
  r->MoveFirst();
  EXPECT_FALSE(r->GetCollectText(r->GetFieldOrdinal("nID_Sort"), untouched)) << "an integer field";
  EXPECT_EQ(untouched, "untouched");
  r->Close();
  ASSERT_EQ(grades.size(), 55u);
  EXPECT_EQ(grades[0] + " " + grades[1] + " " + grades[2], "01 0101 010101");
  EXPECT_TRUE(std::is_sorted(grades.begin(), grades.end()));

  // A branch, ordered by name going down: names in code page 936 order.
  r = Query(connection,
            "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sGrade_Sort LIKE "
            "'0302%' ORDER BY sName_Gd DESC");
  EXPECT_EQ(std::to_string(r->GetRecordCount()), DemoCount("substr(sGrade_Sort, 1, 4)='0302'"));
  std::vector<std::string> names;
  for (; !r->IsEOF(); r->MoveNext()) names.push_back(Text(r, "sName_Gd"));
  r->Close();
  EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
  EXPECT_GT(names.size(), 1u);
  EXPECT_NE(names.front(), names.back());

  // The keyword search, with a Chinese keyword in code page 936 and a doubled quote.
  r = Query(connection,
            "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd WHERE sName_Gd LIKE "
            "'%\xC2\xDD%' ORDER BY sCode_Gd");  // 螺
  EXPECT_EQ(std::to_string(r->GetRecordCount()), DemoCount("instr(sName_Gd, '螺') > 0"));
  EXPECT_GT(r->GetRecordCount(), 0);
  r->Close();
  r = Query(connection, "SELECT * FROM Goods WHERE sName_Gd LIKE '%12''34%'");
  EXPECT_TRUE(r->IsEOF());
  r->Close();
}

TEST_P(BothProvidersTest, StockLimitsAreStoredInATransactionAndReadBack) {
  _ConnectionPtr connection = Connect();
  // The row is read before BeginTrans, so the transaction covers the write alone and Update still
  // has to accept the earlier read.
  _RecordsetPtr r = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=5");
  connection->BeginTrans();
  r->PutCollect("deLowerStock_Gd", "1234.5");
  r->PutCollect("deUpperStock_Gd", _variant_t::Null());
  r->Update();
  connection->CommitTrans();
  r->Close();

  _ConnectionPtr other = Connect();
  r = Query(other, "SELECT * FROM Goods WHERE nID_Gd=5");
  EXPECT_EQ(Decimal(r, "deLowerStock_Gd"), "1234.50");
  EXPECT_TRUE(r->GetCollect("deUpperStock_Gd").IsNull());
  EXPECT_EQ(Text(r, "sCode_Gd"), "A0005") << "other fields unchanged";
  r->Close();
}

// After Update every field that shows a changed column holds the stored value, not only the
// field that was put; a field of another column keeps its own.
TEST_P(BothProvidersTest, UpdateRefreshesEveryFieldOfTheChangedColumn) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr r = Query(connection,
                          "SELECT nID_Gd, deLowerStock_Gd, deLowerStock_Gd AS shownLower, deUpperStock_Gd AS shownUpper"
                          " FROM Goods WHERE nID_Gd=5");
  const std::string upperBefore = Decimal(r, "shownUpper");
  r->PutCollect("deLowerStock_Gd", "7.5");
  r->Update();
  EXPECT_EQ(Decimal(r, "deLowerStock_Gd"), "7.50");
  EXPECT_EQ(Decimal(r, "shownLower"), "7.50");
  EXPECT_EQ(Decimal(r, "shownUpper"), upperBefore);
  r->Close();
}

TEST_P(BothProvidersTest, AStoreOfALimitChangedSinceItWasReadIsRefused) {
  _ConnectionPtr mine = Connect(), theirs = Connect();
  _RecordsetPtr a = Query(mine, "SELECT * FROM Goods WHERE nID_Gd=7");
  // Both recordsets read the row before either writes; otherwise the second would already hold 11
  // and its store would be right.
  _RecordsetPtr b = Query(theirs, "SELECT * FROM Goods WHERE nID_Gd=7");
  mine->BeginTrans();
  a->PutCollect("deLowerStock_Gd", "11");
  a->Update();
  mine->CommitTrans();
  // This has to wait until the first connection has committed, because BeginTrans takes the write
  // lock and would be held up by the other transaction.
  theirs->BeginTrans();
  b->PutCollect("deLowerStock_Gd", "22");
  EXPECT_EQ(Code(Raised([&] { b->Update(); })), static_cast<DWORD>(DB_E_CONCURRENCYVIOLATION));
  // The refused Update leaves the transaction open, so it is ended here.
  theirs->RollbackTrans();
  _RecordsetPtr check = Query(Connect(), "SELECT * FROM Goods WHERE nID_Gd=7");
  EXPECT_EQ(Decimal(check, "deLowerStock_Gd"), "11.00");
}

TEST_P(BothProvidersTest, BeginTransTakesTheWriteLockSoWritersQueue) {
  _ConnectionPtr first = Connect(), second = Connect();
  // Both connections are used from one thread, so the lock cannot be released while the second
  // waits for it. The limit makes that wait end soon.
  second->SetBusyTimeout(200);
  first->BeginTrans();
  EXPECT_EQ(Code(Raised([&] { second->BeginTrans(); })), static_cast<DWORD>(E_FAIL));
  first->CommitTrans();
  // BeginTrans returns the nesting level. 1 shows that the attempt that failed was not counted as
  // an open transaction.
  EXPECT_EQ(second->BeginTrans(), 1);
  second->RollbackTrans();
}

TEST_P(BothProvidersTest, FailuresAreComErrorsWithTheProvidersDescription) {
  _ConnectionPtr connection = Connect();
  _RecordsetPtr r;
  r.CreateInstance("ADODB.Recordset");
  const auto missing = Raised([&] { r->Open("SELECT * FROM Nope", connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText); });
  EXPECT_EQ(Code(missing), static_cast<DWORD>(DB_E_NOTABLE));
  // If nothing was raised there is no error object to ask; the empty text then makes the check
  // fail instead.
  EXPECT_THAT(missing ? missing->Description().Utf8() : "", HasSubstr("Nope"));
  r->Open("SELECT * FROM Goods WHERE nID_Gd=1", connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  EXPECT_EQ(Code(Raised([&] { r->GetCollect("sNope_Gd"); })), static_cast<DWORD>(AdoError(adErrItemNotFound)));
  r->Close();
  // A statement without rows runs and leaves the recordset closed.
  r->Open("UPDATE [Sort] SET sName_Sort='x' WHERE nID_Sort=2", connection.GetInterfacePtr(), adOpenStatic,
          adLockOptimistic, adCmdText);
  EXPECT_EQ(r->GetState(), adStateClosed);
  r = Query(connection, "SELECT * FROM [Sort] WHERE nID_Sort=2");
  EXPECT_EQ(Text(r, "sName_Sort"), "x");
  // Changes of a recordset whose connection was closed meanwhile cannot be written.
  r->PutCollect("sName_Sort", "y");
  connection->Close();
  EXPECT_EQ(Code(Raised([&] { r->Update(); })), static_cast<DWORD>(AdoError(adErrInvalidConnection)));
  EXPECT_EQ(Text(r, "sName_Sort"), "y") << "the change stays pending";
}

// Four clerks in four processes store limits, count and rename categories on one book in tight
// loops: every store waits for the write lock instead of failing, no count is lost, no pair of
// limits is ever seen or left mixed.
TEST_P(BothProvidersTest, SeveralClerksStoreOnOneBookWithoutLostUpdatesOrMixedPairs) {
  constexpr int kClerks = 4, kRounds = 150;
  const std::string connectionString = server ? server->connectionString() : lite.path();
  {
    _ConnectionPtr c = Connect();
    _RecordsetPtr r = Query(c, "SELECT * FROM Goods WHERE nID_Gd=10");
    // The counter starts from 0, so that the sum at the end is the number of rounds alone.
    r->PutCollect("deInPrice_Gd", 0);
    r->Update();
    r->Close();
    // Every pair starts whole: a lower limit of 0, an upper one of 1000.
    r = Query(c, "SELECT * FROM Goods WHERE nID_Gd IN (1, 2, 3)");
    // MoveNext writes the pair of the row it leaves, the last one included when it moves to the
    // end. Close would drop changes still pending. The pairs must be whole from the start because
    // a clerk reads goods 2 back in its first round, perhaps before anyone has stored there.
    for (; !r->IsEOF(); r->MoveNext()) {
      r->PutCollect("deLowerStock_Gd", "0");
      r->PutCollect("deUpperStock_Gd", "1000");
    }
    r->Close();
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> clerks;
  for (int clerk = 0; clerk < kClerks; ++clerk) {
    const std::string number = std::to_string(clerk), rounds = std::to_string(kRounds);
    char* argv[] = {const_cast<char*>(KV_CLERK), const_cast<char*>(connectionString.c_str()),
                    const_cast<char*>(number.c_str()), const_cast<char*>(rounds.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not set errno, hence the comparison
    // with 0. The strings behind argv live until the end of this pass, by which time the child has
    // its own copy.
    ASSERT_EQ(posix_spawn(&pid, KV_CLERK, nullptr, nullptr, argv, environ), 0);
    clerks.push_back(pid);
  }
  for (pid_t pid : clerks) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is asked first; a clerk
    // ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clerk failed (its message is above)";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d clerks x %d rounds (two transactions, a rename and a read each): %.2f s, %.0f transactions/s\n", kClerks,
              kRounds, seconds, kClerks * kRounds * 2 / seconds);

  _ConnectionPtr c = Connect();
  _RecordsetPtr r = Query(c, "SELECT * FROM Goods WHERE nID_Gd=10");
  // Each clerk adds one per round, so 4 x 150 rounds must give 600.00. Two clerks that read the
  // same value before writing would leave less.
  EXPECT_EQ(Decimal(r, "deInPrice_Gd"), std::to_string(kClerks * kRounds) + ".00") << "no count lost";
  r->Close();
  for (int goods = 1; goods <= 3; ++goods) {
    r = Query(c, ("SELECT * FROM Goods WHERE nID_Gd=" + std::to_string(goods)).c_str());
    const long long lower = static_cast<long long>(std::stod(Decimal(r, "deLowerStock_Gd")));
    const long long upper = static_cast<long long>(std::stod(Decimal(r, "deUpperStock_Gd")));
    EXPECT_EQ(upper - lower, 1000) << "goods " << goods;
    // A clerk stores clerk * 100000 + round as the lower limit on goods 1 + round % 3. For 300149
    // the remainder is round 149, and 149 % 3 = 2 belongs to goods 3.
    EXPECT_EQ((lower % 100000) % 3, goods - 1) << "a pair stored for this goods item";
    r->Close();
  }
  r = Query(c, "SELECT * FROM [Sort] WHERE nID_Sort IN (2, 3, 4)");
  for (; !r->IsEOF(); r->MoveNext()) EXPECT_THAT(Text(r, "sName_Sort"), ::testing::StartsWith("clerk"));
}

// A DECIMAL(18,2) column keeps a value exactly or refuses it with the overflow error, alike on
// both books: 16 digits before the point at most (the server's precision), and a value with cents
// only within the 15 digits that the embedded book's double keeps exactly. Nothing of a refused
// value is stored.
TEST_P(BothProvidersTest, ADecimalIsKeptExactlyOrRefusedWithTheOverflowError) {
  const struct {
    const char* text;
    const char* kept;  // nullptr: refused
  } cases[] = {
      {"9999999999999.99", "9999999999999.99"},
      {"-9999999999999.99", "-9999999999999.99"},
      {"9999999999999999", "9999999999999999.00"},  // no cents: kept to the last digit
      {"-9999999999999999.00", "-9999999999999999.00"},
      {"0.004", "0.00"},
      {"-0.004", "0.00"},
      {"98765432109876.54", nullptr},
      {"1234567890123456.78", nullptr},
      {"9999999999999999.99", nullptr},
      {"9999999999999999.995", nullptr},  // rounds to 10^16
      {"10000000000000000", nullptr},
      {"1e17", nullptr},
  };
  _ConnectionPtr connection = Connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    _RecordsetPtr r = Query(connection, "SELECT * FROM Goods WHERE nID_Gd=3");
    const std::string before = Decimal(r, "deUpperStock_Gd");
    const auto store = [&] {
      r->PutCollect("deUpperStock_Gd", c.text);
      r->Update();
    };
    if (c.kept) {
      EXPECT_NO_THROW(store());
    } else {
      const auto refused = Raised(store);
      EXPECT_EQ(Code(refused), static_cast<DWORD>(DISP_E_OVERFLOW));
      EXPECT_THAT(kvtest::Description(refused), HasSubstr("deUpperStock_Gd"));
    }
    r->Close();
    r = Query(Connect(), "SELECT * FROM Goods WHERE nID_Gd=3");
    EXPECT_EQ(Decimal(r, "deUpperStock_Gd"), c.kept ? c.kept : before);
    r->Close();
  }
}

// A double stored in a decimal column by another program reads rounded to the scale, and one
// that rounds to zero without a minus sign: the server's NUMERIC has no negative zero.
TEST_P(BothProvidersTest, ADoubleThatRoundsToZeroReadsWithoutItsSign) {
  if (server) server->Exec("UPDATE \"Goods\" SET \"deInPrice_Gd\"=-0.004 WHERE \"nID_Gd\"=3");
  else lite.Exec("UPDATE Goods SET deInPrice_Gd=-0.004 WHERE nID_Gd=3");
  _RecordsetPtr r = Query(Connect(), "SELECT * FROM Goods WHERE nID_Gd=3");
  EXPECT_EQ(Decimal(r, "deInPrice_Gd"), "0.00");
  r->Close();
}

// An id written by hand or by a tool does not break the next insert: new ids follow the largest id
// in use.
TEST_P(BothProvidersTest, AnInsertWithoutAnIdFollowsTheLargestIdInUse) {
  _ConnectionPtr connection = Connect();
  struct Case {
    const char* table;
    const char* key;
    const char* columns;
  } cases[] = {{"[Sort]", "nID_Sort", "sName_Sort, sGrade_Sort"}, {"Goods", "nID_Gd", "sCode_Gd, sName_Gd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string max = "SELECT MAX(" + std::string(c.key) + ") AS m FROM " + c.table;
    const long largest = Query(connection, max.c_str())->GetCollect("m");
    const std::string byHand = "INSERT INTO " + std::string(c.table) + "(" + c.key + ", " + c.columns + ") VALUES (" +
                               std::to_string(largest + 1) + ", 'by hand', '9901')";
    Query(connection, byHand.c_str());
    const std::string next = "INSERT INTO " + std::string(c.table) + "(" + c.columns + ") VALUES ('next', '9902')";
    Query(connection, next.c_str());
    EXPECT_EQ(static_cast<long>(Query(connection, max.c_str())->GetCollect("m")), largest + 2);
  }
}

// Every character sorts as on the embedded book: those code page 936 lacks (É, ®, emoji, U+FFFD)
// as "?", "€" as its byte 0x80, texts the code page does not tell apart by their code points.
TEST_P(BothProvidersTest, NamesSortInCodePage936OrderForEveryCharacter) {
  const char* insert =
      "INSERT INTO Goods (nID_Gd, sName_Gd, sSpec_Gd) SELECT 1000000 + cp, %1(cp), %1(cp) || 'x' FROM %2 "
      "WHERE cp NOT BETWEEN 55296 AND 57343 UNION ALL SELECT 1000000 + cp, %1(cp), %1(cp) FROM "
      "(SELECT 128512 AS cp UNION ALL SELECT 131072 UNION ALL SELECT 1114109) AS beyond";
  std::string sql = insert;
  auto put = [&](const char* mark, const std::string& with) {
    for (size_t at; (at = sql.find(mark)) != std::string::npos;) sql.replace(at, 2, with);
  };
  put("%1", server ? "chr" : "char");
  put("%2", server ? "generate_series(1, 65535) AS g(cp)" : "c");
  _ConnectionPtr connection = Connect();
  if (!server) sql = "WITH RECURSIVE c(cp) AS (SELECT 1 UNION ALL SELECT cp + 1 FROM c WHERE cp < 65535) " + sql;
  Query(connection, sql.c_str());
  std::vector<char32_t> characters;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) characters.push_back(cp);
  for (char32_t cp : {0x1F600, 0x20000, 0x10FFFD}) characters.push_back(cp);

  for (const auto& [column, suffix] : {std::pair{"sName_Gd", ""}, std::pair{"sSpec_Gd", "x"}}) {
    SCOPED_TRACE(column);
    std::vector<char32_t> expected = characters;
    const std::string tail = suffix;  // older clang captures no structured binding
    std::sort(expected.begin(), expected.end(), [&](char32_t a, char32_t b) {
      const std::string ta = kvtest::Utf8Of(a) + (a > 0xFFFF ? "" : tail),
                        tb = kvtest::Utf8Of(b) + (b > 0xFFFF ? "" : tail);
      return win32::CompareGbkOrder(ta, tb) < 0;
    });
    for (const char* direction : {"", " DESC"}) {
      const std::string order =
          std::string("SELECT nID_Gd FROM Goods WHERE nID_Gd > 1000000 ORDER BY ") + column + direction;
      std::vector<char32_t> got;
      got.reserve(expected.size());
      for (_RecordsetPtr r = Query(connection, order.c_str()); !r->IsEOF(); r->MoveNext())
        got.push_back(static_cast<char32_t>(static_cast<long>(r->GetCollect("nID_Gd")) - 1000000));
      if (*direction) std::reverse(got.begin(), got.end());
      ASSERT_EQ(got.size(), expected.size()) << order;
      const auto differs = std::mismatch(got.begin(), got.end(), expected.begin());
      EXPECT_TRUE(differs.first == got.end())
          << order << ": at " << (differs.first - got.begin()) << " U+" << std::hex
          << static_cast<unsigned>(*differs.first) << " where U+" << static_cast<unsigned>(*differs.second);
    }
  }
}

// The name function replaces the index in the test names, so a failure reads .../Server or
// .../Embedded instead of .../1 or .../0.
INSTANTIATE_TEST_SUITE_P(, BothProvidersTest, ::testing::Values(Provider::Embedded, Provider::Server),
                         [](const auto& info) { return info.param == Provider::Server ? "Server" : "Embedded"; });

}  // namespace
