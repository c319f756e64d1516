/*
 * Converts between CString and QString by way of UTF-8, with a lossy variant that retries piece by
 * piece when the whole text fails.
 */
#include "platform/afx/qt_text.h"

#include "platform/win32/codepage.h"

namespace afx {

QString ToQString(const CString& text) {
  const std::string utf8 = text.ToUtf8();
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

CString FromQString(const QString& text) { return CString::FromUtf8(text.toStdString()); }

std::string ToUtf8Lossy(const CString& text) {
  std::string out;
  DWORD error = 0;
  if (win32::GbkToUtf8(text.str(), out, error)) return out;
  out.clear();
  for (size_t i = 0; i < text.str().size(); ++i) {
    std::string piece;
    const size_t w = win32::IsGbkLeadByte(static_cast<unsigned char>(text.str()[i])) ? 2 : 1;
    if (win32::GbkToUtf8(text.str().substr(i, w), piece, error)) {
      out += piece;
      i += w - 1;
    } else {
      // Only one byte is skipped here, so the byte after a bad lead byte is read again on its own.
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

}  // namespace afx
