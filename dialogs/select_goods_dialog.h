// CSelectGoodsDlg_TN: the modal dialog in which a clerk picks goods items of the account book:
// the category tree on the left, the goods list with keyword search and title-click ordering,
// and the chosen grid below it (collecting mode) or the focused list row (direct selection).
//
// A caller constructs it, may set m_bForceImmSelect and exclude goods with AddNoSelectGoods,
// runs DoModal and, after IDOK, takes over every record in m_listGoods (head to tail) and
// deletes each one. The dialog never deletes a record and never empties the list: a second
// run appends to what the first one left. Settings live in section "SelectGoods" of the
// settings file; they are read when the dialog opens and written when its window goes.
// Any database failure ends the process through the database error path.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "frame/export.h"
#include "platform/afx/collections.h"
#include "platform/afx/cstring.h"
#include "platform/afx/dialog.h"
#include "platform/afx/tree_ctrl.h"
#include "platform/vlgrid/grid.h"

class CDataExchange;
namespace ado {
class KeyCursor;
}

// One chosen goods item, filled from one grid row. Allocated by the dialog, owned by the caller.
struct SELECTGOODS {
  long nID = 0;         // nID_Gd, the row data
  CString strCode;      // column 1
  CString strName;      // column 2
  CString strSpec;      // column 3
  CString strUnit;      // column 5
  CString strInPrice;   // column 6 (hidden): display text of deInPrice_Gd
  CString strOutPrice;  // column 7 (hidden): display text of deOutPrice_Gd
};

class KV_API CSelectGoodsDlg_TN : public CDialog, public IVeloraGrid, public IVeloraGridSource {
 public:
  enum { IDD = 10001 };

  explicit CSelectGoodsDlg_TN(CWnd* pParent = nullptr);
  // Releases the list's nodes only; the records belong to the caller.
  ~CSelectGoodsDlg_TN() override;

  // Goods the list must not offer (the caller's exclusions; the dialog adds the chosen ones).
  // Both change only the set; the list follows at its next fill.
  void AddNoSelectGoods(long nGoodsID);
  void RemoveNoSelectGoods(long nGoodsID);

  // Set before DoModal: direct selection, check box hidden, "ImmSelect" neither read nor written.
  bool m_bForceImmSelect;
  // The result: one record per chosen goods item, appended at the tail by OnOK.
  CList<SELECTGOODS*, SELECTGOODS*> m_listGoods;

 protected:
  CVeloraGrid m_gridSelected;  // frame 10007: the chosen goods
  CVeloraGrid m_gridGoods;     // frame 10005: the goods list
  CTreeCtrl m_treeSort;        // 10004: the categories
  int m_nDemandType;           // combo 10011: 0 code, 1 name, 2 specification
  CString m_strKey;            // edit 10010: the keyword
  BOOL m_bImmSelect;           // check box 10012: direct selection
  CString m_strSQL;            // base query of the list, without ordering
  CString m_strOrderField;     // key of the ordering column: "Code", "Name" or "Spec"
  bool m_bOrderAsc;
  std::unordered_set<long> m_mapNoSelect;  // goods the list leaves out

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Grid callbacks: a selection change does nothing; a title link click orders the list.
  void OnGridChangeSel(int nRow, int nCol, int nSelCount) override;
  void OnGridCellTextLink(CVeloraGrid* pGrid, int nRow, int nCol) override;
  // The list's cells, read by goods id for the rows the list needs.
  void OnGridFetchRows(CVeloraGrid* pGrid, const std::vector<int>& rows) override;
  // The same cells, asked for ahead of the paint that will need them.
  void OnGridFetchAhead(CVeloraGrid* pGrid, const std::vector<int>& rows) override;

  afx_msg void OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnButtonSelect();
  afx_msg void OnButtonRemove();
  afx_msg void OnButtonDemand();
  afx_msg void OnCheckImmSelect();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);

  // The plain title of columns 1 to 5; "" for any other column.
  CString GetColName(int nCol);
  // Refills the list from m_strSQL in the current order, leaving out m_mapNoSelect. The ids of
  // the rows are fixed here; the first screen's come at once, the rest in slices from the event
  // loop (OnTimer), and the cells when the rows are needed (OnGridFetchRows).
  void UpdateGrid();
  // Writes the cells of a list row from the current record of the shared recordset.
  void UpdateGridRow(int nRow);
  // The field the list is ordered by: "sName_Gd", "sSpec_Gd", else "sCode_Gd".
  CString GetUseOrderField();

 private:
  // Fills m_treeSort from [Sort] with the category tree's building walk; the root expanded.
  void UpdateSortTree();
  // Releases the item records of the item's branch.
  void DeleteSortTreeData(HTREEITEM hItem);
  // The title of the ordering column: a space, the plain title and the direction arrow.
  CString OrderTitle(int nCol);
  // Runs the slices' timer without a wait, once the first screen is there.
  void StartFillSlices();
  // Steps the list's ids on into rows, until `limit` ids or the deadline.
  void AppendListIds(std::size_t limit, std::chrono::steady_clock::time_point deadline);
  // Copies the moving cells and the row data of one row into another grid's row.
  static void CopyRow(CVeloraGrid& from, int nFromRow, CVeloraGrid& to, int nToRow);
  // One result record from a row of a grid, appended to m_listGoods.
  void AppendRecord(CVeloraGrid& grid, int nRow);

  std::unique_ptr<ado::KeyCursor> m_listIds;  // the ids of the list still to come
  bool m_bFillWaitsForPaint = false;          // the slices wait for the first screen's paint
  std::unordered_set<long> m_listExcluded;    // m_mapNoSelect as it was at the list's click
  bool m_bListIsSearch = false;               // m_strSQL is a keyword search, not a branch

  DECLARE_MESSAGE_MAP()
};
