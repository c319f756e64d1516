/*
 * Supplies what the goods selection tests share: it fills the test's account book, opens it in the
 * shared connection slots, records the SQL that SQLite runs, and reaches into the running dialog
 * through its controls. SQLite hands its statements to one process-wide list, which SqlTrace reads
 * and SetUp empties last. The helpers that select or click then turn the event loop, so queued
 * work gets a turn before a test reads the grid. SplitKeysQuery and FullListQuery rebuild a full
 * read from a recorded query, and FullReadIds runs such a read to give ids comparable with those
 * in the grid.
 */
#include "tests/dialogs/select_goods/select_goods_fixture.h"

#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <mutex>

#include "controls/sort_tree.h"
#include "frame/shared_state.h"
#include "platform/vlgrid/grid_control.h"
#include "platform/afx/wnd_qt.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"

namespace kvtest {

namespace {

std::vector<std::string>& Recorded() {
  static std::vector<std::string> statements;
  return statements;
}

// For a statement event SQLite passes the SQL text as the last argument, with bound parameters
// still unexpanded. Text starting with "--" marks a statement run inside a trigger, not one a
// caller prepared, so it is left out.
int TraceStatement(unsigned type, void*, void* /*statement*/, void* text) {
  if (type == SQLITE_TRACE_STMT) {
    const char* sql = static_cast<const char*>(text);
    if (sql && std::string_view(sql).substr(0, 2) != "--") Recorded().emplace_back(sql);
  }
  return 0;
}

// SQLite calls this for each connection it opens once it is registered as an automatic extension.
// Any result but SQLITE_OK would make that opening fail.
int InstallTrace(sqlite3* db, char**, const struct sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, TraceStatement, nullptr);
  return SQLITE_OK;
}

void TraceEveryConnection() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The registration takes a pointer without parameters, though SQLite calls it with the three
    // of InstallTrace; hence the cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&InstallTrace));
  });
}

// Names whose first characters sort alike in code point and in code page 936 order, so that the
// orderings below hold whichever collation the book uses for them.
const char* const kFixture[] = {
    "INSERT INTO [Sort] VALUES (1, '全部货物', '')",
    "INSERT INTO [Sort] VALUES (2, '食品', '01')",
    "INSERT INTO [Sort] VALUES (3, '面粉', '0101')",
    "INSERT INTO [Sort] VALUES (4, '饮料', '02')",
    "INSERT INTO [Sort] VALUES (5, '奇''类', '0''')",
    // id, category, code, name, spec, unit, in, out
    "INSERT INTO Goods (nID_Gd, nSortID_Gd, sCode_Gd, sName_Gd, sSpec_Gd, sUnit_Gd, deInPrice_Gd, deOutPrice_Gd) VALUES"
    " (1, 3, 'G001', '高筋面粉', '25kg', '袋', 120.5, 150),"
    " (2, 3, 'G002', '粗粮面粉', '10kg', '袋', 110, 140),"
    " (3, 2, 'G003', '白砂糖', '1kg', '包', 8.2, 10.5),"
    " (4, 4, 'G004', '鲜榨橙汁', '1L', '瓶', 1234.5, NULL),"
    " (5, 5, 'G005', '鸭''蛋', NULL, '个', 1, 2),"
    " (6, 99, 'G006', '无类货物', '件装', '件', 3, 4)",
};

std::string Cell(const CVeloraGrid& grid, int row, int col) {
  const CString text = grid.GetCellValue(row, col);
  return text.IsEmpty() ? "-" : text.ToUtf8();
}

}  // namespace

void SqlTrace::Clear() { Recorded().clear(); }
// Returns a copy, so a list a test holds does not change as further statements run.
std::vector<std::string> SqlTrace::Statements() { return Recorded(); }
std::vector<std::string> SqlTrace::GoodsQueries() {
  std::vector<std::string> out;
  for (const std::string& sql : Recorded())
    if (sql.find("FROM Goods") != std::string::npos && sql.find(" ORDER BY ") != std::string::npos) out.push_back(sql);
  return out;
}

void SelectGoodsTest::SetUp() {
  // Must come before Connect: an automatic extension reaches only connections opened after its
  // registration.
  TraceEveryConnection();
  for (const char* sql : kFixture) book.Exec(sql);
  KVSetDirectory(CString(book.dir().path()));
  KVCtn() = Connect(book.path());
  KVSet().CreateInstance("ADODB.Recordset");
  // Comes last so that statements run while filling and opening the book do not count as the
  // dialog's.
  SqlTrace::Clear();
}

