// CBaseTitleDialog_TN: base of dialogs with a painted title band (white band, grey rule, icon
// and blue title) and balloon tips that point at the control holding a wrong input. Derived
// dialogs set m_strTitle and m_nTitleBmpID in their constructor and use m_Ctn and m_Set, the
// shared database slots, for their queries.
#pragma once

#include "frame/export.h"
#include "frame/shared_state.h"
#include "platform/afx/dialog.h"
#include "platform/vlmsgtip/msg_tip.h"

class KV_API CBaseTitleDialog_TN : public CDialog {
 public:
  explicit CBaseTitleDialog_TN(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CBaseTitleDialog_TN() override;

  // The tip sees every message first, also Enter and Esc that the dialog then handles itself.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The dialog's initialisation, then the tip window; TRUE (the focus goes to the first tab stop).
  BOOL OnInitDialog() override;

  // Shows a balloon pointing at the centre of child control nCtrlID; nothing when the dialog
  // has no such control.
  void ShowTipOnCtrl(UINT nCtrlID, const char* pszTitle, CString strText, const char* pszIcon);

 protected:
  CVMsgTipCtrl m_tipMsg;
  CString m_strTitle;
  int m_nTitleBmpID;  // 0 or less: no icon
  // The slots themselves: a query sees whatever they hold when it runs.
  _ConnectionPtr& m_Ctn;
  _RecordsetPtr& m_Set;

  afx_msg void OnPaint();

  DECLARE_MESSAGE_MAP()
};
