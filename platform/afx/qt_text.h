// Text at the Qt edge: CString (code page 936) <-> QString.
#pragma once

#include <QString>
#include <string>

#include "platform/afx/cstring.h"

namespace afx {
// Both raise _com_error when the text does not convert.
QString ToQString(const CString& text);
CString FromQString(const QString& text);
// For diagnostics only: invalid bytes become U+FFFD instead of raising.
std::string ToUtf8Lossy(const CString& text);
}  // namespace afx
