// The goods list of the goods selection dialog: its fill from the base query in the chosen
// order, and the title clicks that change the order.
#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"
#include "frame/database_access.h"
#include "frame/shared_state.h"
#include "utilities/decimal_text.h"

// Fills the goods grid from the base query in m_strSQL, sorted by the clicked column. A category
// selection or keyword search sets m_strSQL and then calls UpdateGrid, which walks the shared
// recordset and has UpdateGridRow copy each listed record. A title click changes the order state
// and runs the same query again.
void CSelectGoodsDlg_TN::UpdateGrid() {
  CString sql = m_strSQL + " ORDER BY " + GetUseOrderField();
  if (!m_bOrderAsc) sql += " DESC";
  m_gridGoods.SetRows(1);
  GuardDatabase([&] {
    _RecordsetPtr& set = KVSet();
    OpenQuery(set, sql, KVCtn());
    // Row 0 holds the titles, so this is the upper bound before exclusions. With 5 records and 2
    // excluded, 6 rows are made, rows 1 to 3 are filled, and the final SetRows(4) cuts the rest.
    m_gridGoods.SetRows(static_cast<int>(set->GetRecordCount()) + 1);
    int next = 1;
    const bool excluding = !m_mapNoSelect.empty();
    while (!set->IsEOF()) {
      const long id = set->GetCollect("nID_Gd");
      if (!excluding || !m_mapNoSelect.count(id)) {
        m_gridGoods.SetRowData(next, static_cast<unsigned long>(id));
        UpdateGridRow(next);
        ++next;
      }
      set->MoveNext();
    }
    m_gridGoods.SetRows(next);
    set->Close();
  });
  m_gridGoods.ReDraw();
}

// Reads the current record of KVSet(), so the set must be open and positioned on a record.
void CSelectGoodsDlg_TN::UpdateGridRow(int nRow) {
  _RecordsetPtr& set = KVSet();
  m_gridGoods.SetCellValue(nRow, 1, GetFieldText(set, "sCode_Gd"));
  m_gridGoods.SetCellValue(nRow, 2, GetFieldText(set, "sName_Gd"));
  m_gridGoods.SetCellValue(nRow, 3, GetFieldText(set, "sSpec_Gd"));
  m_gridGoods.SetCellValue(nRow, 4, GetFieldText(set, "sName_Sort"));
  m_gridGoods.SetCellValue(nRow, 5, GetFieldText(set, "sUnit_Gd"));
  m_gridGoods.SetCellValue(nRow, 6, GetFieldDecimalText(set, "deInPrice_Gd", -1, false, true));
  m_gridGoods.SetCellValue(nRow, 7, GetFieldDecimalText(set, "deOutPrice_Gd", -1, false, true));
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
