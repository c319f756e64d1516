// The goods list: what a category selection lists, the query that reaches SQLite, the
// ordering by title clicks, exclusions, and the texts of every column.
#include <gtest/gtest.h>

#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::GoodsGrid;
using kvtest::Ids;
using kvtest::SqlTrace;

class SelectGoodsListTest : public kvtest::SelectGoodsTest {
 protected:
  // The last goods query, with its base part cut off: what follows the condition.
  static std::string LastQuery() {
    const auto queries = SqlTrace::GoodsQueries();
    return queries.empty() ? "<none>" : queries.back();
  }
  static std::string LastOrdering() {
    const std::string sql = LastQuery();
    const size_t at = sql.find(" ORDER BY ");
    // The blank before ORDER BY is kept, so expected texts must start with it too.
    return at == std::string::npos ? "<none>" : sql.substr(at);
  }
};

struct BranchCase {
  const char* name;
  long sortId;
  std::vector<long> ids;  // ordered by code ascending
};

// A branch is found by the start of the category code: '01' also covers '0101', so category 2
// lists goods 3 of its own and goods 1 and 2 of category 3. The empty code of the root covers
// every category.
TEST_F(SelectGoodsListTest, ACategoryListsItsWholeBranch) {
  const BranchCase cases[] = {
      {"RootListsGoodsWithAnExistingCategory", 1, {1, 2, 3, 4, 5}},  // goods 6 has no category row
      {"CategoryWithChildren", 2, {1, 2, 3}},
      {"Leaf", 3, {1, 2}},
      {"CodeWithAQuote", 5, {5}},
      {"LeafOfTheFirstLevel", 4, {4}},
  };
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    // All cases share one dialog, so each selection must also replace the list of the one before.
    for (const BranchCase& c : cases) {
      SCOPED_TRACE(c.name);
      kvtest::SelectCategory(dialog, c.sortId);
      EXPECT_EQ(Ids(GoodsGrid(dialog)), c.ids);
    }
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsListTest, TheBranchQueryQuotesTheCodeAndOrdersByTheStoredField) {
  // Written before the dialog exists, so that the stored ordering is there when it opens.
  WriteSettings("[SelectGoods]\r\nOrderField=Name\r\nOrderAsc=0\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 5);
    // The code 0' must arrive with its quote doubled, or it would end the literal early. The
    // descending direction applies to the key and to the id that breaks ties.
    EXPECT_EQ(LastQuery(),
              "SELECT Goods.nID_Gd FROM Goods INNER JOIN [Sort] ON Goods.nSortID_Gd=[Sort].nID_Sort "
              "WHERE sGrade_Sort LIKE '0''%' ORDER BY sName_Gd DESC, Goods.nID_Gd DESC");
    kvtest::SelectCategory(dialog, 1);
    // Only the condition is compared, which SplitKeysQuery finds in either form of the query. The
    // root's empty code leaves just the wildcard.
    EXPECT_EQ(kvtest::SplitKeysQuery(LastQuery()).condition, "sGrade_Sort LIKE '%'") << LastQuery();
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsListTest, RowsCarryEveryColumnOfTheGoods) {
  // Adds an empty purchase price to the empty sale price that goods 4 already has, so both price
  // columns are seen blank and not as 0.00.
  book.Exec("UPDATE Goods SET deInPrice_Gd = NULL WHERE nID_Gd = 3");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::Search(dialog, "G00", 0);  // the search keeps goods without a category, category empty
    // Also fixes the number format: two decimals and a thousands separator, so 1234.5 shows as
    // 1,234.50.
    EXPECT_EQ(kvtest::Rows(GoodsGrid(dialog)), (std::vector<std::string>{
                                                   "1 G001 高筋面粉 25kg 面粉 袋 120.50 150.00",
                                                   "2 G002 粗粮面粉 10kg 面粉 袋 110.00 140.00",
                                                   "3 G003 白砂糖 1kg 食品 包 - 10.50",
                                                   "4 G004 鲜榨橙汁 1L 饮料 瓶 1,234.50 -",
                                                   "5 G005 鸭'蛋 - 奇'类 个 1.00 2.00",
                                                   "6 G006 无类货物 件装 - 件 3.00 4.00",
                                               }));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsListTest, ExcludedGoodsLeaveNoGapsInTheList) {
  CSelectGoodsDlg_TN dialog;
  dialog.AddNoSelectGoods(2);
  dialog.AddNoSelectGoods(4);
  // Excluding the same goods twice must still take away one row only.
  dialog.AddNoSelectGoods(4);
  // No goods has the id 77; adding and removing it must leave the other exclusions as they were.
  dialog.AddNoSelectGoods(77);
  dialog.RemoveNoSelectGoods(77);
  dialog.RemoveNoSelectGoods(78);  // absent: nothing changes
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 4);  // title row and rows 1 to 3 for 5 goods less 2
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 3, 5}));
    dialog.EndDialog(IDCANCEL);
  });
}

// What one title click must lead to. The steps run in sequence in one dialog, so each starts from
// the ordering the step before left.
struct ClickStep {
  int col;                          // title clicked
  std::vector<std::string> titles;  // row 0, columns 1 to 5, after the click
  const char* ordering;             // the tail of the query it ran
  std::vector<long> ids;
};

