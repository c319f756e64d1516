// Opening and closing the goods selection dialog: the stored settings applied and written back,
// both grids set up, the tree built with nothing selected, and the layout of the two modes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>

#include "controls/sort_record_count.h"
#include "platform/afx/wnd_qt.h"
#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::GoodsGrid;
using kvtest::ChosenGrid;
using kvtest::Titles;

// Adds nothing to the shared fixture; gtest builds a new fixture object for each test, so every
// test opens the dialog on a book of its own.
class SelectGoodsSetupTest : public kvtest::SelectGoodsTest {};

struct SettingsCase {
  const char* name;
  const char* file;  // content of Kornval.ini before the dialog opens
  int demandType;    // combo index shown
  bool immSelect;    // check box shown checked
  // Row 0 of the goods list; the arrow marks the ordering column and its direction, down for
  // ascending.
  std::vector<std::string> titles;
};

TEST_F(SelectGoodsSetupTest, StoredSettingsAreAppliedAndClamped) {
  // Combo indexes out of range go to the nearest end: 7 becomes 2 and -3 becomes 0. An ImmSelect
  // of 5 counts as on.
  const SettingsCase cases[] = {
      {"NoSection", "", 0, false, {" 编号↓", "名称", "规格", "分类", "单位"}},
      {"NameDescending", "[SelectGoods]\r\nOrderField=Name\r\nOrderAsc=0\r\n", 0, false,
       {"编号", " 名称↑", "规格", "分类", "单位"}},
      {"DemandTypeAboveTwo", "[SelectGoods]\r\nDemandType=7\r\nImmSelect=5\r\n", 2, true,
       {" 编号↓", "名称", "规格", "分类", "单位"}},
      {"DemandTypeBelowZero", "[SelectGoods]\r\nDemandType=-3\r\nOrderField=spec\r\n", 0, false,
       {" 编号↓", "名称", "规格", "分类", "单位"}},  // keys are case-sensitive: the arrow falls back
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole file, including what the previous case's dialog wrote back when it
    // closed, so the cases do not affect each other.
    WriteSettings(c.file);
    CSelectGoodsDlg_TN dialog;
    kvtest::RunModal(dialog, [&] {
      EXPECT_EQ(qobject_cast<QComboBox*>(kvtest::Control(dialog, 10011))->currentIndex(), c.demandType);
      EXPECT_EQ(qobject_cast<QCheckBox*>(kvtest::Control(dialog, 10012))->isChecked(), c.immSelect);
      EXPECT_EQ(Titles(GoodsGrid(dialog)), c.titles);
      EXPECT_EQ(Titles(ChosenGrid(dialog)), (std::vector<std::string>{"编号", "名称", "规格", "分类", "单位"}));
      EXPECT_EQ(GoodsGrid(dialog).GetRows(), 1) << "no goods query at opening";
      dialog.EndDialog(IDCANCEL);
    });
  }
}

