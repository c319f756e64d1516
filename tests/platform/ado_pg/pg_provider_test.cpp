// The libpq layer against a real server: reads, the LIKE and ordering rules of the embedded book,
// updates under the optimistic check, the write lock of a transaction, and the server's errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <clocale>
#include <optional>
#include <string>
#include <thread>

#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/com/decimal.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/com_raised.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ado::pg::Recordset;
using ado::pg::Session;

using kvtest::Code;
using kvtest::Description;
using kvtest::Raised;

// KV_SOURCE_DIR has to be a string literal macro, since it is joined to the path by literal
// concatenation.
std::string ReadSchema() { return kvtest::ReadFile(KV_SOURCE_DIR "/host/book/schema_pg.sql"); }

// GoogleTest builds a new fixture object for each test, so each one starts on a database of its
// own, holding the book's schema and three goods. Tests may therefore delete or change rows
// without regard to each other.
class PgProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping or failing here returns from SetUp, so no database is attempted without a server.
    KV_REQUIRE_PG_SERVER();
    db.emplace();
    // The constructor reports a failure without throwing and leaves the name empty, so this check
    // has to come before the first Exec.
    ASSERT_TRUE(db->ok());
    db->Exec(ReadSchema());
    // Later tests count on these rows: row 1 has every field used here filled, row 2 has NULLs,
    // row 3 has 99 as its upper stock. The id 1 is also what the duplicate key case collides with.
    db->Exec(
        "INSERT INTO \"Goods\" (\"nID_Gd\", \"nSortID_Gd\", \"sCode_Gd\", \"sName_Gd\", \"sSpec_Gd\", "
        "\"deLowerStock_Gd\", \"deUpperStock_Gd\") VALUES "
        "(1, 1, 'A1', '螺栓', 'M6', 10, 12345678901234.56), (2, 1, 'A2', 'Nut', NULL, NULL, NULL),"
        "(3, 2, 'A3', 'Washer', 'W8', 0.5, 99)");
  }
  // Gives each caller a session of its own, so that one test can play two or three clients of the
  // same database. The timeout bounds the wait for another session's write lock.
  std::unique_ptr<Session> Connect(int lockTimeoutMs = 5000) {
    auto session = std::make_unique<Session>();
    session->Open(db->connectionString(), lockTimeoutMs);
    return session;
  }
  // Optional because constructing it already creates a database on the server, which must wait for
  // the check in SetUp. It goes with the fixture, after the sessions local to a test body have
  // been closed.
  std::optional<kvtest::ServerDatabase> db;
};

TEST_F(PgProviderTest, ReadsFieldsByNameWithTheirTypesAndCodePage936Texts) {
  auto session = Connect();
  Recordset goods;
  // The last argument asks for a read-only recordset; false leaves it open to Put. The ORDER BY
  // matters, since the checks below expect row 1 first and row 2 after one MoveNext.
  ASSERT_TRUE(goods.Open(*session, "SELECT * FROM Goods WHERE nID_Gd<>3 ORDER BY nID_Gd", false));
  EXPECT_EQ(goods.RowCount(), 2u);
  // The column is declared as nID_Gd; looking it up in capitals shows that names are found without
  // regard to case.
  const _variant_t id = goods.Read(goods.ColumnNamed("NID_GD"));
  EXPECT_EQ(id.vt, VT_I4);
  EXPECT_EQ(static_cast<int>(id), 1);
  // The text reaches the module in code page 936.
  const _bstr_t name = goods.Read(goods.ColumnNamed("sName_Gd"));
  EXPECT_STREQ(static_cast<const char*>(name), "\xC2\xDD\xCB\xA8");
  // NUMERIC(18,2) as an exact decimal with its scale, cents kept above 10^13.
  const _variant_t upper = goods.Read(goods.ColumnNamed("deUpperStock_Gd"));
  ASSERT_EQ(upper.vt, VT_DECIMAL);
  EXPECT_EQ(upper.DecimalValue().scale, 2);
  EXPECT_EQ(com::DecimalToScaledText(upper.DecimalValue()), "12345678901234.56");
  // The fixture inserted a plain 10; the column's scale of 2 makes it 10.00.
  EXPECT_EQ(com::DecimalToScaledText(goods.Read(goods.ColumnNamed("deLowerStock_Gd"))), "10.00");
  goods.MoveNext(session.get());
  EXPECT_TRUE(goods.Read(goods.ColumnNamed("sSpec_Gd")).IsNull());
  EXPECT_TRUE(goods.Read(goods.ColumnNamed("deLowerStock_Gd")).IsNull());
  goods.MoveNext(session.get());
  EXPECT_TRUE(goods.AtEnd());
  // Past the last row a read raises an error instead of giving NULL, so a caller can tell a
  // missing row from an empty field.
  EXPECT_EQ(Code(Raised([&] { goods.Read(0); })), static_cast<DWORD>(AdoError(adErrNoCurrentRecord)));
  EXPECT_EQ(Code(Raised([&] { goods.ColumnNamed("nope"); })), static_cast<DWORD>(AdoError(adErrItemNotFound)));

  Recordset none;
  EXPECT_FALSE(none.Open(*session, "UPDATE Goods SET sUnit_Gd='个' WHERE nID_Gd=2", false)) << "no rows: stays closed";
  EXPECT_EQ(db->Query("SELECT \"sUnit_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=2"), "个");
}

