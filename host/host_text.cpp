/*
 * Turns UTF-8 texts into code page 936 for message boxes and file names. The display form gives
 * way one character at a time, while a file name fails as a whole, since a changed name would
 * point to another file. Database descriptions and the host's own failures both use the display
 * form.
 */
#include "host/host_text.h"

#include <QGuiApplication>
#include <cstdio>

#include "platform/afx/message_box.h"
#include "platform/win32/codepage.h"

namespace host {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a byte that starts none.
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  // C0 and C1 could only start overlong forms, so they fall through to 1.
  if (lead >= 0xC2) return 2;
  return 1;
}

bool HasScreen() {
  const QString platform = QGuiApplication::platformName();
  return QGuiApplication::instance() && platform != "offscreen" && platform != "minimal";
}

}  // namespace

CString GbkForDisplay(std::string_view utf8) {
  std::string gbk;
  DWORD error = 0;
  // c_str() would end the text at a NUL, so such a text takes the loop below.
  if (utf8.find('\0') == std::string_view::npos && win32::Utf8ToGbk(utf8, gbk, error)) return CString(gbk.c_str());
  std::string out, one;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end counts as one byte, which keeps utf8[i + k] in range.
    if (n > utf8.size() - i) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) n = 1;  // broken: one byte at a time
    const std::string_view character = utf8.substr(i, n);
    const bool shown = character != std::string_view("\0", 1) && win32::Utf8ToGbk(character, one, error);
    out += shown ? one : std::string("?");
    i += n;
  }
  return CString(out.c_str());
}

bool GbkFileName(std::string_view utf8, CString& gbk) {
  std::string out;
  DWORD error = 0;
  if (utf8.find('\0') != std::string_view::npos || !win32::Utf8ToGbk(utf8, out, error)) return false;
  gbk = out.c_str();
  return true;
}

CString DatabaseErrorText(const _com_error& error) {
  CString message;
  message.Format("%s\r\n\r\n%s", error.ErrorMessage(), GbkForDisplay(error.Description().Utf8()).GetString());
  return message;
}

void ReportError(const std::string& utf8) {
  std::fprintf(stderr, "kvhost: %s\n", utf8.c_str());
  if (HasScreen()) AfxMessageBox(GbkForDisplay(utf8), MB_ICONSTOP);
}

}  // namespace host
