#include "bench/kvbench/gui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <stdexcept>

#include "platform/afx/dialog.h"
#include "platform/afx/message_box.h"
#include "platform/afx/wnd_qt.h"

namespace kvbench {

PaintWatch::PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }

PaintWatch::~PaintWatch() {
  if (m_widget) m_widget->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || m_inPaint || m_ended) return false;
  // The paint is delivered from here, through the widget's other filters (a scroll area paints
  // its viewport from one), so that its end is known: everything it did on the way (the cells
  // it fetched included), and none of the work it set going (such as a list's next slice).
  m_inPaint = true;
  QCoreApplication::sendEvent(watched, event);
  m_inPaint = false;
  m_ended = true;
  m_endedAt = Clock::now();
  return true;
}

Clock::time_point PaintWatch::Wait() {
  const auto start = Clock::now();
  while (!m_ended) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (SecondsSince(start) > 120) throw std::runtime_error("a widget was never painted");
  }
  return m_endedAt;
}

void Settle() {
  // Sleeps between the passes: a profile of the benchmark shows the cases, not this wait.
  for (int pass = 0; pass < 10; ++pass) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(5);
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Windows destroyed since go now, as a host's event loop deletes them: processEvents outside
  // a running loop leaves them, and every window shown later would pay for each one still alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RunInModal(CDialog& dialog, const std::function<void()>& inside) {
  std::exception_ptr failure;
  QTimer::singleShot(0, [&] {
    try {
      Settle();
      inside();
    } catch (...) {
      failure = std::current_exception();
    }
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  if (failure) std::rethrow_exception(failure);
}

QWidget* ControlWidget(const CWnd& window, int id) {
  CWnd* control = window.GetDlgItem(id);
  return control ? afx::ToWidget(control->m_hWnd) : nullptr;
}

}  // namespace kvbench
