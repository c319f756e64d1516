// A book file an older version wrote is brought to the schema's indexes by the owner's step and
// the host's open; nothing else of it changes, and a file that cannot be changed is left alone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/book/book_schema.h"
#include "tests/support/book_file.h"

namespace book_test {
namespace {

std::string IndexSql(const kvtest::BookFile& book, const char* name) {
  return book.Query(std::string("SELECT sql FROM sqlite_master WHERE name='") + name + "'");
}

TEST(BookIndexMendTest, AnOlderBookGainsTheListIndexesAndLosesNothing) {
  kvtest::BookFile book(kvtest::BookFile::Content::Demo);
  book.Exec(
      "DROP INDEX Goods_Code; CREATE INDEX Goods_Code ON Goods (sCode_Gd);"
      "DROP INDEX Goods_Name; CREATE INDEX Goods_Name ON Goods (sName_Gd);"
      "DROP INDEX Goods_Spec");
  const char* everything = "SELECT group_concat(nID_Gd || sCode_Gd || sName_Gd || nSortID_Gd, ',') FROM Goods";
  const std::string rows = book.Query(everything);
  std::string error;
  EXPECT_EQ(book::MendBookIndexes(book.path(), 1000, &error), book::MendResult::Mended) << error;
  EXPECT_EQ(IndexSql(book, "Goods_Code"),
            "CREATE INDEX Goods_Code ON Goods (sCode_Gd, nID_Gd, nSortID_Gd, sName_Gd, sSpec_Gd)");
  EXPECT_EQ(IndexSql(book, "Goods_Name"), "CREATE INDEX Goods_Name ON Goods (sName_Gd, nID_Gd, nSortID_Gd)");
  EXPECT_EQ(IndexSql(book, "Goods_Spec"), "CREATE INDEX Goods_Spec ON Goods (sSpec_Gd, nID_Gd, nSortID_Gd)");
  EXPECT_EQ(IndexSql(book, "Goods_SortID"), "CREATE INDEX Goods_SortID ON Goods (nSortID_Gd, sCode_Gd)");
  EXPECT_EQ(book.Query("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(book.Query("SELECT stat FROM sqlite_stat1 WHERE idx = 'Goods_Code'"), "1000000 1 1 1 1 1");
  EXPECT_EQ(book.Query("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'Goods'"), "4");
  EXPECT_EQ(book.Query(everything), rows);
  EXPECT_EQ(book::MendBookIndexes(book.path(), 1000, &error), book::MendResult::Current) << error;
}

TEST(BookIndexMendTest, AFileThatCannotBeChangedIsLeftAsItIs) {
  kvtest::BookFile bare(kvtest::BookFile::Content::Bare);  // an SQLite file without tables
  const std::string pipe = bare.dir().file("pipe.kvb");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {bare.path(), pipe, bare.dir().file("missing.kvb"), bare.dir().path()}) {
    std::string error;
    EXPECT_EQ(book::MendBookIndexes(path, 100, &error), book::MendResult::Refused) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(bare.dir().file("missing.kvb")));
  EXPECT_EQ(bare.Query("SELECT COUNT(*) FROM sqlite_master"), "0");

  // A current book is only read, even while another writer holds it; one that needs a change is
  // not waited on past the given time.
  kvtest::BookFile book(kvtest::BookFile::Content::Demo);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(book.path().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string error;
  EXPECT_EQ(book::MendBookIndexes(book.path(), 50, &error), book::MendResult::Current) << error;
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  book.Exec("DROP INDEX Goods_Code; CREATE INDEX Goods_Code ON Goods (sCode_Gd)");
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(book::MendBookIndexes(book.path(), 50, &error), book::MendResult::Refused);
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(IndexSql(book, "Goods_Code"), "CREATE INDEX Goods_Code ON Goods (sCode_Gd)");
}

}  // namespace
}  // namespace book_test
