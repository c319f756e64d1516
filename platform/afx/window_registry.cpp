// The window registry (widget <-> CWnd), the current-message context behind CWnd::Default, and
// the event hooks of the framework's widgets: paint, set-cursor and destroy.
#include <QCursor>
#include <QPaintEvent>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/afx/control_widgets.h"
#include "platform/afx/window_p.h"
#include "platform/afx/wnd_qt.h"

namespace afx::detail {
namespace {

// Links Qt widgets to CWnd objects and feeds Qt events into CWnd message dispatch. An attached
// CWnd sits in the permanent map, a wrapper made on demand in the temporary one, and the entries
// are dropped when the widget is destroyed. CallWndProc pushes a context for the message it
// delivers, which CurrentDefault and CurrentMessage read back while the handler runs; paint and
// cursor dispatch add their own state on top. Destruction marks a whole widget tree, sends
// WM_DESTROY, then detaches the CWnds.
constexpr const char* kWindowProperty = "afx_window";
constexpr const char* kIdProperty = "afx_id";
constexpr const char* kStyleProperty = "afx_style";
constexpr const char* kGoneProperty = "afx_gone";          // WM_DESTROY is on its way or done
constexpr const char* kDestroyedProperty = "afx_destroyed";  // the window's destruction is complete
constexpr const char* kCursorProperty = "afx_cursor_set";

struct Registry {
  std::unordered_map<const QObject*, CWnd*> permanent;
  std::unordered_map<const QObject*, std::unique_ptr<CWnd>> temporary;
};

Registry& registry() {
  static Registry r;
  return r;
}

// The map entry goes first and m_hWnd is cleared before the wrapper dies at the end of the scope,
// so ~CWnd finds no window to destroy.
void DropTemporary(const QObject* widget) {
  auto& temps = registry().temporary;
  auto it = temps.find(widget);
  if (it == temps.end()) return;
  std::unique_ptr<CWnd> wrapper = std::move(it->second);
  temps.erase(it);
  wrapper->m_hWnd = nullptr;
}

// Drops whatever the registry holds for a widget that Qt is deleting without the framework.
void ForgetWidget(QObject* widget) {
  auto& perm = registry().permanent;
  auto it = perm.find(widget);
  if (it != perm.end()) {
    it->second->m_hWnd = nullptr;
    perm.erase(it);
  }
  DropTemporary(widget);
}

void WatchDestroyed(QWidget* widget) {
  // The mark keeps a widget that is first wrapped and later attached from being connected twice.
  if (widget->property("afx_watched").toBool()) return;
  widget->setProperty("afx_watched", true);
  QObject::connect(widget, &QObject::destroyed, [](QObject* gone) { ForgetWidget(gone); });
}

struct MessageContext {
  const CWnd* wnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const std::function<LRESULT()>* defaultProc;
};
// Messages nest, as when a handler calls SendMessage, so the contexts form a stack, and lookups
// read the top entry.
std::vector<MessageContext>& contexts() {
  static std::vector<MessageContext> stack;
  return stack;
}

struct PaintScope {
  const QWidget* window;
  QWidget* target;
};
std::vector<PaintScope>& paintScopes() {
  static std::vector<PaintScope> stack;
  return stack;
}

struct CursorCapture {
  bool set = false;
  QCursor cursor;
};
CursorCapture* g_cursorCapture = nullptr;

void CollectPreOrder(QWidget* widget, std::vector<QPointer<QWidget>>& out) {
  out.emplace_back(widget);
  for (QObject* child : widget->children())
    if (child->isWidgetType()) CollectPreOrder(static_cast<QWidget*>(child), out);
}

}  // namespace

CWnd* Permanent(const QObject* widget) {
  if (!widget) return nullptr;
  const auto& perm = registry().permanent;
  auto it = perm.find(widget);
  return it == perm.end() ? nullptr : it->second;
}

void AttachPermanent(QWidget* widget, CWnd* wnd) {
  // This deletes the temporary wrapper, so a pointer to it that FromHandle returned earlier must
  // not be used any more.
  DropTemporary(widget);
  registry().permanent[widget] = wnd;
  wnd->m_hWnd = ToHandle(widget);
  widget->setProperty(kWindowProperty, true);
  WatchDestroyed(widget);
  EnsureInputFilter();
}

void DetachPermanent(QWidget* widget) { registry().permanent.erase(widget); }

// The map owns the wrapper and hands out the same one until the widget dies or a CWnd is attached
// to it.
CWnd* Temporary(QWidget* widget) {
  if (!widget) return nullptr;
  auto& temps = registry().temporary;
  auto it = temps.find(widget);
  if (it != temps.end()) return it->second.get();
  auto wrapper = std::make_unique<CWnd>();
  wrapper->m_hWnd = ToHandle(widget);
  CWnd* result = wrapper.get();
  temps.emplace(widget, std::move(wrapper));
  WatchDestroyed(widget);
  return result;
}

void NotifyTreeDestroyed(QWidget* root) {
  // The mark is put on the whole tree before the first handler runs, so DestroyWindow called from
  // a WM_DESTROY handler, on the root or on a child, starts no second round.
  if (root->property(kGoneProperty).toBool()) return;
  std::vector<QPointer<QWidget>> tree;
  CollectPreOrder(root, tree);
  for (auto& widget : tree)
    if (widget) widget->setProperty(kGoneProperty, true);
  // Parent first, as Windows sends WM_DESTROY; every widget still exists.
  for (auto& widget : tree)
    if (CWnd* wnd = widget ? Permanent(widget) : nullptr) CallWndProc(wnd, WM_DESTROY, 0, 0);
  // Then the final step, children first: detach, and PostNcDestroy (which may delete the CWnd).
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    QWidget* widget = *it;
    if (!widget) continue;
    widget->setProperty(kDestroyedProperty, true);
    DropTemporary(widget);
    CWnd* wnd = Permanent(widget);
    if (!wnd) continue;
    // The map entry and m_hWnd are cleared first because PostNcDestroy may delete the CWnd, whose
    // destructor would otherwise destroy the window again. Nothing may touch wnd after that call.
    DetachPermanent(widget);
    wnd->m_hWnd = nullptr;
    WndAccess::PostNcDestroy(wnd);
  }
}

