// CAeGoodsStockWarnDlg_TN: the modal dialog in which a clerk sets the lower and upper stock limit
// of one goods item. The host constructs it, may set m_nGoodsID, and runs DoModal. The dialog
// reads the item's name, specification and limits, lets the clerk pick another item through the
// "货物名称" caption link (the goods selection dialog in direct selection), checks the limits on
// OK (a balloon tip on the wrong control keeps it open) and stores them itself in one
// transaction. On OK the limits are stored; on Cancel nothing is. An empty limit is NULL, no
// limit. Any database failure ends the process through the database error path.
#pragma once

#include "controls/link_static.h"
#include "controls/title_dialog.h"
#include "frame/export.h"
#include "platform/afx/cstring.h"

class CDataExchange;

class KV_API CAeGoodsStockWarnDlg_TN : public CBaseTitleDialog_TN {
 public:
  enum { IDD = 10000 };

  explicit CAeGoodsStockWarnDlg_TN(CWnd* pParent = nullptr);
  ~CAeGoodsStockWarnDlg_TN() override;

  // nID_Gd of the goods item edited; 0 or less: none chosen yet. The host may set it before
  // DoModal.
  int m_nGoodsID;

 protected:
  CLinkStatic_TN m_stcGoods;  // static 10013, the caption "货物名称"

 public:
  // The edits' texts (name 10000, specification 10001, lower 10002, upper 10003), exchanged as
  // plain text. After OK the two limits hold the texts as they stood in the edits.
  CString m_strName;
  CString m_strSpec;
  CString m_strLower;
  CString m_strUpper;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Cleans and checks the limits, stores them and closes; a failed check shows its tip.
  void OnOK() override;

  // The caption was clicked: pick one goods item and show its stored limits.
  afx_msg void OnStaticGoods();

 private:
  // Reads the row of m_nGoodsID: the limits as display text, and name and specification too
  // when asked.
  void ReadGoodsRow(bool bNameAndSpec);
  // The digits after the point to which the book rounds each limit it stores (-1: none).
  void ReadLimitScales(int& nLowerScale, int& nUpperScale);
  // Writes the cleaned limits (NULL for an empty one) to the row of m_nGoodsID in one
  // transaction.
  void StoreLimits();

  DECLARE_MESSAGE_MAP()
};
