// Balloon tips of the title dialog base: where ShowTipOnCtrl points, and that the tip sees the
// dialog's input before the dialog acts on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "tests/controls/title_dialog/title_test_dialog.h"

namespace {

// Centre of a control's window rectangle in screen coordinates, from the widget itself.
POINT CentreOf(QWidget* control) {
  const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
  const int left = topLeft.x(), top = topLeft.y();
  const int right = left + control->width(), bottom = top + control->height();
  return POINT{(left + right) / 2, (top + bottom) / 2};
}

QWidget* FocusIn(TitleTestDlg& dialog) {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == dialog.Widget() ? focus : dialog.Control(10002);
}

}  // namespace

TEST(TitleTip, PointsAtTheCentreOfTheControlWithHeadingTextAndIcon) {
  TitleTestDlg dialog(GBK("货物库存上下限警告设置"), 10006);
  RunModal(dialog, [&] {
    for (int id : {10000, 10003, IDOK}) {
      SCOPED_TRACE(id);
      dialog.ShowTipOnCtrl(id, GBK("需要指定货物"), GBK("请选择货物。"), MAKEINTRESOURCE(32513));
      CVMsgTipCtrl& tip = dialog.Tip();
      ASSERT_TRUE(tip.IsVisible());
      EXPECT_EQ(tip.GetTitle(), GBK("需要指定货物"));
      EXPECT_EQ(tip.GetText(), GBK("请选择货物。"));
      EXPECT_EQ(tip.GetIconID(), 32513u);
      const POINT centre = CentreOf(dialog.Control(id));
      EXPECT_EQ(tip.GetTipPoint().x, centre.x);
      EXPECT_EQ(tip.GetTipPoint().y, centre.y);
    }
  });
  EXPECT_FALSE(dialog.Tip().IsVisible()) << "the tip goes with the dialog's window";
}

TEST(TitleTip, UnknownControlShowsNothing) {
  TitleTestDlg dialog;
  RunModal(dialog, [&] {
    dialog.ShowTipOnCtrl(4242, "Heading", "Text", MAKEINTRESOURCE(32513));
    EXPECT_FALSE(dialog.Tip().IsVisible());
  });
}

// Enter reaches the tip (which hides) before the dialog turns it into OK; the OK handler's tip
// then shows, and Esc hides it again on its way to cancelling the dialog.
TEST(TitleTip, EnterReachesTheTipBeforeItBecomesOK) {
  TitleTestDlg dialog;
  const INT_PTR result = RunModal(dialog, [&] {
    dialog.ShowTipOnCtrl(10000, "Heading", "Text", MAKEINTRESOURCE(32513));
    ASSERT_TRUE(dialog.Tip().IsVisible());
    QTest::keyClick(FocusIn(dialog), Qt::Key_Return);
    EXPECT_EQ(dialog.okCount, 1);
    EXPECT_FALSE(dialog.tipVisibleAtOK);
    ASSERT_TRUE(dialog.Tip().IsVisible()) << "the tip shown by OnOK";
    const POINT centre = CentreOf(dialog.Control(10003));
    EXPECT_EQ(dialog.Tip().GetTipPoint().x, centre.x);
    EXPECT_EQ(dialog.Tip().GetTipPoint().y, centre.y);
    QTest::keyClick(FocusIn(dialog), Qt::Key_Escape);
    EXPECT_FALSE(dialog.Tip().IsVisible());
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.okCount, 1);
}

// While the tip shows the dialog stays usable: a click elsewhere hides it and typing goes on.
TEST(TitleTip, ClickHidesTheTipAndTheDialogStaysUsable) {
  TitleTestDlg dialog;
  RunModal(dialog, [&] {
    auto* lower = static_cast<QLineEdit*>(dialog.Control(10002));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Widget()));
    ASSERT_EQ(QApplication::focusWidget(), lower) << "the first tab stop";
    dialog.ShowTipOnCtrl(10003, "Heading", "Text", MAKEINTRESOURCE(32513));
    ASSERT_TRUE(dialog.Tip().IsVisible());
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), dialog.Widget()) << "the tip took no activation";
    EXPECT_EQ(QApplication::focusWidget(), lower) << "nor the focus";
    QTest::mouseMove(lower);
    EXPECT_TRUE(dialog.Tip().IsVisible()) << "a mouse move does not hide it";
    QTest::mouseClick(lower, Qt::LeftButton);
    EXPECT_FALSE(dialog.Tip().IsVisible());
    QTest::keyClicks(lower, "12");
    EXPECT_EQ(lower->text(), "12");
  });
}

// A dialog object run twice makes a new tip window for its new window.
TEST(TitleTip, SecondRunOfTheSameDialogShowsTipsToo) {
  TitleTestDlg dialog;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    RunModal(dialog, [&] {
      dialog.ShowTipOnCtrl(10003, "Heading", "Text", MAKEINTRESOURCE(32513));
      EXPECT_TRUE(dialog.Tip().IsVisible());
      const POINT centre = CentreOf(dialog.Control(10003));
      EXPECT_EQ(dialog.Tip().GetTipPoint().x, centre.x);
    });
  }
}
