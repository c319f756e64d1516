// UTC system time with milliseconds and the tick count since the system started.
#pragma once

#include "platform/win32/types.h"

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

void GetSystemTime(SYSTEMTIME* time);
DWORD GetTickCount();

namespace win32 {
// Test seam: replaces the clock and the tick source (nullptr restores the real ones).
using SystemTimeSource = void (*)(SYSTEMTIME*);
using TickCountSource = DWORD (*)();
void SetSystemTimeSource(SystemTimeSource source);
void SetTickCountSource(TickCountSource source);
}  // namespace win32
