// Drawing through CDC on a window's paint message, checked on the pixels the window shows.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <functional>
#include <set>

#include "platform/afx/dc.h"
#include "platform/afx/font.h"
#include "platform/afx/gdi_object.h"
#include "platform/afx/pen.h"
#include "platform/afx/wnd.h"
#include "platform/afx/wnd_qt.h"
#include "tests/support/gui_test.h"

namespace {

// These are QRgb values, alpha first and then red, green and blue. COLORREF keeps red in the
// lowest byte, so the results of RGB() cannot be compared with image pixels.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;

// A window whose WM_PAINT handler runs `draw` on a white client area.
class PaintProbe : public CWnd {
 public:
  // Called for each paint message, inside the handler, so the device context it is given is valid
  // only during the call. Tests pass results out through captured variables.
  std::function<void(CPaintDC&)> draw;

  // The first call creates the window with the given size; later calls paint the same window again
  // and ignore width and height.
  QImage Paint(int width, int height) {
    if (!m_hWnd) {
      EXPECT_TRUE(CreateEx(0, nullptr, "paint", WS_POPUP, RECT{0, 0, width, height}, nullptr, 0));
    }
    return kvtest::Grab(afx::ToWidget(m_hWnd));
  }

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // This also leaves white as the background colour of the context, which the text test relies
    // on when it checks what SetBkColor returns.
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (draw) draw(dc);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaintProbe, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

int CountColour(const QImage& image, QRgb colour, const QRect& area) {
  // QRect's right() and bottom() are the last pixels inside, hence the <= in the loops: QRect(2,
  // 3, 5, 4) covers x 2 to 6 and y 3 to 6, 20 pixels. The area must lie within the image.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == colour) ++n;
  return n;
}

// Grows from an empty rectangle by one pixel at a time, so it stays empty when the colour does not
// occur.
QRect ColourBounds(const QImage& image, QRgb colour) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

TEST(Drawing, FillAndOnePixelLinesWithTheEndPointExcluded) {
  PaintProbe probe;
  COLORREF bkAfterFill = 0;
  probe.draw = [&](CPaintDC& dc) {
    dc.FillSolidRect(2, 3, 5, 4, RGB(255, 0, 0));
    bkAfterFill = dc.GetBkColor();
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* old = dc.SelectObject(&blue);
    EXPECT_EQ(old, nullptr);  // the device's own pen
    dc.MoveTo(10, 20);
    dc.LineTo(30, 20);  // right
    dc.MoveTo(40, 30);
    dc.LineTo(40, 10);  // up
    dc.MoveTo(50, 10);
    dc.LineTo(55, 15);  // diagonal
    // The old pen, here null for the device's own, is put back before the blue pen goes out of
    // scope, so the context is not left with a destroyed pen.
    EXPECT_EQ(dc.SelectObject(old), &blue);
  };
  // The callback runs within this call, so the variables it fills can be checked only afterwards.
  const QImage image = probe.Paint(64, 40);
  EXPECT_EQ(bkAfterFill, RGB(255, 0, 0));  // the fill colour stays the background colour
  EXPECT_EQ(ColourBounds(image, kRed), QRect(2, 3, 5, 4));
  EXPECT_EQ(CountColour(image, kRed, QRect(2, 3, 5, 4)), 20);
  EXPECT_EQ(CountColour(image, kBlue, QRect(10, 20, 20, 1)), 20);  // x 10 to 29
  EXPECT_EQ(image.pixel(30, 20), kWhite);
  EXPECT_EQ(CountColour(image, kBlue, QRect(40, 11, 1, 20)), 20);  // y 30 down to 11
  EXPECT_EQ(image.pixel(40, 10), kWhite);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(image.pixel(50 + i, 10 + i), kBlue) << i;
  EXPECT_EQ(image.pixel(55, 15), kWhite);
  // 20 pixels to the right, 20 up and 5 on the diagonal.
  EXPECT_EQ(CountColour(image, kBlue, image.rect()), 45);  // nothing else, no antialiasing
}

// Distinct colours between white and blue (blue text on white edges its glyphs with them).
int BlueEdgeLevels(const QImage& image, const QRect& area) {
  // Between white and blue only red and green vary, from 255 down to 0, so the red value alone
  // tells the shades apart: a pixel half covered by a glyph has about 127. Pure white and pure
  // blue are left out.
  std::set<int> levels;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (c != kWhite && c != kBlue && qBlue(c) > qRed(c)) levels.insert(qRed(c));
    }
  return static_cast<int>(levels.size());
}

TEST(Drawing, TextOutFillsTheCellInOpaqueModeOnly) {
  PaintProbe probe;
  CSize cell;
  int previousMode = 0;
  // Starts at 1 because the expected colour, black, is 0: a callback that never ran could not pass
  // the check.
  COLORREF previousColour = 1;
  probe.draw = [&](CPaintDC& dc) {
    // Without antialiasing, so that every text pixel has the text colour exactly.
    CFont sharp;
    // An ASSERT in the callback leaves only the callback; the test goes on after Paint, where the
    // checks on the cell size stop it if nothing was measured.
    ASSERT_TRUE(sharp.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, GBK("宋体")));
    CFont* old = dc.SelectObject(&sharp);
    cell = dc.GetTextExtent("Ab", 2);
    previousColour = dc.SetTextColor(RGB(0, 0, 255));
    EXPECT_EQ(dc.SetBkColor(RGB(0, 255, 0)), RGB(255, 255, 255));  // after the white fill
    dc.TextOut(4, 4, "Ab", 2);                                      // opaque: the default
    previousMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(4, 40, CString("Ab"));
    dc.SelectObject(old);
  };
  const QImage image = probe.Paint(80, 70);
  EXPECT_EQ(previousMode, OPAQUE);
  EXPECT_EQ(previousColour, RGB(0, 0, 0));
  ASSERT_GT(cell.cx, 0);
  ASSERT_GT(cell.cy, 0);
  const QRect opaqueCell(4, 4, cell.cx, cell.cy);
  const QRect clearCell(4, 40, cell.cx, cell.cy);
  // The opaque cell is green wherever the text is not; the transparent one stays white.
  EXPECT_EQ(CountColour(image, 0xFF00FF00, opaqueCell) + CountColour(image, kBlue, opaqueCell),
            cell.cx * cell.cy);
  // Green occurs nowhere outside the first cell, so the transparent text left the background
  // colour unused.
  EXPECT_EQ(CountColour(image, 0xFF00FF00, image.rect()), CountColour(image, 0xFF00FF00, opaqueCell));
  EXPECT_EQ(CountColour(image, kWhite, clearCell) + CountColour(image, kBlue, clearCell), cell.cx * cell.cy);
  // Text pixels carry exactly the text colour, and both texts look the same.
  const int blue = CountColour(image, kBlue, opaqueCell);
  // Without a lower limit two empty cells would satisfy the comparisons that follow.
  EXPECT_GT(blue, 10);
  EXPECT_EQ(CountColour(image, kBlue, clearCell), blue);
  EXPECT_EQ(CountColour(image, kBlue, image.rect()), 2 * blue);
}

