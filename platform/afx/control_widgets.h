// The widgets behind the framework's windows. Each forwards its Qt events to the attached CWnd
// before its own handling: paint (replaced by the CWnd's WM_PAINT handler when its message map
// has one), set-cursor on mouse entry and movement, and WM_DESTROY when the widget goes.
// Keyboard and mouse input reaches PreTranslateMessage through the framework's input filter.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <type_traits>

#include "platform/afx/messages.h"

namespace afx {

namespace detail {
// Event hooks shared by every window widget; `paintTarget` is the widget painted on (the
// viewport of a scroll area). Each returns true when the CWnd handled the event.
bool DispatchPaint(QWidget* window, QWidget* paintTarget, QPaintEvent* event,
                   void (*defaultPaint)(QWidget*, QPaintEvent*));
void DispatchSetCursor(QWidget* window, UINT mouseMessage);
void WindowWidgetGone(QWidget* window);
}  // namespace detail

template <class Base>
class WindowWidget : public Base {
 public:
  using Base::Base;
  ~WindowWidget() override { detail::WindowWidgetGone(this); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!detail::DispatchPaint(this, PaintTarget(), event, &CallBasePaint)) Base::paintEvent(event);
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Enter) detail::DispatchSetCursor(this, WM_MOUSEMOVE);
    return Base::event(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    detail::DispatchSetCursor(this, WM_MOUSEMOVE);
    Base::mouseMoveEvent(event);
  }

 private:
  QWidget* PaintTarget() {
    if constexpr (std::is_base_of_v<QAbstractScrollArea, Base>) return Base::viewport();
    else return this;
  }
  static void CallBasePaint(QWidget* widget, QPaintEvent* event) {
    static_cast<WindowWidget*>(widget)->Base::paintEvent(event);
  }
};

// A plain window (class null / "AfxWnd") and the top-level window of a dialog.
class PlainWindow : public WindowWidget<QWidget> {
 public:
  using WindowWidget::WindowWidget;
 protected:
  void closeEvent(QCloseEvent* event) override;  // WM_CLOSE; a dialog turns it into IDCANCEL
};

// Static text: left-aligned, word-wrapped. Without SS_NOTIFY it is transparent to the mouse;
// with it a press sends STN_CLICKED to the parent, and the second press of a double click
// STN_DBLCLK.
class StaticWidget : public WindowWidget<QLabel> {
 public:
  StaticWidget(DWORD style, QWidget* parent);
 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// SS_BLACKFRAME: an empty rectangle with a one-pixel black frame, the place of another window.
class FrameWidget : public WindowWidget<QFrame> {
 public:
  explicit FrameWidget(QWidget* parent);
};

// SS_ETCHEDHORZ: a grey and a white row along the top of the rectangle.
class EtchedLineWidget : public WindowWidget<QWidget> {
 public:
  explicit EtchedLineWidget(QWidget* parent);
 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Edit: ES_READONLY, WS_BORDER, ES_NUMBER (typed characters other than digits are refused;
// text set by the program is not checked). EN_CHANGE on every change.
class EditWidget : public WindowWidget<QLineEdit> {
 public:
  EditWidget(DWORD style, QWidget* parent);
 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
 private:
  bool m_digitsOnly;
};

// Push button and default push button: BN_CLICKED to the parent on a click.
class PushButtonWidget : public WindowWidget<QPushButton> {
 public:
  PushButtonWidget(DWORD style, QWidget* parent);
};

// Automatic check box: toggles itself, then BN_CLICKED to the parent.
class CheckBoxWidget : public WindowWidget<QCheckBox> {
 public:
  CheckBoxWidget(DWORD style, QWidget* parent);
 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }  // the whole rectangle
};

// Drop-down list combo box: CBN_SELCHANGE to the parent when the user picks an item.
class ComboBoxWidget : public WindowWidget<QComboBox> {
 public:
  ComboBoxWidget(DWORD style, QWidget* parent);
};

// Tree view host ("SysTreeView32"): TVS_HASBUTTONS / TVS_LINESATROOT decide the root
// decoration, WS_BORDER the frame. It has no model until a CTreeCtrl takes it over and sets one.
class TreeViewWidget : public WindowWidget<QTreeView> {
 public:
  TreeViewWidget(DWORD style, QWidget* parent);
};

}  // namespace afx
