// Qt helpers of the benchmark: the time to a widget's next paint, and work run inside a modal
// dialog's loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class CDialog;
class CWnd;

namespace kvbench {

using Clock = std::chrono::steady_clock;
inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Watches a widget for its paints.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget);
  ~PaintWatch() override;
  // Forgets the paints so far.
  void Arm() { m_ended = false; }
  // Runs the event loop until the widget has painted since Arm (fails after 120 s). Returns when
  // that paint returned.
  Clock::time_point Wait();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_widget;
  bool m_ended = false;
  bool m_inPaint = false;
  Clock::time_point m_endedAt;
};

// Lets queued events (showing, layout, paints) run for a moment.
void Settle();

// Runs dialog.DoModal() with `inside` queued into its modal loop; ends the dialog afterwards.
void RunInModal(CDialog& dialog, const std::function<void()>& inside);

// The widget of a dialog's control.
QWidget* ControlWidget(const CWnd& window, int id);

}  // namespace kvbench
