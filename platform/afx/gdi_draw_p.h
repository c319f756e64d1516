// Private to the framework: what font and pen handles hold.
#pragma once

#include <QFont>

#include "platform/afx/font.h"
#include "platform/afx/gdi_handles_p.h"

struct FontHandle : GdiHandle {
  LOGFONT logFont;
  QFont font;
};

struct PenHandle : GdiHandle {
  int style = 0;
  int width = 1;
  COLORREF color = 0;
};

inline FontHandle* AsFont(GdiHandle* h) { return dynamic_cast<FontHandle*>(h); }
inline PenHandle* AsPen(GdiHandle* h) { return dynamic_cast<PenHandle*>(h); }