// The same texts and patterns on an embedded book and on the server find the same rows.
TEST_F(PgProviderTest, LikeAndOrderByGiveWhatTheEmbeddedBookGives) {
  // The ids are the positions counted from 1: 'Bolt' is 1, 'a\b' is 6, 'a_b' is 7, 阿 is 8, 张 is 9,
  // 'b' is 10 and 'B' is 11. The expected lists below rest on this order, so a new name belongs at
  // the end.
  const char* names[] = {"Bolt", "bolt", "BOLT", "Äpfel", "äpfel", "a\\b", "a_b", "阿", "张", "b", "B"};
  kvtest::TempDir dir;
  sqlite3* lite = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "book.db").c_str(), &lite), SQLITE_OK);
  sqlite3_exec(lite, "CREATE TABLE Goods (nID_Gd INTEGER PRIMARY KEY, sName_Gd TEXT)", nullptr, nullptr, nullptr);
  // The fixture's goods have the ids 1 to 3, which the names below are about to use.
  db->Exec("DELETE FROM \"Goods\"");
  int id = 0;
  for (const char* name : names) {
    ++id;
    const std::string values = "(" + std::to_string(id) + ", '" + name + "')";
    sqlite3_exec(lite, ("INSERT INTO Goods (nID_Gd, sName_Gd) VALUES " + values).c_str(), nullptr, nullptr, nullptr);
    db->Exec("INSERT INTO \"Goods\" (\"nID_Gd\", \"sName_Gd\") VALUES " + values);
  }
  // A NULL name satisfies neither LIKE nor NOT LIKE, so 99 is in none of the condition lists; it
  // is there for the ordering checks.
  sqlite3_exec(lite, "INSERT INTO Goods (nID_Gd, sName_Gd) VALUES (99, NULL)", nullptr, nullptr, nullptr);
  db->Exec("INSERT INTO \"Goods\" (\"nID_Gd\", \"sName_Gd\") VALUES (99, NULL)");

  // Runs the text on SQLite as it stands and returns the ids from the first column, each followed
  // by a blank. The server lambda builds the same form, so results compare as plain strings.
  auto embedded = [&](const std::string& sql) {
    std::string ids;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(lite, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(s) == SQLITE_ROW) ids += std::to_string(sqlite3_column_int(s, 0)) + " ";
    sqlite3_finalize(s);
    return ids;
  };
  auto session = Connect();
  auto server = [&](const std::string& sql) {
    Recordset r;
    std::string ids;
    EXPECT_TRUE(r.Open(*session, sql, true));
    for (; !r.AtEnd(); r.MoveNext(session.get())) ids += std::to_string(static_cast<int>(r.Read(r.ColumnNamed("nID_Gd")))) + " ";
    return ids;
  };
  struct Case {
    const char* condition;
    const char* ids;  // what both find
  } cases[] = {
      {"sName_Gd LIKE '%bolt%'", "1 2 3 "},     // ASCII letters without regard to case
      {"sName_Gd LIKE 'äpfel'", "5 "},          // other letters exactly
      {"sName_Gd LIKE 'a\\b'", "6 "},           // the backslash is an ordinary character
      {"sName_Gd LIKE 'a_b'", "6 7 "},          // '_' is any one character
      {"sName_Gd NOT LIKE '%o%'", "4 5 6 7 8 9 10 11 "},
  };
  // Both sides are held to a written list as well as to each other, so a mistake they share would
  // still show. The ORDER BY keeps the joined ids comparable.
  for (const Case& c : cases) {
    const std::string sql = std::string("SELECT nID_Gd FROM Goods WHERE ") + c.condition + " ORDER BY nID_Gd";
    EXPECT_EQ(embedded(sql), c.ids) << c.condition;
    EXPECT_EQ(server(sql), c.ids) << c.condition;
  }
  // NULL first going up, last going down, as on the embedded book.
  EXPECT_EQ(server("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (1, 2, 99) ORDER BY sName_Gd"),
            embedded("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (1, 2, 99) ORDER BY sName_Gd"));
  EXPECT_EQ(server("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (1, 2, 99) ORDER BY sName_Gd DESC"),
            embedded("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (1, 2, 99) ORDER BY sName_Gd DESC"));
  // Chinese names in code page 936 order: 阿 (B0A2) before 张 (D5C5), though 张 comes first in Unicode.
  EXPECT_EQ(server("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (8, 9, 10, 11, 99) ORDER BY sName_Gd"), "99 11 10 8 9 ");
  // The exact reverse of the list above. 'B' (42) and 'b' (62) are single bytes below the lead
  // bytes of the Chinese names, so going down gives 张, 阿, 'b', 'B' and then the NULL.
  EXPECT_EQ(server("SELECT nID_Gd FROM Goods WHERE nID_Gd IN (8, 9, 10, 11, 99) ORDER BY sName_Gd DESC"), "9 8 10 11 99 ");
  sqlite3_close(lite);
}

