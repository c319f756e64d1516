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
            " 'Pin' || (i % 7) END, CASE WHEN i % 5 = 0 THEN NULL ELSE 'S' || (i % 4) END FROM n;"
            "CREATE INDEX Goods_Name ON Goods (sName_Gd, nID_Gd); CREATE INDEX Goods_Spec ON Goods (sSpec_Gd, nID_Gd)");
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
    bool walkedOver10;    // with at most 10 rows sorted by the engine
    bool walkedOver5000;  // with at most 5,000
  } cases[] = {
      // The engine's own plan walks the name index: walked here alike.
      {"sName_Gd LIKE 'bolt%'", "sName_Gd, Goods.nID_Gd", true, true},
      {"sName_Gd LIKE 'nothing%'", "sName_Gd, Goods.nID_Gd", true, true},
      {"sSpec_Gd LIKE 'S%' OR sSpec_Gd IS NULL", "sSpec_Gd, Goods.nID_Gd", true, true},  // NULLs too
      // The engine's plan finds the rows by id and sorts them: sorted while they are few.
      {"Goods.nID_Gd BETWEEN 100 AND 1100", "sSpec_Gd DESC, Goods.nID_Gd DESC", true, false},
      {"Goods.nID_Gd BETWEEN 100 AND 105", "sSpec_Gd, Goods.nID_Gd", false, false},
      // No index serves the order: never walked, the walk would sort every row first.
      {"sName_Gd = 'Bolt'", "deLowerStock_Gd, Goods.nID_Gd", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " ORDER BY " + c.order);
    const std::vector<long> expected = Expected(c.condition, c.order);
    for (const auto& [sortLimit, walks] :
         {std::pair{std::size_t{10}, c.walkedOver10}, {std::size_t{5000}, c.walkedOver5000}}) {
      opened.clear();
      EXPECT_EQ(AllKeys(c.condition, c.order, sortLimit, 7), expected);
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].starts_with("SELECT Goods.nID_Gd, ("), walks) << opened[0];
    }
  }
  // A bound of 0 walks without counting first.
  EXPECT_EQ(AllKeys("Goods.nID_Gd BETWEEN 100 AND 105", "sName_Gd, Goods.nID_Gd", 0),
            Expected("Goods.nID_Gd BETWEEN 100 AND 105", "sName_Gd, Goods.nID_Gd"));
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
