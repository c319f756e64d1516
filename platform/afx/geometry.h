// CPoint, CSize and CRect: the framework's value wrappers of POINT, SIZE and RECT.
#pragma once

#include "platform/win32/types.h"

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// Adds no data to SIZE, so converting to SIZE and back loses nothing.
class CSize : public SIZE {
 public:
  CSize() = default;
  CSize(int x, int y) { cx = x; cy = y; }
  CSize(SIZE s) : SIZE(s) {}  // NOLINT: implicit as in the Windows framework
  friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

class CPoint : public POINT {
 public:
  CPoint() = default;
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT p) : POINT(p) {}  // NOLINT
  void Offset(int dx, int dy) { x += dx; y += dy; }
  // The pointer is to this object itself, so a callee that writes through it changes the point.
  operator LPPOINT() { return this; }  // NOLINT
  friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

// Right and bottom lie one past the last pixel inside: CRect(0, 0, 10, 10) is 10 wide and holds x
// from 0 to 9. Nothing orders the edges; swapped ones give a negative Width or Height and count as
// empty.
class CRect : public RECT {
 public:
  CRect() = default;
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) : RECT(r) {}  // NOLINT
  CRect(POINT topLeft, SIZE size) : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Truncated toward zero, as Windows computes it.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  // Moves all four edges, so the size changes by twice the amount. The result is not clamped: a
  // width of 10 deflated by 6 becomes -2, which IsRectEmpty reports as empty.
  void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
  void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }

  operator LPRECT() { return this; }         // NOLINT
  operator LPCRECT() const { return this; }  // NOLINT
  friend bool operator==(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};
