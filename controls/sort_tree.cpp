/*
 * Keeps a category id and grade behind each tree item and repeats an add, rename or delete in the
 * other live trees. Each tree enters itself in the shared m_mapMatch when constructed and leaves
 * it when destroyed; the Match_ methods walk that map, find the item by category id in each tree
 * and act there. Item handles belong to one tree, so the id is what links the copies. Records are
 * not freed by the base control, so each way of removing items releases them first.
 */
#include "controls/sort_tree.h"

#include "controls/sort_records.h"
#include "controls/sort_tree_build.h"

using sorttree::RecordOf;

BEGIN_MESSAGE_MAP(CGoodsSortTreeCtrl_TN, CTreeCtrl)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGoodsSortTreeCtrl_TN::CGoodsSortTreeCtrl_TN() { m_mapMatch[this] = 0; }

CGoodsSortTreeCtrl_TN::~CGoodsSortTreeCtrl_TN() {
  RemoveFromMatch();
  // Records of items that outlive this class's part (a window still open, or items of a control
  // that never had one): the base destroys the window without calling OnDestroy of this class.
  for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) DeleteSortTreeData(item);
}

void CGoodsSortTreeCtrl_TN::CreateSortTree(bool bExpand) { BuildSortTree(*this, bExpand); }

// Returns 0 for an item without a record; IsNullItem tells that case from a stored id of 0.
long CGoodsSortTreeCtrl_TN::GetItemSortID(HTREEITEM hItem) const {
  const ItemSortData* record = RecordOf(*this, hItem);
  return record ? record->nSortID : 0;
}

CString CGoodsSortTreeCtrl_TN::GetItemSortGrade(HTREEITEM hItem) const {
  const ItemSortData* record = RecordOf(*this, hItem);
  return record ? record->strGrade : CString();
}

bool CGoodsSortTreeCtrl_TN::IsNullItem(HTREEITEM hItem) const { return RecordOf(*this, hItem) == nullptr; }

void CGoodsSortTreeCtrl_TN::CreateItemSortData(HTREEITEM hItem, long nSortID, const CString& strGrade) {
  sorttree::AttachRecord(*this, hItem, nSortID, strGrade);
}

// Tests the start item itself as well as its descendants, reading data words straight from the
// store. A handle that does not resolve gives null.
HTREEITEM CGoodsSortTreeCtrl_TN::FindItemBySortID(HTREEITEM hStart, long nSortID) const {
  using afx::TreeStore;
  const TreeStore& store = ItemStore();
  const TreeStore::Id start = store.Resolve(hStart);  // TVI_ROOT: every top-level branch
  if (start == TreeStore::kNone) return nullptr;
  // An item without a record (the hidden top node among them) does not match.
  const TreeStore::Id found = store.FindInBranch(start, [nSortID](DWORD_PTR data) {
    const auto* record = reinterpret_cast<const ItemSortData*>(data);
    return record && record->nSortID == nSortID;
  });
  return found == TreeStore::kNone ? nullptr : store.Handle(found);
}

HTREEITEM CGoodsSortTreeCtrl_TN::FindItemBySortID(long nSortID) const {
  // Starts at the first top-level item, so other top-level branches are not searched; pass
  // TVI_ROOT as the start to include them.
  const HTREEITEM root = GetRootItem();
  return root ? FindItemBySortID(root, nSortID) : nullptr;
}

HTREEITEM CGoodsSortTreeCtrl_TN::AddSortItem(HTREEITEM hParent, CString strName, long nSortID, CString strGrade) {
  // A null parent means top level, and TVI_LAST keeps siblings in the order they were added. If
  // the insert fails, no record is made.
  const HTREEITEM item = InsertItem(strName, hParent ? hParent : TVI_ROOT, TVI_LAST);
  if (item) CreateItemSortData(item, nSortID, strGrade);
  return item;
}

BOOL CGoodsSortTreeCtrl_TN::DeleteItem(HTREEITEM hItem) {
  // Records go first: once the base has removed the items, their data words can no longer be
  // reached.
  DeleteSortTreeData(hItem);
  return CTreeCtrl::DeleteItem(hItem);
}

void CGoodsSortTreeCtrl_TN::OnDestroy() {
  // The first top-level item's branch, and the further top-level items too: nothing leaks.
  for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) DeleteSortTreeData(item);
  CTreeCtrl::OnDestroy();
}

void CGoodsSortTreeCtrl_TN::DeleteSortTreeData(HTREEITEM hItem) { sorttree::ReleaseBranchRecords(*this, hItem); }

void CGoodsSortTreeCtrl_TN::RemoveFromMatch() { m_mapMatch.erase(this); }

void CGoodsSortTreeCtrl_TN::Match_AddSortItem(long nParentSortID, CString strName, long nSortID, CString strGrade) {
  for (const auto& [tree, unused] : m_mapMatch) {
    // A tree without the parent is skipped. Each of the others makes its own record, so deleting
    // the item in one tree leaves the records of the rest intact.
    if (HTREEITEM parent = tree->FindItemBySortID(nParentSortID)) tree->AddSortItem(parent, strName, nSortID, strGrade);
  }
}

void CGoodsSortTreeCtrl_TN::Match_SetItemText(long nSortID, const CString& strText) {
  for (const auto& [tree, unused] : m_mapMatch) {
    if (HTREEITEM item = tree->FindItemBySortID(nSortID)) tree->SetItemText(item, strText);
  }
}

void CGoodsSortTreeCtrl_TN::Match_DeleteSortItem(long nSortID) {
  for (const auto& [tree, unused] : m_mapMatch) {
    // This class's DeleteItem runs here, so the records of the whole branch are released along
    // with the items.
    if (HTREEITEM item = tree->FindItemBySortID(nSortID)) tree->DeleteItem(item);
  }
}
