// The demo host's window: the facts of the open account book under a title band, and two
// category trees of the module side by side that follow every category change at once.
#pragma once

#include "controls/sort_tree.h"
#include "controls/title_dialog.h"
#include "host/account_book.h"

class CAccountBookDlg : public CBaseTitleDialog_TN {
 public:
  enum { IDD = 20000 };
  CAccountBookDlg(const std::string& bookPath, const host::BookFacts& facts, CWnd* pParent = nullptr);

  // What a clerk does, for the headless tour: pick a category in the left tree, type a name,
  // press a button.
  bool SelectCategory(long sortId);
  void TypeCategoryName(const CString& name);
  void PressButton(UINT id);
  CGoodsSortTreeCtrl_TN& LeftTree() { return m_treeLeft; }
  CGoodsSortTreeCtrl_TN& RightTree() { return m_treeRight; }
  long LastAddedId() const { return m_nLastAddedId; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonRename();
  afx_msg void OnButtonDelete();
  DECLARE_MESSAGE_MAP()

 private:
  // The category selected in the left tree, else in the right one; -1 when none.
  long SelectedSortId();
  void RefreshCounts();

  CGoodsSortTreeCtrl_TN m_treeLeft;
  CGoodsSortTreeCtrl_TN m_treeRight;
  CString m_strBook, m_strVersion, m_strCategories, m_strGoods, m_strNewID, m_strName;
  long m_nLastAddedId = -1;
};
