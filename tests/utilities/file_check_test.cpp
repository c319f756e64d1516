/*
 * Checks which files are taken as account books, by rewriting the System rows and comparing the
 * result, the version and the message shown. Each case has its own book, connection and message
 * log, so nothing carries over. A missing System table is a database error instead of a refusal,
 * so it is checked as a death test.
 */
#include <gtest/gtest.h>

#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "tests/support/message_log.h"
#include "utilities/ff.h"

namespace {

using kvtest::BookFile;

constexpr const char* kNotBook = "非帐簿文件。";
constexpr const char* kBadVersion = "无法识别的数据文件版本。";

// Both values are compared as text, whatever their stored type: the number 201001 has six
// characters and passes, 20100 has five and doesn't. The real 2008.5 passes too, and its number
// ends at the point. In '20™8.1' the odd character becomes one "?", so the length stays six and
// reading stops after 20.
TEST(DbTestAndGetVer, AcceptsOrRefusesByTheSystemRows) {
  struct Case {
    const char* name;
    const char* systemRows;  // VALUES of System after the table is emptied
    int result;
    int version;  // expected version; 77 means unchanged
    const char* message;  // nullptr: none
  } cases[] = {
      {"account book", "('DataName','Kornval'),('DataVer','123456')", 1, 123456, nullptr},
      {"version with a point", "('DataName','Kornval'),('DataVer','2008.1')", 1, 2008, nullptr},
      {"six letters", "('DataName','Kornval'),('DataVer','abcdef')", 1, 0, nullptr},
      {"negative", "('DataName','Kornval'),('DataVer','-12345')", 1, -12345, nullptr},
      {"stored as a number", "('DataName','Kornval'),('DataVer',201001)", 1, 201001, nullptr},
      {"stored as a real", "('DataName','Kornval'),('DataVer',2008.5)", 1, 2008, nullptr},
      {"stored as a number of five digits", "('DataName','Kornval'),('DataVer',20100)", 0, 77, kBadVersion},
      // Text GBK lacks is read as "?", one per character: refused or read, never the end of the host.
      {"tag with a character GBK lacks", "('DataName','Kornval®'),('DataVer','123456')", 0, 77, kNotBook},
      {"version with a character GBK lacks", "('DataName','Kornval'),('DataVer','20™8.1')", 1, 20, nullptr},
      {"five characters", "('DataName','Kornval'),('DataVer','12345')", 0, 77, kBadVersion},
      {"seven characters", "('DataName','Kornval'),('DataVer','1234567')", 0, 77, kBadVersion},
      {"letter case differs", "('DataName','kornval'),('DataVer','123456')", 0, 77, kNotBook},
      {"no tag row", "('DataVer','123456')", 0, 77, kNotBook},
      {"tag NULL", "('DataName',NULL),('DataVer','123456')", 0, 77, kNotBook},
      {"no version row", "('DataName','Kornval')", 0, 77, kNotBook},
      {"version NULL", "('DataName','Kornval'),('DataVer',NULL)", 0, 77, kNotBook},
      {"only the first tag row counts", "('DataName','Kornval'),('DataName','Other'),('DataVer','123456')", 1,
       123456, nullptr},
      {"first tag row wrong", "('DataName','Other'),('DataName','Kornval'),('DataVer','123456')", 0, 77, kNotBook},
  };
  for (const Case& c : cases) {
    BookFile book;
    // The rows the book starts with are removed first, because only the first row found for a key
    // is read and a leftover one could hide the row under test.
    book.Exec(std::string("DELETE FROM System; INSERT INTO System(sKey_Sys, sValue_Sys) VALUES ") + c.systemRows);
    _ConnectionPtr connection = kvtest::Connect(book.path());
    // Must exist before the call, so that the refusal's message is recorded in it.
    kvtest::MessageLog log;
    int version = 77;
    EXPECT_EQ(FF::DbTestAndGetVer(connection, version), c.result) << c.name;
    EXPECT_EQ(version, c.version) << c.name;
    if (c.message) {
      // An ASSERT, because the next lines read shown[0], which doesn't exist when no message came.
      // It also requires that a refusal shows one message and not two.
      ASSERT_EQ(log.shown.size(), 1u) << c.name;
      EXPECT_EQ(log.shown[0].text, c.message) << c.name;
      // 0x10 is MB_ICONSTOP.
      EXPECT_EQ(log.shown[0].type, 0x10u) << c.name;
    } else {
      EXPECT_TRUE(log.shown.empty()) << c.name;
    }
  }
}

TEST(DbTestAndGetVerDeathTest, BookWithoutSystemEndsTheProcessWithTheErrorText) {
  BookFile book(BookFile::Content::Bare);
  // The connection is opened inside the statement, so it belongs to the child process that is to
  // end. The pattern is matched against what that process writes to standard error.
  EXPECT_EXIT(
      {
        _ConnectionPtr connection = kvtest::Connect(book.path());
        int version = 0;
        FF::DbTestAndGetVer(connection, version);
      },
      ::testing::ExitedWithCode(1), "IDispatch error #3127\r\n\r\n.*no such table: System");
}

}  // namespace
