// The keyword search of the goods selection dialog.
#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"

// Builds the list's query from the typed keyword; an empty one leaves m_strSQL and m_bListIsSearch
// as they were.
void CSelectGoodsDlg_TN::OnButtonDemand() {
  // Without this exchange the checks below would see an older m_strKey.
  UpdateData(TRUE);
  if (m_strKey.IsEmpty()) {
    AfxMessageBox(GBK("请输入查询关键字"), MB_ICONINFORMATION | MB_OK);
    if (CWnd* edit = GetDlgItem(10010)) GotoDlgCtrl(edit);
    return;
  }
  m_strSQL = selectgoods::DemandQuery(m_nDemandType, m_strKey);
  m_bListIsSearch = true;
  UpdateGrid();
}
