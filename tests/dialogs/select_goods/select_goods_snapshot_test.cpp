// The goods list as a key snapshot on a book of some thousands of goods: the ids of the rows come
// from the ordered query (the first screen at once, the rest in slices from the event loop), the
// cells are read by id for the rows that are shown, moved or handed over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "tests/dialogs/select_goods/select_goods_fixture.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"
#include "tests/support/message_log.h"
#include "utilities/decimal_text.h"

namespace {

using kvtest::ChosenGrid;
using kvtest::FinishFill;
using kvtest::GoodsGrid;
using kvtest::Ids;
using kvtest::SqlTrace;
using kvtest::View;

constexpr int kExtraGoods = 40000;        // goods 7 and up, besides the fixture's six
constexpr int kListed = kExtraGoods + 5;  // goods 6 has no category row

// The goods read by id for the list's cells: the ids in the cell queries since the last Clear.
std::vector<long> CellIdsRead() {
  std::vector<long> ids;
  for (const std::string& sql : SqlTrace::Statements()) {
    const size_t at = sql.find("nID_Gd IN (");
    if (at == std::string::npos) continue;
    for (size_t p = at + 11; p < sql.size() && sql[p] != ')';) {
      size_t used = 0;
      ids.push_back(std::stol(sql.substr(p), &used));
      p += used;
      if (p < sql.size() && sql[p] == ',') ++p;
    }
  }
  return ids;
}

// Selects the cells of one column in rows first to last, as a shift-click would.
void SelectRows(CVeloraGrid& grid, int first, int last, int col) {
  QAbstractItemModel& model = *View(grid).model();
  View(grid).selectionModel()->select(QItemSelection(model.index(first - 1, col), model.index(last - 1, col)),
                                      QItemSelectionModel::ClearAndSelect);
  QApplication::processEvents();
}

std::string Text(const CVeloraGrid& grid, int row, int col) { return grid.GetCellValue(row, col).ToUtf8(); }

class SelectGoodsSnapshotTest : public kvtest::SelectGoodsTest {
 protected:
  void SetUp() override {
    kvtest::SelectGoodsTest::SetUp();
    // Codes, names and specifications with many ties, some specifications NULL, two categories.
    book.Exec(
        "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kExtraGoods + 6) +
        ") INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd, deInPrice_Gd, deOutPrice_Gd)"
        " SELECT i, 3 + i % 2, printf('H%03d', i % 997), '货' || (i % 13), CASE WHEN i % 11 = 0 THEN NULL ELSE i % 17 "
        "END,"
        " '个', i * 1.5, NULL FROM n");
    SqlTrace::Clear();
  }
  // The texts of a goods item as the list shows them in columns 1, 2 and 6.
  std::string Stored(long id) const {
    return book.Query("SELECT sCode_Gd || ' ' || sName_Gd FROM Goods WHERE nID_Gd = " + std::to_string(id));
  }
  // The display text of its purchase price.
  static std::string StoredInPrice(long id) {
    _RecordsetPtr set;
    set.CreateInstance("ADODB.Recordset");
    OpenQuery(set, CString(("SELECT * FROM Goods WHERE nID_Gd = " + std::to_string(id)).c_str()), KVCtn());
    const CString text = GetFieldDecimalText(set, "deInPrice_Gd", -1, false, true);
    set->Close();
    return text.ToUtf8();
  }
  static std::string LastGoodsQuery() { return SqlTrace::GoodsQueries().back(); }
};

TEST_F(SelectGoodsSnapshotTest, TheListHoldsTheRowsOfTheFullReadInItsOrder) {
  CSelectGoodsDlg_TN dialog;
  const std::set<long> excluded = {8, 20000, 40006};  // one in the first screen, two far beyond it
  for (const long id : excluded) dialog.AddNoSelectGoods(id);
  kvtest::RunModal(dialog, [&] {
    const auto check = [&](const char* step) {
      SCOPED_TRACE(step);
      FinishFill(GoodsGrid(dialog));
      std::vector<long> expected = kvtest::FullReadIds(kvtest::FullListQuery(LastGoodsQuery(), true));
      std::erase_if(expected, [&](long id) { return excluded.count(id) != 0; });
      EXPECT_EQ(Ids(GoodsGrid(dialog)), expected);
    };
    kvtest::SelectCategory(dialog, 1);
    check("root by code");
    EXPECT_EQ(GoodsGrid(dialog).GetRows(), kListed - 3 + 1);
    kvtest::ClickTitle(GoodsGrid(dialog), 2);
    check("by name");
    kvtest::ClickTitle(GoodsGrid(dialog), 2);
    check("by name, descending");
    kvtest::ClickTitle(GoodsGrid(dialog), 3);
    check("by specification (NULLs), descending");
    kvtest::Search(dialog, "货1", 1);
    check("a search, goods without a category included");
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSnapshotTest, CellsAreReadOnlyForTheRowsShownOrAskedFor) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    FinishFill(GoodsGrid(dialog));
    CVeloraGrid& grid = GoodsGrid(dialog);
    ASSERT_EQ(grid.GetRows(), kListed + 1);
    const std::vector<long> shown = CellIdsRead();
    EXPECT_FALSE(shown.empty()) << "the first screen was painted";
    EXPECT_LT(shown.size(), 200u);
    EXPECT_EQ(std::set<long>(shown.begin(), shown.end()).size(), shown.size()) << "no goods item read twice";

    // A row far down is read when a cell of it is asked for, with a batch around it.
    const long id = static_cast<long>(grid.GetRowData(30000));
    EXPECT_EQ(Text(grid, 30000, 1) + " " + Text(grid, 30000, 2), Stored(id));
    const std::vector<long> after = CellIdsRead();
    EXPECT_EQ(std::count(after.begin(), after.end(), id), 1);
    EXPECT_LT(after.size() - shown.size(), 200u);
    // Scrolling to the end reads the last screen, not the rows between.
    View(grid).scrollToBottom();
    QApplication::processEvents();
    const std::vector<long> scrolled = CellIdsRead();
    const long last = static_cast<long>(grid.GetRowData(grid.GetRows() - 1));
    EXPECT_NE(std::find(scrolled.begin(), scrolled.end(), last), scrolled.end());
    EXPECT_LT(scrolled.size(), 600u);
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSnapshotTest, TheIdsComeInSlicesBetweenOtherEvents) {
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    CVeloraGrid& grid = GoodsGrid(dialog);
    std::vector<int> seen;  // the list's row count each time another event had its turn
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { seen.push_back(grid.GetRows()); });
    other.start(0);
    kvtest::Tree(dialog).SelectItem(kvtest::FindCategory(kvtest::Tree(dialog), 1));
    EXPECT_GT(grid.GetRows(), 1) << "the first screen is there when the click returns";
    EXPECT_LT(grid.GetRows(), kListed + 1);
    FinishFill(grid);
    other.stop();
    EXPECT_EQ(grid.GetRows(), kListed + 1);
    // The other events ran while the list grew, more than once.
    std::set<int> growing(seen.begin(), seen.end());
    std::erase_if(growing, [](int rows) { return rows == kListed + 1; });
    EXPECT_GE(growing.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSnapshotTest, EveryRowMovesInAndBackWithItsCellsInBatches) {
  WriteSettings("[SelectGoods]\r\nImmSelect=0\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    FinishFill(GoodsGrid(dialog));
    CVeloraGrid& list = GoodsGrid(dialog);
    CVeloraGrid& chosen = ChosenGrid(dialog);
    const std::vector<long> listed = Ids(list);
    SelectRows(list, 1, list.GetRows() - 1, 1);
    SqlTrace::Clear();
    kvtest::Click(dialog, 10008);
    EXPECT_EQ(list.GetRows(), 1);
    ASSERT_EQ(chosen.GetRows(), kListed + 1);
    EXPECT_EQ(Ids(chosen), std::vector<long>(listed.rbegin(), listed.rend())) << "bottom to top";
    for (const int row : {1, 20000, kListed}) {
      const long id = static_cast<long>(chosen.GetRowData(row));
      EXPECT_EQ(Text(chosen, row, 1) + " " + Text(chosen, row, 2), Stored(id)) << row;
    }
    // Read in batches as the move walks the list: no goods item twice, few queries.
    const std::vector<long> read = CellIdsRead();
    EXPECT_EQ(std::set<long>(read.begin(), read.end()).size(), read.size());
    EXPECT_LE(SqlTrace::Statements().size(), static_cast<size_t>(kListed / 1000 + 4));

    SelectRows(chosen, 1, chosen.GetRows() - 1, 2);
    kvtest::Click(dialog, 10009);
    EXPECT_EQ(chosen.GetRows(), 1);
    EXPECT_EQ(Ids(list), listed);
    EXPECT_EQ(Text(list, 5, 1) + " " + Text(list, 5, 2), Stored(listed[4]));
    EXPECT_EQ(Text(list, 5, 4), "") << "the category stays behind";

    // Two rows never shown, handed over on OK.
    kvtest::SelectCells(list, {{25000, 1}, {35000, 3}});
    kvtest::Click(dialog, 10008);
    kvtest::Click(dialog, IDOK);
  });
  ASSERT_EQ(dialog.m_listGoods.GetCount(), 2);
  for (POSITION p = dialog.m_listGoods.GetHeadPosition(); p;) {
    std::unique_ptr<SELECTGOODS> goods(dialog.m_listGoods.GetNext(p));
    EXPECT_EQ(goods->strCode.ToUtf8() + " " + goods->strName.ToUtf8(), Stored(goods->nID));
    EXPECT_EQ(goods->strInPrice.ToUtf8(), StoredInPrice(goods->nID));
  }
}

// The exclusions are those of the click: a goods item moved back while the ids still come is
// listed once, at the end where the move puts it, not again where the query has it.
TEST_F(SelectGoodsSnapshotTest, AGoodsItemMovedBackDuringTheFillIsListedOnce) {
  WriteSettings("[SelectGoods]\r\nImmSelect=0\r\n");
  CSelectGoodsDlg_TN dialog;
  kvtest::RunModal(dialog, [&] {
    CVeloraGrid& list = GoodsGrid(dialog);
    kvtest::SelectCategory(dialog, 1);
    FinishFill(list);
    const long late = static_cast<long>(list.GetRowData(list.GetRows() - 1));  // the query's last
    SelectRows(list, list.GetRows() - 1, list.GetRows() - 1, 1);
    kvtest::Click(dialog, 10008);
    kvtest::Tree(dialog).SelectItem(kvtest::FindCategory(kvtest::Tree(dialog), 2));
    kvtest::Tree(dialog).SelectItem(kvtest::FindCategory(kvtest::Tree(dialog), 1));
    ASSERT_LT(list.GetRows(), kListed) << "the fill is still running";
    SelectRows(ChosenGrid(dialog), 1, 1, 1);
    kvtest::Click(dialog, 10009);
    FinishFill(list);
    const std::vector<long> ids = Ids(list);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), late), 1);
    EXPECT_EQ(ids.size(), static_cast<size_t>(kListed));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(SelectGoodsSnapshotTest, DirectSelectionHandsOverARowNeverShown) {
  CSelectGoodsDlg_TN dialog;
  dialog.m_bForceImmSelect = true;
  long id = 0;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    FinishFill(GoodsGrid(dialog));
    QTableView& view = View(GoodsGrid(dialog));
    view.selectionModel()->setCurrentIndex(view.model()->index(35000 - 1, 1), QItemSelectionModel::ClearAndSelect);
    id = static_cast<long>(GoodsGrid(dialog).GetRowData(35000));
    kvtest::Click(dialog, IDOK);
  });
  ASSERT_EQ(dialog.m_listGoods.GetCount(), 1);
  std::unique_ptr<SELECTGOODS> goods(dialog.m_listGoods.RemoveHead());
  EXPECT_EQ(goods->nID, id);
  EXPECT_EQ(goods->strCode.ToUtf8() + " " + goods->strName.ToUtf8(), Stored(id));
  EXPECT_EQ(goods->strUnit.ToUtf8(), "个");
  EXPECT_EQ(goods->strInPrice.ToUtf8(), StoredInPrice(id));
}

