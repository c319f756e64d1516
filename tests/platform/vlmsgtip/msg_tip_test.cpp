// The balloon tip on its own, without an owner window: where it stands, what it shows and
// what hides it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "platform/afx/screen_p.h"
#include "platform/vlmsgtip/balloon_window_p.h"
#include "platform/vlmsgtip/msg_tip.h"

namespace {

// Finds the balloon among the application's top-level windows, or returns null. Visibility has to
// be tested because a balloon that was hidden can still exist.
vlmsgtip::BalloonWindow* ShownBalloon() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = dynamic_cast<vlmsgtip::BalloonWindow*>(w); b && b->isVisible()) return b;
  return nullptr;
}

// Stands for the control the tip belongs to. Right and bottom are exclusive: {300, 200} with 80
// and 11 gives {220, 189, 380, 211}, which is 160 by 22 pixels.
RECT RectAround(POINT pt, int halfWidth, int halfHeight) {
  return RECT{pt.x - halfWidth, pt.y - halfHeight, pt.x + halfWidth, pt.y + halfHeight};
}

// Polls in steps of 10 ms. QTest::qWait runs the event loop, without which the tip's timer could
// not fire. The condition is tested once more at the end, so a change during the last wait still
// counts.
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QTest::qWait(10);
  return done();
}

int Gray(QRgb c) { return qGray(c); }

// The available area, which leaves out space the desktop reserves for panels.
QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

TEST(MsgTip, ShowsHeadingTextAndStandardIconPointingAtThePoint) {
  struct Case {
    UINT id;
    QStyle::StandardPixmap pixmap;
  } cases[] = {{kTipIconError, QStyle::SP_MessageBoxCritical},
               {kTipIconWarning, QStyle::SP_MessageBoxWarning},
               {kTipIconInformation, QStyle::SP_MessageBoxInformation}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CVMsgTipCtrl tip;
    tip.Create(nullptr);
    const POINT pt{300, 200};
    // The id travels as a pointer made by MAKEINTRESOURCE, and GetIconID must give the same number
    // back.
    tip.Show(pt, GBK("库存上限错误"), GBK("库存上限不能等于零。"), MAKEINTRESOURCE(c.id), RectAround(pt, 80, 11));

    ASSERT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.GetTitle(), GBK("库存上限错误"));
    EXPECT_EQ(tip.GetText(), GBK("库存上限不能等于零。"));
    EXPECT_EQ(tip.GetIconID(), c.id);
    EXPECT_EQ(tip.GetTipPoint().x, 300);
    EXPECT_EQ(tip.GetTipPoint().y, 200);

    vlmsgtip::BalloonWindow* balloon = ShownBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Heading(), QString::fromUtf8("库存上限错误"));
    EXPECT_EQ(balloon->Text(), QString::fromUtf8("库存上限不能等于零。"));
    const QImage shot = balloon->grab().toImage();
    // The point in the balloon's own coordinates, which are those of the grabbed image. A dark
    // pixel there shows that the tail reaches the point.
    const QPoint tail = balloon->mapFromGlobal(QPoint(300, 200));
    EXPECT_LT(Gray(shot.pixel(tail)), 160) << "the tail ends on the point";

    // Every opaque pixel of the standard icon is on screen at the icon's place.
    const QImage icon = balloon->style()->standardIcon(c.pixmap, nullptr, balloon).pixmap(16).toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QRect place = balloon->IconRect();
    ASSERT_EQ(place.size(), icon.size());
    int opaque = 0, equal = 0;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x)
        if (qAlpha(icon.pixel(x, y)) == 255) {
          // Only fully opaque pixels are compared, because translucent ones are blended with the
          // balloon's background.
          ++opaque;
          // Forces the grabbed pixel's alpha to 255 before comparing, so that only the colours
          // decide.
          equal += (shot.pixel(place.topLeft() + QPoint(x, y)) | 0xFF000000u) == icon.pixel(x, y);
        }
    // Without this an empty icon would pass, since equal and opaque would both be 0.
    EXPECT_GT(opaque, 50);
    EXPECT_EQ(equal, opaque);
  }
}

TEST(MsgTip, UnknownOrMissingIconShowsNone) {
  // No icon, an id that is not known, and a real string whose digits must not be read as an id.
  // The tip still shows in each case.
  for (const char* icon : {static_cast<const char*>(nullptr), MAKEINTRESOURCE(12345), "32513"}) {
    CVMsgTipCtrl tip;
    tip.Create(nullptr);
    tip.Show(POINT{200, 200}, "Heading", "Text", icon, RectAround(POINT{200, 200}, 40, 10));
    EXPECT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.GetIconID(), 0u);
    ASSERT_NE(ShownBalloon(), nullptr);
    EXPECT_TRUE(ShownBalloon()->IconRect().isEmpty());
  }
}

