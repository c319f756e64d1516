/*
 * Implements CWnd on top of Qt: the methods turn the handle into a widget, act on it and return a
 * neutral value when there is no window. SendMessage passes through CallWndProc to WindowProc,
 * where OnWndMsg searches the message map and DefWindowProc carries out what no handler took.
 * CreateEx builds and registers the widget, attaches the object, then lets PreSubclassWindow and
 * WM_CREATE run before the window is shown. DestroyWindow hands the widget tree to the registry,
 * which sends WM_DESTROY and clears m_hWnd. Handlers may destroy the window at several of these
 * points, so m_hWnd has to be checked again after them.
 */
#include "platform/afx/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/afx/control_widgets.h"
#include "platform/afx/font.h"
#include "platform/afx/font_map.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

using afx::ToHandle;
using afx::ToWidget;
namespace detail = afx::detail;

namespace {

QWidget* WidgetOf(const CWnd* wnd) { return ToWidget(wnd->m_hWnd); }

// A plain child widget has no caption in Qt, so its text is kept in the afx_text property, which
// SetWidgetText writes.
QString WidgetText(const QWidget* w) {
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  return w->isWindow() ? w->windowTitle() : w->property("afx_text").toString();
}

// For a combo box the text selects an existing item; findText gives -1 when none matches, and that
// clears the selection.
void SetWidgetText(QWidget* w, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(combo->findText(text));
  else if (w->isWindow()) w->setWindowTitle(text);
  else w->setProperty("afx_text", text);
  // Setting a dynamic property repaints nothing by itself, so the update is requested here; a line
  // edit redraws on its own when its text changes.
  if (!qobject_cast<QLineEdit*>(w)) w->update();
}

QWidget* FindChildById(const QWidget* parent, int id) {
  // Direct children first, as GetDlgItem does, then their descendants.
  const QObjectList& children = parent->children();
  // ControlId is 0 for widgets that were never registered, so without the IsFrameworkWindow test a
  // search for id 0 would return some internal Qt child.
  for (QObject* child : children)
    if (child->isWidgetType() && afx::ControlId(static_cast<QWidget*>(child)) == id &&
        detail::IsFrameworkWindow(static_cast<QWidget*>(child)) && !detail::IsDestroyed(static_cast<QWidget*>(child)))
      return static_cast<QWidget*>(child);
  // The descent also passes through widgets the framework did not make, but not into separate
  // top-level windows, whose controls have ids of their own.
  for (QObject* child : children)
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
      if (QWidget* found = FindChildById(static_cast<QWidget*>(child), id)) return found;
  return nullptr;
}

}  // namespace

CWnd::CWnd() = default;

// The comparison with the permanent map leaves out temporary wrappers: they do not own their
// window, and their end must not close it.
CWnd::~CWnd() {
  // A window still attached goes with its object, as on Windows; its WM_DESTROY
  // then reaches this class's handlers only (derived parts are gone).
  if (m_hWnd && detail::Permanent(WidgetOf(this)) == this) DestroyWindow();
}