void SelectGoodsTest::TearDown() {
  // The recordset slot is emptied before the connection slot, the reverse of the order in SetUp.
  KVSet() = nullptr;
  KVCtn() = nullptr;
}

std::string SelectGoodsTest::Settings() const { return ReadFile(book.dir().file("Kornval.ini")); }
void SelectGoodsTest::WriteSettings(const std::string& content) const {
  WriteFile(book.dir().file("Kornval.ini"), content);
}
std::string SelectGoodsTest::Setting(const char* key) const {
  const std::string text = Settings();
  const size_t section = text.find("[SelectGoods]");
  if (section == std::string::npos) return "<none>";
  // The leading line break ties the match to the start of a line, so a key that merely ends in the
  // same letters is not taken.
  const std::string line = std::string("\n") + key + "=";
  size_t at = text.find(line, section);
  const size_t nextSection = text.find("\n[", section + 1);
  // When no section follows, nextSection is npos, which is greater than any position, so the
  // search then runs to the end of the text.
  if (at == std::string::npos || at > nextSection) return "<none>";
  at += line.size();
  const size_t end = text.find_first_of("\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

CTreeCtrl& Tree(CSelectGoodsDlg_TN& dialog) { return *dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(10004)); }
CVeloraGrid& GoodsGrid(CSelectGoodsDlg_TN& dialog) { return *dynamic_cast<CVeloraGrid*>(dialog.GetDlgItem(10005)); }
CVeloraGrid& ChosenGrid(CSelectGoodsDlg_TN& dialog) {
  return *dynamic_cast<CVeloraGrid*>(dialog.GetDlgItem(10007));
}
QTableView& View(CVeloraGrid& grid) { return *grid.View(); }

HTREEITEM FindCategory(CTreeCtrl& tree, long sortId) {
  // An explicit stack replaces recursion: all top-level items go in first, then the children of
  // each item taken out.
  std::vector<HTREEITEM> pending;
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) pending.push_back(item);
  while (!pending.empty()) {
    const HTREEITEM item = pending.back();
    pending.pop_back();
    const auto* record = reinterpret_cast<const ItemSortData*>(tree.GetItemData(item));
    // An item without a record cannot match, but its children are still searched.
    if (record && record->nSortID == sortId) return item;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
      pending.push_back(child);
  }
  return nullptr;
}

void SelectCategory(CSelectGoodsDlg_TN& dialog, long sortId) {
  const HTREEITEM item = FindCategory(Tree(dialog), sortId);
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_NE(item, nullptr) << "category " << sortId;
  Tree(dialog).SelectItem(item);
  QApplication::processEvents();
}

void Search(CSelectGoodsDlg_TN& dialog, const char* keywordUtf8, int field) {
  auto* edit = qobject_cast<QLineEdit*>(Control(dialog, 10010));
  auto* combo = qobject_cast<QComboBox*>(Control(dialog, 10011));
  ASSERT_TRUE(edit && combo);
  edit->setText(QString::fromUtf8(keywordUtf8));
  combo->setCurrentIndex(field);
  Click(dialog, 10006);
}

void SelectCells(CVeloraGrid& grid, const std::vector<std::pair<int, int>>& cells) {
  QTableView& view = View(grid);
  QItemSelection selection;
  for (const auto& [row, col] : cells) {
    // Grid row 0 is the title row, which the view's model does not count, so grid cell (1, 2) is
    // model index (0, 2). Columns need no shift.
    const QModelIndex index = view.model()->index(row - 1, col);
    selection.select(index, index);
  }
  // One call with the whole selection replaces the old one in a single change, where selecting
  // cell by cell would report each step.
  view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  QApplication::processEvents();
}

