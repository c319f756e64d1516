/*
 * Draws and measures by keeping GDI-style state (pen, font, colours, modes, current position) in
 * one State object and applying it to a QPainter at each call. The constructors or bitmap
 * selection decide what the painter targets: a widget being painted, a scratch image or the
 * selected bitmap's own image. When there is no painter, drawing calls still update state and
 * return their normal results, while measuring needs only the font. Text passes through ToText
 * first, so text that cannot be converted stops a call before it measures or draws.
 */
#include "platform/afx/dc.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "platform/afx/font.h"
#include "platform/afx/font_map.h"
#include "platform/afx/gdi_draw_p.h"
#include "platform/afx/pen.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

// Pen, font and bitmap are borrowed pointers, kept so that SelectObject can hand back the previous
// one; the drawing calls use the values copied beside the pen and font.
struct CDC::State {
  std::unique_ptr<QPainter> painter;  // null: the context draws nothing
  QImage scratch;                     // target of a client context outside painting
  bool memory = false;
  CBitmap* bitmap = nullptr;          // selected into a memory context
  CPen* pen = nullptr;
  CFont* font = nullptr;
  int penStyle = PS_SOLID;
  int penWidth = 1;
  COLORREF penColor = RGB(0, 0, 0);
  QFont qfont = afx::QFontOf(nullptr);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  // Moved by MoveTo and LineTo only; the text calls leave it alone.
  QPoint position;

