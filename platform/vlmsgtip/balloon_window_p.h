// Private to the balloon tip: the window that CVMsgTipCtrl shows. A frameless tool-tip window
// that never takes the focus, painted as a rounded balloon whose tail ends at a screen point.
#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vlmsgtip {

class BalloonWindow : public QWidget {
 public:
  // `owner` may be null; with an owner the window goes when the owner's window goes.
  explicit BalloonWindow(QWidget* owner);

  // Shows the balloon at once with its tail tip on `tip` (global coordinates). The body stands
  // below `control` when the screen has room there, else above it, so the control stays
  // visible. `icon` may be null. Restarts the hide timer.
  void ShowBalloon(QPoint tip, QRect control, const QString& heading, const QString& text,
                   const QPixmap& icon);
  void SetHideDelay(int milliseconds);

  // The tail tip in global coordinates, taken from where the window stands.
  QPoint TailTip() const { return mapToGlobal(m_tailTip); }
  const QString& Heading() const { return m_heading; }
  const QString& Text() const { return m_text; }
  QRect IconRect() const { return m_iconRect; }  // local; empty without icon

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Layout(QPoint tip, QRect control);

  QString m_heading;
  QString m_text;
  QPixmap m_icon;
  QTimer m_hideTimer;
  // Local geometry, set by Layout.
  QPoint m_tailTip;
  QRect m_iconRect;
  QRect m_headingRect;
  QRect m_textRect;
  QPainterPath m_outline;
};

}  // namespace vlmsgtip
