/*
 * Shows a tool-tip balloon that leaves the keyboard focus where it is and hides after a delay or a
 * click. ShowBalloon stores the contents and has Layout measure them, choose a side of the control
 * and derive every rectangle plus one outline path. That outline serves twice: as the window mask
 * and as the shape paintEvent fills and strokes. Painting measures nothing itself, so contents and
 * geometry must change together, through ShowBalloon.
 */
#include "platform/vlmsgtip/balloon_window_p.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "platform/afx/screen_p.h"

namespace vlmsgtip {

namespace {

constexpr int kMargin = 10;
constexpr int kIconGap = 6;     // between icon and heading
constexpr int kLineGap = 4;     // between heading and text
constexpr int kTextWidth = 300;  // longer texts wrap
constexpr int kRadius = 6;
constexpr int kTailWidth = 16;
constexpr int kTailInset = 24;   // tail base from the body's left edge when there is room
constexpr int kMinTail = 14;     // shortest tail
constexpr int kControlGap = 2;   // between the control and the body

const QColor kFill(255, 255, 225);
const QColor kBorder(64, 64, 64);

// A point outside every screen falls back to the primary one. With no screen at all, the huge
// rectangle lets every placement test pass, and halving INT_MAX leaves headroom for the sums made
// with its edges.
QRect AvailableScreen(QPoint at) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, INT_MAX / 2, INT_MAX / 2);
}

}  // namespace

