// CLinkStatic_TN: a static text of a dialog that looks like a link: blue, underlined, with the
// hand pointer over it. The click is the dialog's business: the static keeps its notify style and
// its clicked notification reaches the dialog's message map.
#pragma once

#include "platform/afx/font.h"
#include "platform/afx/wnd.h"

class CLinkStatic_TN : public CWnd {
 public:
  // The underlined default GUI font; no window until the dialog's data exchange binds one.
  CLinkStatic_TN();
  ~CLinkStatic_TN() override;

 protected:
  bool m_bLink;   // link look and hand pointer; always on in the module
  CFont m_font;   // made from m_lf
  LOGFONT m_lf;   // the default GUI font, underlined

  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

  DECLARE_MESSAGE_MAP()
};
