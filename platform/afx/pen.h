// CPen: solid pens of a width and colour (a null pen draws nothing).
#pragma once

#include "platform/afx/gdi_object.h"

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // Width 0 is one pixel. Styles other than PS_SOLID and PS_NULL draw solid.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
};
