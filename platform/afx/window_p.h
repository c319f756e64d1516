// Private to the framework: the window registry, message context and event dispatch.
#pragma once

#include <QPointer>
#include <functional>

#include "platform/afx/wnd.h"

class QWidget;
class QObject;
class QCursor;

namespace afx::detail {

// Reaches the protected parts of CWnd for the framework's own machinery.
struct WndAccess {
  static void PreSubclassWindow(CWnd* wnd) { wnd->PreSubclassWindow(); }
  static void PostNcDestroy(CWnd* wnd) { wnd->PostNcDestroy(); }
  static LRESULT DefWindowProc(CWnd* wnd, UINT m, WPARAM w, LPARAM l) { return wnd->DefWindowProc(m, w, l); }
};

// Permanent map: the CWnd attached to a widget, or null.
CWnd* Permanent(const QObject* widget);
void AttachPermanent(QWidget* widget, CWnd* wnd);
void DetachPermanent(QWidget* widget);
// A temporary wrapper of a widget without an attached CWnd; lives as long as the widget.
CWnd* Temporary(QWidget* widget);

// Destroys a window tree's CWnds: WM_DESTROY to every attached CWnd in pre-order (parent first),
// then each is detached and its PostNcDestroy runs. Widgets are left to the caller. Runs once
// per widget, so a widget deleted later does not repeat it.
void NotifyTreeDestroyed(QWidget* root);

// DestroyWindow: hides the window, then NotifyTreeDestroyed, then deletes the widgets, at once
// or, when this may run inside a handler of input to one of them, once control is back in the
// event loop (until then the widgets are hidden and no window of the framework).
enum class DeleteWidgets { Now, Later };
void DestroyWindowTree(QWidget* root, DeleteWidgets when);
// Whether the widget's window has been destroyed, WM_DESTROY and detaching done (its widget may
// not be deleted yet).
bool IsDestroyed(const QWidget* widget);

// Whether the message map chain of `wnd` has an entry for a window message.
bool MapHandles(const CWnd* wnd, UINT message);

// Sends a message to a CWnd's WindowProc with the message recorded as the current one, so that
// Default() inside a handler can run `defaultProc` (the widget's own handling) or the built-in
// default processing.
LRESULT CallWndProc(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam,
                    const std::function<LRESULT()>& defaultProc = {});
// The default procedure of the message being handled by `wnd`, if that message is `message`.
const std::function<LRESULT()>* CurrentDefault(const CWnd* wnd, UINT message);
bool CurrentMessage(const CWnd* wnd, UINT* message, WPARAM* wParam, LPARAM* lParam);

// The widget painted on while `window`'s paint message is being handled, or null.
QWidget* CurrentPaintTarget(const QWidget* window);

// The nearest widget, from `widget` up, that is a window of its own (made or registered by the
// framework, or with an attached CWnd); `widget` itself when none is.
QWidget* OwningWindow(QWidget* widget);
bool IsFrameworkWindow(const QWidget* widget);

// Installs the input filter that runs PreTranslateMessage (once per process).
void EnsureInputFilter();

// Sends WM_COMMAND (id, code) from a control to its parent's CWnd.
void SendCommandToParent(QWidget* control, UINT code);

// ::SetCursor while a set-cursor message is dispatched records the cursor here.
void RecordCursorSet(const QCursor* cursor);

}  // namespace afx::detail
