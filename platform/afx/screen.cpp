/*
 * Filters Qt's warnings through one process-wide message handler, installed by the outermost guard
 * object on a headless platform and taken out again when that guard ends.
 */
#include "platform/afx/screen_p.h"

#include <QGuiApplication>
#include <QString>

namespace afx {

bool HasScreen() {
  if (!QGuiApplication::instance()) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

namespace {

QtMessageHandler g_passOn = nullptr;

void DropHeadlessNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Both type and full text must match: the same words at another level, or a longer message, are
  // passed on.
  if (type == QtWarningMsg && (message == "This plugin does not support setting window masks" ||
                               message == "This plugin does not support raise()"))
    return;
  if (g_passOn) g_passOn(type, context, message);
}

}  // namespace

QuietHeadlessNotices::QuietHeadlessNotices() {
  // Installing twice would make the filter its own predecessor, and a message passed on would
  // recurse without end.
  if (HasScreen() || g_passOn) return;  // on a screen, or already quiet further up
  m_previous = qInstallMessageHandler(DropHeadlessNotices);
  g_passOn = m_previous;
  m_active = true;
}

QuietHeadlessNotices::~QuietHeadlessNotices() {
  // An inner guard ends without touching the handler, so the outer one keeps filtering.
  if (!m_active) return;
  qInstallMessageHandler(m_previous);
  g_passOn = nullptr;
}

}  // namespace afx