// The permanent map is asked first, so a wrapper is made only for a window that has no attached
// CWnd.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* wnd = detail::Permanent(ToWidget(hWnd))) return wnd;
  return detail::Temporary(ToWidget(hWnd));
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? detail::Permanent(ToWidget(hWnd)) : nullptr; }

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (m_hWnd) return FALSE;
  QWidget* parent = pParentWnd ? WidgetOf(pParentWnd) : nullptr;
  if ((dwStyle & WS_CHILD) && !parent) return FALSE;
  // The extended edge style is folded into WS_BORDER before the widget is made, so the factory and
  // the registered style both see it.
  if (dwExStyle & WS_EX_CLIENTEDGE) dwStyle |= WS_BORDER;
  QWidget* widget = afx::CreateWindowWidget(lpszClassName, dwStyle, (dwStyle & WS_CHILD) ? parent : nullptr);
  if (!widget) return FALSE;
  if (!(dwStyle & WS_CHILD)) {
    // A top-level window; an owner keeps it on top of itself.
    if (parent) {
      // Passing Qt::Window along with the parent keeps the widget a separate window; with a plain
      // setParent it would be embedded in its owner.
      widget->setParent(parent, Qt::Window);
    }
    widget->setWindowFlag(Qt::Window);
  }
  // nID counts only for child windows; a top-level window is registered with id 0 whatever the
  // caller passed.
  afx::RegisterWindowWidget(widget, (dwStyle & WS_CHILD) ? static_cast<int>(nID) : 0, dwStyle);
  // RECT holds edges while Qt wants a size: {10, 20, 110, 50} becomes position (10, 20), 100 wide
  // and 30 high.
  widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // The text is written straight to the widget before the object is attached, so no WM_SETTEXT
  // reaches the class during creation.
  if (lpszWindowName && *lpszWindowName) SetWidgetText(widget, afx::ToQString(lpszWindowName));
  detail::AttachPermanent(widget, this);
  detail::WndAccess::PreSubclassWindow(this);
  if (!m_hWnd) return FALSE;  // PreSubclassWindow destroyed it
  detail::CallWndProc(this, WM_CREATE, 0, 0);
  // A WM_CREATE handler may have destroyed the window, so m_hWnd is tested before the widget is
  // used. Showing comes last, after the handlers have set up the contents.
  if (m_hWnd && (dwStyle & WS_VISIBLE)) widget->show();
  return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
  // Inside a WM_DESTROY handler m_hWnd is still set and a second call gets past this test; the
  // gone mark in NotifyTreeDestroyed then keeps the message from being sent twice.
  if (!m_hWnd) return FALSE;
  // This may run inside a handler of input that one of the window's widgets is receiving: the
  // widgets go once control is back in the event loop. `this` may be gone on return.
  detail::DestroyWindowTree(WidgetOf(this), detail::DeleteWidgets::Later);
  return TRUE;
}

BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd || m_hWnd || detail::Permanent(ToWidget(hWnd))) return FALSE;
  detail::AttachPermanent(ToWidget(hWnd), this);
  return TRUE;
}

// Only the link is cut: the widget lives on, and destroying this object later no longer destroys
// it. The map entry is erased only if it is this object's own.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h && detail::Permanent(ToWidget(h)) == this) detail::DetachPermanent(ToWidget(h));
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Attaching comes first so that PreSubclassWindow already finds m_hWnd set and can work on the
  // window.
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent || !pParent->m_hWnd) return FALSE;
  QWidget* child = FindChildById(WidgetOf(pParent), static_cast<int>(nID));
  return child ? SubclassWindow(ToHandle(child)) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// Going through WM_SETTEXT lets a derived class handle or change the text; SetWidgetText is