void DestroyWindowTree(QWidget* root, DeleteWidgets when) {
  QPointer<QWidget> widget = root;
  root->hide();  // off the screen before WM_DESTROY, as on Windows
  NotifyTreeDestroyed(root);
  if (!widget) return;  // a handler deleted it
  if (when == DeleteWidgets::Now) delete widget.data();
  else widget->deleteLater();
}

// A widget waiting for deleteLater is still among its parent's children; FindChildById skips it by
// this mark.
bool IsDestroyed(const QWidget* widget) { return widget && widget->property(kDestroyedProperty).toBool(); }

bool MapHandles(const CWnd* wnd, UINT message) {
  for (const AFX_MSGMAP* map = wnd->GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e)
      if (e->nMessage == message) return true;
  }
  return false;
}

LRESULT CallWndProc(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam,
                    const std::function<LRESULT()>& defaultProc) {
  // An empty function is stored as null, which sends DefWindowProc on to its own switch. The
  // stored pointer is valid just for this call, and the entry is popped when the call ends.
  contexts().push_back({wnd, message, wParam, lParam, defaultProc ? &defaultProc : nullptr});
  struct Pop {
    ~Pop() { contexts().pop_back(); }
  } pop;
  return wnd->WindowProc(message, wParam, lParam);
}

const std::function<LRESULT()>* CurrentDefault(const CWnd* wnd, UINT message) {
  const auto& stack = contexts();
  // The message must match too: while WM_PAINT is being handled, DefWindowProc for another message
  // must not run the paint default.
  if (stack.empty() || stack.back().wnd != wnd || stack.back().message != message) return nullptr;
  return stack.back().defaultProc;
}

bool CurrentMessage(const CWnd* wnd, UINT* message, WPARAM* wParam, LPARAM* lParam) {
  const auto& stack = contexts();
  if (stack.empty() || stack.back().wnd != wnd) return false;
  *message = stack.back().message;
  *wParam = stack.back().wParam;
  *lParam = stack.back().lParam;
  return true;
}

