/*
 * Paints a title band across the top of a dialog and shows balloon tips on its controls.
 * OnInitDialog creates the tip window, PreTranslateMessage passes it the messages, and
 * ShowTipOnCtrl aims it at a control. OnPaint draws the band from m_strTitle and m_nTitleBmpID
 * each time, so a later change of either shows at the next repaint.
 */
#include "controls/title_dialog.h"

#include "platform/afx/dc.h"
#include "platform/afx/font.h"
#include "platform/afx/gdi_object.h"
#include "platform/afx/pen.h"

namespace {
constexpr int kBandHeight = 45;  // rows 0 to 44
// Row 44 stays white below the rule; the title is centred in the rows above it.
constexpr int kRuleRow = 43;
constexpr int kTitleLeft = 45;
constexpr int kIconLeft = 5;
constexpr int kIconTop = 5;
}  // namespace

BEGIN_MESSAGE_MAP(CBaseTitleDialog_TN, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CBaseTitleDialog_TN::CBaseTitleDialog_TN(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nTitleBmpID(0), m_Ctn(KVCtn()), m_Set(KVSet()) {}

CBaseTitleDialog_TN::~CBaseTitleDialog_TN() = default;

BOOL CBaseTitleDialog_TN::PreTranslateMessage(MSG* pMsg) {
  m_tipMsg.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CBaseTitleDialog_TN::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tipMsg.Create(this);
  return TRUE;
}

void CBaseTitleDialog_TN::ShowTipOnCtrl(UINT nCtrlID, const char* pszTitle, CString strText,
                                        const char* pszIcon) {
  CWnd* pCtrl = GetDlgItem(static_cast<int>(nCtrlID));
  if (!pCtrl) return;
  CRect rcCtrl;
  pCtrl->GetWindowRect(&rcCtrl);
  POINT pt;
  // The rectangle and its centre stay in screen coordinates: edges 100 and 180 give x = 140.
  pt.x = (rcCtrl.left + rcCtrl.right) / 2;
  pt.y = (rcCtrl.top + rcCtrl.bottom) / 2;
  m_tipMsg.Show(pt, pszTitle, strText, pszIcon, rcCtrl);
}

void CBaseTitleDialog_TN::OnPaint() {
  CPaintDC dc(this);
  CRect rcClient;
  GetClientRect(&rcClient);

  dc.FillSolidRect(0, 0, rcClient.Width(), kBandHeight, RGB(255, 255, 255));

  CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
  CPen* pOldPen = dc.SelectObject(&pen);
  dc.MoveTo(0, kRuleRow);
  // LineTo leaves out its end point, so ending at right still paints the last column.
  dc.LineTo(rcClient.right, kRuleRow);
  dc.SelectObject(pOldPen);

  // Background mode and colour stay the device's: opaque, white.
  CFont font;
  font.CreateFont(15, 0, 0, 0, FW_MEDIUM, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, GBK("宋体"));
  CFont* pOldFont = dc.SelectObject(&font);
  dc.SetTextColor(RGB(0, 0, 255));
  // Measured on one fixed character, so the height does not depend on the title; a height of 15
  // puts the text at row (43 - 15) / 2 = 14.
  const int nHeight = dc.GetTextExtent(GBK("测")).cy;
  dc.TextOut(kTitleLeft, (kRuleRow - nHeight) / 2, m_strTitle);
  dc.SelectObject(pOldFont);
  font.DeleteObject();

  if (m_nTitleBmpID > 0) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(static_cast<UINT>(m_nTitleBmpID))) {
      BITMAP info;
      bitmap.GetBitmap(&info);
      CDC memDC;
      memDC.CreateCompatibleDC(&dc);
      CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
      dc.BitBlt(kIconLeft, kIconTop, info.bmWidth, info.bmHeight, &memDC, 0, 0, SRCCOPY);
      // A bitmap still selected into a device context cannot be deleted, so the old one goes back
      // first.
      memDC.SelectObject(pOldBitmap);
      memDC.DeleteDC();
      bitmap.DeleteObject();
    }
  }
}