// reached from DefWindowProc.
void CWnd::SetWindowText(LPCTSTR lpszString) {
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

// Unlike SetWindowText this sends no message but reads the widget directly, so a message map
// cannot alter the result.
void CWnd::GetWindowText(CString& rString) const {
  // Narrowed as the platform narrows window text: a character code page 936 lacks becomes "?"
  // (what a user types must never raise).
  rString = m_hWnd ? CString::FromUtf8Lossy(WidgetText(WidgetOf(this)).toStdString()) : CString();
}

// Measured on the narrowed copy, so the length agrees with the string GetWindowText returns.
int CWnd::GetWindowTextLength() const {
  CString text;
  GetWindowText(text);
  return text.GetLength();
}

// Right and bottom lie just outside the window: a 200 by 80 widget at (100, 50) gives {100, 50,
// 300, 130}. Without a window *lpRect is left as it was.
void CWnd::GetWindowRect(LPRECT lpRect) const {
  if (!m_hWnd) return;
  const QWidget* w = WidgetOf(this);
  // The frame of a top-level window is the window manager's; its client area stands for it.
  const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
  *lpRect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}

void CWnd::GetClientRect(LPRECT lpRect) const {
  if (!m_hWnd) return;
  const QWidget* w = WidgetOf(this);
  *lpRect = RECT{0, 0, w->width(), w->height()};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  if (!m_hWnd) return;
  const QPoint p = WidgetOf(this)->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
  *lpPoint = POINT{p.x(), p.y()};
}

// Both corners move by the same offset, so the size of the rectangle is kept.
void CWnd::ScreenToClient(LPRECT lpRect) const {
  POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  if (!m_hWnd) return;
  const QPoint p = WidgetOf(this)->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
  *lpPoint = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  if (!m_hWnd) return;
  // Equal minimum and maximum sizes mark a fixed-size window. Qt would hold setGeometry to those
  // limits, so the fixed size is changed first.
  QWidget* w = WidgetOf(this);
  // A dialog with a modal frame keeps the user from resizing it, not the program.
  if (w->isWindow() && w->minimumSize() == w->maximumSize()) w->setFixedSize(nWidth, nHeight);
  w->setGeometry(x, y, nWidth, nHeight);
  if (bRepaint) w->update();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
  if (!m_hWnd) return FALSE;
  QWidget* w = WidgetOf(this);
  // A child that is shown inside a hidden parent counts as visible here, although isVisible is
  // false for it.
  const BOOL wasVisible = w->isVisible() || (!w->isWindow() && !w->isHidden());
  if (nCmdShow == SW_HIDE) {
    w->hide();
  } else {
    w->show();
    // A top-level window is also activated, except for the two show commands that must leave the
    // active window alone.
    if (w->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) w->activateWindow();
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_hWnd && WidgetOf(this)->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_hWnd) return FALSE;
  QWidget* w = WidgetOf(this);
  const BOOL wasDisabled = !w->isEnabled();
  w->setEnabled(bEnable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && WidgetOf(this)->isEnabled(); }

DWORD CWnd::GetStyle() const {
  if (!m_hWnd) return 0;
  const QWidget* w = WidgetOf(this);
  // The registered style dates from creation, so its visible and disabled bits are dropped and
  // worked out again from the widget's present state. Like ShowWindow, this goes by the widget's
  // own hidden flag, not its parent's.
  DWORD style = afx::WindowStyle(w) & ~(WS_VISIBLE | WS_DISABLED);
  if (!w->isHidden()) style |= WS_VISIBLE;
  if (!w->isEnabled()) style |= WS_DISABLED;
  return style;
}

void CWnd::Invalidate(BOOL /*bErase*/) {
  if (!m_hWnd) return;
  QWidget* w = WidgetOf(this);
  w->update();
  // A scroll area draws its contents on the viewport, a separate widget that updating the area
  // itself does not repaint.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->update();
}

// repaint draws at once, before this call returns, where Invalidate only queues an update.
void CWnd::UpdateWindow() {
  if (!m_hWnd) return;
  QWidget* w = WidgetOf(this);
  if (w->isVisible()) w->repaint();
}

CWnd* CWnd::SetFocus() {
  // Read before the focus moves; afterwards GetFocus would report this window.
  CWnd* previous = GetFocus();
  if (m_hWnd) WidgetOf(this)->setFocus(Qt::OtherFocusReason);
  return previous;
}

CWnd* CWnd::GetFocus() {
  QWidget* focus = QApplication::focusWidget();
  // The focus may sit on a widget inside a composite control, so the nearest enclosing framework
  // window is reported instead.
  return focus ? FromHandle(ToHandle(detail::OwningWindow(focus))) : nullptr;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  if (!m_hWnd || !pFont) return;
  QWidget* w = WidgetOf(this);
  w->setFont(afx::QFontOf(pFont->GetSafeHandle()));
  if (bRedraw) w->update();
}

CFont* CWnd::GetFont() const {
  if (!m_hWnd) return nullptr;
  return CFont::FromHandle(afx::FontHandleFor(WidgetOf(this)->font()));
}

// For an owned top-level window this is the owner, because CreateEx made it the Qt parent.
CWnd* CWnd::GetParent() const {
  if (!m_hWnd) return nullptr;
  QWidget* parent = WidgetOf(this)->parentWidget();
  return parent ? FromHandle(ToHandle(parent)) : nullptr;
}

int CWnd::GetDlgCtrlID() const { return m_hWnd ? afx::ControlId(WidgetOf(this)) : 0; }

int CWnd::SetDlgCtrlID(int nID) {
  if (!m_hWnd) return 0;
  QWidget* w = WidgetOf(this);
  const int previous = afx::ControlId(w);
  // Registering writes id and style together, so the current style is passed back in to keep it.
  afx::RegisterWindowWidget(w, nID, afx::WindowStyle(w));
  return previous;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  if (!m_hWnd) return nullptr;
  QWidget* child = FindChildById(WidgetOf(this), nID);
  return child ? FromHandle(ToHandle(child)) : nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
  if (CWnd* item = GetDlgItem(nID)) item->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so an id that is not found gives an empty string and length 0, not the caller's
  // old text.
  rString.Empty();
  if (CWnd* item = GetDlgItem(nID)) item->GetWindowText(rString);
  return rString.GetLength();
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  CWnd* item = GetDlgItem(nIDButton);
  return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK)) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
  if (CWnd* item = GetDlgItem(nIDButton)) item->SendMessage(BM_SETCHECK, nCheck);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return 0;
  // A temporary wrapper has no handlers of its own: the message goes to the window's procedure.
  CWnd* target = detail::Permanent(WidgetOf(this));
  // With no CWnd attached, the wrapper itself takes the message; its map is empty, so
  // DefWindowProc answers.
  return detail::CallWndProc(target ? target : this, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return FALSE;
  // The lambda holds the widget, not this object, and looks the CWnd up on delivery, so the
  // message goes to whichever CWnd is attached by then. Anything lParam points to must live until
  // that moment.
  QPointer<QWidget> widget = WidgetOf(this);
  QMetaObject::invokeMethod(
      widget.data(),
      [widget, message, wParam, lParam] {
        if (widget) CWnd::FromHandle(ToHandle(widget))->SendMessage(message, wParam, lParam);
      },
      Qt::QueuedConnection);
  return TRUE;
}

namespace {
// The Qt timer of a window's timer id: a child of the window's widget, found by its name.
QString TimerName(UINT_PTR id) { return QStringLiteral("afx-timer-%1").arg(static_cast<qulonglong>(id)); }
}  // namespace

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
  QWidget* widget = m_hWnd && !lpfnTimer ? WidgetOf(this) : nullptr;
  if (!widget) return 0;
  // Removes an earlier timer with the same id, so that setting it again restarts it and does not
  // leave two running.
  KillTimer(nIDEvent);
  // As a child of the widget the timer is deleted along with it, and KillTimer can find it by
  // name.
  auto* timer = new QTimer(widget);
  timer->setObjectName(TimerName(nIDEvent));
  QObject::connect(timer, &QTimer::timeout, widget,
                   [widget, nIDEvent] { CWnd::FromHandle(ToHandle(widget))->SendMessage(WM_TIMER, nIDEvent, 0); });
  timer->start(static_cast<int>(nElapse));
  return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  QWidget* widget = m_hWnd ? WidgetOf(this) : nullptr;
  QTimer* timer = widget ? widget->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly) : nullptr;
  if (!timer) return FALSE;
  timer->stop();
  // Deletion is deferred because KillTimer may be called from the timer's own WM_TIMER handler.
  timer->deleteLater();
  // Until it is deleted the stopped timer remains a child of the widget. Without its name it
  // cannot be found in place of a new timer with the same id.
  timer->setObjectName(QString());
  return TRUE;
}

