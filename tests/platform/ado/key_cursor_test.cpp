// The key cursor over a book file: the keys of an ordered query in slices, the condition
// filtered by the engine for few rows and walked row by row for many, and slices that end at
// their deadline even while no row meets the condition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/key_cursor.h"
#include "platform/ado/open_observer.h"
#include "tests/platform/ado/ado_fixture.h"

namespace adotest {
namespace {

class KeyCursorTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    // 2,000 more goods: every third one a bolt, names with ties, some specifications NULL.
    ExecSql(path,
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 2009)"
            " INSERT INTO Goods (nID_Gd, sName_Gd, sSpec_Gd) SELECT i, CASE WHEN i % 3 = 0 THEN 'Bolt' ELSE"
            " 'Pin' || (i % 7) END, CASE WHEN i % 5 = 0 THEN NULL ELSE 'S' || (i % 4) END FROM n");
    connection = Connect();
    ado::SetOpenObserver([this](const ado::OpenCall& call) { opened.push_back(call.sourceUtf8); });
  }
  void TearDown() override { ado::SetOpenObserver(nullptr); }

  // Every key of an ordered open, read in slices of `slice` keys.
  std::vector<long> AllKeys(const char* condition, const char* order, std::size_t sortLimit, std::size_t slice = 100) {
    ado::KeyCursor cursor;
    cursor.OpenOrdered(connection.GetInterfacePtr(), "Goods.nID_Gd", "FROM Goods", condition, order, sortLimit);
    std::vector<long> keys;
    while (cursor.Next(keys, slice, ado::KeyCursor::Clock::time_point::max())) {
    }
    EXPECT_FALSE(cursor.IsOpen());
    return keys;
  }
  std::vector<long> Expected(const std::string& condition, const std::string& order) {
    std::vector<long> keys;
    _RecordsetPtr set =
        Query(connection, ("SELECT nID_Gd FROM Goods WHERE " + condition + " ORDER BY " + order).c_str());
    for (; !set->IsEOF(); set->MoveNext()) keys.push_back(set->GetCollect(0L));
    return keys;
  }

  _ConnectionPtr connection;
  std::vector<std::string> opened;
};

TEST_F(KeyCursorTest, FewRowsAreFilteredAndManyWalkedWithTheSameKeysInOrder) {
  struct Case {
    const char* condition;
    const char* order;
  } cases[] = {
      {"sName_Gd LIKE 'bolt%'", "sName_Gd, Goods.nID_Gd"},
      {"sSpec_Gd LIKE 'S1%'", "sSpec_Gd DESC, Goods.nID_Gd DESC"},
      {"sSpec_Gd LIKE 'S%' OR sSpec_Gd IS NULL", "sSpec_Gd, Goods.nID_Gd"},  // NULLs and non-matches alike
      {"sName_Gd LIKE 'nothing%'", "sName_Gd, Goods.nID_Gd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const std::vector<long> expected = Expected(c.condition, c.order);
    opened.clear();
    EXPECT_EQ(AllKeys(c.condition, c.order, 5000), expected);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(opened[0].starts_with("SELECT Goods.nID_Gd, (")) << "filtered: " << opened[0];
    opened.clear();
    EXPECT_EQ(AllKeys(c.condition, c.order, 10, 7), expected);
    ASSERT_EQ(opened.size(), 1u);
    const bool walked = opened[0].starts_with("SELECT Goods.nID_Gd, (");
    EXPECT_EQ(walked, expected.size() > 10) << opened[0];
  }
  // A bound of 0 walks without counting first.
  EXPECT_EQ(AllKeys("sName_Gd = 'Bolt'", "Goods.nID_Gd", 0), Expected("sName_Gd = 'Bolt'", "Goods.nID_Gd"));
}

TEST_F(KeyCursorTest, AWalkEndsItsSliceAtTheDeadlineWhileNoRowMeetsTheCondition) {
  // The one bolt of the walk is the last goods item in name order: the 20,000 rows before it all
  // fail.
  ExecSql(path,
          "WITH RECURSIVE n(i) AS (SELECT 3000 UNION ALL SELECT i + 1 FROM n WHERE i < 22999)"
          " INSERT INTO Goods (nID_Gd, sName_Gd) SELECT i, 'Pin' FROM n;"
          "UPDATE Goods SET sName_Gd = 'Zinc bolt' WHERE nID_Gd = 2009");
  ado::KeyCursor cursor;
  cursor.OpenOrdered(connection.GetInterfacePtr(), "Goods.nID_Gd", "FROM Goods", "sName_Gd LIKE 'zinc%'",
                     "sName_Gd, Goods.nID_Gd", 0);
  std::vector<long> keys;
  int slices = 0;
  const auto past = ado::KeyCursor::Clock::now();
  while (cursor.Next(keys, 10, past)) ++slices;
  EXPECT_EQ(keys, std::vector<long>{2009});
  // Each slice stepped a few runs of rows and gave the loop back: many slices, not one.
  EXPECT_GT(slices, 5);
}

TEST_F(KeyCursorTest, AnOpenCursorAndAFaultyConditionRaise) {
  ado::KeyCursor cursor;
  cursor.OpenOrdered(connection.GetInterfacePtr(), "Goods.nID_Gd", "FROM Goods", "1", "Goods.nID_Gd", 0);
  EXPECT_EQ(Code(Raised([&] {
              cursor.OpenOrdered(connection.GetInterfacePtr(), "Goods.nID_Gd", "FROM Goods", "1", "Goods.nID_Gd", 0);
            })),
            static_cast<DWORD>(AdoError(adErrObjectOpen)));
  cursor.Close();
  for (const std::size_t sortLimit : {std::size_t{0}, std::size_t{10}}) {
    EXPECT_NE(Description(Raised([&] {
                cursor.OpenOrdered(connection.GetInterfacePtr(), "Goods.nID_Gd", "FROM Goods", "no_such_column = 1",
                                   "Goods.nID_Gd", sortLimit);
              })).find("no_such_column"),
              std::string::npos);
    EXPECT_FALSE(cursor.IsOpen());
  }
}

}  // namespace
}  // namespace adotest
