// Whether the process shows its windows on a screen: false on Qt's offscreen and minimal
// platforms (and before the application object exists), which have no user to answer a message
// box, no window masks and no stacking order.
#pragma once

#include <QtGlobal>

namespace afx {

bool HasScreen();

// Drops Qt's notices that a headless platform lacks window masks or raise() while it lives there;
// every other message goes on to the handler that was installed before. On a screen it does
// nothing. For the few calls whose effect is kept as data a headless run still reads (a mask).
class QuietHeadlessNotices {
 public:
  QuietHeadlessNotices();
  ~QuietHeadlessNotices();
  QuietHeadlessNotices(const QuietHeadlessNotices&) = delete;
  QuietHeadlessNotices& operator=(const QuietHeadlessNotices&) = delete;

 private:
  bool m_active = false;
  QtMessageHandler m_previous = nullptr;
};

}  // namespace afx
