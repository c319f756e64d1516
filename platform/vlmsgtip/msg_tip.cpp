/*
 * Puts CVMsgTipCtrl on top of a BalloonWindow, turning Win32 points, rectangles, icon ids and GBK
 * texts into their Qt forms. Show needs a window from Create and otherwise returns without storing
 * anything. The hide delay may be set earlier, since Impl keeps it and Create hands it to each new
 * window. Title, text and icon id stay readable after the balloon is hidden or its window is gone.
 */
#include "platform/vlmsgtip/msg_tip.h"

#include <QPointer>
#include <QStyle>

#include "platform/afx/qt_text.h"
#include "platform/afx/wnd.h"
#include "platform/afx/wnd_qt.h"
#include "platform/vlmsgtip/balloon_window_p.h"

namespace {

constexpr int kIconSize = 16;

// Unknown ids show no icon (0).
UINT ShownIconID(const char* pszIcon, QStyle::StandardPixmap* pixmap) {
  // The pointer is never read as a string: a value too large for a resource id is taken for a name
  // and gives no icon. `pixmap` is set only when the result is not 0.
  if (!pszIcon || !IS_INTRESOURCE(pszIcon)) return 0;
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(pszIcon));
  switch (id) {
    case kTipIconError: *pixmap = QStyle::SP_MessageBoxCritical; return id;
    case kTipIconQuestion: *pixmap = QStyle::SP_MessageBoxQuestion; return id;
    case kTipIconWarning: *pixmap = QStyle::SP_MessageBoxWarning; return id;
    case kTipIconInformation: *pixmap = QStyle::SP_MessageBoxInformation; return id;
    default: return 0;
  }
}

// Display only: a byte that is no GBK shows as a replacement character instead of failing.
QString DisplayText(const CString& text) { return QString::fromStdString(afx::ToUtf8Lossy(text)); }

}  // namespace

struct CVMsgTipCtrl::Impl {
  // A window with an owner is a child of the owner's widget and may go with it first.
  QPointer<vlmsgtip::BalloonWindow> window;
  int hideDelay = 5000;
  CString title;
  CString text;
  UINT iconID = 0;

  // The QPointer is null once the owner's widget has deleted the window, and deleting null does
  // nothing, so the window is not deleted twice.
  void Destroy() {
    delete window.data();
    window.clear();
  }
  ~Impl() { Destroy(); }
};

CVMsgTipCtrl::CVMsgTipCtrl() : m_impl(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
CVMsgTipCtrl::~CVMsgTipCtrl() = default;

int CVMsgTipCtrl::Create(CWnd* pOwner) {
  m_impl->Destroy();
  QWidget* owner = pOwner ? afx::ToWidget(pOwner->GetSafeHwnd()) : nullptr;
  m_impl->window = new vlmsgtip::BalloonWindow(owner);
  m_impl->window->SetHideDelay(m_impl->hideDelay);
  return 1;
}

void CVMsgTipCtrl::Show(POINT pt, const CString& strTitle, const CString& strText, const char* pszIcon,
                        RECT rcCtrl) {
  vlmsgtip::BalloonWindow* window = m_impl->window;
  // Null before Create, and again after the window went with its owner.
  if (!window) return;
  QStyle::StandardPixmap standard{};
  m_impl->iconID = ShownIconID(pszIcon, &standard);
  m_impl->title = strTitle;
  m_impl->text = strText;
  const QPixmap icon =
      m_impl->iconID ? window->style()->standardIcon(standard, nullptr, window).pixmap(kIconSize) : QPixmap();
  // A RECT excludes its right and bottom edges, a QRect built from two points includes them: 10 to
  // 110 becomes 10 to 109, still 100 wide. An empty RECT gives an invalid QRect, which Layout
  // takes as no control to keep clear of.
  const QRect control(QPoint(rcCtrl.left, rcCtrl.top), QPoint(rcCtrl.right - 1, rcCtrl.bottom - 1));
  window->ShowBalloon(QPoint(pt.x, pt.y), control, DisplayText(strTitle), DisplayText(strText), icon);
}

void CVMsgTipCtrl::Hide() {
  if (m_impl->window) m_impl->window->hide();
}

void CVMsgTipCtrl::RelayEvent(MSG* pMsg) {
  if (!pMsg) return;
  switch (pMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Hide();
      break;
    default:
      break;
  }
}

void CVMsgTipCtrl::SetHideDelay(UINT milliseconds) {
  m_impl->hideDelay = static_cast<int>(milliseconds);
  if (m_impl->window) m_impl->window->SetHideDelay(m_impl->hideDelay);
}

BOOL CVMsgTipCtrl::IsVisible() const { return m_impl->window && m_impl->window->isVisible(); }
CString CVMsgTipCtrl::GetTitle() const { return m_impl->title; }
CString CVMsgTipCtrl::GetText() const { return m_impl->text; }
UINT CVMsgTipCtrl::GetIconID() const { return m_impl->iconID; }

POINT CVMsgTipCtrl::GetTipPoint() const {
  POINT p;
  if (m_impl->window) {
    const QPoint tip = m_impl->window->TailTip();
    p.x = tip.x();
    p.y = tip.y();
  }
  return p;
}