// Outer scopes are searched as well, since one window's paint may run inside another's; the
// innermost match wins.
QWidget* CurrentPaintTarget(const QWidget* window) {
  const auto& stack = paintScopes();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (it->window == window) return it->target;
  return nullptr;
}

bool IsFrameworkWindow(const QWidget* widget) {
  return widget && (widget->property(kWindowProperty).toBool() || Permanent(widget));
}

QWidget* OwningWindow(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (IsFrameworkWindow(w)) return w;
  return widget;
}

void SendCommandToParent(QWidget* control, UINT code) {
  QWidget* parent = control->parentWidget();
  CWnd* target = parent ? Permanent(parent) : nullptr;
  if (!target) return;
  const auto id = static_cast<WORD>(ControlId(control));
  // Id 1001 with code 2 packs to 0x000203E9: the id in the low word, the code in the high word, as
  // CWnd::OnCommand unpacks them.
  CallWndProc(target, WM_COMMAND, MAKEWPARAM(id, static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(ToHandle(control)));
}

void RecordCursorSet(const QCursor* cursor) {
  if (!g_cursorCapture) return;
  g_cursorCapture->set = true;
  g_cursorCapture->cursor = cursor ? *cursor : QCursor(Qt::BlankCursor);
}

bool DispatchPaint(QWidget* window, QWidget* paintTarget, QPaintEvent* event,
                   void (*defaultPaint)(QWidget*, QPaintEvent*)) {
  CWnd* wnd = Permanent(window);
  if (!wnd || !MapHandles(wnd, WM_PAINT)) return false;
  paintScopes().push_back({window, paintTarget});
  struct Pop {
    ~Pop() { paintScopes().pop_back(); }
  } pop;
  // CWnd::Default reaches this function through the message context, so a WM_PAINT handler can run
  // the widget's own painting and then draw over it.
  const std::function<LRESULT()> basePaint = [&] {
    defaultPaint(window, event);
    return LRESULT{0};
  };
  CallWndProc(wnd, WM_PAINT, 0, 0, basePaint);
  return true;
}

void DispatchSetCursor(QWidget* window, UINT mouseMessage) {
  // The window's own CWnd first; DefWindowProc asks the parents (see CWnd::DefWindowProc).
  CWnd* wnd = Permanent(window);
  QWidget* asking = window;
  while (!wnd && !asking->isWindow() && asking->parentWidget()) {
    asking = asking->parentWidget();
    wnd = Permanent(asking);
  }
  if (!wnd) return;
  CursorCapture capture;
  CursorCapture* outer = g_cursorCapture;
  g_cursorCapture = &capture;
  // wParam names the original window even when an ancestor's CWnd answers. The capture is shared
  // by the parents asked along the way, so a cursor one of them sets ends up on the original
  // window.
  const LRESULT handled = CallWndProc(wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(ToHandle(window)),
                                      MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(mouseMessage)));
  g_cursorCapture = outer;
  if (handled && capture.set) {
    window->setCursor(capture.cursor);
    window->setProperty(kCursorProperty, true);
  } else if (window->property(kCursorProperty).toBool()) {
    // Back to the window's own cursor once no handler keeps the one it set.
    window->unsetCursor();
    window->setProperty(kCursorProperty, false);
  }
}

void WindowWidgetGone(QWidget* window) {
  // After DestroyWindowTree the gone mark is already set and this call returns at once; for a
  // widget deleted some other way, the handlers get their WM_DESTROY here.
  NotifyTreeDestroyed(window);
  ForgetWidget(window);
}

}  // namespace afx::detail

namespace afx {

void RegisterWindowWidget(QWidget* widget, int controlId, DWORD style) {
  widget->setProperty(detail::kWindowProperty, true);
  widget->setProperty(detail::kIdProperty, controlId);
  widget->setProperty(detail::kStyleProperty, static_cast<uint>(style));
}

// A widget that was never registered has no id property and reads as 0, the same as a top-level
// window.
int ControlId(const QWidget* widget) {
  return widget ? widget->property(detail::kIdProperty).toInt() : 0;
}

DWORD WindowStyle(const QWidget* widget) {
  return widget ? static_cast<DWORD>(widget->property(detail::kStyleProperty).toUInt()) : 0;
}

}  // namespace afx
