// Server books: an SQLite book copied row for row (counts and checksum), the demo book readable
// through the provider as the module reads it, and a copy that never overwrites or half-writes.
#include "host/book/pg_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <libpq-fe.h>

#include "host/book/book_generator.h"
#include "host/book/pg_schema_mend.h"
#include "platform/ado/ado.h"
#include "platform/ado/collations.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/com/com_error.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own server database and temporary folder. db is optional so that it is
// created in SetUp, after the check for a server, and not while the fixture is constructed.
class PgBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    db.emplace();
    ASSERT_TRUE(db->ok());
  }
  // Counts through a separate SQLite connection, independent of the copying code. A failed query
  // gives "?", which no number turned into text can equal, so the comparison fails instead of
  // passing by accident.
  static std::string LiteCount(const std::string& path, const char* table) {
    sqlite3* lite = nullptr;
    sqlite3_open(path.c_str(), &lite);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(lite, (std::string("SELECT count(*) FROM [") + table + "]").c_str(), -1, &s, nullptr);
    std::string count = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "?";
    sqlite3_finalize(s);
    sqlite3_close(lite);
    return count;
  }
  std::optional<kvtest::ServerDatabase> db;
  kvtest::TempDir dir;
};

TEST_F(PgBookTest, ACopiedBookHoldsEveryRowOfTheEmbeddedOne) {
  const std::string path = dir.file("demo.db");
  ASSERT_TRUE(book::CreateDemoBook(path, nullptr));
  // A value beyond 10^13 keeps its cents only as an exact text; a quote, a tab and a backslash travel as they are.
  sqlite3* lite = nullptr;
  sqlite3_open(path.c_str(), &lite);
  // SQLite knows a collation only on the connection where it was registered, and a statement that
  // needs a missing one fails.
  ASSERT_EQ(ado::RegisterBookCollations(lite), SQLITE_OK);
  // The two equal Purview rows must both arrive: a copy that merged duplicates would miss the
  // count below. After C++ and SQL escaping, the text is a'b, a tab, c\d.
  ASSERT_EQ(sqlite3_exec(lite,
                         "UPDATE Goods SET deUpperStock_Gd='12345678901234.56', sSpec_Gd='a''b\tc\\d' WHERE nID_Gd=1;"
                         "INSERT INTO Purview VALUES (7, 3), (7, 3)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(lite);

  book::ServerCopyReport report;
  std::string error;
  ASSERT_TRUE(book::CopyBookToServer(path, db->connectionString(), &report, &error)) << error;
  EXPECT_EQ(std::to_string(report.goodsRows), LiteCount(path, "Goods"));
  EXPECT_EQ(std::to_string(report.sortRows), LiteCount(path, "Sort"));
  EXPECT_EQ(std::to_string(report.systemRows), LiteCount(path, "System"));
  EXPECT_EQ(std::to_string(report.purviewRows), LiteCount(path, "Purview"));
  EXPECT_EQ(report.checksum.size(), 16u);
  EXPECT_EQ(db->Query("SELECT \"deUpperStock_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "12345678901234.56");
  EXPECT_EQ(db->Query("SELECT \"sSpec_Gd\" FROM \"Goods\" WHERE \"nID_Gd\"=1"), "a'b\tc\\d");
  // A category added without an id gets the next one.
  db->Exec("INSERT INTO \"Sort\" (\"sName_Sort\", \"sGrade_Sort\") VALUES ('新', '99')");
  // The new row is left out of the maximum by its grade '99'. If the highest copied id were 80,
  // the new one would have to be 81, so the server's numbering must continue after the copied ids.
  EXPECT_EQ(db->Query("SELECT \"nID_Sort\" FROM \"Sort\" WHERE \"sGrade_Sort\"='99'"),
            std::to_string(std::stoll(db->Query("SELECT max(\"nID_Sort\") FROM \"Sort\" WHERE \"sGrade_Sort\"<>'99'")) + 1));

  // The module's queries read it as they read the embedded book.
  ado::pg::Session session;
  // Unlike the quoted SQL given to db->Query, the statements below use brackets and unquoted
  // mixed-case names. PostgreSQL itself rejects the brackets and folds such names to lower case,
  // so these reads also test the provider's translation.
  session.Open(db->connectionString(), 5000);
  ado::pg::Recordset system;
  ASSERT_TRUE(system.Open(session, "SELECT * FROM System WHERE sKey_Sys='DataVer'", true));
  EXPECT_EQ(static_cast<_bstr_t>(system.Read(system.ColumnNamed("sValue_Sys"))).Utf8(), book::kDataVersion);
  ado::pg::Recordset root;
  ASSERT_TRUE(root.Open(session, "SELECT * FROM [Sort] WHERE sGrade_Sort=''", true));
  EXPECT_EQ(static_cast<_bstr_t>(root.Read(root.ColumnNamed("sName_Sort"))).Utf8(), book::kRootSortName);
  ado::pg::Recordset branch;
  // LIKE '%' matches the root's empty grade but not NULL, which the left join gives for goods
  // without a category. Getting the full goods count therefore also shows that every copied goods
  // row still finds its category.
  ASSERT_TRUE(branch.Open(session,
                          "SELECT * FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd "
                          "WHERE sGrade_Sort LIKE '%' ORDER BY sName_Gd DESC",
                          true));
  EXPECT_EQ(std::to_string(branch.RowCount()), LiteCount(path, "Goods"));
}

// Clerks start on a book as soon as it is there; the writer's own check of the rows it sent must
// not take their first store for a fault of the copy.
TEST_F(PgBookTest, AClerksStoreDuringTheCheckIsNoFaultOfTheCopy) {
  const std::string path = dir.file("demo.db");
  ASSERT_TRUE(book::CreateDemoBook(path, nullptr));
  bool stored = false;
  const book::Progress clerk = [&](std::string_view step, long long, long long) {
    if (step != "checking the rows on the server") return;
    try {  // a clerk's store, as soon as the book can be seen
      db->Exec("UPDATE \"Goods\" SET \"deUpperStock_Gd\" = 77 WHERE \"nID_Gd\" = 1");
      stored = true;
    } catch (const std::runtime_error&) {
    }
  };
  std::string error;
  EXPECT_TRUE(book::CopyBookToServer(path, db->connectionString(), nullptr, &error, clerk)) << error;
  EXPECT_FALSE(stored) << "the book could be seen before its rows were checked";
}

TEST_F(PgBookTest, ACopyNeverOverwritesABookAndAFailedOneLeavesNothing) {
  const std::string path = dir.file("demo.db");
  ASSERT_TRUE(book::CreateDemoBook(path, nullptr));
  sqlite3* lite = nullptr;
  sqlite3_open(path.c_str(), &lite);
  ado::RegisterBookCollations(lite);  // the name index holds the category too
  ASSERT_EQ(sqlite3_exec(lite, "UPDATE Goods SET nSortID_Gd='x' WHERE nID_Gd=2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(lite);
  std::string error;
  EXPECT_FALSE(book::CopyBookToServer(path, db->connectionString(), nullptr, &error));
  EXPECT_THAT(error, HasSubstr("nSortID_Gd"));
  EXPECT_EQ(db->Query("SELECT count(*) FROM pg_class WHERE relname IN ('Goods', 'Sort', 'System', 'Purview')"), "0");

  book::ServerCopyReport report;
  ASSERT_TRUE(book::CreateScaleServerBook(db->connectionString(), 50, 500, &report, &error)) << error;
  EXPECT_EQ(report.goodsRows, 500);
  EXPECT_EQ(report.sortRows, 50);
  EXPECT_FALSE(book::CreateDemoServerBook(db->connectionString(), nullptr, &error));
  EXPECT_THAT(error, HasSubstr("never overwritten"));
  EXPECT_EQ(db->Query("SELECT count(*) FROM \"Goods\""), "500");
}

}  // namespace

namespace {

// A book as the previous version wrote it: identity keys, plain ascending indexes, no gbk_key.
constexpr const char* kOlderBook = R"(
CREATE COLLATION "GBK" FROM "C";
CREATE TABLE "System" ("sKey_Sys" text, "sValue_Sys" text);
CREATE TABLE "Purview" ("nOpID_Pur" bigint, "nType_Pur" bigint);
CREATE TABLE "Sort" ("nID_Sort" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "sName_Sort" text, "sGrade_Sort" text);
CREATE TABLE "Goods" ("nID_Gd" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "nSortID_Gd" bigint,
  "sCode_Gd" text, "sName_Gd" text COLLATE "GBK", "sSpec_Gd" text COLLATE "GBK", "sUnit_Gd" text,
  "deInPrice_Gd" numeric(18,2), "deOutPrice_Gd" numeric(18,2), "deLowerStock_Gd" numeric(18,2), "deUpperStock_Gd" numeric(18,2));
CREATE INDEX "Goods_Code" ON "Goods" ("sCode_Gd");
CREATE INDEX "Goods_Name" ON "Goods" ("sName_Gd");
INSERT INTO "Sort" ("sName_Sort", "sGrade_Sort") VALUES ('all', ''), ('tools', '01');
INSERT INTO "Goods" ("nSortID_Gd", "sCode_Gd", "sName_Gd") VALUES (2, 'A1', 'Bolt'), (2, 'A2', NULL);
)";

TEST_F(PgBookTest, AnOlderBookIsMendedAndLosesNothing) {
  db->Exec(kOlderBook);
  ado::pg::Session session;
  session.Open(db->connectionString(), 5000);
  ado::pg::Recordset r;
  // The fault of the older book: an id written by hand, then an insert without one.
  r.Open(session, "INSERT INTO [Sort](nID_Sort, sName_Sort, sGrade_Sort) VALUES (3, 'by hand', '02')", false);
  try {
    r.Open(session, "INSERT INTO [Sort](sName_Sort, sGrade_Sort) VALUES ('next', '03')", false);
    ADD_FAILURE() << "the older book took the next id";
  } catch (const _com_error& e) {
    EXPECT_EQ(static_cast<DWORD>(e.Error()), static_cast<DWORD>(DB_E_INTEGRITYVIOLATION));
  }

  std::string error;
  ASSERT_EQ(book::MendServerBook(db->connectionString(), &error), book::MendResult::Mended) << error;
  EXPECT_EQ(book::MendServerBook(db->connectionString(), &error), book::MendResult::Current);
  EXPECT_EQ(db->Query("SELECT count(*) || ' ' || string_agg(\"sGrade_Sort\", ',' ORDER BY \"nID_Sort\") FROM \"Sort\""),
            "3 ,01,02");
  EXPECT_EQ(db->Query("SELECT count(*) FROM \"Goods\""), "2");
  EXPECT_EQ(
      db->Query("SELECT string_agg(indexrelid::regclass::text, ',' ORDER BY indexrelid::regclass::text) FROM pg_index "
                "WHERE indrelid = '\"Goods\"'::regclass AND NOT indisprimary"),
      "\"Goods_CodeList\",\"Goods_CodeWords\",\"Goods_NameChars\",\"Goods_NameList\",\"Goods_SpecChars\","
      "\"Goods_SpecList\"")
      << "the plain ascending indexes replaced";
  ado::pg::Session after;
  after.Open(db->connectionString(), 5000);
  r.Open(after, "INSERT INTO [Sort](sName_Sort, sGrade_Sort) VALUES ('next', '03')", false);
  r.Open(after, "INSERT INTO Goods (sCode_Gd) VALUES ('A3')", false);
  EXPECT_EQ(db->Query("SELECT \"nID_Sort\" FROM \"Sort\" WHERE \"sGrade_Sort\" = '03'"), "4");
  EXPECT_EQ(db->Query("SELECT \"nID_Gd\" FROM \"Goods\" WHERE \"sCode_Gd\" = 'A3'"), "3");

  // A database that holds no book is left alone.
  kvtest::ServerDatabase empty;
  EXPECT_EQ(book::MendServerBook(empty.connectionString(), &error), book::MendResult::NoBook);
  EXPECT_EQ(empty.Query("SELECT count(*) FROM pg_proc WHERE proname = 'gbk_key'"), "0");
}

// Every order and keyword search of the goods list, as the data layer sends it, is an index read.
TEST_F(PgBookTest, IndexesServeEveryOrderAndSearchOfTheGoodsList) {
  ASSERT_TRUE(book::CreateDemoServerBook(db->connectionString(), nullptr, nullptr));
  ado::pg::Session session;
  session.Open(db->connectionString(), 5000);
  // The statistics and the visibility of the new book settled now, so that the server's own
  // vacuum does not change the plans between two cases.
  session.Execute("VACUUM ANALYZE");
  session.Execute("SET enable_seqscan = off");
  // The goods list's keys queries: a branch, a search, each in an order and then by id.
  const std::string branch =
      "SELECT Goods.nID_Gd FROM Goods INNER JOIN [Sort] ON Goods.nSortID_Gd=[Sort].nID_Sort WHERE sGrade_Sort LIKE '%'";
  const std::string search = "SELECT Goods.nID_Gd FROM Goods LEFT JOIN [Sort] ON [Sort].nID_Sort=[Goods].nSortID_Gd";
  struct Case {
    std::string sql;
    const char* index;
  } cases[] = {
      {branch + " ORDER BY sCode_Gd, Goods.nID_Gd", "Index Only Scan using \"Goods_CodeList\""},
      {branch + " ORDER BY sCode_Gd DESC, Goods.nID_Gd DESC", "Index Only Scan Backward using \"Goods_CodeList\""},
      {branch + " ORDER BY sName_Gd, Goods.nID_Gd", "Index Only Scan using \"Goods_NameList\""},
      {branch + " ORDER BY sName_Gd DESC, Goods.nID_Gd DESC", "Index Only Scan Backward using \"Goods_NameList\""},
      {branch + " ORDER BY sSpec_Gd, Goods.nID_Gd", "Index Only Scan using \"Goods_SpecList\""},
      {search + " WHERE sName_Gd LIKE '%螺%' ORDER BY sCode_Gd, Goods.nID_Gd",
       "Index Only Scan using \"Goods_CodeList\""},
      {search + " WHERE sCode_Gd LIKE '%A10%'", "Goods_CodeWords"},
      {search + " WHERE sName_Gd LIKE '%螺栓%'", "Goods_NameChars"},
      {search + " WHERE sSpec_Gd LIKE '%M6%'", "Goods_SpecChars"},
  };
  for (const Case& c : cases) {
    // The small demo book is read as a large one would be: an ordered list by walking its order
    // index, a search without an order by the index that serves its condition.
    const bool ordered = c.sql.find("ORDER BY") != std::string::npos;
    session.Execute(ordered ? "SET enable_indexscan = on" : "SET enable_indexscan = off");
    session.Execute(ordered ? "SET enable_bitmapscan = off" : "SET enable_bitmapscan = on");
    const std::string translated = ado::pg::TranslateSql(c.sql, session.GetCatalog());
    ado::pg::Result plan = session.Execute("EXPLAIN " + translated);
    std::string text;
    for (int row = 0; row < PQntuples(plan.get()); ++row) text += std::string(PQgetvalue(plan.get(), row, 0)) + "\n";
    EXPECT_THAT(text, HasSubstr(c.index)) << translated;
    EXPECT_THAT(text, Not(HasSubstr("search_chars("))) << "the characters are taken in line, not by a call a row";
    if (ordered) {
      EXPECT_THAT(text, Not(HasSubstr("Sort Key"))) << translated;
    }
  }
}

TEST_F(PgBookTest, TheCharacterConditionKeepsEveryGoodsItemTheKeywordFinds) {
  ASSERT_TRUE(book::CreateDemoServerBook(db->connectionString(), nullptr, nullptr));
  // Names with mixed-case letters, the wildcards and a quote, characters code page 936 lacks,
  // an empty name and none.
  db->Exec(
      "INSERT INTO \"Goods\" (\"nID_Gd\", \"sName_Gd\") VALUES (9001, 'Ab_号'), (9002, 'x%''Y'), (9003, '€ 😀号'),"
      " (9004, ''), (9005, NULL), (9006, 'AB号号')");
  ado::pg::Session session;
  session.Open(db->connectionString(), 5000);
  ASSERT_TRUE(session.GetCatalog().searchChars);
  ado::pg::Catalog plain = session.GetCatalog();
  plain.searchChars = false;
  auto ids = [&](const std::string& sql) {
    ado::pg::Result r = session.Execute(sql);
    std::string list;
    for (int row = 0; row < PQntuples(r.get()); ++row) list += std::string(PQgetvalue(r.get(), row, 0)) + " ";
    return list;
  };
  const struct {
    const char* pattern;
    const char* ids;  // of the goods above
  } cases[] = {
      {"%ab%", "9001 9006 "},
      {"%b\\_%", ""},
      {"%b_号%", "9001 9006 "},
      {"%''y", "9002 "},
      {"%x%''%", "9002 "},
      {"%😀%", "9003 "},
      {"%€ %号", "9003 "},
      {"号号", ""},
      {"%号号%", "9006 "},
      {"%号%", "9001 9003 9006 "},
      {"%A%", "9001 9006 "},
      {"%y%", "9002 "},
      {"%_%", "9001 9002 9003 9006 "},
      {"%", "9001 9002 9003 9004 9006 "},
  };
  for (const auto& c : cases) {
    const std::string sql = std::string("SELECT Goods.nID_Gd FROM Goods WHERE sName_Gd LIKE '") + c.pattern +
                            "' AND nID_Gd > 9000 ORDER BY nID_Gd";
    const std::string served = ado::pg::TranslateSql(sql, session.GetCatalog());
    EXPECT_EQ(ids(served), c.ids) << served;
    EXPECT_EQ(ids(ado::pg::TranslateSql(sql, plain)), c.ids) << c.pattern;
  }
}

}  // namespace
