// Server books: an SQLite book copied row for row (counts and checksum), the demo book readable
// through the provider as the module reads it, and a copy that never overwrites or half-writes.
#include "host/book/pg_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/book/book_generator.h"
#include "platform/ado/collations.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;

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

TEST_F(PgBookTest, ACopyNeverOverwritesABookAndAFailedOneLeavesNothing) {
  const std::string path = dir.file("demo.db");
  ASSERT_TRUE(book::CreateDemoBook(path, nullptr));
  sqlite3* lite = nullptr;
  sqlite3_open(path.c_str(), &lite);
  // An ordinary SQLite column type is only a preference, so the text 'x' can be stored in an id
  // column. The copy then meets a value it has to refuse, and the error must name the column.
  sqlite3_exec(lite, "UPDATE Goods SET nSortID_Gd='x' WHERE nID_Gd=2", nullptr, nullptr, nullptr);
  sqlite3_close(lite);
  std::string error;
  EXPECT_FALSE(book::CopyBookToServer(path, db->connectionString(), nullptr, &error));
  EXPECT_THAT(error, HasSubstr("nSortID_Gd"));
  // Looks for the tables themselves, not for rows: empty tables left behind would also fail here.
  EXPECT_EQ(db->Query("SELECT count(*) FROM pg_class WHERE relname IN ('Goods', 'Sort', 'System', 'Purview')"), "0");

  book::ServerCopyReport report;
  // This uses the same database on purpose: creating a book succeeds only if the failed copy left
  // nothing in its way.
  ASSERT_TRUE(book::CreateScaleServerBook(db->connectionString(), 50, 500, &report, &error)) << error;
  EXPECT_EQ(report.goodsRows, 500);
  EXPECT_EQ(report.sortRows, 50);
  EXPECT_FALSE(book::CreateDemoServerBook(db->connectionString(), nullptr, &error));
  EXPECT_THAT(error, HasSubstr("never overwritten"));
  // Still 500 rows, so the refused demo book neither replaced nor added any goods.
  EXPECT_EQ(db->Query("SELECT count(*) FROM \"Goods\""), "500");
}

}  // namespace
