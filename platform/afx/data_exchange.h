// Dialog data exchange: moving values between a dialog's members and its controls.
// With m_bSaveAndValidate TRUE the controls are read into the members, else the members are
// written into the controls. A value that does not validate tells the user in a message box
// and calls Fail, which ends the exchange (UpdateData returns FALSE).
#pragma once

#include "platform/afx/cstring.h"
#include "platform/afx/messages.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  // The control with the id; fails the exchange when the dialog has none.
  HWND PrepareCtrl(int nIDC);
  // Ends the exchange: the focus goes to the last prepared control, UpdateData returns FALSE.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
};

// Ties the control to a CWnd object, which takes it over the first time (SubclassWindow).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The window text; the int form reads a whole number (an invalid one fails the exchange).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a combo box, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// The check state of a check box: 0 unchecked, 1 checked (also for a BOOL member).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