  void Begin(QPaintDevice* device) {
    painter = std::make_unique<QPainter>(device);
    // An inactive painter is dropped at once, so the drawing methods have only null to test for.
    if (!painter->isActive()) {
      painter.reset();
      return;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  }
  void End() { painter.reset(); }
};

namespace {

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A negative count means the text runs to its terminator; otherwise exactly count bytes are taken,
// and a terminator is not needed. On failure the callers return their own failure value.
bool ToText(LPCTSTR text, int count, QString* out) {
  if (!text) return false;
  const int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
  try {
    *out = afx::ToQString(CString(text, length));
  } catch (...) {
    return false;  // not valid code page 936 text
  }
  return true;
}

// Removes the mnemonic marks: "&x" shows x, "&&" shows "&".
QString StripPrefix(const QString& text) {
  // A mark copies whatever follows it, so "A&&B&" gives "A&B": the first "&" is skipped, the
  // second copied, and the last dropped because nothing follows it.
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

CDC::CDC() : m_state(std::make_unique<State>()) {}

// Defaulted here, where State is a complete type, as the unique_ptr needs in order to delete it.
CDC::~CDC() = default;

BOOL CDC::CreateCompatibleDC(CDC* /*pDC*/) {
  if (m_hDC) return FALSE;
  m_state->memory = true;
  // The handle is just the State's address, a non-null mark that the context exists. A context
  // that already has one is refused.
  m_hDC = reinterpret_cast<HDC>(m_state.get());
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Ending the painter releases the bitmap's image; the CBitmap itself stays with its owner.
  m_state->End();
  m_state->bitmap = nullptr;
  m_hDC = nullptr;
  return TRUE;
}

CPen* CDC::SelectObject(CPen* pPen) {
  CPen* previous = m_state->pen;
  m_state->pen = pPen;
  // The pen's values are copied now, so LineTo never looks at the pen object again. A null pen, or
  // one without a handle, brings back the solid black one-pixel default.
  const PenHandle* handle = pPen ? AsPen(pPen->GetSafeHandle()) : nullptr;
  m_state->penStyle = handle ? handle->style : PS_SOLID;
  m_state->penWidth = handle ? handle->width : 1;
  m_state->penColor = handle ? handle->color : RGB(0, 0, 0);
  return previous;
}

CFont* CDC::SelectObject(CFont* pFont) {
  CFont* previous = m_state->font;
  m_state->font = pFont;
  m_state->qfont = afx::QFontOf(pFont ? pFont->GetSafeHandle() : nullptr);
  return previous;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  CBitmap* previous = m_state->bitmap;
  if (!m_state->memory) return nullptr;  // only memory contexts hold a bitmap
  // The old painter must end before its bitmap is let go, and before the image below may be
  // replaced. The new painter works directly on the handle's image, so a bitmap has to stay alive
  // while it is selected.
  m_state->End();
  m_state->bitmap = pBitmap;
  BitmapHandle* handle = pBitmap ? AsBitmap(pBitmap->GetSafeHandle()) : nullptr;
  if (handle && !handle->image.isNull()) {
    // Images in other formats are converted in place, which changes the bitmap itself for its
    // later users too. This has to come before Begin, since the painter keeps a pointer to the
    // image.
    if (handle->image.format() != QImage::Format_RGB32 && handle->image.format() != QImage::Format_ARGB32 &&
        handle->image.format() != QImage::Format_ARGB32_Premultiplied)
      handle->image = handle->image.convertToFormat(QImage::Format_RGB32);
    m_state->Begin(&handle->image);
  }
  return previous;
}

// Picks the overload by the object's real type. Null matches none of them, so it returns null and
// deselects nothing; to restore a default, pass a null of the specific type.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  if (auto* pen = dynamic_cast<CPen*>(pObject)) return SelectObject(pen);
  if (auto* font = dynamic_cast<CFont*>(pObject)) return SelectObject(font);
  if (auto* bitmap = dynamic_cast<CBitmap*>(pObject)) return SelectObject(bitmap);
  return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
  const COLORREF previous = m_state->textColor;
  m_state->textColor = crColor;
  return previous;
}
COLORREF CDC::GetTextColor() const { return m_state->textColor; }

COLORREF CDC::SetBkColor(COLORREF crColor) {
  const COLORREF previous = m_state->bkColor;
  m_state->bkColor = crColor;
  return previous;
}
COLORREF CDC::GetBkColor() const { return m_state->bkColor; }

int CDC::SetBkMode(int nBkMode) {
  const int previous = m_state->bkMode;
  // Other values are ignored, and the caller still gets the current mode back.
  if (nBkMode == TRANSPARENT || nBkMode == OPAQUE) m_state->bkMode = nBkMode;
  return previous;
}
int CDC::GetBkMode() const { return m_state->bkMode; }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // Right and bottom are exclusive: left 10 and right 30 fill the 20 columns 10 to 29. The pointer
  // must not be null.
  FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  // As on Windows, the fill colour stays the background colour afterwards.
  m_state->bkColor = clr;
  if (m_state->painter && cx > 0 && cy > 0) m_state->painter->fillRect(QRect(x, y, cx, cy), ToColor(clr));
}

CPoint CDC::MoveTo(int x, int y) {
  const CPoint previous(m_state->position.x(), m_state->position.y());
  m_state->position = QPoint(x, y);
  return previous;
}

BOOL CDC::LineTo(int x, int y) {
  const QPoint from = m_state->position;
  const QPoint to(x, y);
  // The position moves even when nothing is drawn, so a chain of LineTo calls stays connected
  // whatever the pen or target.
  m_state->position = to;
  QPainter* p = m_state->painter.get();
  if (!p || m_state->penStyle == PS_NULL) return TRUE;
  const QColor color = ToColor(m_state->penColor);
  if (m_state->penWidth > 1) {
    p->setPen(QPen(color, m_state->penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p->drawLine(from, to);
    return TRUE;
  }
  // One pixel wide, the end point excluded (Bresenham, stopping before the last pixel).
  int x0 = from.x(), y0 = from.y();
  const int dx = std::abs(to.x() - x0), dy = -std::abs(to.y() - y0);
  const int sx = x0 < to.x() ? 1 : -1, sy = y0 < to.y() ? 1 : -1;
  if (dy == 0) {
    // Going left from x 10 to 4, dx is 6 and the fill starts at 5, covering 5 to 10: the start is
    // drawn and the end is not. A line of no length draws nothing.
    if (dx > 0) p->fillRect(QRect(sx > 0 ? x0 : to.x() + 1, y0, dx, 1), color);
    return TRUE;
  }
  if (dx == 0) {
    // dy is never positive, so -dy is the number of rows; going up from y 8 to 3 fills rows 4 to
    // 8.
    p->fillRect(QRect(x0, sy > 0 ? y0 : to.y() + 1, 1, -dy), color);
    return TRUE;
  }
  // From (0, 0) to (4, 2), dx is 4, dy is -2 and err starts at 2; the loop draws (0, 0), (1, 1),
  // (2, 1) and (3, 2), then stops on reaching the end.
  int err = dx + dy;
  while (x0 != to.x() || y0 != to.y()) {
    p->fillRect(QRect(x0, y0, 1, 1), color);
    // Taken once before either step, because both tests must see the same error value.
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  return TRUE;
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  QString text;
  if (!ToText(lpszString, nCount, &text)) return CSize(0, 0);
  const QFontMetrics metrics(m_state->qfont);
  // The text is measured as one line. Empty text has width 0 but the full cell height, unlike the
  // (0, 0) of a failed conversion.
  return CSize(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
}

CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  if (!tm) return FALSE;
  const QFontMetrics metrics(m_state->qfont);
  tm->tmAscent = metrics.ascent();
  tm->tmDescent = metrics.descent();
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  // The part of the cell height beyond the font's pixel size: ascent 14, descent 4 and size 16
  // give 2.
  tm->tmInternalLeading = tm->tmHeight - m_state->qfont.pixelSize();
  tm->tmExternalLeading = metrics.leading();
  tm->tmAveCharWidth = metrics.averageCharWidth();
  tm->tmMaxCharWidth = metrics.maxWidth();
  tm->tmWeight = m_state->qfont.weight();
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
  QString text;
  if (!ToText(lpszString, nCount, &text)) return FALSE;
  QPainter* p = m_state->painter.get();
  if (!p) return TRUE;
  const QFontMetrics metrics(m_state->qfont);
  if (m_state->bkMode == OPAQUE)
    p->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()),
                ToColor(m_state->bkColor));
  p->setFont(m_state->qfont);
  p->setPen(ToColor(m_state->textColor));
  // Qt places text by its baseline while y is the top of the cell, so the ascent is added: y 10
  // with ascent 12 draws at 22.
  p->drawText(QPoint(x, y + metrics.ascent()), text);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  QString text;
  if (!lpRect || !ToText(lpszString, nCount, &text)) return 0;
  // Done before measuring, so the marks add nothing to the width.
  if (!(nFormat & DT_NOPREFIX)) text = StripPrefix(text);
  const QFontMetrics metrics(m_state->qfont);
  const int cell = metrics.ascent() + metrics.descent();
  // Without DT_SINGLELINE the text breaks at its line feeds (no word wrapping).
  const QStringList lines = (nFormat & DT_SINGLELINE)
                                ? QStringList{QString(text).replace(u'\n', u' ').remove(u'\r')}
                                : QString(text).remove(u'\r').split(u'\n');
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const int height = cell * static_cast<int>(lines.size());
  // Only right and bottom are written. This comes before the painter test, so measuring also works
  // on a context that draws nothing.
  if (nFormat & DT_CALCRECT) {
    lpRect->right = lpRect->left + width;
    lpRect->bottom = lpRect->top + height;
    return height;
  }
  QPainter* p = m_state->painter.get();
  if (!p) return height;
  const QRect box(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
  int top = box.top();
  // Vertical alignment applies to single-line text only, and DT_BOTTOM wins over DT_VCENTER.
  // QRect's bottom() is the last row inside, hence the + 1: a box of 20 rows from 0 with a cell of
  // 16 starts at 4 for bottom and at 2 for centre.
  if (nFormat & DT_SINGLELINE) {
    if (nFormat & DT_BOTTOM) top = box.bottom() + 1 - cell;
    else if (nFormat & DT_VCENTER) top = box.top() + (box.height() - cell) / 2;
  }
  // The save and restore pair keeps the clip from affecting later drawing.
  p->save();
  if (!(nFormat & DT_NOCLIP)) p->setClipRect(box, Qt::IntersectClip);
  p->setFont(m_state->qfont);
  for (const QString& line : lines) {
    const int lineWidth = metrics.horizontalAdvance(line);
    int left = box.left();
    if (nFormat & DT_RIGHT) left = box.left() + box.width() - lineWidth;
    else if (nFormat & DT_CENTER) left = box.left() + (box.width() - lineWidth) / 2;
    if (m_state->bkMode == OPAQUE) p->fillRect(QRect(left, top, lineWidth, cell), ToColor(m_state->bkColor));
    p->setPen(ToColor(m_state->textColor));
    p->drawText(QPoint(left, top + metrics.ascent()), line);
    top += cell;
  }
  p->restore();
  return height;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
  return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  if (dwRop != SRCCOPY || !pSrcDC || !pSrcDC->m_state->bitmap) return FALSE;
  const BitmapHandle* source = AsBitmap(pSrcDC->m_state->bitmap->GetSafeHandle());
  QPainter* p = m_state->painter.get();
  // With a valid source but nothing to draw on, the copy counts as done.
  if (!source || !p) return source != nullptr;
  // Only the part of the rectangle that lies inside the source bitmap is copied.
  const QRect wanted(xSrc, ySrc, nWidth, nHeight);
  const QRect from = wanted.intersected(source->image.rect());
  if (from.isEmpty()) return TRUE;
  // The target shifts by whatever was cut off at the left and top: xSrc -3, x 50 and width 10 copy
  // 7 columns starting at 53, given a source at least that wide.
  const QPoint to(x + (from.left() - xSrc), y + (from.top() - ySrc));
  p->save();
  // Replaces the target pixels, alpha included, instead of blending a source that has transparency
  // over them.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(to, source->image, from);
  p->restore();
  return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  QWidget* target = m_hWnd ? afx::detail::CurrentPaintTarget(afx::ToWidget(m_hWnd)) : nullptr;
  if (target) m_state->Begin(target);
  // Set even when there is no target, so the handle does not tell whether drawing will show.
  m_hDC = reinterpret_cast<HDC>(m_state.get());
}

// A widget's painter has to end before its paint event returns, so the context must not outlive
// the handler.
CPaintDC::~CPaintDC() { m_state->End(); }

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  QWidget* widget = m_hWnd ? afx::ToWidget(m_hWnd) : nullptr;
  if (QWidget* target = widget ? afx::detail::CurrentPaintTarget(widget) : nullptr) {
    m_state->Begin(target);
  } else if (widget) {
    // At least one pixel each way, because Qt cannot paint on an empty image.
    m_state->scratch = QImage(std::max(1, widget->width()), std::max(1, widget->height()), QImage::Format_RGB32);
    m_state->Begin(&m_state->scratch);
  }
  m_hDC = reinterpret_cast<HDC>(m_state.get());
}

// Ends the painter while scratch still exists: State's members are destroyed in reverse order,
// which would otherwise free the image before the painter using it.
CClientDC::~CClientDC() { m_state->End(); }
