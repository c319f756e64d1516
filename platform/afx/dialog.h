// CDialog: a window built from a dialog template resource, with data exchange, OK and Cancel,
// and a modal loop.
//
// The template (id nIDTemplate, type "dialog") is found through the module resource search.
// DoModal builds the window hidden, delivers WM_INITDIALOG (OnInitDialog), shows it and runs a
// modal loop until EndDialog; then it destroys the window (WM_DESTROY to the dialog and its
// attached controls) and returns the result, or -1 when the template cannot be loaded.
//
// Keys: Enter presses the focused push button, else the default push button (the template's
// default push button, else IDOK); Esc sends IDCANCEL. Both happen in PreTranslateMessage, so an
// override that looks at the message first sees them before they become commands. The buttons
// with ids IDOK and IDCANCEL call the virtual OnOK and OnCancel through the message map.
#pragma once

#include "platform/afx/message_box.h"  // IDOK, IDCANCEL
#include "platform/afx/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  // Modeless: builds the window with pParentWnd as owner and runs OnInitDialog; the window stays
  // hidden until ShowWindow (templates carry no visible style). FALSE when the template cannot
  // be loaded or a window exists already.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // The template form overloads CWnd::Create instead of hiding it.
  using CWnd::Create;

  // Ends a modal loop with nResult (DoModal returns it); hides a modeless dialog.
  void EndDialog(int nResult);
  // Runs DoDataExchange; FALSE when a control failed validation (the focus is put on it).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  void GotoDlgCtrl(CWnd* pWndCtrl);
  // Dialog units of this dialog's template font to pixels.
  void MapDialogRect(LPRECT lpRect) const;
  DWORD GetDefID() const;  // MAKELONG(id, DC_HASDEFID)
  void SetDefID(UINT nID);

  // WM_INITDIALOG. UpdateData(FALSE); a TRUE result gives the focus to the first tab stop.
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT GetTemplateID() const { return m_nIDTemplate; }

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
  virtual void OnCancel();  // EndDialog(IDCANCEL)

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 private:
  BOOL BuildFromTemplate(UINT nIDTemplate, CWnd* pParentWnd);
  void RunInitDialog();
  void FocusFirstTabStop();
  BOOL HandleDialogKey(const MSG& msg);
  LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

  int m_nModalResult = -1;
  bool m_bEnded = false;
  bool m_bFocusFirst = false;
  struct ModalLoop;
  ModalLoop* m_pModalLoop = nullptr;  // the running loop of DoModal, owned by DoModal's frame
  UINT m_nDefID = IDOK;
  int m_nBaseUnitX = 0;
  int m_nBaseUnitY = 0;

  DECLARE_MESSAGE_MAP()
};
