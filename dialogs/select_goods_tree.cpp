// The category tree of the goods selection dialog: built once with the category tree's walk,
// and the goods of a category's whole branch listed when it is selected.
#include "controls/sort_records.h"
#include "controls/sort_tree.h"
#include "controls/sort_tree_build.h"
#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"

using sorttree::RecordOf;

void CSelectGoodsDlg_TN::UpdateSortTree() { BuildSortTree(m_treeSort, true); }

void CSelectGoodsDlg_TN::OnSelchangedTree(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
  const HTREEITEM item = m_treeSort.GetSelectedItem();
  if (!item) return;
  // An item without a record (none arise here) lists as the root would.
  const ItemSortData* record = RecordOf(m_treeSort, item);
  m_strSQL = selectgoods::BranchQuery(record ? record->strGrade : CString());
  m_bListIsSearch = false;
  UpdateGrid();
  *pResult = 0;
}

void CSelectGoodsDlg_TN::DeleteSortTreeData(HTREEITEM hItem) { sorttree::ReleaseBranchRecords(m_treeSort, hItem); }