TEST_F(SelectGoodsSetupTest, CancelWritesEverySettingAsTheMembersStand) {
  WriteSettings("[SelectGoods]\r\nDemandType=7\r\nOrderField=Spec\r\nOrderAsc=0\r\n");
  CSelectGoodsDlg_TN dialog;
  // The stored 7 was clamped on opening and goes back as 2; ImmSelect, absent from the file, is
  // written with its default 0.
  const INT_PTR result = kvtest::RunModal(dialog, [&] { kvtest::Click(dialog, IDCANCEL); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(Setting("ImmSelect"), "0");
  EXPECT_EQ(Setting("DemandType"), "2");
  EXPECT_EQ(Setting("OrderField"), "Spec");
  EXPECT_EQ(Setting("OrderAsc"), "0");
  EXPECT_TRUE(dialog.m_listGoods.IsEmpty());
}

// The fallback to the code column serves display and querying only: the stored key itself stays,
// while the absent OrderAsc is written as 1.
TEST_F(SelectGoodsSetupTest, UnknownOrderFieldIsWrittenBackUnchanged) {
  WriteSettings("[SelectGoods]\r\nOrderField=Price\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] { dialog.EndDialog(IDCANCEL); });
  EXPECT_EQ(Setting("OrderField"), "Price");
  EXPECT_EQ(Setting("OrderAsc"), "1");
}

TEST_F(SelectGoodsSetupTest, ForcedDirectModeHidesTheCheckBoxAndLeavesImmSelectAlone) {
  WriteSettings("[SelectGoods]\r\nImmSelect=0\r\n");
  CSelectGoodsDlg_TN dialog;
  // Set before the window opens, since it decides which controls are shown. It does not pass into
  // the stored ImmSelect, which is still 0 at the end.
  dialog.m_bForceImmSelect = true;
  kvtest::RunModal(dialog, [&] {
    EXPECT_FALSE(kvtest::Control(dialog, 10012)->isVisible());
    EXPECT_FALSE(kvtest::Control(dialog, 10007)->isVisible());
    EXPECT_FALSE(kvtest::Control(dialog, 10008)->isVisible());
    EXPECT_FALSE(kvtest::Control(dialog, 10009)->isVisible());
    qobject_cast<QComboBox*>(kvtest::Control(dialog, 10011))->setCurrentIndex(1);
    kvtest::Search(dialog, "面粉", 1);  // an exchange from the controls takes the combo over
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(Setting("ImmSelect"), "0");
  EXPECT_EQ(Setting("DemandType"), "1");
  EXPECT_EQ(Setting("OrderField"), "Code");
  EXPECT_EQ(Setting("OrderAsc"), "1");
}

// Unlike the forced mode, a stored direct mode keeps the check box visible, so the user can leave
// it; the click clears the box and the closing dialog stores 0.
TEST_F(SelectGoodsSetupTest, StoredDirectModeIsKeptByTheCheckBox) {
  WriteSettings("[SelectGoods]\r\nImmSelect=1\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    EXPECT_TRUE(kvtest::Control(dialog, 10012)->isVisible());
    kvtest::Click(dialog, 10012);  // back to collecting mode
    EXPECT_TRUE(kvtest::Control(dialog, 10007)->isVisible());
    dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(Setting("ImmSelect"), "0");
}

TEST_F(SelectGoodsSetupTest, GridsHaveTheColumnTable) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    // Widths for columns 0 to 5 only; columns 6 and 7, the prices, are hidden, so their width is
    // not checked.
    const short widths[] = {20, 70, 100, 90, 70, 50};
    for (CVeloraGrid* grid : {&GoodsGrid(dialog), &ChosenGrid(dialog)}) {
      // Only the goods list is ordered by title clicks, so only its titles 1 to 3 are links and
      // carry a column key; the chosen grid must have neither.
      const bool list = grid == &GoodsGrid(dialog);
      SCOPED_TRACE(list ? "list" : "chosen");
      EXPECT_EQ(grid->GetCols(), 8);
      EXPECT_EQ(grid->GetFixRows(), 1);
      EXPECT_EQ(grid->GetFixCols(), 1);
      for (int col = 0; col < 8; ++col) {
        if (col <= 5) {
          EXPECT_EQ(grid->GetColWidth(col), widths[col]) << col;
        }
        EXPECT_EQ(grid->GetColHide(col), col >= 6) << col;
        EXPECT_EQ(grid->GetColAlignment(col), col >= 1 && col <= 3 ? 1 : 0) << col;
        EXPECT_EQ(grid->GetCellTextLink(0, col), list && col >= 1 && col <= 3) << col;
        // These keys are the values that OrderField takes in the settings file.
        const char* key = !list ? "" : col == 1 ? "Code" : col == 2 ? "Name" : col == 3 ? "Spec" : "";
        EXPECT_EQ(grid->GetColKey(col), key) << col;
      }
      // Both grids report to the dialog itself. The cast converts to the interface base, whose
      // address inside the object may differ from the dialog's own.
      EXPECT_EQ(grid->GetInterface(), static_cast<IVeloraGrid*>(&dialog));
    }
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSetupTest, OpensWithTheRootExpandedAndNothingSelected) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    CTreeCtrl& tree = kvtest::Tree(dialog);
    const HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.GetItemText(root).ToUtf8(), "全部货物");
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
    // With nothing selected there is no category to list, which is why the grid keeps only its
    // title row and no goods query runs.
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    std::vector<std::string> firstLevel;
    for (HTREEITEM item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item)) {
      firstLevel.push_back(tree.GetItemText(item).ToUtf8());
      EXPECT_FALSE(tree.GetItemState(item, TVIS_EXPANDED));
    }
    // The order matches the codes 0', 01 and 02, as a quote sorts before the digit 1; by id, 奇'类
    // would come last.
    EXPECT_EQ(firstLevel, (std::vector<std::string>{"奇'类", "食品", "饮料"}));
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), 1);
    EXPECT_TRUE(kvtest::SqlTrace::GoodsQueries().empty());
    dialog.EndDialog(IDCANCEL);
  });
}

