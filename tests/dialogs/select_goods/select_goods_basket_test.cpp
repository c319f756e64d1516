// The chosen goods: rows moved between the list and the chosen grid, and the records handed
// over on OK in both modes.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::ChosenGrid;
using kvtest::GoodsGrid;
using kvtest::Ids;

class SelectGoodsBasketTest : public kvtest::SelectGoodsTest {
 protected:
  void TearDown() override {
    for (POSITION p = taken.GetHeadPosition(); p;) delete taken.GetNext(p);
    kvtest::SelectGoodsTest::TearDown();
  }
  // The records of a dialog as "<id> <code> <name> <spec> <unit> <in> <out>"; the test takes
  // them over (as a caller does) and deletes them at its end.
  std::vector<std::string> Take(CSelectGoodsDlg_TN& dialog) {
    std::vector<std::string> out;
    for (POSITION p = dialog.m_listGoods.GetHeadPosition(); p;) {
      SELECTGOODS* goods = dialog.m_listGoods.GetNext(p);
      taken.AddTail(goods);
      out.push_back(std::to_string(goods->nID) + " " + goods->strCode.ToUtf8() + " " + goods->strName.ToUtf8() + " " +
                    goods->strSpec.ToUtf8() + " " + goods->strUnit.ToUtf8() + " " + goods->strInPrice.ToUtf8() +
                    " " + goods->strOutPrice.ToUtf8());
    }
    dialog.m_listGoods.RemoveAll();
    return out;
  }
  static void Focus(CVeloraGrid& grid, int row) {
    kvtest::View(grid).setCurrentIndex(kvtest::View(grid).model()->index(row - 1, 1));
    QApplication::processEvents();
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& shown : messages.shown) out.push_back(shown.text + " type=" + std::to_string(shown.type));
    return out;
  }

  CList<SELECTGOODS*, SELECTGOODS*> taken;
};

TEST_F(SelectGoodsBasketTest, MovedRowsArriveBottomUpAndStayOutOfTheList) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);  // goods 1 to 5 in rows 1 to 5
    // Rows 2 and 5, row 2 through two of its cells.
    kvtest::SelectCells(GoodsGrid(dialog), {{2, 1}, {2, 3}, {5, 2}});
    kvtest::Click(dialog, 10008);
    EXPECT_EQ(Ids(ChosenGrid(dialog)), (std::vector<long>{5, 2}));
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 3, 4}));
    // Column 4, the category, does not move.
    EXPECT_EQ(kvtest::Rows(ChosenGrid(dialog))[1], "2 G002 粗粮面粉 10kg - 袋 110.00 140.00");
    // Another category and a search leave the chosen goods out.
    kvtest::SelectCategory(dialog, 3);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), std::vector<long>{1});
    kvtest::Search(dialog, "G00", 0);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 3, 4, 6}));
    // Back again: at the end of the list, without a category, until the next fill.
    kvtest::SelectCells(ChosenGrid(dialog), {{1, 1}});
    kvtest::Click(dialog, 10009);
    EXPECT_EQ(Ids(ChosenGrid(dialog)), std::vector<long>{2});
    EXPECT_EQ(kvtest::Rows(GoodsGrid(dialog)).back(), "5 G005 鸭'蛋 - - 个 1.00 2.00");
    kvtest::SelectCategory(dialog, 1);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 3, 4, 5}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsBasketTest, AMoveWithoutSelectionOrWithTheFixedColumnMovesOnlyDataRows) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 3);
    kvtest::Click(dialog, 10008);
    EXPECT_EQ(ChosenGrid(dialog).GetRows(), 1);
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 3);
    // A selection that takes in column 0 of both rows: two rows move, no empty row comes along.
    kvtest::SelectCells(GoodsGrid(dialog), {{1, 0}, {1, 1}, {2, 0}, {2, 2}});
    kvtest::Click(dialog, 10008);
    EXPECT_EQ(Ids(ChosenGrid(dialog)), (std::vector<long>{2, 1}));
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 1);
    kvtest::Click(dialog, 10009);  // nothing selected in the chosen grid
    EXPECT_EQ(ChosenGrid(dialog).GetRows(), 3);
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsBasketTest, OkInCollectingModeHandsOverTheChosenRowsTopToBottom) {
  CSelectGoodsDlg_TN dialog;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    kvtest::Click(dialog, IDOK);  // nothing chosen yet
    EXPECT_EQ(Boxes(), std::vector<std::string>{"请将需要选择的货物选入到下面的表格中。 type=0"});
    EXPECT_TRUE(dialog.m_listGoods.IsEmpty());
    kvtest::SelectCategory(dialog, 1);
    kvtest::SelectCells(GoodsGrid(dialog), {{4, 1}});
    kvtest::Click(dialog, 10008);
    kvtest::SelectCells(GoodsGrid(dialog), {{1, 1}, {3, 1}});
    kvtest::Click(dialog, 10008);
    kvtest::Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Take(dialog), (std::vector<std::string>{
                              "4 G004 鲜榨橙汁 1L 瓶 1,234.50 ",
                              "3 G003 白砂糖 1kg 包 8.20 10.50",
                              "1 G001 高筋面粉 25kg 袋 120.50 150.00",
                          }));
}

