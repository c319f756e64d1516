/*
 * Shows a modal message box and turns the button pressed into an ID code. A call is answered by
 * the first of three that applies: the installed hook, the standard error fallback when there is
 * no screen, or a QMessageBox. The hook comes before the screen check, so it also works without a
 * display.
 */
#include "platform/afx/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/afx/app.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/screen_p.h"

namespace afx {
namespace {
// Created on first use, so it is ready whenever a caller needs it.
MessageBoxHook& hook() {
  static MessageBoxHook h;
  return h;
}
}  // namespace
void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }
}  // namespace afx

namespace {

// The icon is in bits 4 to 7 of the type and the button set in bits 0 to 3: 0x34 splits into 0x30,
// a warning icon, and 0x04, Yes and No.
QMessageBox::Icon IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONSTOP:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int FirstButton(UINT type) { return (type & 0x0F) == MB_YESNO ? IDYES : IDOK; }

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
  const CString caption = AfxGetApp() ? CString(AfxGetApp()->m_pszAppName) : CString();
  if (afx::hook()) return afx::hook()(CString(text), caption, type);
  if (!afx::HasScreen()) {
    std::fprintf(stderr, "[%s] %s\n", afx::ToUtf8Lossy(caption).c_str(), afx::ToUtf8Lossy(text).c_str());
    return FirstButton(type);
  }
  QMessageBox box(IconOf(type), afx::ToQString(caption), afx::ToQString(text));
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
  }
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return IDOK;
  }
}
