/*
 * Builds the font handles of the framework, each pairing a logical font with the Qt font made from
 * it, so that QFontOf can return the latter directly. The creators of CFont all end in MakeFont
 * and Attach, which makes the CFont the owner. Stock fonts and pens belong to one static table
 * instead; they are made on first request and carry the stock flag that DeleteObject honours.
 * FromHandle lends a handle a CFont interface without moving its ownership.
 */
#include "platform/afx/font.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/afx/cstring.h"
#include "platform/afx/font_map.h"
#include "platform/afx/gdi_draw_p.h"
#include "platform/afx/pen.h"

namespace {

FontHandle* MakeFont(const LOGFONT& lf) {
  auto* handle = new FontHandle;
  handle->logFont = lf;
  handle->font = afx::QFontFromLogFont(lf);
  return handle;
}

// The default GUI font of a Chinese system: "宋体", 12 pixels high.
LOGFONT DefaultGuiLogFont() {
  LOGFONT lf;
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  const CString face = CString::FromUtf8("宋体");
  // The rest of lfFaceName is already zero from its member initialiser, so the copied bytes are
  // followed by a terminator.
  std::memcpy(lf.lfFaceName, face.GetString(), static_cast<size_t>(face.GetLength()));
  return lf;
}

struct StockObjects {
  std::unique_ptr<FontHandle> guiFont;
  std::unique_ptr<PenHandle> pens[3];
};

StockObjects& stock() {
  static StockObjects objects;
  return objects;
}

}  // namespace

// Repeated requests for one object return the same handle. The table keeps ownership, so a caller
// must not use delete on it; DeleteObject returns TRUE and leaves it alive.
HGDIOBJ GetStockObject(int object) {
  StockObjects& s = stock();
  switch (object) {
    case DEFAULT_GUI_FONT:
    case SYSTEM_FONT:  // no separate system font: the GUI font stands for it
      if (!s.guiFont) {
        s.guiFont.reset(MakeFont(DefaultGuiLogFont()));
        s.guiFont->stock = true;
      }
      return s.guiFont.get();
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
      // The pen constants are consecutive, so NULL_PEN lands in slot 8 - 6 = 2.
      std::unique_ptr<PenHandle>& pen = s.pens[object - WHITE_PEN];
      if (!pen) {
        pen = std::make_unique<PenHandle>();
        pen->stock = true;
        pen->style = object == NULL_PEN ? PS_NULL : PS_SOLID;
        pen->color = object == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      }
      return pen.get();
    }
    default:
      return nullptr;
  }
}

BOOL GetFontObject(HGDIOBJ font, LOGFONT* logFont) {
  const FontHandle* handle = AsFont(font);
  if (!handle || !logFont) return FALSE;
  *logFont = handle->logFont;
  return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
  // An occupied object is refused before MakeFont allocates: Attach would refuse the new handle as
  // well, and nothing would own it.
  if (!lpLogFont || m_hObject) return FALSE;
  return Attach(MakeFont(*lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
  LOGFONT lf;
  lf.lfHeight = nHeight;
  lf.lfWidth = nWidth;
  lf.lfEscapement = nEscapement;
  lf.lfOrientation = nOrientation;
  lf.lfWeight = nWeight;
  lf.lfItalic = bItalic;
  lf.lfUnderline = bUnderline;
  lf.lfStrikeOut = cStrikeOut;
  lf.lfCharSet = nCharSet;
  lf.lfOutPrecision = nOutPrecision;
  lf.lfClipPrecision = nClipPrecision;
  lf.lfQuality = nQuality;
  lf.lfPitchAndFamily = nPitchAndFamily;
  if (lpszFacename) {
    // At most 31 bytes are copied, which keeps the last zero of the 32-byte field as terminator.
    const size_t length = std::min(std::strlen(lpszFacename), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, lpszFacename, length);
  }
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName) {
  // Adding 360, half the divisor, rounds to the nearest pixel: 90 gives (8640 + 360) / 720 = 12.
  // The minus sign asks for a character height rather than a cell height.
  return CreateFont(-((nPointSize * 96 + 360) / 720), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, lpszFaceName);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
  return GetFontObject(m_hObject, pLogFont) ? static_cast<int>(sizeof(LOGFONT)) : 0;
}

CFont* CFont::FromHandle(HFONT hFont) {
  if (!hFont) return nullptr;
  // Wrappers that never own their handle: they let it go before they are destroyed.
  struct Wrapper : CFont {
    // This runs before ~CGdiObject, which would otherwise delete the borrowed handle.
    ~Wrapper() override { Detach(); }
  };
  static std::map<HFONT, std::unique_ptr<Wrapper>> wrappers;
  std::unique_ptr<Wrapper>& slot = wrappers[hFont];
  if (!slot) {
    slot = std::make_unique<Wrapper>();
    slot->Attach(hFont);
  }
  return slot.get();
}
