// A small real account book for the goods selection dialog, opened in the shared slots, with
// the settings file in the test's folder, every SQL text that reaches SQLite recorded, and the
// dialog's controls and grid rows made easy to reach from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/select_goods_dialog.h"
#include "tests/support/book_file.h"
#include "tests/support/message_log.h"

namespace kvtest {

// The statements SQLite ran on any connection of this process since the last Clear (UTF-8,
// as prepared).
class SqlTrace {
 public:
  static void Clear();
  static std::vector<std::string> Statements();
  // The goods queries only: the statements that read from Goods and end with an ordering.
  static std::vector<std::string> GoodsQueries();
};

// The book of these tests:
//   全部货物 ''  ── 食品 '01' ── 面粉 '0101'
//               ├─ 饮料 '02'
//               └─ 奇'类 "0'"  (a code with a quote)
// and goods 1 to 6 (see the .cpp); goods 6 has a category id that no category has.
class SelectGoodsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The settings file of the test's folder ("" when missing) and writing it.
  std::string Settings() const;
  void WriteSettings(const std::string& content) const;
  // One key of section "SelectGoods", "<none>" when absent.
  std::string Setting(const char* key) const;

  BookFile book{BookFile::Content::Empty};
  MessageLog messages;
};

// Reaching the parts of a running dialog through its controls.
CTreeCtrl& Tree(CSelectGoodsDlg_TN& dialog);
CVeloraGrid& GoodsGrid(CSelectGoodsDlg_TN& dialog);
CVeloraGrid& ChosenGrid(CSelectGoodsDlg_TN& dialog);
QTableView& View(CVeloraGrid& grid);

// The tree item of a category id, searched depth first; null when absent.
HTREEITEM FindCategory(CTreeCtrl& tree, long sortId);
// Selects the category as a click would (TVN_SELCHANGED reaches the dialog).
void SelectCategory(CSelectGoodsDlg_TN& dialog, long sortId);
// Types the keyword, picks the field and clicks 查询.
void Search(CSelectGoodsDlg_TN& dialog, const char* keywordUtf8, int field);
// Selects the cells (grid row, column) in a grid's view, replacing the selection.
void SelectCells(CVeloraGrid& grid, const std::vector<std::pair<int, int>>& cells);
// Clicks a dialog button.
void Click(CSelectGoodsDlg_TN& dialog, int id);
// Clicks a title of a grid.
void ClickTitle(CVeloraGrid& grid, int col);

// The goods ids a full static read of the query (UTF-8) gives on the shared connection, in its
// order: what the list held when it read every row at the click.
std::vector<long> FullReadIds(const std::string& sqlUtf8);
// The parts of a keys query the list ran (UTF-8), in either form: "SELECT Goods.nID_Gd <from>
// WHERE <condition> ORDER BY <order>", or the walk "SELECT Goods.nID_Gd, (<condition>) <from>
// WHERE (<condition>) OR kv_every(n) ORDER BY <order>".
struct KeysQueryParts {
  std::string from, condition, order;
};
KeysQueryParts SplitKeysQuery(const std::string& keysQuery);
// The full read of the rows a list's keys query (the last goods query the dialog ran) stands for:
// every column selected; with `engineTies`, its ORDER BY also without the tie break by id, so
// that goods of equal keys come in the order the engine's own plan gives them.
std::string FullListQuery(const std::string& keysQuery, bool engineTies);

// Lets the list's ids come in (slices from the event loop) until its count stays put for a few
// turns.
void FinishFill(CVeloraGrid& grid);

// Data rows of a grid, one text each: "<row data> <code> <name> <spec> <category> <unit> <in>
// <out>" with "-" for an empty cell.
std::vector<std::string> Rows(const CVeloraGrid& grid);
// The row data (goods ids) of a grid's data rows, top to bottom.
std::vector<long> Ids(const CVeloraGrid& grid);
// Row 0, columns 1 to 5, in UTF-8.
std::vector<std::string> Titles(const CVeloraGrid& grid);

}  // namespace kvtest
