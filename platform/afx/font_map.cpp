/*
 * Translates between logical fonts and Qt fonts in both directions. A face name passes through
 * MapFontFace on its way to Qt, and sizes are set in pixels. QFontOf reads the Qt font stored in a
 * handle, while FontHandleFor wraps a Qt font in a handle that a static cache owns.
 */
#include "platform/afx/font_map.h"

#include <QFontMetrics>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx/gdi_draw_p.h"
#include "platform/afx/qt_text.h"

namespace afx {
namespace {

constexpr const char* kCjkFace = "WenQuanYi Micro Hei";

int CellHeight(const QFont& font) {
  const QFontMetrics metrics(font);
  return metrics.ascent() + metrics.descent();
}

}  // namespace

QString MapFontFace(const QString& face) {
  static const char* const mapped[] = {"宋体", "新宋体", "SimSun", "NSimSun", "MS Shell Dlg",
                                       "MS Shell Dlg 2", "MS Sans Serif", "System", ""};
  for (const char* name : mapped)
    if (face.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(kCjkFace);
  return face;
}

QFont DialogFont(const QString& face, int points) {
  QFont font(MapFontFace(face));
  // Adding 36 rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13. Without a positive
  // size the font gets 12 pixels.
  font.setPixelSize(points > 0 ? (points * 96 + 36) / 72 : 12);
  return font;
}

QFont QFontFromLogFont(const LOGFONT& lf) {
  // One byte longer than the field, so a name that fills all 32 bytes still ends in a zero.
  char face[LF_FACESIZE + 1] = {};
  std::copy(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), face);
  QString family;
  try {
    family = ToQString(CString(face));
  } catch (...) {
    family.clear();  // a face name that is no valid text: the default face
  }
  QFont font(MapFontFace(family));
  // Drawn as the window's own texts are (antialiased) unless the font asks for sharp edges.
  font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
  // Weight 0 (FW_DONTCARE) or below becomes normal, 400; others are held within 1 to 1000.
  font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : 400));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfHeight < 0) {
    font.setPixelSize(-lf.lfHeight);
  } else if (lf.lfHeight == 0) {
    font.setPixelSize(12);
  } else {
    // A cell height: the largest character height whose cell fits it.
    const int cell = lf.lfHeight;
    // The search starts with the cell height as character height and shrinks until the cell fits,
    // stopping at 1. The second loop then grows the size while the next one still fits, for faces
    // whose cell is lower than their character height. If sizes 16, 15 and 14 had cells of 19, 18
    // and 16, a request for 16 would settle on 14.
    int size = cell;
    font.setPixelSize(size);
    while (size > 1 && CellHeight(font) > cell) font.setPixelSize(--size);
    for (;;) {
      QFont larger = font;
      larger.setPixelSize(size + 1);
      if (CellHeight(larger) > cell) break;
      font = larger;
      ++size;
    }
  }
  return font;
}

QFont QFontOf(HGDIOBJ handle) {
  if (FontHandle* font = AsFont(handle)) return font->font;
  return AsFont(GetStockObject(DEFAULT_GUI_FONT))->font;
}

HFONT FontHandleFor(const QFont& font) {
  static std::map<QString, std::unique_ptr<FontHandle>> cache;
  std::unique_ptr<FontHandle>& slot = cache[font.key()];
  if (!slot) {
    slot = std::make_unique<FontHandle>();
    // The cache owns the handle, so the stock flag must keep DeleteObject from freeing it.
    slot->stock = true;
    slot->font = font;
    LOGFONT& lf = slot->logFont;
    // Qt reports a pixel size of -1 for a font set in points; such a size is converted at 96 dpi,
    // 9 points giving -900 / 72 = -12.
    lf.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -(font.pointSize() * 96 + 36) / 72;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    try {
      const CString face = FromQString(font.family());
      std::copy_n(face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1), lf.lfFaceName);
    } catch (...) {
      lf.lfFaceName[0] = 0;
    }
  }
  return slot.get();
}

}  // namespace afx