// The list's bottom edge: 4 pixels above 选入 in collecting mode, the chosen grid's bottom in
// direct mode; left, top and width stay.
TEST_F(SelectGoodsSetupTest, TheListTakesTheHeightOfTheModeIn) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    QWidget* list = kvtest::Control(dialog, 10005);
    QWidget* chosen = kvtest::Control(dialog, 10007);
    QWidget* moveIn = kvtest::Control(dialog, 10008);
    const QRect collecting = list->geometry();
    // QRect::bottom() is the last row inside the rectangle, so the edge is one more: top 10 and
    // height 100 give bottom 109 and edge 110, and the button then starts at 114.
    EXPECT_EQ(collecting.bottom() + 1, moveIn->geometry().top() - 4);
    kvtest::Click(dialog, 10012);
    const QRect direct = list->geometry();
    EXPECT_EQ(direct.bottom(), chosen->geometry().bottom());
    EXPECT_EQ(direct.left(), collecting.left());
    EXPECT_EQ(direct.top(), collecting.top());
    EXPECT_EQ(direct.width(), collecting.width());
    EXPECT_FALSE(chosen->isVisible());
    kvtest::Click(dialog, 10012);
    // Switching back must restore the exact rectangle, so that repeated toggling does not let the
    // list drift.
    EXPECT_EQ(list->geometry(), collecting);
    EXPECT_TRUE(chosen->isVisible() && moveIn->isVisible() && kvtest::Control(dialog, 10009)->isVisible());
    dialog.EndDialog(IDCANCEL);
  });
}

// Every item record goes when the window does, those of a further top-level item too.
TEST_F(SelectGoodsSetupTest, ASecondEmptyCodeIsAFurtherTopLevelItemWhoseRecordsAreReleased) {
  book.Exec("INSERT INTO [Sort] VALUES (6, '另一个根', '')");
  // A baseline taken before the dialog exists, so records held elsewhere do not matter.
  const int before = sorttree::LiveRecordCount();
  {
    // The inner scope destroys the dialog before the final count.
    CSelectGoodsDlg_TN dialog;
    kvtest::RunModal(dialog, [&] {
      EXPECT_GT(sorttree::LiveRecordCount(), before + 1) << "every item has its record";
      CTreeCtrl& tree = kvtest::Tree(dialog);
      const HTREEITEM second = tree.GetNextSiblingItem(tree.GetRootItem());
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(tree.GetItemText(second).ToUtf8(), "另一个根");
      EXPECT_NE(tree.GetChildItem(second), nullptr) << "the first level follows the later empty code";
      dialog.EndDialog(IDCANCEL);
    });
  }
  EXPECT_EQ(sorttree::LiveRecordCount(), before) << "the records of both top-level branches are released";
}

}  // namespace
