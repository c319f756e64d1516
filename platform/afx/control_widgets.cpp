/*
 * Builds the Qt widgets that stand in for native window classes and turns their Qt events and
 * signals into window messages. CreateWindowWidget picks a widget from the class name and style
 * bits, then registers it with that style. Each constructor translates its style bits into Qt
 * properties once. From then on, user actions travel as notification codes to the parent through
 * SendCommandToParent, while closing a plain window goes to its own CWnd as WM_CLOSE.
 */
#include "platform/afx/control_widgets.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "platform/afx/commctrl.h"
#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

namespace afx {
namespace {

// True for empty text as well, which EditWidget::inputMethodEvent relies on. Only ASCII 0 to 9
// count, so digits of other scripts are refused.
bool IsDigitsOnly(const QString& text) {
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

void ApplyCommonStyle(QWidget* widget, DWORD style, bool focusable) {
  // StrongFocus takes focus by Tab and by click; without WS_TABSTOP a click still focuses the
  // control, but Tab skips it.
  if (focusable) widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  else widget->setFocusPolicy(Qt::NoFocus);
  if (style & WS_DISABLED) widget->setEnabled(false);
}

}  // namespace

void PlainWindow::closeEvent(QCloseEvent* event) {
  // The title bar's close box: WM_CLOSE to the CWnd, which decides whether the window goes.
  if (CWnd* wnd = detail::Permanent(this)) {
    // Ignored first, so that Qt does not close the widget itself. Nothing after the call touches
    // the widget, since the handler may have destroyed it.
    event->ignore();
    detail::CallWndProc(wnd, WM_CLOSE, 0, 0);
    return;
  }
  WindowWidget::closeEvent(event);
}

StaticWidget::StaticWidget(DWORD style, QWidget* parent) : WindowWidget(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setIndent(0);
  setMargin(0);
  ApplyCommonStyle(this, style, false);
  // Without the notify style a static is transparent to the mouse, as on Windows.
  setAttribute(Qt::WA_TransparentForMouseEvents, (style & SS_NOTIFY) == 0);
  // Without tracking, Qt reports moves only while a button is down, and
  // WindowWidget::mouseMoveEvent could not update the cursor on a plain hover.
  setMouseTracking(true);
}

void StaticWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && (WindowStyle(this) & SS_NOTIFY)) {
    event->accept();
    detail::SendCommandToParent(this, STN_CLICKED);
    return;
  }
  WindowWidget::mousePressEvent(event);
}

void StaticWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Not the base's handling, which takes the second press for another click.
  if (event->button() == Qt::LeftButton && (WindowStyle(this) & SS_NOTIFY)) {
    event->accept();
    detail::SendCommandToParent(this, STN_DBLCLK);
    return;
  }
  WindowWidget::mouseDoubleClickEvent(event);
}

FrameWidget::FrameWidget(QWidget* parent) : WindowWidget(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  setFocusPolicy(Qt::NoFocus);
}

EtchedLineWidget::EtchedLineWidget(QWidget* parent) : WindowWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EtchedLineWidget::paintEvent(QPaintEvent* event) {
  // The default painting handed over is empty, so the two rows below are drawn only when
  // DispatchPaint returns false.
  if (detail::DispatchPaint(this, this, event, [](QWidget*, QPaintEvent*) {})) return;
  QPainter painter(this);
  painter.fillRect(0, 0, width(), 1, QColor(128, 128, 128));
  painter.fillRect(0, 1, width(), 1, QColor(255, 255, 255));
}

EditWidget::EditWidget(DWORD style, QWidget* parent)
    : WindowWidget(parent), m_digitsOnly((style & ES_NUMBER) != 0) {
  setFrame((style & WS_BORDER) != 0);
  setReadOnly((style & ES_READONLY) != 0);
  ApplyCommonStyle(this, style, true);
  // textChanged fires for changes made by the program too, unlike textEdited, so setting the text
  // also sends EN_CHANGE.
  connect(this, &QLineEdit::textChanged, this, [this] { detail::SendCommandToParent(this, EN_CHANGE); });
}

