// Cursors: the standard hand, a monochrome cursor resource, and WM_SETCURSOR keeping a cursor.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

#include "platform/afx/cursor.h"
#include "platform/afx/cursor_p.h"
#include "platform/afx/wnd.h"
#include "platform/afx/wnd_qt.h"
#include "tests/support/gui_test.h"

namespace {

// Judges by brightness, with the limit at half. On a mask black marks the pixels that the cursor
// covers, so the same test serves the bitmap and the mask.
bool Black(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(Cursor, StandardCursorsAndTheHandResource) {
  kvtest::UseTestResources(":/afx_test");
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->cursor.shape(), Qt::PointingHandCursor);
  EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), hand);  // shared
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW)->cursor.shape(), Qt::ArrowCursor);
  // An id that is no standard cursor gives null, not the arrow.
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1234)), nullptr);

  HCURSOR resource = afx::LoadCursorResource(10007);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(resource->cursor.hotSpot(), QPoint(5, 1));
  const QImage bitmap = resource->cursor.bitmap().toImage();
  const QImage mask = resource->cursor.mask().toImage();
  ASSERT_EQ(bitmap.size(), QSize(32, 32));
  // Row 0 "     XX": black outline at x 5 and 6; row 1 "    X..X": white inside; corners clear.
  EXPECT_TRUE(Black(mask, 5, 0));
  EXPECT_TRUE(Black(bitmap, 5, 0));
  // At (5, 1) the mask covers the pixel while the bitmap is not black there: white inside, as
  // opposed to a clear corner.
  EXPECT_TRUE(Black(mask, 5, 1));
  EXPECT_FALSE(Black(bitmap, 5, 1));
  EXPECT_FALSE(Black(mask, 0, 0));
  EXPECT_FALSE(Black(mask, 31, 31));
  EXPECT_EQ(afx::LoadCursorResource(4242), nullptr);

  QCursor broken;
  EXPECT_FALSE(afx::CursorFromFile(QByteArray("not a cursor file at all"), &broken));
}

// Answers WM_SETCURSOR in one of two ways: with link set it chooses the hand and returns TRUE,
// which ends the processing; otherwise the base class picks the cursor.
class HandWnd : public CWnd {
 public:
  bool link = true;

 protected:
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (!link) return CWnd::OnSetCursor(pWnd, nHitTest, message);
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HandWnd, CWnd)
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void MoveMouseOver(QWidget* widget) {
  // The event is made by hand, so the test does not depend on where the real pointer is. sendEvent
  // delivers it before it returns, and the cursor can be checked right after.
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

TEST(Cursor, SetCursorHandlerReturningTrueKeepsItsCursorOnTheWindow) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, RECT{0, 0, 100, 60}, nullptr, 0));
  HandWnd link;
  // On Windows a static control without SS_NOTIFY lets the mouse through to its parent and would
  // get no WM_SETCURSOR.
  ASSERT_TRUE(link.Create("Static", "link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{5, 5, 60, 25}, &top, 7));
  QWidget* widget = afx::ToWidget(link.m_hWnd);
  MoveMouseOver(widget);
  EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
  link.link = false;  // default processing: the window's own cursor again
  // The hand was set by the previous move, so this shows that it does not stick.
  MoveMouseOver(widget);
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