// Near the screen's edges the balloon turns to stay on the screen, and still points at the point.
TEST(MsgTip, StaysOnScreenAndPointsAtThePointNearTheEdges) {
  const QRect screen = Screen();
  const struct {
    const char* name;
    POINT pt;
  } cases[] = {
      {"middle", {screen.center().x(), screen.center().y()}},
      {"top left", {screen.left() + 3, screen.top() + 3}},
      {"bottom right", {screen.right() - 3, screen.bottom() - 3}},
      {"bottom left", {screen.left() + 10, screen.bottom() - 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVMsgTipCtrl tip;
    tip.Create(nullptr);
    // The control is only a few pixels large here, so the position depends almost entirely on the
    // point and the screen's edges.
    tip.Show(c.pt, GBK("需要指定货物"), GBK("请选择货物。"), MAKEINTRESOURCE(kTipIconError), RectAround(c.pt, 3, 3));
    vlmsgtip::BalloonWindow* balloon = ShownBalloon();
    ASSERT_NE(balloon, nullptr);
    // The whole window must fit. Three pixels from the bottom right corner, for instance, it can
    // extend only to the left and upwards.
    EXPECT_TRUE(screen.contains(balloon->frameGeometry())) << balloon->frameGeometry().x() << ","
                                                            << balloon->frameGeometry().y();
    EXPECT_EQ(tip.GetTipPoint().x, c.pt.x);
    EXPECT_EQ(tip.GetTipPoint().y, c.pt.y);
    const QImage shot = balloon->grab().toImage();
    EXPECT_LT(Gray(shot.pixel(balloon->mapFromGlobal(QPoint(c.pt.x, c.pt.y)))), 160);
  }
}

// The body stands clear of the control, so the wrong input stays readable.
TEST(MsgTip, BodyLeavesTheControlVisible) {
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  // One point with room on all sides and one just above the screen's bottom, so that the balloon
  // has to be placed in different ways.
  for (int y : {150, Screen().bottom() - 20}) {
    const POINT pt{250, y};
    const RECT rc = RectAround(pt, 80, 12);
    tip.Show(pt, "Heading", "A message of a few words", MAKEINTRESOURCE(kTipIconError), rc);
    vlmsgtip::BalloonWindow* balloon = ShownBalloon();
    ASSERT_NE(balloon, nullptr);
    // QRect's corner points are inclusive while RECT's right and bottom are not, hence the - 1.
    const QRect control(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
    const QRect window = balloon->geometry();
    // Only the tail may cross the control: the window's rows over it are narrow.
    const QImage shot = balloon->grab().toImage();
    // The shared area, moved into the window's coordinates. If window and control do not meet it
    // is empty, and the loop below runs zero times.
    const QRect overlap = window.intersected(control).translated(-window.topLeft());
    for (int row = overlap.top(); row <= overlap.bottom(); ++row) {
      int painted = 0;
      // Counts the pixels of this row inside the window's mask, as those are the ones that can
      // cover the control. The tail may take up to 20, while the body would take far more.
      for (int x = 0; x < shot.width(); ++x) painted += balloon->mask().contains(QPoint(x, row));
      EXPECT_LE(painted, 20) << "row " << row << " at y " << y;
    }
  }
}

TEST(MsgTip, ButtonAndKeyPressesHideItOtherInputDoesNot) {
  const struct {
    UINT message;
    bool hides;
  } cases[] = {
      {WM_MOUSEMOVE, false}, {WM_LBUTTONUP, false}, {WM_KEYUP, false},     {WM_CHAR, false},
      {WM_PAINT, false},     {WM_LBUTTONDOWN, true}, {WM_RBUTTONDOWN, true}, {WM_MBUTTONDOWN, true},
      {WM_LBUTTONDBLCLK, true}, {WM_KEYDOWN, true},  {WM_SYSKEYDOWN, true},
  };
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Shown again for each message, because the ones that hide the tip would otherwise leave
    // nothing to test for the next.
    tip.Show(POINT{200, 200}, "Heading", "Text", MAKEINTRESOURCE(kTipIconError), RectAround(POINT{200, 200}, 40, 10));
    MSG msg;
    msg.message = c.message;
    msg.wParam = c.message == WM_KEYDOWN ? VK_RETURN : 0;
    tip.RelayEvent(&msg);
    EXPECT_EQ(tip.IsVisible(), !c.hides);
  }
  tip.RelayEvent(nullptr);  // tolerated
}

TEST(MsgTip, ClickOnTheBalloonHidesIt) {
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  tip.Show(POINT{200, 200}, "Heading", "Text", nullptr, RectAround(POINT{200, 200}, 40, 10));
  vlmsgtip::BalloonWindow* balloon = ShownBalloon();
  ASSERT_NE(balloon, nullptr);
  QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->rect().center());
  EXPECT_FALSE(tip.IsVisible());
}

TEST(MsgTip, HidesByItselfAfterTheDelayAndEachShowRestartsIt) {
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  tip.SetHideDelay(300);
  tip.Show(POINT{200, 200}, "Heading", "Text", nullptr, RectAround(POINT{200, 200}, 40, 10));
  // The first Show would hide the tip at 300 ms. The second comes at about 200 and moves that to
  // 500, so the tip must still be there at 400.
  QTest::qWait(200);
  tip.Show(POINT{220, 200}, "Heading", "Again", nullptr, RectAround(POINT{220, 200}, 40, 10));
  QTest::qWait(200);
  EXPECT_TRUE(tip.IsVisible()) << "the second Show restarted the delay";
  EXPECT_TRUE(WaitUntil([&] { return !tip.IsVisible(); }, 3000));
}

TEST(MsgTip, DefaultDelayIsAFewSeconds) {
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  tip.Show(POINT{200, 200}, "Heading", "Text", nullptr, RectAround(POINT{200, 200}, 40, 10));
  QTest::qWait(1500);
  EXPECT_TRUE(tip.IsVisible());
  // Bounds the default from both sides: longer than 1.5 seconds, and over within 8 more.
  EXPECT_TRUE(WaitUntil([&] { return !tip.IsVisible(); }, 8000));
}

// The window that had the focus keeps it, and typing still reaches it.
TEST(MsgTip, LeavesTheFocusWhereItWas) {
  QWidget dialog;
  auto* edit = new QLineEdit(&dialog);
  dialog.resize(300, 100);
  dialog.show();
  dialog.activateWindow();
  edit->setFocus();
  // The dialog must be active before the tip shows, or the focus checks below would have nothing
  // to compare with.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  tip.Show(POINT{150, 50}, "Heading", "Text", MAKEINTRESOURCE(kTipIconError), RectAround(POINT{150, 50}, 40, 10));
  // Gives a change of activation caused by the balloon time to arrive before the focus is checked.
  QTest::qWait(50);
  EXPECT_TRUE(tip.IsVisible());
  EXPECT_EQ(QApplication::activeWindow(), &dialog);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  // Sends the keys to whatever holds the focus now, so the text reaches the edit only if the focus
  // stayed there.
  QTest::keyClicks(QApplication::focusWidget(), "12");
  EXPECT_EQ(edit->text(), "12");
}

TEST(MsgTip, ShowBeforeCreateShowsNothing) {
  // Create is left out on purpose of the test: Show must then be ignored without a failure.
  CVMsgTipCtrl tip;
  tip.Show(POINT{200, 200}, "Heading", "Text", nullptr, RectAround(POINT{200, 200}, 40, 10));
  EXPECT_FALSE(tip.IsVisible());
  EXPECT_EQ(ShownBalloon(), nullptr);
}

namespace {
// Global because a Qt message handler is a plain function without captured state.
QStringList g_messages;
void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }
}  // namespace