void Click(CSelectGoodsDlg_TN& dialog, int id) {
  QWidget* button = Control(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
}

void ClickTitle(CVeloraGrid& grid, int col) {
  QHeaderView* header = View(grid).horizontalHeader();
  // The header lays out its sections from queued events after the dialog shows; a click
  // computed before then lands left of every section. A loaded machine takes its time.
  QElapsedTimer waited;
  waited.start();
  // Each turn handles events for up to 10 ms, and the wait gives up after 10 seconds so that a
  // header never laid out fails the test and does not hang it.
  while ((header->sectionSize(col) <= 0 || header->sectionViewportPosition(col) < 0) && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GT(header->sectionSize(col), 0) << "title " << col << " never laid out";
  // Aims at the middle of the title, away from the edges where a header takes a press as the start
  // of a resize. A section at 80 with width 100 is clicked at 130.
  const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  QApplication::processEvents();
}

std::vector<long> FullReadIds(const std::string& sqlUtf8) {
  // Uses a recordset of its own, so the one in the shared slot keeps its state. The query must
  // return nID_Gd; one without rows gives an empty list.
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  set->Open(_variant_t(CString::FromUtf8(sqlUtf8).GetString()), KVCtn(), adOpenStatic, adLockOptimistic, adCmdText);
  std::vector<long> ids;
  for (; !set->IsEOF(); set->MoveNext()) ids.push_back(set->GetCollect("nID_Gd"));
  set->Close();
  return ids;
}

// Expects one of the two forms described at the declaration. The ordering is searched from the
// end, so the last " ORDER BY " in the text counts.
KeysQueryParts SplitKeysQuery(const std::string& sql) {
  const size_t order = sql.rfind(" ORDER BY ");
  const std::string walk = "SELECT Goods.nID_Gd, (";
  if (sql.starts_with(walk)) {
    const size_t where = sql.rfind(" WHERE (", order);
    const size_t from = sql.rfind(") FROM Goods ", where);
    // In the walk form the condition comes from the selected column, where it stands alone, and
    // not from WHERE, where kv_every is joined to it. For "SELECT Goods.nID_Gd, (C) FROM Goods
    // WHERE (C) OR kv_every(256) ORDER BY K" the parts are "FROM Goods", "C" and "K".
    return {sql.substr(from + 2, where - from - 2), sql.substr(walk.size(), from - walk.size()),
            sql.substr(order + 10)};
  }
  const size_t from = sql.find("FROM Goods ");
  const size_t where = sql.find(" WHERE ", from);
  // The offsets 7 and 10 are the lengths of " WHERE " and " ORDER BY ". A join stays in the first
  // part, since that runs up to WHERE.
  return {sql.substr(from, where - from), sql.substr(where + 7, order - where - 7), sql.substr(order + 10)};
}

std::string FullListQuery(const std::string& keysQuery, bool engineTies) {
  KeysQueryParts parts = SplitKeysQuery(keysQuery);
  if (engineTies) {
    for (const char* tieBreak : {", Goods.nID_Gd DESC", ", Goods.nID_Gd"})
      if (parts.order.ends_with(tieBreak)) {
        // Cuts only the id at the end: "sName_Gd DESC, Goods.nID_Gd DESC" becomes "sName_Gd DESC",
        // and the direction of the key itself stays.
        parts.order.resize(parts.order.size() - std::string_view(tieBreak).size());
        break;
      }
  }
  return "SELECT * " + parts.from + " WHERE " + parts.condition + " ORDER BY " + parts.order;
}

void FinishFill(CVeloraGrid& grid) {
  // Starting rows at -1 keeps the first count from matching. Counts of 1, 257, 257, 257, 257 end
  // the loop at the fifth turn, after three repeats in a row; any change starts the count again.
  for (int still = 0, rows = -1; still < 3;) {
    QApplication::processEvents();
    still = grid.GetRows() == rows ? still + 1 : 0;
    rows = grid.GetRows();
  }
}

std::vector<std::string> Rows(const CVeloraGrid& grid) {
  std::vector<std::string> out;
  // GetRows includes the title row, so a list without goods has one row and gives no lines.
  for (int row = 1; row < grid.GetRows(); ++row) {
    std::string line = std::to_string(static_cast<long>(grid.GetRowData(row)));
    for (int col = 1; col <= 7; ++col) line += " " + Cell(grid, row, col);
    out.push_back(line);
  }
  return out;
}

std::vector<long> Ids(const CVeloraGrid& grid) {
  std::vector<long> out;
  for (int row = 1; row < grid.GetRows(); ++row) out.push_back(static_cast<long>(grid.GetRowData(row)));
  return out;
}

std::vector<std::string> Titles(const CVeloraGrid& grid) {
  std::vector<std::string> out;
  // The texts come back as shown, including the blank and the arrow of the sorted column, such as
  // " 名称↓". The two price columns are not read.
  for (int col = 1; col <= 5; ++col) out.push_back(grid.GetCellValue(0, col).ToUtf8());
  return out;
}

}  // namespace kvtest
