// AfxMessageBox: a modal message box captioned with the host application's title.
#pragma once

#include <functional>

#include "platform/afx/cstring.h"
#include "platform/win32/types.h"

constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONSTOP;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows `text` (code page 936) and returns the button pressed. Without a screen (Qt's offscreen
// or minimal platform) nobody could answer, so the box is written to standard error instead and
// its first button counts as pressed.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

namespace afx {
// Test seam: while set, every message box goes to the hook instead of the screen; the hook's
// result is the button pressed. An empty function removes the hook.
using MessageBoxHook = std::function<int(const CString& text, const CString& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
}  // namespace afx
