/*
 * Turns a dialog template into a live window and carries it from WM_INITDIALOG to its result.
 * DoModal and Create share BuildFromTemplate, which resets the result state and attaches the
 * window, and RunInitDialog, which sends the init message; DoModal alone then enters an event
 * loop. Keys and the close box become WM_COMMAND messages, and the message map leads those to OnOK
 * or OnCancel, which call EndDialog. m_nModalResult, m_bEnded and m_pModalLoop tie EndDialog and
 * WindowProc to DoModal, so a dialog can end before, during or without a loop.
 */
#include "platform/afx/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QtDebug>

#include "platform/afx/data_exchange.h"
#include "platform/afx/data_exchange_p.h"
#include "platform/afx/dialog_template_p.h"
#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

using afx::ToHandle;
using afx::ToWidget;

struct CDialog::ModalLoop {
  QEventLoop loop;
};

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Virtual calls made during this destruction reach CDialog's versions, no longer those of a
// derived class.
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

// A template that fails to load leaves the members untouched. On success the window is attached
// but hidden, and the caller still has to send the init message.
BOOL CDialog::BuildFromTemplate(UINT nIDTemplate, CWnd* pParentWnd) {
  afx::detail::DialogTemplate dialogTemplate;
  QString error;
  if (!afx::detail::LoadDialogTemplate(nIDTemplate, &dialogTemplate, &error)) {
    qWarning("dialog %u: %s", nIDTemplate, qPrintable(error));
    return FALSE;
  }
  // A parent that is a child control is replaced by its top-level window; a null or windowless
  // parent gives no owner.
  QWidget* owner = pParentWnd && pParentWnd->m_hWnd ? ToWidget(pParentWnd->m_hWnd)->window() : nullptr;
  afx::detail::BaseUnits units;
  QWidget* window = afx::detail::BuildDialogWindow(dialogTemplate, owner, &m_nDefID, &units);
  m_nBaseUnitX = units.x;
  m_nBaseUnitY = units.y;
  m_nIDTemplate = nIDTemplate;
  // Reset before WM_INITDIALOG is sent, because the init handler may already call EndDialog, and
  // the object may have run before.
  m_bEnded = false;
  m_nModalResult = -1;
  afx::detail::AttachPermanent(window, this);
  PreSubclassWindow();
  return m_hWnd != nullptr;
}

void CDialog::RunInitDialog() {
  m_bFocusFirst = SendMessage(WM_INITDIALOG, 0, 0) != 0;
  // The handler may have destroyed the window, so the handle is tested again.
  if (m_bFocusFirst && m_hWnd) FocusFirstTabStop();
}

void CDialog::FocusFirstTabStop() {
  QWidget* window = ToWidget(m_hWnd);
  for (QObject* child : window->children()) {
    if (!child->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(child);
    // isHidden, not isVisible: the children of a window not yet shown are not visible, though none
    // of them was hidden itself.
    if ((afx::WindowStyle(w) & WS_TABSTOP) && !w->isHidden() && w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);  // an edit given the focus this way selects its text
      return;
    }
  }
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd || !BuildFromTemplate(m_nIDTemplate, m_pParentWnd)) return -1;
  QPointer<QWidget> window = ToWidget(m_hWnd);
  window->setWindowModality(Qt::ApplicationModal);
  RunInitDialog();
  // If the init handler calls EndDialog(5), the window is never shown, no loop runs and 5 is
  // returned.
  if (m_hWnd && !m_bEnded) {
    window->show();
    window->activateWindow();
    if (m_bFocusFirst && !QApplication::focusWidget()) FocusFirstTabStop();
    ModalLoop modal;
    m_pModalLoop = &modal;
    modal.loop.exec(QEventLoop::DialogExec);
    // The pointer refers to a local object and tells EndDialog and WindowProc that a loop is
    // running, so it must not outlive exec.
    m_pModalLoop = nullptr;
  }
  // The modal loop has returned, so no input to the window is being handled: its widgets can go
  // at once.
  if (m_hWnd) afx::detail::DestroyWindowTree(ToWidget(m_hWnd), afx::detail::DeleteWidgets::Now);
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (m_hWnd) return FALSE;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  if (!BuildFromTemplate(nIDTemplate, m_pParentWnd)) return FALSE;
  RunInitDialog();
  return m_hWnd != nullptr;
}

