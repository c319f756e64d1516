// CDC: a device context over QPainter, with the drawing operations the module uses.
//
// Coordinates are pixels with (0, 0) at the top left of the target. Lines and fills are never
// antialiased; fonts made by CFont draw without antialiasing unless they ask for it, so text
// pixels carry exactly the text colour. Device defaults: black 1-pixel solid pen, the stock
// default GUI font, black text, white background colour, OPAQUE background mode.
#pragma once

#include <memory>

#include "platform/afx/cstring.h"
#include "platform/afx/geometry.h"
#include "platform/afx/messages.h"

class CWnd;
class CGdiObject;
class CPen;
class CFont;
class CBitmap;

struct HDC__;
using HDC = HDC__*;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Raster operation of BitBlt (only the plain copy is supported).
constexpr DWORD SRCCOPY = 0x00CC0020;

struct TEXTMETRIC {
  LONG tmHeight = 0;  // ascent + descent
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
};

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }

  // A memory context: draws into the bitmap selected into it; nothing before one is selected.
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();

  // Each returns the object selected before (null when the device default was in place).
  CPen* SelectObject(CPen* pPen);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  CGdiObject* SelectObject(CGdiObject* pObject);

  // Each returns the previous value.
  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;

  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  // The current position; LineTo draws with the selected pen, its end point excluded.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }

  // Text (code page 936). The extent's cy is the font's cell height (ascent + descent).
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;
  // Top-left of the text cell at (x, y); in OPAQUE mode the cell is filled with the background colour.
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  // Returns the height of the text drawn; DT_CALCRECT measures into lpRect and draws nothing.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);

  // Copies a rectangle of the source context's selected bitmap, unscaled (SRCCOPY only).
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);

  struct State;  // the Qt side, see dc_p.h

 protected:
  std::unique_ptr<State> m_state;
};

// The context of a window's WM_PAINT handler; it draws on the window while the paint message is
// being handled. Made outside a paint message it draws nothing.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  HWND m_hWnd = nullptr;
};

// A context for a window's client area. Inside the window's paint message it draws on the
// window; elsewhere it measures with the window's device but its drawing is discarded, because
// a widget can only be painted from its paint event.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
  HWND m_hWnd = nullptr;
};
