// Texts the host shows: its own messages are UTF-8, the module's are code page 936.
#pragma once

#include <string>
#include <string_view>

#include "platform/afx/cstring.h"
#include "platform/com/com_error.h"

namespace host {

// Code page 936 form of a UTF-8 text for showing it; a character GBK lacks (or a byte that is
// no UTF-8) becomes "?", so a message can always be shown.
CString GbkForDisplay(std::string_view utf8);

// Code page 936 form of a UTF-8 file name, strict: false when a character has no GBK form.
bool GbkFileName(std::string_view utf8, CString& gbk);

// "<error text>\r\n\r\n<description>" of a database error, in code page 936.
CString DatabaseErrorText(const _com_error& error);

// Tells the user about a failure of the host itself: on standard error ("kvhost: <text>"), and in
// a message box when a screen is present.
void ReportError(const std::string& utf8);

}  // namespace host
