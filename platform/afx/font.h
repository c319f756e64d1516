// CFont and LOGFONT, and the stock drawing objects.
#pragma once

#include "platform/afx/gdi_object.h"

constexpr int LF_FACESIZE = 32;

// Weights.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_BOLD = 700;

// Character sets, precisions, qualities, pitches.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;

// A logical font. lfHeight > 0 is the character cell height (ascent + descent) in pixels,
// lfHeight < 0 the character (em) height, 0 the default size. lfFaceName is code page 936.
struct LOGFONT {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTA = LOGFONT;

// Stock objects.
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// A stock font or pen (never deleted); null for a stock object the platform does not offer.
// The stock default GUI font is "宋体" with a character height of 12 pixels (see font_map.h).
HGDIOBJ GetStockObject(int object);

// The logical font of a font handle; FALSE for a handle that is no font.
BOOL GetFontObject(HGDIOBJ font, LOGFONT* logFont);

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // A font of nPointSize tenths of a point at 96 dots per inch.
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName);
  // Fills the logical font; returns the bytes written (0 without a font).
  int GetLogFont(LOGFONT* pLogFont) const;

  // A wrapper of a font handle that is not attached to an object of the caller (a stock font):
  // owned by the framework, it never deletes the handle.
  static CFont* FromHandle(HFONT hFont);
};
