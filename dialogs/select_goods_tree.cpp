// The category tree of the goods selection dialog: built once with the category tree's walk,
// and the goods of a category's whole branch listed when it is selected.
#include <vector>

#include "controls/sort_record_pool.h"
#include "controls/sort_tree.h"
#include "controls/sort_tree_build.h"
#include "dialogs/select_goods_dialog.h"
#include "dialogs/select_goods_text.h"

namespace {
ItemSortData* RecordOf(const CTreeCtrl& tree, HTREEITEM item) {
  return reinterpret_cast<ItemSortData*>(tree.GetItemData(item));
}
}  // namespace

void CSelectGoodsDlg_TN::UpdateSortTree() {
  BuildSortTree(m_treeSort, true, [this](HTREEITEM item, long nSortID, const CString& strGrade) {
    ItemSortData* record = sorttree::NewRecord(nSortID, strGrade);
    if (!m_treeSort.SetItemData(item, reinterpret_cast<DWORD_PTR>(record))) sorttree::FreeRecord(record);
  });
}

void CSelectGoodsDlg_TN::OnSelchangedTree(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
  const HTREEITEM item = m_treeSort.GetSelectedItem();
  if (!item) return;
  // An item without a record (none arise here) lists as the root would.
  const ItemSortData* record = RecordOf(m_treeSort, item);
  m_strSQL = selectgoods::BranchQuery(record ? record->strGrade : CString());
  UpdateGrid();
  *pResult = 0;
}

void CSelectGoodsDlg_TN::DeleteSortTreeData(HTREEITEM hItem) {
  // The item, then each child's branch; a stack instead of recursion for deep trees.
  std::vector<HTREEITEM> pending{hItem};
  while (!pending.empty()) {
    const HTREEITEM item = pending.back();
    pending.pop_back();
    if (ItemSortData* record = RecordOf(m_treeSort, item)) {
      m_treeSort.SetItemData(item, 0);
      sorttree::FreeRecord(record);
    }
    for (HTREEITEM child = m_treeSort.GetChildItem(item); child; child = m_treeSort.GetNextSiblingItem(child))
      pending.push_back(child);
  }
}
