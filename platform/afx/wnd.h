// CWnd: the framework's window object over one widget.
//
// A CWnd either owns a window it made itself (Create, CreateEx) or takes over an existing one,
// typically a control of a dialog (SubclassWindow, SubclassDlgItem, DDX_Control). Taking over
// calls the virtual PreSubclassWindow, where derived controls set up their views. While attached,
// the window's messages (paint, set-cursor, destroy, commands and notifications of its child
// controls) go through WindowProc and the class's message map; keyboard and mouse input first
// passes PreTranslateMessage of every attached window from the target up to its top-level window.
//
// When a window is destroyed, WM_DESTROY reaches every attached CWnd of its tree, the parent
// before its children, while all widgets still exist; then the CWnds are detached (m_hWnd null)
// and PostNcDestroy runs for each. A CWnd destroyed while still attached destroys its window.
#pragma once

#include "platform/afx/cstring.h"
#include "platform/afx/geometry.h"
#include "platform/afx/message_map.h"
#include "platform/afx/messages.h"

class CFont;
namespace afx::detail {
struct WndAccess;
}

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT: as on Windows

  // The attached CWnd of a window, else a temporary wrapper owned by the framework that lives
  // as long as the window (it receives no messages); null for a null handle.
  static CWnd* FromHandle(HWND hWnd);
  // The attached CWnd of a window, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Creation. lpszClassName selects the kind of window: "Static", "Edit", "Button", "ComboBox",
  // "SysTreeView32" or null for a plain window. With a parent the window is a child control
  // with id nID at `rect` (client coordinates of the parent); without one it is a top-level
  // window at `rect` (screen coordinates) with lpszWindowName as its caption.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Destroys the window and its children (WM_DESTROY first, see above). FALSE without a window.
  // The window hides and is detached at once; its widgets are deleted once control is back in
  // the event loop, so a window may destroy itself (and its object) from its own handlers.
  virtual BOOL DestroyWindow();

  // Taking over an existing window: FALSE when there is no such window or it is attached already.
  BOOL Attach(HWND hWnd);      // no PreSubclassWindow
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd);  // calls PreSubclassWindow first
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // Text, in code page 936 on this side.
  void SetWindowText(LPCTSTR lpszString);
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;

  // Geometry: window rectangles in screen coordinates, the client rectangle from (0, 0).
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  // x, y in the parent's client coordinates (screen coordinates for a top-level window).
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);

  // State. ShowWindow and EnableWindow return the previous visibility / disabled state.
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  DWORD GetStyle() const;
  void Invalidate(BOOL bErase = TRUE);
  void UpdateWindow();
  CWnd* SetFocus();  // returns the window that had the focus
  static CWnd* GetFocus();
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;  // the framework's font object of the window's current font

  // Family.
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  // The child window with that control id, searched depth first; null when there is none.
  CWnd* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);

  // Sends a message to this window's WindowProc at once. Besides what the message map handles,
  // the framework answers WM_SETTEXT, WM_GETTEXTLENGTH, BM_GETCHECK, BM_SETCHECK, BM_CLICK,
  // CB_GETCURSEL, CB_SETCURSEL, CB_GETCOUNT, EM_SETREADONLY, DM_GETDEFID and DM_SETDEFID.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message; it is sent once control returns to the event loop, if the window lives.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends WM_TIMER (wParam the timer's id) to this window every nElapse milliseconds until
  // KillTimer or the window's end; setting a timer again replaces it. Like the Windows timer it
  // comes only when nothing else is waiting: posted messages and paints go first. No timer
  // procedure: the callback argument must be null. Returns the id, 0 without a window.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);
  // Sends WM_NOTIFY to the parent window with hdr's hwndFrom and idFrom set from this window;
  // the caller sets hdr->code. Returns the parent's result (0 without a parent).
  LRESULT NotifyParent(NMHDR* hdr);

  // Input filter: TRUE consumes the message (the window never sees it). The default is FALSE.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // Dispatch: WindowProc runs OnWndMsg and, for what the map does not handle, DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // WM_COMMAND: the map entry for (id, code). WM_NOTIFY: first OnChildNotify of the sending
  // control, then the map entry for (idFrom, code).
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being dispatched (inside a handler: for WM_PAINT the
  // control's own painting, for WM_SETCURSOR the window's own cursor).
  LRESULT Default();

  // Called when a CWnd takes over an existing window and when Create has made one.
  virtual void PreSubclassWindow();
  // Called after the window is gone and the CWnd detached; may delete this.
  virtual void PostNcDestroy();

  // Default handlers for derived classes to call.
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();

 private:
  friend struct afx::detail::WndAccess;

 public:
  // The root of every message map chain.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};
