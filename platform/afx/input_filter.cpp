// The input filter: every keyboard and mouse event meant for a widget of a framework window
// passes PreTranslateMessage of the attached CWnds from the target window up to its top-level
// window first, as a Windows message loop does before it dispatches a message. A TRUE
// result consumes the event.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

namespace afx {

// Virtual keys of letters and digits are their upper-case character codes, and the Qt ranges are
// contiguous, so an offset converts them; Key_F5 gives 0x70 + 4 = 0x74. Qt reports Shift+Tab as
// Backtab, which becomes VK_TAB like the plain key. A key without a mapping gives 0.
WPARAM VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WPARAM>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WPARAM>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<WPARAM>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

}  // namespace afx

namespace afx::detail {
namespace {

// The button messages lie in groups of three, in the order left, right, middle. The column picks
// the group and the event type the place in it: a right release is 0x0201 + 3 + 1 = 0x0205,
// WM_RBUTTONUP.
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  const int column = button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 0;
  const UINT base = WM_LBUTTONDOWN + static_cast<UINT>(3 * column);  // down, up, double click
  switch (type) {
    case QEvent::MouseButtonPress: return base;
    case QEvent::MouseButtonRelease: return base + 1;
    case QEvent::MouseButtonDblClick: return base + 2;
    default: return WM_MOUSEMOVE;
  }
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Qt offers an ignored event to the parent widgets in turn; Windows delivers a
// message once, so each event is pre-translated only at its first receiver. A later delivery
// of the same input to the parent of the last receiver is such a propagation step.
struct LastDelivery {
  // Compared by address only and never dereferenced, since the event may be gone by the next
  // delivery.
  const QEvent* event = nullptr;
  QEvent::Type type = QEvent::None;
  int key = 0;
  QPointF global;
  // Becomes null when the widget is destroyed, so a dead receiver matches nothing.
  QPointer<QWidget> receiver;
};

class InputFilter : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Letting only these types through is what makes the casts to key, wheel and mouse events in
    // IsPropagation and Translate valid.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        break;
      default:
        return false;
    }
    if (!object->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(object);
    if (IsPropagation(event, receiver)) return false;
    MSG msg;
    if (!Translate(event, receiver, &msg)) return false;
    return WalkPreTranslate(receiver, &msg);
  }

 private:
  // Records every delivery in m_last, propagation steps included, so that a chain from child to
  // parent to grandparent is recognised link by link. Call it exactly once per delivery: a second
  // call would compare the event with itself.
  bool IsPropagation(QEvent* event, QWidget* receiver) {
    int key = 0;
    QPointF global;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
      key = static_cast<QKeyEvent*>(event)->key();
    else if (event->type() == QEvent::Wheel)
      global = static_cast<QWheelEvent*>(event)->globalPosition();
    else
      global = static_cast<QMouseEvent*>(event)->globalPosition();
    const bool isKey = key != 0 || event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // Key events carry no position, so the event object itself identifies them. Mouse and wheel
    // events are matched by screen position, which stays the same when Qt makes a new event for
    // the parent.
    const bool propagation = m_last.receiver && m_last.receiver->parentWidget() == receiver &&
                             m_last.type == event->type() && m_last.key == key &&
                             (isKey ? m_last.event == event : m_last.global == global);
    m_last = {event, event->type(), key, global, receiver};
    return propagation;
  }

  static bool Translate(QEvent* event, QWidget* receiver, MSG* msg) {
    QWidget* window = OwningWindow(receiver);
    msg->hwnd = ToHandle(window);
    QPoint global = QCursor::pos();
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        const bool down = event->type() == QEvent::KeyPress;
        msg->message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        msg->wParam = afx::VirtualKeyOf(key->key());
        // Bit 0 is a repeat count of 1; bit 30 marks a key that was already down.
        msg->lParam = 1 | (key->isAutoRepeat() ? (LPARAM{1} << 30) : 0);
        break;
      }
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        msg->message = WM_MOUSEWHEEL;
        // The high word holds the signed wheel delta; the cast to WORD keeps a negative one within
        // 16 bits, so -120 becomes 0xFF88.
        msg->wParam = MouseKeys(wheel->buttons(), wheel->modifiers()) |
                      (static_cast<WPARAM>(static_cast<WORD>(wheel->angleDelta().y())) << 16);
        global = wheel->globalPosition().toPoint();
        // The wheel message carries screen coordinates, while the other mouse messages below carry
        // client coordinates of the owning window.
        msg->lParam = MAKELPARAM(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
        break;
      }
      default: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        msg->message = MouseMessage(event->type(), mouse->button());
        msg->wParam = MouseKeys(mouse->buttons(), mouse->modifiers());
        global = mouse->globalPosition().toPoint();
        const QPoint client = window->mapFromGlobal(global);
        msg->lParam = MAKELPARAM(static_cast<WORD>(client.x()), static_cast<WORD>(client.y()));
        break;
      }
    }
    msg->pt = POINT{global.x(), global.y()};
    return true;
  }

  // Widgets without an attached CWnd are passed over. Guarding the receiver covers its ancestors
  // too, because a widget deletes its children with it.
  static bool WalkPreTranslate(QWidget* receiver, MSG* msg) {
    QPointer<QWidget> guard(receiver);
    for (QWidget* w = receiver; w;) {
      // Both are read before the handler runs, since it may delete w. Stopping at a top-level
      // window keeps a dialog's input from reaching its owner, which can be its parent widget.
      const bool top = w->isWindow();
      QWidget* parent = w->parentWidget();
      if (CWnd* wnd = Permanent(w)) {
        if (wnd->PreTranslateMessage(msg)) return true;
        if (!guard) return true;  // the window went away while it looked at the input
      }
      w = top ? nullptr : parent;
    }
    return false;
  }

  LastDelivery m_last;
};

}  // namespace

// Can be called repeatedly: it does nothing while a filter exists or before there is an
// application. The application owns the filter, and the QPointer clears when that is destroyed, so
// a later application gets a new one.
void EnsureInputFilter() {
  static QPointer<InputFilter> filter;
  if (filter || !qApp) return;
  filter = new InputFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace afx::detail
