// Cursors: the platform's standard pointers and cursors from a module's resources.
#pragma once

#include "platform/afx/module.h"

struct CursorHandle;  // platform/afx/cursor_p.h
using HCURSOR = CursorHandle*;

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)

// With a null module one of the standard cursors above; otherwise the module's cursor resource
// (a .cur file). Null when there is no such cursor. Cursors are shared: they live to process end.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// Makes the cursor the current mouse pointer; returns the previous one. Inside a WM_SETCURSOR
// handler that returns TRUE the cursor stays on the window the message was for; elsewhere it is
// only recorded, because Qt keeps a cursor per widget.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Shared cursors are never destroyed; TRUE.
BOOL DestroyCursor(HCURSOR hCursor);

namespace afx {
// The cursor resource through the resource search (the application's, then the modules').
HCURSOR LoadCursorResource(UINT id);
}  // namespace afx