TEST(Drawing, FontsByCellOrCharacterHeightAndDrawTextClipsToItsRectangle) {
  PaintProbe probe;
  CSize title, small;
  LOGFONT described;
  int prefixWidth = 0, plainWidth = 0;
  probe.draw = [&](CPaintDC& dc) {
    CFont titleFont;
    // A positive height asks for the height of the whole cell, so the measured text may be at most
    // 15 pixels high. The small font below has -12, which is the height of the characters without
    // the leading, so its cell may be higher.
    ASSERT_TRUE(titleFont.CreateFont(15, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, GBK("宋体")));
    CFont* old = dc.SelectObject(&titleFont);
    title = dc.GetTextExtent(GBK("测"));
    titleFont.GetLogFont(&described);
    dc.SelectObject(old);
    CFont smallFont;
    ASSERT_TRUE(smallFont.CreateFont(-12, 0, 0, 0, 400, 0, 1, 0, 0, 0, 0, 0, 0, "SimSun"));
    dc.SelectObject(&smallFont);
    small = dc.GetTextExtent("M", 1);
    CRect measure(0, 0, 0, 0);
    // DT_CALCRECT draws nothing and writes the size needed into the rectangle. A doubled ampersand
    // stands for one, so this measures \"&A\", while DT_NOPREFIX in the next call measures all
    // three characters.
    dc.DrawText("&&A", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    prefixWidth = measure.Width();
    dc.DrawText("&&A", -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    plainWidth = measure.Width();
    // A text wider than its rectangle is cut at the rectangle's edge.
    dc.SetTextColor(RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    // The box is 20 pixels wide and excludes its right edge, so the last column that may be
    // painted is 29. Eight full-width characters of about 12 pixels need far more.
    CRect box(10, 10, 30, 30);
    dc.DrawText(GBK("货物名称货物名称"), &box, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
    dc.SelectObject(old);
  };
  const QImage image = probe.Paint(80, 50);
  EXPECT_LE(title.cy, 15);
  EXPECT_GE(title.cy, 14);
  EXPECT_EQ(described.lfHeight, 15);
  EXPECT_EQ(described.lfWeight, 500);
  EXPECT_EQ(CString(described.lfFaceName), GBK("宋体"));
  EXPECT_GE(small.cy, 12);  // the cell is taller than the 12-pixel character height
  EXPECT_LT(prefixWidth, plainWidth);
  const QRect text = ColourBounds(image, kBlue);
  EXPECT_FALSE(text.isEmpty());
  EXPECT_GE(text.left(), 10);
  EXPECT_LE(text.right(), 29);
  EXPECT_GE(text.top(), 10);
}

// Fonts are drawn antialiased, as the window's own texts are, unless they ask for no
// antialiasing: the stock GUI font and fonts of the default, antialiased and ClearType qualities.
TEST(Drawing, TextIsAntialiasedUnlessTheFontAsksForNone) {
  struct Case {
    const char* name;
    int quality;  // -1: the stock GUI font
    bool smooth;
  };
  const Case cases[] = {{"default quality", DEFAULT_QUALITY, true},
                        {"antialiased", ANTIALIASED_QUALITY, true},
                        {"cleartype", CLEARTYPE_QUALITY, true},
                        {"stock gui font", -1, true},
                        {"non-antialiased", NONANTIALIASED_QUALITY, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintProbe probe;
    probe.draw = [&](CPaintDC& dc) {
      CFont font;
      // The stock font has no quality to choose, so for -1 the CFont stays empty and the stock
      // handle is selected instead.
      if (c.quality >= 0) {
        ASSERT_TRUE(font.CreateFont(15, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(c.quality), 0, GBK("宋体")));
      }
      CFont* old = dc.SelectObject(c.quality >= 0 ? &font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
      dc.SetTextColor(RGB(0, 0, 255));
      dc.SetBkMode(TRANSPARENT);
      dc.TextOut(2, 2, GBK("货物名称 Goods"));
      dc.SelectObject(old);
    };
    const QImage image = probe.Paint(140, 24);
    // Makes sure that text was drawn at all; a blank image has no edge shades either and would
    // pass as not antialiased.
    EXPECT_GT(CountColour(image, kBlue, image.rect()) + BlueEdgeLevels(image, image.rect()), 20);
    // Smooth glyph edges give many shades between white and blue, sharp ones none. The limit of 8
    // leaves room for differences in how the glyphs are rendered.
    if (c.smooth) EXPECT_GE(BlueEdgeLevels(image, image.rect()), 8);
    else EXPECT_EQ(BlueEdgeLevels(image, image.rect()), 0);
  }
}

TEST(Drawing, StockGuiFontIsTheMappedCjkFaceAtTwelvePixels) {
  LOGFONT lf;
  ASSERT_TRUE(GetFontObject(GetStockObject(DEFAULT_GUI_FONT), &lf));
  // Negative, so 12 pixels is the character height and not the cell height.
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(CString(lf.lfFaceName), GBK("宋体"));
  CFont* stock = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  LOGFONT copy;
  // Success is reported as the number of bytes filled in, not as TRUE.
  EXPECT_EQ(stock->GetLogFont(&copy), static_cast<int>(sizeof(LOGFONT)));
  EXPECT_EQ(copy.lfHeight, -12);
  EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST(Drawing, BitBltCopiesTheBitmapUnscaledFromAMemoryContext) {
  kvtest::UseTestResources(":/afx_test");
  QImage expected(":/afx_test/bitmaps/10006.bmp");
  ASSERT_FALSE(expected.isNull());
  // QImage compares the pixel format as well as the pixels, so the file's image is brought to 32
  // bits before it is set against the painted one.
  expected = expected.convertToFormat(QImage::Format_RGB32);
  PaintProbe probe;
  BITMAP info;
  probe.draw = [&](CPaintDC& dc) {
    // The red ground shows where the copy ends: what the bitmap does not cover must still be red.
    dc.FillSolidRect(0, 0, 60, 50, RGB(255, 0, 0));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(10006));
    bitmap.GetBitmap(&info);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
    CBitmap* old = memory.SelectObject(&bitmap);
    EXPECT_TRUE(dc.BitBlt(5, 5, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY));
    // The bitmap is taken out of the memory context before either of them is destroyed.
    memory.SelectObject(old);
    memory.DeleteDC();
  };
  const QImage image = probe.Paint(60, 50);
  ASSERT_EQ(info.bmWidth, expected.width());
  ASSERT_EQ(info.bmHeight, expected.height());
  EXPECT_EQ(image.copy(5, 5, info.bmWidth, info.bmHeight), expected);
  EXPECT_EQ(image.pixel(4, 4), kRed);
  // The pixels diagonally next to the first and last corner of the copy. A scaled or shifted copy
  // would cover one of them or differ in the comparison above.
  EXPECT_EQ(image.pixel(5 + info.bmWidth, 5 + info.bmHeight), kRed);
}

TEST(Drawing, PaintContextOutsidePaintingDrawsNothingAndClientContextMeasures) {
  PaintProbe probe;
  // Creates the window, so that the contexts below have one to refer to, and is finished with
  // painting before they are made.
  probe.Paint(20, 20);
  CPaintDC outside(&probe);
  outside.FillSolidRect(0, 0, 5, 5, RGB(255, 0, 0));  // no effect, no crash
  // Measuring text needs no paint message, so a client context can do it at any time.
  CClientDC client(&probe);
  EXPECT_GT(client.GetTextExtent("abc", 3).cx, 0);
  // With no red pixel the bounds stay a default QRect.
  EXPECT_EQ(ColourBounds(kvtest::Grab(afx::ToWidget(probe.m_hWnd)), kRed), QRect());
}

}  // namespace

namespace {

TEST(GdiObjects, GetObjectDescribesFontsAndBitmaps) {
  LOGFONT wanted{};
  wanted.lfHeight = 15;
  wanted.lfWeight = 500;
  wanted.lfUnderline = TRUE;
  // snprintf takes a plain char pointer, hence GetString; it also cuts the name to the size of the
  // field and ends it with a zero.
  std::snprintf(wanted.lfFaceName, sizeof wanted.lfFaceName, "%s", GBK("宋体").GetString());
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&wanted));
  LOGFONT back{};
  // The return value is the number of bytes written, so a full description gives the size of
  // LOGFONT and a buffer that cannot hold one gives 0.
  ASSERT_EQ(::GetObject(font.GetSafeHandle(), sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, 15);
  EXPECT_EQ(back.lfWeight, 500);
  EXPECT_TRUE(back.lfUnderline);
  EXPECT_STREQ(back.lfFaceName, wanted.lfFaceName);
  BITMAP tooSmall;
  EXPECT_EQ(::GetObject(font.GetSafeHandle(), sizeof tooSmall, &tooSmall), 0) << "a font is no bitmap";
}

}  // namespace
