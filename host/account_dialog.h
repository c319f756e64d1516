// The demo host's window: the facts of the open account book under a title band, two category
// trees of the module side by side that follow every category change at once, the goods chosen
// through the module's selection dialog, their stock limits, an operator-right check and new
// database identifiers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/sort_tree.h"
#include "controls/title_dialog.h"
#include "host/account_book.h"
#include "platform/vlgrid/grid.h"

class CAccountBookDlg : public CBaseTitleDialog_TN {
 public:
  enum { IDD = 20000 };
  CAccountBookDlg(const std::string& bookPath, const host::BookFacts& facts, CWnd* pParent = nullptr);

  // One goods item the selection dialog handed over (its texts in code page 936).
  struct ChosenGoods {
    long id = 0;
    CString code, name, spec, unit, inPrice, outPrice;
  };

  // What a clerk does, for the headless tour: pick a category in the left tree, type a name or
  // an operator and a right, press a button, pick a row of the chosen goods.
  bool SelectCategory(long sortId);
  void TypeCategoryName(const CString& name);
  void TypeOperatorAndRight(const CString& op, const CString& right);
  void PressButton(UINT id);
  bool FocusChosenRow(int row);  // 1 for the first; 0 for none
  // Appends goods to the chosen list and shows them, as after the selection dialog.
  void AddChosen(const std::vector<ChosenGoods>& goods);
  CGoodsSortTreeCtrl_TN& LeftTree() { return m_treeLeft; }
  CGoodsSortTreeCtrl_TN& RightTree() { return m_treeRight; }
  CVeloraGrid& ChosenGrid() { return m_gridChosen; }
  long LastAddedId() const { return m_nLastAddedId; }
  const std::vector<ChosenGoods>& Chosen() const { return m_chosen; }
  const CString& PurviewText() const { return m_strPurview; }
  const CString& NewIdentifier() const { return m_strNewID; }
  // The module dialog now running modally from one of the buttons, else null.
  CDialog* RunningDialog() const { return m_pRunning; }

  enum : UINT {
    kButtonAdd = 20020, kButtonRename = 20021, kButtonDelete = 20022,
    kButtonSelectGoods = 20030, kButtonStockLimit = 20031, kButtonPurview = 20034, kButtonNewId = 20036,
  };

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonRename();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonSelectGoods();
  afx_msg void OnButtonStockLimit();
  afx_msg void OnButtonPurview();
  afx_msg void OnButtonNewId();
  DECLARE_MESSAGE_MAP()

 private:
  // The category selected in the left tree, else in the right one; -1 when none.
  long SelectedSortId();
  void RefreshCounts();
  void ShowChosen();
  INT_PTR RunModule(CDialog& dialog);

  CGoodsSortTreeCtrl_TN m_treeLeft;
  CGoodsSortTreeCtrl_TN m_treeRight;
  CVeloraGrid m_gridChosen;
  CString m_strBook, m_strVersion, m_strCategories, m_strGoods, m_strNewID, m_strName;
  CString m_strOperator, m_strRight, m_strPurview;
  long m_nLastAddedId = -1;
  std::vector<ChosenGoods> m_chosen;
  CDialog* m_pRunning = nullptr;
};
