/*
 * Checks the rights lookup against the rows of Purview, including an empty table and a missing
 * one. An empty table means no right, while a missing table ends the process.
 */
#include <gtest/gtest.h>

#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "utilities/ff.h"

namespace {

// The duplicate (5,7) still counts as held, since one row is enough. The pair 12/3 catches swapped
// columns, and 9/4 and -3/12 catch a lost minus sign.
TEST(IsPurview, AnOperatorHoldsARightWhenARowCarriesBoth) {
  kvtest::BookFile book;
  book.Exec("INSERT INTO Purview(nOpID_Pur, nType_Pur) VALUES (3,12),(5,7),(5,7),(9,-4)");
  _ConnectionPtr connection = kvtest::Connect(book.path());
  struct Case {
    int op;
    short right;
    bool holds;
  } cases[] = {
      {3, 12, true}, {3, 13, false}, {12, 3, false}, {5, 7, true}, {9, -4, true}, {9, 4, false}, {-3, 12, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FF::IsPurview(connection, c.op, c.right), c.holds) << c.op << "/" << c.right;
}

// Operator 0 and right 0 get no special treatment: without a row the answer is false.
TEST(IsPurview, EmptyTableHoldsNothing) {
  kvtest::BookFile book;
  _ConnectionPtr connection = kvtest::Connect(book.path());
  EXPECT_FALSE(FF::IsPurview(connection, 0, 0));
  EXPECT_FALSE(FF::IsPurview(connection, 1, 1));
}

TEST(IsPurviewDeathTest, MissingTableEndsTheProcess) {
  kvtest::BookFile book(kvtest::BookFile::Content::Bare);
  EXPECT_EXIT(
      {
        _ConnectionPtr connection = kvtest::Connect(book.path());
        FF::IsPurview(connection, 1, 1);
      },
      ::testing::ExitedWithCode(1), "no such table: Purview");
}

}  // namespace