// A click on another column moves the arrow and keeps the direction; a click on the sorted column
// flips it. Starting from code ascending, the first click sorts by name ascending and the second
// by name descending. In the specification order goods 5 comes first ascending and last
// descending, because SQLite sorts NULL below every text.
TEST_F(SelectGoodsListTest, TitleClicksMoveAndFlipTheArrowAndReorderTheList) {
  const ClickStep steps[] = {
      {2, {"编号", " 名称↓", "规格", "分类", "单位"}, " ORDER BY sName_Gd, Goods.nID_Gd", {3, 2, 1, 4, 5}},
      {2, {"编号", " 名称↑", "规格", "分类", "单位"}, " ORDER BY sName_Gd DESC, Goods.nID_Gd DESC", {5, 4, 1, 2, 3}},
      // The direction survives the change of column.
      {3, {"编号", "名称", " 规格↑", "分类", "单位"}, " ORDER BY sSpec_Gd DESC, Goods.nID_Gd DESC", {1, 3, 4, 2, 5}},
      {3, {"编号", "名称", " 规格↓", "分类", "单位"}, " ORDER BY sSpec_Gd, Goods.nID_Gd", {5, 2, 4, 3, 1}},
      {1, {" 编号↓", "名称", "规格", "分类", "单位"}, " ORDER BY sCode_Gd, Goods.nID_Gd", {1, 2, 3, 4, 5}},
  };
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    for (const ClickStep& step : steps) {
      SCOPED_TRACE("click on " + std::to_string(step.col));
      // Counted anew for each step, so a click that runs no query, or more than one, fails at that
      // step.
      const size_t before = SqlTrace::GoodsQueries().size();
      kvtest::ClickTitle(GoodsGrid(dialog), step.col);
      EXPECT_EQ(kvtest::Titles(GoodsGrid(dialog)), step.titles);
      EXPECT_EQ(SqlTrace::GoodsQueries().size(), before + 1);
      EXPECT_EQ(LastOrdering(), step.ordering);
      EXPECT_EQ(Ids(GoodsGrid(dialog)), step.ids);
    }
    // Category and unit titles are no links: clicking them changes nothing.
    const size_t before = SqlTrace::GoodsQueries().size();
    kvtest::ClickTitle(GoodsGrid(dialog), 4);
    kvtest::ClickTitle(GoodsGrid(dialog), 5);
    EXPECT_EQ(SqlTrace::GoodsQueries().size(), before);
    EXPECT_EQ(kvtest::Titles(GoodsGrid(dialog))[0], " 编号↓");
    dialog.EndDialog(IDCANCEL);
  });
  // Read after the dialog has closed: the last step's ordering, code ascending, must be what the
  // settings file keeps.
  EXPECT_EQ(Setting("OrderField"), "Code");
  EXPECT_EQ(Setting("OrderAsc"), "1");
}

TEST_F(SelectGoodsListTest, ATitleClickBeforeAnyQueryRunsNone) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    // The list starts on code ascending, so this click flips it to descending, and the next one
    // carries that direction over to the name column.
    kvtest::ClickTitle(GoodsGrid(dialog), 1);
    kvtest::ClickTitle(GoodsGrid(dialog), 2);
    EXPECT_EQ(kvtest::Titles(GoodsGrid(dialog)), (std::vector<std::string>{"编号", " 名称↑", "规格", "分类", "单位"}));
    EXPECT_TRUE(SqlTrace::GoodsQueries().empty());
    // Only the title row is there, as no category or search has filled the list.
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 1);
    dialog.EndDialog(IDCANCEL);
  });
  // The ordering is stored even though there was no list to reorder.
  EXPECT_EQ(Setting("OrderField"), "Name");
  EXPECT_EQ(Setting("OrderAsc"), "0");
}

// A stored key of no column put the arrow on column 1; a click elsewhere takes it away there.
TEST_F(SelectGoodsListTest, UnknownStoredKeyOrdersByCodeAndLosesItsArrowOnAClick) {
  WriteSettings("[SelectGoods]\r\nOrderField=Price\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 3);
    // With neither a usable key nor a stored direction, the query falls back to code ascending.
    EXPECT_EQ(LastOrdering(), " ORDER BY sCode_Gd, Goods.nID_Gd");
    kvtest::ClickTitle(GoodsGrid(dialog), 3);
    // Compares all five titles, so an arrow left behind on column 1 would fail here as well as a
    // missing one on column 3.
    EXPECT_EQ(kvtest::Titles(GoodsGrid(dialog)), (std::vector<std::string>{"编号", "名称", " 规格↓", "分类", "单位"}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsListTest, ACategoryAfterASearchReplacesTheSearchResult) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 3);
    // Goods 4 belongs to category 4, so finding it while category 3 is selected shows that a
    // search covers all goods and not just the selected branch.
    kvtest::Search(dialog, "橙", 1);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), std::vector<long>{4});
    EXPECT_EQ(kvtest::Tree(dialog).GetSelectedItem(), kvtest::FindCategory(kvtest::Tree(dialog), 3))
        << "the search leaves the tree alone";
    // Category 3 is still the selected item, so a different one is picked to make the selection
    // really change.
    kvtest::SelectCategory(dialog, 2);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 2, 3}));
    dialog.EndDialog(IDCANCEL);
  });
}

}  // namespace