// Offscreen there are no window masks and no raise(): showing a balloon says nothing about them,
// keeps its shape, and lets every other message of the time through to the host's handler.
TEST(MsgTip, OffscreenBalloonShowsQuietlyWithItsShape) {
  g_messages.clear();
  const QtMessageHandler before = qInstallMessageHandler(Collect);
  CVMsgTipCtrl tip;
  tip.Create(nullptr);
  // Shows and hides twice, so that a notice logged only on a repeated show is caught too.
  for (int round = 0; round < 2; ++round) {
    const POINT pt{300, 200};
    tip.Show(pt, "Heading", "Text", MAKEINTRESOURCE(kTipIconError), RectAround(pt, 80, 11));
    QApplication::processEvents();
    tip.Hide();
  }
  {
    // Even while this guard is alive, a message that is not one of the headless notices must reach
    // the handler installed above.
    const afx::QuietHeadlessNotices quiet;
    qWarning("a message of the host");
  }
  // Searches without the visibility test of ShownBalloon, because the tip has been hidden by now.
  vlmsgtip::BalloonWindow* balloon = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = dynamic_cast<vlmsgtip::BalloonWindow*>(w)) balloon = b;
  // Put back before the checks, since a failing ASSERT leaves the function at once and would leave
  // Collect installed.
  qInstallMessageHandler(before);
  EXPECT_EQ(g_messages.join(" | ").toStdString(), "a message of the host");
  ASSERT_NE(balloon, nullptr);
  EXPECT_FALSE(balloon->mask().isEmpty());
}
