// CVMsgTipCtrl: the balloon message tip of the companion component. A dialog creates it once its
// window exists and shows it on the control that holds a wrong input; the balloon points at a
// screen position with an icon, a bold heading and the message, and goes away on the next click
// or key press that the dialog relays to it, or after a few seconds.
//
// Here the tip is a plain object owning one frameless tool-tip window; it is no CWnd and takes
// no messages of its own. The window never takes the focus, so the dialog stays usable.
#pragma once

#include <memory>

#include "platform/afx/cstring.h"
#include "platform/afx/messages.h"

class CWnd;

// Standard icons by resource id, passed as MAKEINTRESOURCE(id) in place of a name.
constexpr UINT kTipIconError = 32513;
constexpr UINT kTipIconQuestion = 32514;
constexpr UINT kTipIconWarning = 32515;
constexpr UINT kTipIconInformation = 32516;

class CVMsgTipCtrl {
 public:
  CVMsgTipCtrl();
  virtual ~CVMsgTipCtrl();
  CVMsgTipCtrl(const CVMsgTipCtrl&) = delete;
  CVMsgTipCtrl& operator=(const CVMsgTipCtrl&) = delete;

  // Makes the tip window for `pOwner` (may be null), replacing one made before; the window goes
  // when the owner's window goes. Returns 1.
  int Create(CWnd* pOwner);

  // Shows the balloon at once, its tail ending at `pt` (screen coordinates), and returns.
  // `pszIcon`: MAKEINTRESOURCE of a standard icon id above; any other value shows no icon.
  // `rcCtrl`: the control's window rectangle (screen); the balloon stands beside it, not on it.
  // Does nothing before Create.
  void Show(POINT pt, const CString& strTitle, const CString& strText, const char* pszIcon, RECT rcCtrl);
  void Hide();

  // Hides the balloon on a button press or a key press; other messages pass unnoticed.
  void RelayEvent(MSG* pMsg);

  // How long a balloon stays when nothing hides it; 5000 ms unless set.
  void SetHideDelay(UINT milliseconds);

  // What is shown, for callers and tests; the values of the last Show while visible.
  BOOL IsVisible() const;
  CString GetTitle() const;
  CString GetText() const;
  UINT GetIconID() const;  // 0 when no icon is shown
  // The tail tip in screen coordinates, read from where the window stands.
  POINT GetTipPoint() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
