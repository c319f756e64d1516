// The goods list of the goods selection dialog: its fill from the base query in the chosen
// order, and the title clicks that change the order.
//
// The list is a key snapshot: the ordered query fixes the rows' ids (after the exclusions), so
// their order and count, at the click; the cells of a row are read by id, in batches, when the
// grid needs them (painted, moved, handed over), converted once and kept by the grid.
#include <optional>
#include <utility>

#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"
#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "platform/ado/key_cursor.h"
#include "utilities/decimal_text.h"

namespace {
using Clock = std::chrono::steady_clock;
// More rows than a list shows at once: the first screen, listed before the click returns (or
// what of it was found in a short time, when the rows that match are far apart).
constexpr std::size_t kFirstScreenIds = 64;
constexpr auto kFirstScreenTime = std::chrono::milliseconds(20);
// A slice of the ids from the event loop: at most so many, and for at most so long, so that the
// loop never waits long while a list fills.
constexpr std::size_t kSliceIds = 16384;
constexpr auto kSliceTime = std::chrono::milliseconds(30);
constexpr UINT kFirstPaintWait = 30;  // ms
// A branch of at most so many goods is sorted by the engine at once (some tens of milliseconds
// at most: texts in code page 936 order compare slower than codes); a larger one, and every
// keyword search, is walked in the list's order instead, so that no step of the engine keeps the
// event loop waiting.
constexpr std::size_t kSortedBranchGoodsByCode = 65536;
constexpr std::size_t kSortedBranchGoodsByText = 16384;

// The list's fields in the query the shared recordset has open, looked up by name once for a
// fill of the list rather than for every row and field.
struct ListFields {
  explicit ListFields(_RecordsetPtr& set)
      : id(set->GetFieldOrdinal("nID_Gd")),
        texts{set->GetFieldOrdinal("sCode_Gd"), set->GetFieldOrdinal("sName_Gd"), set->GetFieldOrdinal("sSpec_Gd"),
              set->GetFieldOrdinal("sName_Sort"), set->GetFieldOrdinal("sUnit_Gd")},
        prices{set->GetFieldOrdinal("deInPrice_Gd"), set->GetFieldOrdinal("deOutPrice_Gd")} {}
  long id;
  long texts[5];   // columns 1 to 5
  long prices[2];  // columns 6 and 7
};

// The cells of a list row from the current record.
void WriteListRow(CVeloraGrid& grid, int row, _RecordsetPtr& set, const ListFields& fields) {
  for (int i = 0; i < 5; ++i) grid.SetCellValue(row, 1 + i, GetFieldTextAt(set, fields.texts[i]));
  for (int i = 0; i < 2; ++i)
    grid.SetCellValue(row, 6 + i, GetFieldDecimalTextAt(set, fields.prices[i], -1, false, true));
}

// The ids of these list rows, sorted once.
selectgoods::BatchRows ListBatch(const CVeloraGrid& grid, const std::vector<int>& rows) {
  std::vector<std::pair<long, int>> idRows;
  idRows.reserve(rows.size());
  for (const int row : rows) idRows.emplace_back(static_cast<long>(grid.GetRowData(row)), row);
  return selectgoods::BatchRows(std::move(idRows));
}

// The query of a batch's cells on the shared connection.
CString BatchQuery(const selectgoods::BatchRows& batch) {
  const std::vector<long>& ids = batch.Ids();
  return selectgoods::CellQuery(ado::KeyCursor::KeysCondition(KVCtn().operator->(), "nID_Gd", ids.data(), ids.size()));
}

}  // namespace

void CSelectGoodsDlg_TN::UpdateGrid() {
  const selectgoods::ListQueryParts query = selectgoods::KeysQueryParts(m_strSQL, m_bListIsSearch);
  const CString orderField = GetUseOrderField();
  const CString order = selectgoods::ListOrder(orderField, m_bOrderAsc);
  const std::size_t sortLimit = m_bListIsSearch            ? 0
                                : orderField == "sCode_Gd" ? kSortedBranchGoodsByCode
                                                           : kSortedBranchGoodsByText;
  m_gridGoods.SetRows(1);
  if (!m_listIds) m_listIds = std::make_unique<ado::KeyCursor>();
  m_listIds->Close();              // a fill still running gives way
  m_listExcluded = m_mapNoSelect;  // the exclusions of the click, for every slice
  GuardDatabase([&] {
    m_listIds->OpenOrdered(KVCtn().operator->(), "Goods.nID_Gd", _bstr_t(query.from.GetString()),
                           _bstr_t(query.condition.GetString()), _bstr_t(order.GetString()), sortLimit);
    AppendListIds(kFirstScreenIds, Clock::now() + kFirstScreenTime);
  });
  // A new list shows its first rows: on a server book their cells are on their way while the
  // list is laid out and its paint comes.
  m_gridGoods.FetchAhead(1);
  m_gridGoods.ReDraw();
  // The slices start once the first screen has painted (its cells are asked for then), or after
  // a short wait when the list paints nothing.
  m_bFillWaitsForPaint = m_listIds->IsOpen();
  if (m_bFillWaitsForPaint) SetTimer(selectgoods::kFillListTimer, kFirstPaintWait);
  else KillTimer(selectgoods::kFillListTimer);
}