void EditWidget::keyPressEvent(QKeyEvent* event) {
  // Only what is typed is checked; pasting and SetWindowText pass, as on Windows.
  const QString text = event->text();
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // For example, "a" is printable and no digit, so it is refused; "7" passes, and so does
  // Backspace, whose text is a control character. Shortcuts such as Ctrl+V pass through `command`.
  if (m_digitsOnly && !command && !text.isEmpty() && text.at(0).isPrint() && !IsDigitsOnly(text)) {
    event->accept();  // refused, and not passed on to the dialog either
    return;
  }
  WindowWidget::keyPressEvent(event);
}

void EditWidget::inputMethodEvent(QInputMethodEvent* event) {
  // While a composition is in progress the commit string is empty and passes; the check bites on
  // commit, and "12a" is refused as a whole.
  if (m_digitsOnly && !IsDigitsOnly(event->commitString())) {
    event->accept();
    return;
  }
  WindowWidget::inputMethodEvent(event);
}

PushButtonWidget::PushButtonWidget(DWORD style, QWidget* parent) : WindowWidget(parent) {
  setAutoDefault(false);  // Enter is the dialog's business (CDialog::PreTranslateMessage)
  setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  ApplyCommonStyle(this, style, true);
  connect(this, &QAbstractButton::clicked, this, [this] { detail::SendCommandToParent(this, BN_CLICKED); });
}

CheckBoxWidget::CheckBoxWidget(DWORD style, QWidget* parent) : WindowWidget(parent) {
  ApplyCommonStyle(this, style, true);
  // clicked comes after the box has toggled, and setChecked does not emit it, so only a click is
  // reported, with the new state already in place.
  connect(this, &QAbstractButton::clicked, this, [this] { detail::SendCommandToParent(this, BN_CLICKED); });
}

ComboBoxWidget::ComboBoxWidget(DWORD style, QWidget* parent) : WindowWidget(parent) {
  // The kind is a value in the low two bits, not a flag: CBS_DROPDOWNLIST (3) contains the bit of
  // CBS_DROPDOWN (2), so testing that bit alone would make both editable.
  setEditable((style & 0x3) == CBS_DROPDOWN);
  ApplyCommonStyle(this, style, true);
  // activated is emitted only for a choice by the user, even of the item already current;
  // setCurrentIndex does not raise it.
  connect(this, &QComboBox::activated, this, [this] { detail::SendCommandToParent(this, CBN_SELCHANGE); });
}

TreeViewWidget::TreeViewWidget(DWORD style, QWidget* parent) : WindowWidget(parent) {
  setHeaderHidden(true);
  // TVS_LINESATROOT alone, or TVS_HASBUTTONS alone, gives no root decoration; the first needs
  // buttons or lines beside it.
  setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
  setFrameShape((style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  ApplyCommonStyle(this, style, true);
}

// Class names compare without regard to case, and a null name means a plain window. An unknown
// class yields null and registers nothing, so callers must check the result.
QWidget* CreateWindowWidget(const char* className, DWORD style, QWidget* parent) {
  const auto is = [className](const char* name) { return className && strcasecmp(className, name) == 0; };
  QWidget* widget = nullptr;
  if (!className || is("AfxWnd")) {
    widget = new PlainWindow(parent);
  } else if (is("Static")) {
    switch (style & SS_TYPEMASK) {
      case SS_BLACKFRAME: widget = new FrameWidget(parent); break;
      case SS_ETCHEDHORZ: widget = new EtchedLineWidget(parent); break;
      default: widget = new StaticWidget(style, parent); break;
    }
  } else if (is("Edit")) {
    widget = new EditWidget(style, parent);
  } else if (is("Button")) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: widget = new CheckBoxWidget(style, parent); break;
      default: widget = new PushButtonWidget(style, parent); break;
    }
  } else if (is("ComboBox")) {
    widget = new ComboBoxWidget(style, parent);
  } else if (is("SysTreeView32")) {
    widget = new TreeViewWidget(style, parent);
  }
  // Registration follows construction, which is why the constructors receive the style as an
  // argument instead of asking WindowStyle.
  if (widget) RegisterWindowWidget(widget, 0, style);
  return widget;
}

}  // namespace afx
