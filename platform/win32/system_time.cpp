/*
 * Reads UTC calendar time from the realtime clock and a millisecond count from the monotonic
 * clock. A source set beforehand answers in the clock's place, and the clock is then not read at
 * all.
 */
#include "platform/win32/system_time.h"

#include <ctime>

namespace win32 {
namespace {
SystemTimeSource g_timeSource = nullptr;
TickCountSource g_tickSource = nullptr;
}  // namespace
void SetSystemTimeSource(SystemTimeSource source) { g_timeSource = source; }
void SetTickCountSource(TickCountSource source) { g_tickSource = source; }
}  // namespace win32

void GetSystemTime(SYSTEMTIME* time) {
  if (win32::g_timeSource) return win32::g_timeSource(time);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  time->wYear = static_cast<WORD>(utc.tm_year + 1900);
  time->wMonth = static_cast<WORD>(utc.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
  time->wDay = static_cast<WORD>(utc.tm_mday);
  time->wHour = static_cast<WORD>(utc.tm_hour);
  time->wMinute = static_cast<WORD>(utc.tm_min);
  time->wSecond = static_cast<WORD>(utc.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

DWORD GetTickCount() {
  if (win32::g_tickSource) return win32::g_tickSource();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before the multiplication, then cut to 32 bits: 5 s and 250000000 ns give 5250, and
  // the count wraps to 0 after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(static_cast<unsigned long long>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}