void CSelectGoodsDlg_TN::StartFillSlices() {
  if (!m_bFillWaitsForPaint) return;
  m_bFillWaitsForPaint = false;
  SetTimer(selectgoods::kFillListTimer, 0);
}

void CSelectGoodsDlg_TN::AppendListIds(std::size_t limit, Clock::time_point deadline) {
  std::vector<long> ids;
  m_listIds->Next(ids, limit, deadline);  // the cursor closes itself after the last id
  if (!m_listExcluded.empty()) std::erase_if(ids, [this](long id) { return m_listExcluded.count(id) != 0; });
  int next = m_gridGoods.GetRows();
  m_gridGoods.SetRows(next + static_cast<int>(ids.size()));
  for (const long id : ids) m_gridGoods.SetRowData(next++, static_cast<unsigned long>(id));
}

void CSelectGoodsDlg_TN::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != selectgoods::kFillListTimer) return;
  if (!m_listIds || !m_listIds->IsOpen()) {
    KillTimer(nIDEvent);
    return;
  }
  StartFillSlices();
  GuardDatabase([&] { AppendListIds(kSliceIds, Clock::now() + kSliceTime); });
  m_gridGoods.ReDraw();
  if (!m_listIds->IsOpen()) KillTimer(nIDEvent);
}

void CSelectGoodsDlg_TN::OnGridFetchAhead(CVeloraGrid* /*pGrid*/, const std::vector<int>& rows) {
  ado::KeyCursor::ReadAhead(KVCtn().operator->(), _bstr_t(BatchQuery(ListBatch(m_gridGoods, rows)).GetString()));
}

void CSelectGoodsDlg_TN::OnGridFetchRows(CVeloraGrid* /*pGrid*/, const std::vector<int>& rows) {
  StartFillSlices();
  // A goods item deleted since the click is not found: its row keeps its id and shows empty.
  const selectgoods::BatchRows batch = ListBatch(m_gridGoods, rows);
  GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    OpenQuery(set, BatchQuery(batch), KVCtn());
    std::optional<ListFields> fields;  // looked up at the first row, as the reads of a row would
    while (!set->IsEOF()) {
      if (!fields) fields.emplace(set);
      int number = 0;  // an id that fits in an int is read without a variant
      const long id = set->GetCollectInt(fields->id, number) ? number : static_cast<long>(set->GetCollect(fields->id));
      if (const int row = batch.RowOf(id); row >= 0) WriteListRow(m_gridGoods, row, set, *fields);  // as UpdateGridRow
      set->MoveNext();
    }
    set->Close();
  });
}

void CSelectGoodsDlg_TN::UpdateGridRow(int nRow) {
  _RecordsetPtr& set = KVSet();
  WriteListRow(m_gridGoods, nRow, set, ListFields(set));
}

// Only these fixed names reach the SQL; a key of any other column sorts by code.
CString CSelectGoodsDlg_TN::GetUseOrderField() {
  CString key = m_strOrderField;
  key.MakeLower();
  if (key == "name") return "sName_Gd";
  if (key == "spec") return "sSpec_Gd";
  return "sCode_Gd";
}

void CSelectGoodsDlg_TN::OnGridCellTextLink(CVeloraGrid* /*pGrid*/, int /*nRow*/, int nCol) {
  const CString oldKey = m_strOrderField;
  m_strOrderField = m_gridGoods.GetColKey(nCol);
  if (m_strOrderField != oldKey) {
    // A stored key of no column had its arrow put on column 1 when the dialog opened.
    int oldCol = m_gridGoods.LookupCol(oldKey);
    if (oldCol == -1) oldCol = 1;
    // Takes the order mark off the old title; the direction carries over to the new column.
    m_gridGoods.SetCellValue(0, oldCol, GetColName(oldCol));
  } else {
    m_bOrderAsc = !m_bOrderAsc;
  }
  m_gridGoods.SetCellValue(0, nCol, OrderTitle(nCol));
  // Without a base query the SQL would be a bare ORDER BY.
  if (!m_strSQL.IsEmpty()) {
    UpdateGrid();
  } else {
    m_gridGoods.ReDraw();
  }
}
