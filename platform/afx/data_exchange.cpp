/*
 * Moves values between dialog controls and variables, in the direction m_bSaveAndValidate gives.
 * The DDX functions get their control through PrepareCtrl, which also records it so that Fail can
 * put the focus on it. Fail leaves by an exception, so the code after a call to it does not run.
 */
#include "platform/afx/data_exchange.h"

#include <QLineEdit>
#include <QWidget>
#include <QtDebug>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/afx/data_exchange_p.h"
#include "platform/afx/message_box.h"
#include "platform/afx/wnd.h"
#include "platform/afx/wnd_qt.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
  if (!control) {
    qWarning("data exchange: the dialog has no control %d", nIDC);
    // Forgets the control of an earlier exchange, so Fail does not move the focus to a field that
    // has nothing to do with the error.
    m_hWndLastControl = nullptr;
    Fail();
  }
  m_hWndLastControl = control->m_hWnd;
  return control->m_hWnd;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    QWidget* control = afx::ToWidget(m_hWndLastControl);
    control->setFocus(Qt::OtherFocusReason);
    // With the text selected, typing replaces the rejected entry.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  }
  throw afx::detail::DataExchangeFailure{};
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;  // taken over at the first exchange
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(control)) {
    qWarning("data exchange: control %d is attached to another object", nIDC);
    pDX->Fail();
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  CWnd* control = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (pDX->m_bSaveAndValidate) control->GetWindowText(value);
  else control->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  CWnd* control = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    text.Format("%d", value);
    control->SetWindowText(text);
    return;
  }
  CString text;
  control->GetWindowText(text);
  // A whole number with optional sign and surrounding blanks, nothing else.
  const char* begin = text.GetString();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno = 0;
  const long parsed = std::strtol(begin, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // For "12 " end reaches the terminator and 12 passes; for "12x" it stops at x and the entry
  // fails. The INT_MIN and INT_MAX tests matter where long is wider than int.
  if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
    AfxMessageBox(GBK("请输入一个整数。"), MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  // Reached only when the checks pass; after a failure value keeps its old content.
  value = static_cast<int>(parsed);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  CWnd* control = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(control->SendMessage(CB_GETCURSEL));
  else control->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  CWnd* control = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(control->SendMessage(BM_GETCHECK));
  else control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
}
