#include "tests/support/gui_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/afx/module.h"
#include "platform/afx/wnd_qt.h"

namespace kvtest {

void UseTestResources(const char* prefix) {
  static HINSTANCE instance = nullptr;
  if (instance) return;
  instance = afx::CreateModuleInstance("tests", prefix);
  afx::SetAppResourceHandle(instance);
}

INT_PTR RunModal(CDialog& dialog, const std::function<void()>& inside) {
  // The steps run only while this call is on the stack, even if DoModal returns at once.
  auto running = std::make_shared<bool>(true);
  QTimer::singleShot(0, [&dialog, inside, running] {
    if (!*running || !dialog.m_hWnd) return;
    QPointer<QWidget> window = afx::ToWidget(dialog.m_hWnd);
    // The window system shows and activates a window through queued events: let them arrive, so
    // that the focus is where the dialog put it and its children are laid out (a click computed
    // from a header not yet laid out lands elsewhere). A loaded machine takes its time.
    const auto ready = [&window] {
      return window->isActiveWindow() && window->windowHandle() && window->windowHandle()->isExposed();
    };
    QElapsedTimer waited;
    waited.start();
    while (window && !ready() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window) return;
    inside();
    // Still open after the steps (and their own events): end it. The timer dies with the window.
    if (window) QTimer::singleShot(0, window.data(), [&dialog] { dialog.EndDialog(static_cast<int>(kStillOpen)); });
  });
  const INT_PTR result = dialog.DoModal();
  *running = false;
  return result;
}

QWidget* Control(const CWnd& window, int id) {
  CWnd* control = window.GetDlgItem(id);
  return control ? afx::ToWidget(control->m_hWnd) : nullptr;
}

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace kvtest