TEST_F(SelectGoodsBasketTest, OkInDirectModeHandsOverTheFocusRowOnly) {
  CSelectGoodsDlg_TN dialog;
  dialog.m_bForceImmSelect = true;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    kvtest::Click(dialog, IDOK);  // no focus row
    EXPECT_EQ(Boxes(), std::vector<std::string>{"请选择一个货物。 type=0"});
    kvtest::SelectCategory(dialog, 1);
    Focus(GoodsGrid(dialog), 3);
    kvtest::Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Take(dialog), std::vector<std::string>{"3 G003 白砂糖 1kg 包 8.20 10.50"});
}

// A record keeps every text after a trip through the chosen grid and back, and goods hidden in
// the chosen grid cannot be picked in direct mode.
TEST_F(SelectGoodsBasketTest, RecordsKeepTheirTextsAfterMovingInAndOut) {
  CSelectGoodsDlg_TN dialog;
  dialog.AddNoSelectGoods(3);
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{1, 2, 4, 5}));
    kvtest::SelectCells(GoodsGrid(dialog), {{1, 2}, {2, 2}});
    kvtest::Click(dialog, 10008);
    kvtest::SelectCells(ChosenGrid(dialog), {{2, 1}});  // goods 1
    kvtest::Click(dialog, 10009);
    kvtest::Click(dialog, 10012);  // direct mode: goods 2 stays in the hidden chosen grid
    EXPECT_EQ(Ids(GoodsGrid(dialog)), (std::vector<long>{4, 5, 1}));
    Focus(GoodsGrid(dialog), 3);
    kvtest::Click(dialog, IDOK);
  });
  EXPECT_EQ(Take(dialog), std::vector<std::string>{"1 G001 高筋面粉 25kg 袋 120.50 150.00"});
  EXPECT_EQ(Setting("ImmSelect"), "1");
}

TEST_F(SelectGoodsBasketTest, ASecondRunAppendsToTheFirstRunsRecords) {
  CSelectGoodsDlg_TN dialog;
  dialog.m_bForceImmSelect = true;
  for (int row : {1, 2}) {
    const INT_PTR result = kvtest::RunModal(dialog, [&] {
      kvtest::SelectCategory(dialog, 3);
      Focus(GoodsGrid(dialog), row);
      kvtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
  }
  EXPECT_EQ(Take(dialog), (std::vector<std::string>{"1 G001 高筋面粉 25kg 袋 120.50 150.00",
                                                    "2 G002 粗粮面粉 10kg 袋 110.00 140.00"}));
}

}  // namespace
