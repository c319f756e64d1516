// System message texts for result codes (our own wording, in Simplified Chinese like the
// platform's default language of the application's users).
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace win32 {
// Sets `text` (code page 936, ending with "\r\n" as system messages do) and returns true when
// the platform has a message for `code`; false otherwise.
bool SystemMessageText(DWORD code, std::string& text);
}
