// The chosen goods of the goods selection dialog: rows moved between the list and the chosen
// grid, the layout of the two modes, and the result handed over on OK.
#include <set>

#include "dialogs/select_goods_dialog.h"

namespace {

constexpr int kMovedCols[] = {1, 2, 3, 5, 6, 7};  // column 4, the category, stays behind

// The distinct data rows among the grid's selected cells. Cells of the title row or of rows
// past the end are left out, so that the target grid grows by exactly the rows that move.
std::set<int> SelectedRows(const CVeloraGrid& grid) {
  CList<CPoint, CPoint> cells;
  grid.GetCellSelect(cells);
  std::set<int> rows;
  const int count = grid.GetRows();
  for (POSITION p = cells.GetHeadPosition(); p;) {
    const int row = cells.GetNext(p).y;
    if (row >= 1 && row < count) rows.insert(row);
  }
  return rows;
}

}  // namespace

void CSelectGoodsDlg_TN::CopyRow(CVeloraGrid& from, int nFromRow, CVeloraGrid& to, int nToRow) {
  to.SetRowData(nToRow, from.GetRowData(nFromRow));
  for (const int col : kMovedCols) to.SetCellValue(nToRow, col, from.GetCellValue(nFromRow, col));
}

void CSelectGoodsDlg_TN::OnButtonSelect() {
  const std::set<int> rows = SelectedRows(m_gridGoods);
  int target = m_gridSelected.GetRows();
  m_gridSelected.SetRows(target + static_cast<int>(rows.size()));
  // Bottom up: a removal never shifts a row still to be visited.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    AddNoSelectGoods(static_cast<long>(m_gridGoods.GetRowData(*it)));
    CopyRow(m_gridGoods, *it, m_gridSelected, target);
    m_gridGoods.RemoveRow(*it);
    ++target;
  }
  m_gridGoods.ReDraw();
  m_gridSelected.ReDraw();
}

void CSelectGoodsDlg_TN::OnButtonRemove() {
  const std::set<int> rows = SelectedRows(m_gridSelected);
  int target = m_gridGoods.GetRows();
  m_gridGoods.SetRows(target + static_cast<int>(rows.size()));
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    RemoveNoSelectGoods(static_cast<long>(m_gridSelected.GetRowData(*it)));
    CopyRow(m_gridSelected, *it, m_gridGoods, target);
    m_gridSelected.RemoveRow(*it);
    ++target;
  }
  m_gridGoods.ReDraw();
  m_gridSelected.ReDraw();
}

void CSelectGoodsDlg_TN::OnCheckImmSelect() {
  UpdateData(TRUE);
  const int show = m_bImmSelect == 1 ? SW_HIDE : SW_SHOW;
  m_gridSelected.ShowWindow(show);
  if (CWnd* button = GetDlgItem(10008)) button->ShowWindow(show);
  if (CWnd* button = GetDlgItem(10009)) button->ShowWindow(show);

  CRect list;
  m_gridGoods.GetWindowRect(&list);
  ScreenToClient(&list);
  CRect bottom;
  if (m_bImmSelect == 1) {
    m_gridSelected.GetWindowRect(&bottom);
    ScreenToClient(&bottom);
    list.bottom = bottom.bottom;
  } else if (CWnd* button = GetDlgItem(10008)) {
    button->GetWindowRect(&bottom);
    ScreenToClient(&bottom);
    list.bottom = bottom.top - 4;
  }
  m_gridGoods.MoveWindow(&list);
  m_gridGoods.Invalidate();
}

void CSelectGoodsDlg_TN::AppendRecord(CVeloraGrid& grid, int nRow) {
  SELECTGOODS* goods = new SELECTGOODS;
  goods->nID = static_cast<long>(grid.GetRowData(nRow));
  goods->strCode = grid.GetCellValue(nRow, 1);
  goods->strName = grid.GetCellValue(nRow, 2);
  goods->strSpec = grid.GetCellValue(nRow, 3);
  goods->strUnit = grid.GetCellValue(nRow, 5);
  goods->strInPrice = grid.GetCellValue(nRow, 6);
  goods->strOutPrice = grid.GetCellValue(nRow, 7);
  m_listGoods.AddTail(goods);
}

void CSelectGoodsDlg_TN::OnOK() {
  UpdateData(TRUE);
  if (m_bImmSelect == 1) {
    const int row = m_gridGoods.GetFocusRow();
    if (row <= 0) {
      AfxMessageBox(GBK("请选择一个货物。"), MB_OK);
      return;
    }
    AppendRecord(m_gridGoods, row);
  } else {
    if (m_gridSelected.GetRows() <= m_gridSelected.GetFixRows()) {
      AfxMessageBox(GBK("请将需要选择的货物选入到下面的表格中。"), MB_OK);
      return;
    }
    for (int row = 1; row < m_gridSelected.GetRows(); ++row) AppendRecord(m_gridSelected, row);
  }
  CDialog::OnOK();
}