LRESULT CWnd::NotifyParent(NMHDR* hdr) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  // Both fields are filled before sending because OnNotify finds the child by hwndFrom and the map
  // entry by idFrom.
  hdr->hwndFrom = m_hWnd;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  return parent->SendMessage(WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

namespace {

// Searches from the most derived map down to the base, and the first match wins, so a derived
// entry hides a base one. Code and id count only for WM_COMMAND and WM_NOTIFY; other messages
// match by number alone.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
  const bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e)
      if (e->nMessage == message && (!keyed || (e->nCode == code && e->nID == id))) return e;
  return nullptr;
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, pResult);
  const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, 0, 0);
  // An entry's function may itself return FALSE, and WindowProc then carries on with DefWindowProc
  // as if there were no entry.
  return entry ? entry->pfn(this, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  // Takes apart what SendCommandToParent packed: 0x000203E9 gives code 2 from the high word and id
  // 1001 from the low word.
  const AFX_MSGMAP_ENTRY* entry =
      FindEntry(GetMessageMap(), WM_COMMAND, HIWORD(static_cast<DWORD>(wParam)), LOWORD(static_cast<DWORD>(wParam)));
  LRESULT ignored = 0;
  return entry ? entry->pfn(this, wParam, 0, &ignored) : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  // An attached child sees its own notification first and can keep it from the parent by returning
  // TRUE.
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom))
    if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  const AFX_MSGMAP_ENTRY* entry =
      FindEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
  return entry ? entry->pfn(this, wParam, lParam, pResult) : FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A default passed in with the current dispatch, such as the widget's own painting for WM_PAINT,
  // takes precedence over the switch below.
  if (const auto* defaultProc = detail::CurrentDefault(this, message)) return (*defaultProc)();
  if (!m_hWnd) return 0;
  QWidget* w = WidgetOf(this);
  switch (message) {
    case WM_SETTEXT:
      SetWidgetText(w, afx::ToQString(reinterpret_cast<const char*>(lParam)));
      return TRUE;
    case WM_GETTEXTLENGTH:
      return GetWindowTextLength();
    case WM_SETCURSOR:
      // The parent may decide first; otherwise the window keeps its own cursor.
      if (CWnd* parent = w->isWindow() ? nullptr : detail::Permanent(w->parentWidget()))
        return parent->SendMessage(WM_SETCURSOR, wParam, lParam);
      return FALSE;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case BM_GETCHECK:
      if (auto* box = qobject_cast<QAbstractButton*>(w)) return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      return 0;
    case BM_SETCHECK:
      // Only BST_CHECKED checks the button, any other value unchecks it, and a button that is not
      // checkable is left alone.
      if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable())
        box->setChecked(wParam == BST_CHECKED);
      return 0;
    case BM_CLICK:
      if (auto* button = qobject_cast<QAbstractButton*>(w)) button->click();
      return 0;
    case CB_GETCURSEL:
      if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
      return CB_ERR;
    case CB_SETCURSEL:
      if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = static_cast<int>(wParam);
        // With three items the valid indexes are 0 to 2. Passing 3 or -1 clears the selection and
        // returns CB_ERR, so CB_ERR after a deliberate -1 is the normal answer.
        if (index < 0 || index >= combo->count()) {
          combo->setCurrentIndex(-1);
          return CB_ERR;
        }
        combo->setCurrentIndex(index);
        return index;
      }
      return CB_ERR;
    case CB_GETCOUNT:
      if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->count();
      return CB_ERR;
    case EM_SETREADONLY:
      if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(wParam != 0);
      return TRUE;
    case EM_LIMITTEXT:
      // 0 lifts the limit to the most the edit can hold; a longer text is cut at the limit.
      if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setMaxLength(wParam == 0 || wParam > 32767 ? 32767 : static_cast<int>(wParam));
      return 0;
    default:
      return 0;
  }
}

LRESULT CWnd::Default() {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Outside a dispatch, or when the innermost message belongs to another window, there is nothing
  // to continue and the result is 0. Otherwise DefWindowProc gets the parameters the message
  // arrived with, not any values the handler has changed.
  if (!detail::CurrentMessage(this, &message, &wParam, &lParam)) return 0;
  return DefWindowProc(message, wParam, lParam);
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The entry with message 0 ends the table and the null base getter ends the chain; the loops in
  // FindEntry and MapHandles rely on both to stop.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
