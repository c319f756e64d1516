// CGoodsSortTreeCtrl_TN: the tree of goods categories, built from [Sort], with the category's id
// and grade code as a record on every item, and the registry that keeps every live category
// tree of the process equal when the host adds, renames or deletes a category.
#pragma once

#include <unordered_map>

#include "frame/export.h"
#include "platform/afx/cstring.h"
#include "platform/afx/tree_ctrl.h"

// The record every category item carries as its data word.
struct ItemSortData {
  long nSortID = 0;  // nID_Sort
  CString strGrade;  // sGrade_Sort
};

class KV_API CGoodsSortTreeCtrl_TN : public CTreeCtrl {
 public:
  // Enters the control into the registry; it has no window yet.
  CGoodsSortTreeCtrl_TN();
  // Leaves the registry and releases the records still attached to items.
  ~CGoodsSortTreeCtrl_TN() override;

  // Builds the tree from [Sort] on the shared recordset over the shared connection: the root
  // (empty code) as a top-level item, then every category placed by its grade code in one pass.
  // bExpand expands the root. Nothing is selected. Any database failure ends the process
  // through the database error path. Adds to what the control holds.
  void CreateSortTree(bool bExpand);

  // The record's id and code; the item must carry a record (see IsNullItem). This library
  // guards the call: an item without one gives 0 and the empty text instead of a crash.
  long GetItemSortID(HTREEITEM hItem) const;
  CString GetItemSortGrade(HTREEITEM hItem) const;
  // True when the item carries no record.
  bool IsNullItem(HTREEITEM hItem) const;
  // Attaches a new record to an item that has none (a record already there is not released).
  void CreateItemSortData(HTREEITEM hItem, long nSortID, const CString& strGrade);

  // Pre-order search of the start item's branch (the start item first); null when absent.
  HTREEITEM FindItemBySortID(HTREEITEM hStart, long nSortID) const;
  // The same over the branch of the first top-level item; null without items.
  HTREEITEM FindItemBySortID(long nSortID) const;

  // A new item with its record as the last child of hParent (null or TVI_ROOT: the top level),
  // with the name only (image indexes 0).
  HTREEITEM AddSortItem(HTREEITEM hParent, CString strName, long nSortID, CString strGrade);
  // Releases the records of the item's branch, then deletes the branch. Hides the base's
  // DeleteItem: a call through CTreeCtrl releases nothing.
  BOOL DeleteItem(HTREEITEM hItem);

  // Synchronisation over every registered control. A control without the category (for an
  // addition: without the parent category) is left as it is; only the first item found in
  // each control changes. Nothing reads or writes the database.
  void RemoveFromMatch();
  static void Match_AddSortItem(long nParentSortID, CString strName, long nSortID, CString strGrade);
  void Match_SetItemText(long nSortID, const CString& strText);
  void Match_DeleteSortItem(long nSortID);

 protected:
  // WM_DESTROY: releases the records, then the base's handling.
  afx_msg void OnDestroy();

 private:
  // Releases the records of the item's branch and clears their data words.
  void DeleteSortTreeData(HTREEITEM hItem);

  // The registered controls (the value is always 0). Defined with the module's other statics.
  static std::unordered_map<CGoodsSortTreeCtrl_TN*, int> m_mapMatch;

  DECLARE_MESSAGE_MAP()
};
