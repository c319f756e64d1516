// Fonts on the Qt side: the faces the module asks for mapped to installed ones, and the fonts
// of dialogs and the stock default GUI font. Sizes are in pixels, so that a layout never
// depends on the screen's dots per inch (points are taken at 96 dpi).
#pragma once

#include <QFont>
#include <QString>

#include "platform/afx/font.h"

namespace afx {

// "宋体", "SimSun", "新宋体", "NSimSun" and the platform's dialog faces map to the installed CJK
// face "WenQuanYi Micro Hei"; any other face stays as it is.
QString MapFontFace(const QString& face);
// A dialog template's font: the mapped face at points * 96 / 72 pixels (9 pt: 12 pixels).
QFont DialogFont(const QString& face, int points);
// The Qt font of a logical font; antialiased unless lfQuality is NONANTIALIASED_QUALITY.
QFont QFontFromLogFont(const LOGFONT& logFont);
// The Qt font of a font handle; the stock default GUI font for a null or non-font handle.
QFont QFontOf(HGDIOBJ font);
// A stock font handle describing a Qt font (for CWnd::GetFont); one per distinct font.
HFONT FontHandleFor(const QFont& font);

}  // namespace afx
