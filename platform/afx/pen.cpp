/*
 * Creates a pen unless one is already attached, raising widths below 1 to 1.
 */
#include "platform/afx/pen.h"

#include "platform/afx/gdi_draw_p.h"

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  if (m_hObject) return FALSE;
  auto* pen = new PenHandle;
  pen->style = nPenStyle;
  pen->width = nWidth < 1 ? 1 : nWidth;
  pen->color = crColor;
  return Attach(pen);
}