// Another clerk deletes or changes goods after the click: the rows stay as the click fixed them;
// a row shows its goods item as it was when its cells were first read, a deleted one shows empty.
TEST_F(SelectGoodsSnapshotTest, GoodsDeletedOrChangedAfterTheClickKeepTheirRows) {
  CSelectGoodsDlg_TN dialog;
  dialog.m_bForceImmSelect = true;
  kvtest::RunModal(dialog, [&] {
    kvtest::SelectCategory(dialog, 1);
    FinishFill(GoodsGrid(dialog));
    CVeloraGrid& grid = GoodsGrid(dialog);
    const std::vector<long> listed = Ids(grid);
    const long shown = listed[0], deleted = listed[29999], changed = listed[30999];
    const std::string shownBefore = Text(grid, 1, 2);

    _ConnectionPtr other = kvtest::Connect(book.path());
    other->BeginTrans();
    _RecordsetPtr writer;
    writer.CreateInstance("ADODB.Recordset");
    const std::string remove = "DELETE FROM Goods WHERE nID_Gd = " + std::to_string(deleted);
    const std::string rename = "UPDATE Goods SET sName_Gd = '" + std::string(CString::FromUtf8("改名").GetString()) +
                               "' WHERE nID_Gd IN (" + std::to_string(shown) + "," + std::to_string(changed) + ")";
    for (const std::string& sql : {remove, rename})
      writer->Open(_variant_t(sql.c_str()), other, adOpenStatic, adLockOptimistic, adCmdText);
    other->CommitTrans();

    EXPECT_EQ(Ids(grid), listed);
    EXPECT_EQ(Text(grid, 1, 2), shownBefore) << "read before the change, kept";
    EXPECT_EQ(Text(grid, 31000, 2), "改名") << "first read after the change";
    for (int col = 1; col <= 7; ++col) EXPECT_EQ(Text(grid, 30000, col), "") << col;
    QTableView& view = View(grid);
    view.selectionModel()->setCurrentIndex(view.model()->index(30000 - 1, 1), QItemSelectionModel::ClearAndSelect);
    kvtest::Click(dialog, IDOK);
  });
  ASSERT_EQ(dialog.m_listGoods.GetCount(), 1);
  std::unique_ptr<SELECTGOODS> goods(dialog.m_listGoods.RemoveHead());
  EXPECT_TRUE(goods->strCode.IsEmpty() && goods->strName.IsEmpty());
}

}  // namespace
