// The goods list of the goods selection dialog: its fill from the base query in the chosen
// order, and the title clicks that change the order.
#include <optional>

#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"
#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "utilities/decimal_text.h"

namespace {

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
  for (int i = 0; i < 2; ++i) grid.SetCellValue(row, 6 + i, GetFieldDecimalTextAt(set, fields.prices[i], -1, false, true));
}

}  // namespace

void CSelectGoodsDlg_TN::UpdateGrid() {
  CString sql = m_strSQL + " ORDER BY " + GetUseOrderField();
  if (!m_bOrderAsc) sql += " DESC";
  m_gridGoods.SetRows(1);
  GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    OpenQuery(set, sql, KVCtn());
    m_gridGoods.SetRows(static_cast<int>(set->GetRecordCount()) + 1);
    int next = 1;
    const bool excluding = !m_mapNoSelect.empty();
    std::optional<ListFields> fields;  // looked up at the first row, as the reads of a row would
    while (!set->IsEOF()) {
      if (!fields) fields.emplace(set);
      int number = 0;  // an id that fits in an int is read without a variant
      const long id = set->GetCollectInt(fields->id, number) ? number : static_cast<long>(set->GetCollect(fields->id));
      if (!excluding || !m_mapNoSelect.count(id)) {
        m_gridGoods.SetRowData(next, static_cast<unsigned long>(id));
        WriteListRow(m_gridGoods, next, set, *fields);  // what UpdateGridRow writes
        ++next;
      }
      set->MoveNext();
    }
    m_gridGoods.SetRows(next);
    set->Close();
  });
  m_gridGoods.ReDraw();
}

void CSelectGoodsDlg_TN::UpdateGridRow(int nRow) {
  _RecordsetPtr& set = KVSet();
  WriteListRow(m_gridGoods, nRow, set, ListFields(set));
}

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
    m_gridGoods.SetCellValue(0, oldCol, GetColName(oldCol));
  } else {
    m_bOrderAsc = !m_bOrderAsc;
  }
  m_gridGoods.SetCellValue(0, nCol, OrderTitle(nCol));
  if (!m_strSQL.IsEmpty()) {
    UpdateGrid();
  } else {
    m_gridGoods.ReDraw();
  }
}