BalloonWindow::BalloonWindow(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
  // The dialog keeps the focus and stays usable while the balloon shows.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_hideTimer.setSingleShot(true);
  m_hideTimer.setInterval(5000);
  QObject::connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

// A running QTimer starts over with the new interval, so this also affects a balloon already on
// show.
void BalloonWindow::SetHideDelay(int milliseconds) { m_hideTimer.setInterval(milliseconds); }

void BalloonWindow::ShowBalloon(QPoint tip, QRect control, const QString& heading,
                                const QString& text, const QPixmap& icon) {
  m_heading = heading;
  m_text = text;
  m_icon = icon;
  // Offscreen the mask is still set: screenshots and checks read the balloon's shape from it.
  const afx::QuietHeadlessNotices quiet;
  // Layout reads the heading, text and icon members, so they must be set before it runs.
  Layout(tip, control);
  show();
  // show() does nothing for a window already visible; the new contents then need this repaint.
  update();
  m_hideTimer.start();
}

void BalloonWindow::Layout(QPoint tip, QRect control) {
  QFont headingFont = font();
  headingFont.setBold(true);
  const QFontMetrics headingMetrics(headingFont);
  const QFontMetrics textMetrics(font());

  // Logical size: a 64-pixel pixmap with device pixel ratio 2 takes 32 units. A null icon gives
  // QSize(), which is -1 by -1, so its height loses to 0 in the max below.
  const QSize iconSize = m_icon.isNull() ? QSize() : m_icon.deviceIndependentSize().toSize();
  const int headingWidth = m_heading.isEmpty() ? 0 : headingMetrics.horizontalAdvance(m_heading);
  const int headingLine = std::max(iconSize.height(), m_heading.isEmpty() ? 0 : headingMetrics.height());
  const int iconPart = iconSize.isEmpty() ? 0 : iconSize.width() + (headingWidth > 0 ? kIconGap : 0);
  const QRect textBounds = m_text.isEmpty()
      ? QRect()
      : textMetrics.boundingRect(QRect(0, 0, kTextWidth, INT_MAX / 2), Qt::TextWordWrap, m_text);

  const int contentWidth = std::max(iconPart + headingWidth, textBounds.width());
  const int contentHeight =
      headingLine + (textBounds.isEmpty() ? 0 : (headingLine > 0 ? kLineGap : 0) + textBounds.height());
  // The minimum width, 2 * 6 + 16 + 2 = 30, keeps the lower bound of the tail's std::clamp from
  // passing the upper one, which would be undefined behaviour.
  const QSize body(std::max(contentWidth + 2 * kMargin, 2 * kRadius + kTailWidth + 2),
                   contentHeight + 2 * kMargin);

  // Vertical side: below the control when it fits on the screen, else above it.
  const QRect screen = AvailableScreen(tip);
  const bool aroundControl = control.isValid() && control.contains(tip);
  const int belowTop = std::max(tip.y() + kMinTail, aroundControl ? control.bottom() + 1 + kControlGap : 0);
  const int aboveBottom = std::min(tip.y() + 1 - kMinTail, aroundControl ? control.top() - kControlGap : INT_MAX);
  // With tip y 100, a control from 90 to 109 and a body 60 high, below would span 114 to 173 and
  // above 27 to 86. A screen ending at 149 therefore puts the body above. If neither side fits,
  // below wins.
  const bool below = belowTop + body.height() <= screen.bottom() + 1 || aboveBottom - body.height() < screen.top();
  const int bodyTop = below ? belowTop : aboveBottom - body.height();

  int bodyLeft = tip.x() - kTailInset;
  bodyLeft = std::min(bodyLeft, screen.right() + 1 - body.width());
  // Applied last, so a body wider than the screen keeps its left edge, where the text starts, in
  // view.
  bodyLeft = std::max(bodyLeft, screen.left());
  const QRect bodyRect(QPoint(bodyLeft, bodyTop), body);

  // Window: body and tail tip together; everything below is in local coordinates.
  const QRect window = bodyRect.united(QRect(tip, QSize(1, 1)));
  const QPoint origin = window.topLeft();
  const QRect localBody = bodyRect.translated(-origin);
  m_tailTip = tip - origin;

  // The base starts straight under or over the tip unless that would reach a rounded corner. In a
  // body 200 wide at local x 0, a tip at 190 gets its base at 178.
  const int baseLeft = std::clamp(m_tailTip.x(), localBody.left() + kRadius,
                                  localBody.right() + 1 - kRadius - kTailWidth);
  // The base lies a little inside the body so that the union has no seam.
  const double baseY = below ? localBody.top() + 2.5 : localBody.bottom() - 1.5;
  QPolygonF tail;
  tail << QPointF(baseLeft + 0.5, baseY) << QPointF(baseLeft + kTailWidth + 0.5, baseY)
       << QPointF(m_tailTip.x() + 0.5, m_tailTip.y() + 0.5);
  QPainterPath bodyPath;
  // The half-pixel inset centres the one-pixel border on whole pixels, so it isn't cut at the
  // window's edge.
  bodyPath.addRoundedRect(QRectF(localBody).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  QPainterPath tailPath;
  tailPath.addPolygon(tail);
  tailPath.closeSubpath();
  m_outline = bodyPath.united(tailPath);

  const QPoint content = localBody.topLeft() + QPoint(kMargin, kMargin);
  m_iconRect = iconSize.isEmpty()
      ? QRect()
      : QRect(content + QPoint(0, (headingLine - iconSize.height()) / 2), iconSize);
  m_headingRect = QRect(content.x() + iconPart, content.y(), headingWidth, headingLine);
  m_textRect = textBounds.isEmpty()
      ? QRect()
      : QRect(content.x(), content.y() + headingLine + (headingLine > 0 ? kLineGap : 0),
              textBounds.width(), textBounds.height());

  setGeometry(window);
  QBitmap mask(window.size());
  mask.fill(Qt::color0);
  {
    // The inner scope ends painting on the bitmap before setMask uses it.
    QPainter painter(&mask);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setBrush(Qt::color1);
    painter.drawPath(m_outline);
  }
  setMask(mask);
}

void BalloonWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kBorder, 1));
  painter.setBrush(kFill);
  painter.drawPath(m_outline);
  painter.setRenderHint(QPainter::Antialiasing, false);

  if (!m_icon.isNull()) painter.drawPixmap(m_iconRect.topLeft(), m_icon);
  painter.setPen(Qt::black);
  if (!m_heading.isEmpty()) {
    // Must match the bold font Layout measured with, or the heading no longer fits its rectangle.
    QFont headingFont = font();
    headingFont.setBold(true);
    painter.setFont(headingFont);
    painter.drawText(m_headingRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_heading);
  }
  if (!m_text.isEmpty()) {
    painter.setFont(font());
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
  }
}

void BalloonWindow::mousePressEvent(QMouseEvent* event) {
  // The timer runs on; its timeout merely hides a hidden window, and the next ShowBalloon restarts
  // it.
  hide();
  event->accept();
}

}  // namespace vlmsgtip