void CDialog::EndDialog(int nResult) {
  // DoModal returns this member, not the loop's exit code.
  m_nModalResult = nResult;
  m_bEnded = true;
  if (m_pModalLoop) m_pModalLoop->loop.exit(nResult);
  else if (m_hWnd) ToWidget(m_hWnd)->hide();  // a modeless dialog is hidden, not destroyed
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, bSaveAndValidate);
  try {
    // A failed field throws, which skips the rest of the exchange.
    DoDataExchange(&dx);
  } catch (const afx::detail::DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl && pWndCtrl->m_hWnd) ToWidget(pWndCtrl->m_hWnd)->setFocus(Qt::TabFocusReason);
}

// Needs a built window: until then the base units are 0 and every coordinate becomes 0. With units
// 6 and 13, the point (50, 14) becomes (75, 23).
void CDialog::MapDialogRect(LPRECT lpRect) const {
  *lpRect = afx::detail::DialogUnitsToPixels(*lpRect, {m_nBaseUnitX, m_nBaseUnitY});
}

DWORD CDialog::GetDefID() const { return MAKELONG(static_cast<WORD>(m_nDefID), static_cast<WORD>(DC_HASDEFID)); }

// Without a window only the id is stored, and building one later replaces it with the template's
// default.
void CDialog::SetDefID(UINT nID) {
  m_nDefID = nID;
  if (!m_hWnd) return;
  for (QPushButton* button : ToWidget(m_hWnd)->findChildren<QPushButton*>())
    if (afx::detail::IsFrameworkWindow(button)) button->setDefault(afx::ControlId(button) == static_cast<int>(nID));
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd || !pMsg || pMsg->message != WM_KEYDOWN) return FALSE;
  QWidget* target = ToWidget(pMsg->hwnd);
  if (!target || target->window() != ToWidget(m_hWnd)) return FALSE;  // input of another window
  return HandleDialogKey(*pMsg);
}

BOOL CDialog::HandleDialogKey(const MSG& msg) {
  // Sends the same command a click would. The control handle is null when no control has the id,
  // so Esc works without a Cancel button.
  const auto command = [this](int id) {
    CWnd* control = GetDlgItem(id);
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)),
                reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
  };
  if (msg.wParam == VK_ESCAPE) {
    command(IDCANCEL);
    return TRUE;
  }
  if (msg.wParam != VK_RETURN) return FALSE;
  // A push button that has the key (the focus) is pressed itself; otherwise the default
  // button, when enabled.
  if (auto* button = qobject_cast<QPushButton*>(ToWidget(msg.hwnd));
      button && button->window() == ToWidget(m_hWnd) && afx::detail::IsFrameworkWindow(button)) {
    if (button->isEnabled()) command(afx::ControlId(button));
    // A disabled focused button still consumes Enter, so the default button is not pressed in its
    // place.
    return TRUE;
  }
  CWnd* defaultButton = GetDlgItem(static_cast<int>(m_nDefID));
  // An id without a control still sends its command; a disabled default button swallows the key.
  if (!defaultButton || defaultButton->IsWindowEnabled()) command(static_cast<int>(m_nDefID));
  return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) {
    switch (message) {
      case WM_CLOSE:  // the close box cancels a dialog
        // Goes through WM_COMMAND so that the close box and Esc end in the same OnCancel override.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
      case DM_GETDEFID:
        result = static_cast<LRESULT>(GetDefID());
        break;
      case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        result = TRUE;
        break;
      default:
        result = DefWindowProc(message, wParam, lParam);
        break;
    }
  }
  // A dialog destroyed from inside its modal loop ends the loop.
  if (message == WM_DESTROY && m_pModalLoop) m_pModalLoop->loop.exit(m_nModalResult);
  return result;
}