TEST_F(PgProviderTest, UpdateWritesTheRowByItsKeyAndRefusesARowChangedSinceItWasRead) {
  auto first = Connect();
  auto second = Connect();
  Recordset mine, theirs;
  ASSERT_TRUE(mine.Open(*first, "SELECT * FROM Goods WHERE nID_Gd=1", false));
  ASSERT_TRUE(theirs.Open(*second, "SELECT * FROM Goods WHERE nID_Gd=1", false));

  mine.Put(mine.ColumnNamed("deLowerStock_Gd"), "9876543210987.65");
  mine.Put(mine.ColumnNamed("sName_Gd"), "\xC2\xDD'\xCB\xA8");  // code page 936 in, a quote inside
  mine.Put(mine.ColumnNamed("deUpperStock_Gd"), _variant_t::Null());
  mine.WritePending(first.get());
  EXPECT_EQ(db->Query("SELECT \"deLowerStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "9876543210987.65");
  EXPECT_EQ(db->Query("SELECT \"sName_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "螺'栓");
  EXPECT_EQ(db->Query("SELECT \"deUpperStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "<null>");
  EXPECT_EQ(com::DecimalToScaledText(mine.Read(mine.ColumnNamed("deLowerStock_Gd"))), "9876543210987.65");
  // A second change of the same row is checked against what the first one wrote.
  mine.Put(mine.ColumnNamed("deLowerStock_Gd"), 7);
  mine.WritePending(first.get());
  EXPECT_EQ(db->Query("SELECT \"deLowerStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "7.00");

  theirs.Put(theirs.ColumnNamed("deLowerStock_Gd"), "1");
  const auto refused = Raised([&] { theirs.WritePending(second.get()); });
  EXPECT_EQ(Code(refused), static_cast<DWORD>(DB_E_CONCURRENCYVIOLATION));
  EXPECT_EQ(db->Query("SELECT \"deLowerStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "7.00") << "nothing written";

  // A field that changed nowhere else may be written from the old snapshot.
  theirs.CancelPending();
  theirs.Put(theirs.ColumnNamed("sSpec_Gd"), "M8");
  theirs.WritePending(second.get());
  EXPECT_EQ(db->Query("SELECT \"sSpec_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "M8");

  Recordset readOnly;
  ASSERT_TRUE(readOnly.Open(*first, "SELECT * FROM Goods", true));
  EXPECT_EQ(Code(Raised([&] { readOnly.Put(0, 5); })), static_cast<DWORD>(AdoError(adErrFeatureNotAvailable)));
  Recordset expression;
  ASSERT_TRUE(expression.Open(*first, "SELECT nID_Gd, sName_Gd || 'x' AS n FROM Goods", false));
  expression.Put(1, "y");
  EXPECT_EQ(Code(Raised([&] { expression.WritePending(first.get()); })), static_cast<DWORD>(E_FAIL));
  EXPECT_EQ(Code(Raised([&] { expression.Put(0, "abc"); })), static_cast<DWORD>(DISP_E_TYPEMISMATCH));
}

// A list's cells come in batches of keys: the server plans the batch's text once per session,
// and a table that gains a column meanwhile is read with it, outside a transaction and inside a
// read cursor's and the caller's.
TEST_F(PgProviderTest, KeyBatchesArePlannedOnceAndFollowATableThatChanges) {
  auto session = Connect();
  // The codes of the batch's goods, and whether the rows have the column that comes and goes.
  const auto read = [&](const char* keys) {
    Recordset rows;
    EXPECT_TRUE(rows.Open(
        *session, std::string("SELECT * FROM Goods WHERE nID_Gd = ANY('{") + keys + "}') ORDER BY nID_Gd", false));
    std::string found;
    for (; !rows.AtEnd(); rows.MoveNext(session.get()))
      found += std::string(static_cast<const char*>(_bstr_t(rows.Read(rows.ColumnNamed("sCode_Gd"))))) + " ";
    try {
      rows.ColumnNamed("sNote_Gd");
      return found + "+note";
    } catch (const _com_error&) {
      return found + "-note";
    }
  };
  const auto prepared = [&] {
    Recordset count;
    EXPECT_TRUE(count.Open(*session, "SELECT count(*) AS n FROM pg_prepared_statements", true));
    return static_cast<int>(count.Read(0));
  };
  EXPECT_EQ(read("1,3"), "A1 A3 -note");
  EXPECT_EQ(read("2"), "A2 -note");
  EXPECT_EQ(read("-5,999"), "-note");
  EXPECT_EQ(prepared(), 1) << "one statement for every batch";
  // A statement the server forgot (a pooler between host and server drops them) is made again.
  session->Execute("DEALLOCATE ALL");
  EXPECT_EQ(read("3"), "A3 -note");
  EXPECT_EQ(read("1"), "A1 -note");
  EXPECT_EQ(prepared(), 1);

  db->Exec("ALTER TABLE \"Goods\" ADD COLUMN \"sNote_Gd\" text");
  EXPECT_EQ(read("1,2"), "A1 A2 +note");
  // Inside the read cursor's transaction (over another table: a cursor on the goods would keep
  // their table from changing) the cursor goes on after the batch.
  db->Exec(
      "INSERT INTO \"Sort\" (\"nID_Sort\", \"sName_Sort\", \"sGrade_Sort\") VALUES (1, 'a', ''), (2, 'b', '01'), (3, "
      "'c', '02')");
  ado::pg::Result first = session->OpenReadCursor("SELECT nID_Sort FROM [Sort] ORDER BY nID_Sort", 1);
  EXPECT_EQ(PQntuples(first.get()), 1);
  db->Exec("ALTER TABLE \"Goods\" DROP COLUMN \"sNote_Gd\"");
  EXPECT_EQ(read("3"), "A3 -note");
  EXPECT_EQ(PQntuples(session->FetchReadCursor(10).get()), 2);
  session->CloseReadCursor();
  // And inside the caller's transaction, which goes on too.
  session->Begin();
  db->Exec("ALTER TABLE \"Goods\" ADD COLUMN \"sNote_Gd\" text");
  EXPECT_EQ(read("2,3"), "A2 A3 +note");
  Recordset write;
  EXPECT_FALSE(write.Open(*session, "UPDATE Goods SET sUnit_Gd='箱' WHERE nID_Gd=3", false));
  session->Commit();
  EXPECT_EQ(db->Query("SELECT \"sUnit_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=3"), "箱");
  EXPECT_EQ(read("1"), "A1 +note");
}

// A batch sent ahead is answered while the caller goes on: the run of the same text takes that
// answer (the server ran it once); any other statement in between drops it, so that no run sees
// rows older than the statements before it; a batch that fails ahead fails as it would have,
// and the transaction around it goes on.
TEST_F(PgProviderTest, ABatchSentAheadIsTakenByItsOwnRunAndDroppedByAnyOther) {
  auto session = Connect();
  const auto batch = [](const char* keys) {
    return std::string("SELECT * FROM Goods WHERE nID_Gd = ANY('{") + keys + "}') ORDER BY nID_Gd";
  };
  const auto read = [&](const char* keys) {
    Recordset rows;
    EXPECT_TRUE(rows.Open(*session, batch(keys), false));
    std::string found;
    for (; !rows.AtEnd(); rows.MoveNext(session.get())) {
      const _variant_t spec = rows.Read(rows.ColumnNamed("sSpec_Gd"));
      found += std::string(static_cast<const char*>(_bstr_t(rows.Read(rows.ColumnNamed("sCode_Gd"))))) + ":" +
               (spec.IsNull() ? "-" : static_cast<const char*>(_bstr_t(spec))) + " ";
    }
    return found;
  };
  const auto executions = [&] {
    Recordset count;
    EXPECT_TRUE(
        count.Open(*session, "SELECT sum(generic_plans + custom_plans) AS n FROM pg_prepared_statements", true));
    return static_cast<int>(count.Read(0));
  };
  const std::string backend = PQgetvalue(session->Execute("SELECT pg_backend_pid()").get(), 0, 0);
  const auto serverGot = [&](const char* text) {  // the session's last statement, seen from outside
    for (int look = 0; look < 1000; ++look) {
      if (db->Query("SELECT query FROM pg_stat_activity WHERE pid = " + backend).find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  session->SendAhead(batch("1,3"));
  EXPECT_TRUE(serverGot("ANY($1)")) << "sent before its run";
  EXPECT_EQ(read("1,3"), "A1:M6 A3:W8 ");
  EXPECT_EQ(executions(), 1) << "the run took the answer sent ahead";

  session->SendAhead(batch("2"));
  Recordset write;
  EXPECT_FALSE(write.Open(*session, "UPDATE Goods SET sSpec_Gd='S2' WHERE nID_Gd=2", false));
  EXPECT_EQ(read("2"), "A2:S2 ") << "the answer from before the update is not shown";
  session->SendAhead(batch("2"));
  EXPECT_EQ(read("1"), "A1:M6 ") << "another batch's run";

  // Inside the read cursor's transaction.
  db->Exec(
      "INSERT INTO \"Sort\" (\"nID_Sort\", \"sName_Sort\", \"sGrade_Sort\") VALUES (1, 'a', ''), (2, 'b', '01'), (3, "
      "'c', '02')");
  ado::pg::Result first = session->OpenReadCursor("SELECT nID_Sort FROM [Sort] ORDER BY nID_Sort", 1);
  session->SendAhead(batch("3"));
  EXPECT_EQ(read("3"), "A3:W8 ");
  const std::string missing = "SELECT * FROM Nope WHERE nID = ANY('{1}')";
  session->SendAhead(missing);
  Recordset none;
  EXPECT_EQ(Code(Raised([&] { none.Open(*session, missing, true); })), static_cast<DWORD>(DB_E_NOTABLE));
  session->SendAhead(batch("1"));
  EXPECT_EQ(PQntuples(session->FetchReadCursor(10).get()), 2) << "the cursor goes on";
  session->SendAhead(batch("1"));
  session->CloseReadCursor();
  // And inside the caller's transaction; a batch still on its way when the session ends is dropped.
  session->Begin();
  session->SendAhead(batch("1,2"));
  EXPECT_EQ(read("1,2"), "A1:M6 A2:S2 ");
  session->Commit();
  session->SendAhead(batch("3"));
  session.reset();
}

// A host may run under a locale with a decimal comma: doubles still go to the server and come
// back with a point.
TEST_F(PgProviderTest, DoublesTravelWithAPointUnderACommaDecimalLocale) {
  db->Exec("CREATE TABLE \"Rates\" (\"nID\" bigint PRIMARY KEY, \"r\" float8); INSERT INTO \"Rates\" VALUES (1, 0.5)");
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
  auto session = Connect();
  Recordset rates;
  ASSERT_TRUE(rates.Open(*session, "SELECT * FROM Rates", false));
  const _variant_t read = rates.Read(rates.ColumnNamed("r"));
  rates.Put(rates.ColumnNamed("r"), 2.25);
  const auto written = [&] { rates.WritePending(session.get()); };
  EXPECT_NO_THROW(written());
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(read.DoubleValue(), 0.5);
  EXPECT_EQ(db->Query("SELECT \"r\" FROM \"Rates\""), "2.25");
}

TEST_F(PgProviderTest, ATransactionHoldsTheWriteLockUntilItEnds) {
  auto first = Connect();
  // The second session is sure to run into the lock, so a wait of 200 ms keeps the test short.
  auto second = Connect(200);
  first->Begin();
  // A nested Begin is refused but leaves the running transaction in place; the steps below still
  // work in it and commit it.
  EXPECT_EQ(Code(Raised([&] { first->Begin(); })), static_cast<DWORD>(XACT_E_XTIONEXISTS));
  const auto waited = Raised([&] { second->Begin(); });
  EXPECT_EQ(Code(waited), static_cast<DWORD>(E_FAIL));
  EXPECT_THAT(Description(waited), HasSubstr("lock timeout"));
  // A Begin that fails must leave the session outside a transaction, or the later Begin on it
  // would be refused.
  EXPECT_FALSE(second->InTransaction());
  // Readers never wait for a writer.
  Recordset read;
  EXPECT_TRUE(read.Open(*second, "SELECT * FROM Goods", true));
  EXPECT_EQ(read.RowCount(), 3u);

  // A failed statement inside the transaction undoes itself alone.
  Recordset bad;
  EXPECT_EQ(Code(Raised([&] { bad.Open(*first, "SELECT * FROM Nope", true); })), static_cast<DWORD>(DB_E_NOTABLE));
  Recordset goods;
  // After an error PostgreSQL by itself refuses further statements until a rollback, to a
  // savepoint or of the whole transaction. That this Open and the write after it succeed shows
  // that the failed one was undone alone.
  ASSERT_TRUE(goods.Open(*first, "SELECT * FROM Goods WHERE nID_Gd=3", false));
  goods.Put(goods.ColumnNamed("deUpperStock_Gd"), "100");
  goods.WritePending(first.get());
  // Query uses a connection of its own, so it sees committed data only.
  EXPECT_EQ(db->Query("SELECT \"deUpperStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=3"), "99.00") << "not before the commit";
  first->Commit();
  EXPECT_EQ(db->Query("SELECT \"deUpperStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=3"), "100.00");
  EXPECT_EQ(Code(Raised([&] { first->Commit(); })), static_cast<DWORD>(XACT_E_NOTRANSACTION));

  second->Begin();  // the lock is free again
  // A timeout of 0 means no waiting (on the server 0 would mean waiting for ever): the lock is
  // refused at once, although it comes free a moment later.
  auto third = Connect(0);
  // If the third session did wait, it would get the lock after two seconds and raise nothing, so
  // the check below would fail instead of hanging. The main thread leaves the second session alone
  // until the join.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    second->Rollback();
  });
  EXPECT_EQ(Code(Raised([&] { third->Begin(); })), static_cast<DWORD>(E_FAIL));
  // The check before this is an EXPECT, which does not return, so the join is reached even when it
  // fails; destroying a thread that was not joined would end the program.
  release.join();
  if (third->InTransaction()) third->Rollback();
}

TEST_F(PgProviderTest, ErrorsCarryTheServersMessage) {
  auto session = Connect();
  struct Case {
    const char* sql;
    HRESULT code;
    const char* message;
  } cases[] = {
      {"SELECT * FROM Nope", DB_E_NOTABLE, "relation \"Nope\" does not exist"},
      {"SELECT nope FROM Goods", DB_E_ERRORSINCOMMAND, "column \"nope\" does not exist"},
      {"SELEC 1", DB_E_ERRORSINCOMMAND, "syntax error"},
      {"SELECT 1; DROP TABLE Goods", DB_E_ERRORSINCOMMAND, "multiple commands"},
      {"   ", DB_E_NOCOMMAND, "no statement"},
      {"INSERT INTO Goods (nID_Gd) VALUES (1)", DB_E_INTEGRITYVIOLATION, "duplicate key"},
  };
  for (const Case& c : cases) {
    Recordset r;
    const auto e = Raised([&] { r.Open(*session, c.sql, true); });
    EXPECT_EQ(Code(e), static_cast<DWORD>(c.code)) << c.sql;
    EXPECT_THAT(Description(e), HasSubstr(c.message)) << c.sql;
  }
  // Still three rows: neither the DROP behind the semicolon nor the duplicate INSERT left a trace.
  EXPECT_EQ(db->Query("SELECT count(*) FROM \"Goods\""), "3");

  Session missing;
  // The connection string ends with the database's name, so the suffix turns it into the name of a
  // database that does not exist.
  const auto refused = Raised([&] { missing.Open(db->connectionString() + "_none", 5000); });
  EXPECT_EQ(Code(refused), static_cast<DWORD>(E_FAIL));
  EXPECT_THAT(Description(refused), HasSubstr("does not exist"));
  EXPECT_FALSE(missing.IsOpen());
}

}  // namespace
