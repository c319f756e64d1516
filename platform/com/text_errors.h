// The codes raised when a text conversion fails.
#pragma once

#include "platform/win32/types.h"

namespace com {
// Raises _com_error: 0x8007000E for lack of memory, otherwise 0x8007 followed by the low 16 bits
// of the Win32 error (ERROR_NO_UNICODE_TRANSLATION for invalid text gives 0x80070459).
[[noreturn]] void IssueTextError(DWORD win32Error);
}
