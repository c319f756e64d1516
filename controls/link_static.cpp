/*
 * Paints the static's own text in the look of a link and shows a hand over it. m_bLink switches
 * the blue and the hand, while the underline comes from m_font, made once in the constructor, and
 * stays either way.
 */
#include "controls/link_static.h"

#include "platform/afx/cursor.h"
#include "platform/afx/dc.h"

namespace {
constexpr UINT kHandCursor = 10007;  // the module's own hand, for a platform without one
}

BEGIN_MESSAGE_MAP(CLinkStatic_TN, CWnd)
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLinkStatic_TN::CLinkStatic_TN() {
  CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&m_lf);
  m_lf.lfUnderline = TRUE;
  m_font.CreateFontIndirect(&m_lf);
  m_bLink = true;
}

CLinkStatic_TN::~CLinkStatic_TN() { m_font.DeleteObject(); }

void CLinkStatic_TN::OnPaint() {
  CPaintDC dc(this);
  CFont* pOldFont = dc.SelectObject(&m_font);
  const int nOldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF crOldColor = 0;
  if (m_bLink) crOldColor = dc.SetTextColor(RGB(0, 0, 255));

  CString strText;
  GetWindowText(strText);
  CRect rcClient;
  GetClientRect(&rcClient);
  // DT_NOPREFIX draws an ampersand as it stands instead of underlining the next letter.
  dc.DrawText(strText, &rcClient, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);

  if (m_bLink) dc.SetTextColor(crOldColor);
  dc.SetBkMode(nOldMode);
  dc.SelectObject(pOldFont);
}

BOOL CLinkStatic_TN::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (!m_bLink) return CWnd::OnSetCursor(pWnd, nHitTest, message);
  HCURSOR hCursor = ::LoadCursor(nullptr, IDC_HAND);
  if (!hCursor) hCursor = afx::LoadCursorResource(kHandCursor);
  ::SetCursor(hCursor);
  // TRUE ends the handling, so no default cursor replaces the hand.
  return TRUE;
}
