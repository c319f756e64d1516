// Strict conversions between code page 936 (GBK) bytes and Unicode (UTF-8, UTF-16).
// The tables come from glibc's iconv ("CP936"), built once at first use; a byte sequence that is
// no valid text in the source encoding is an error, never dropped or replaced, so a lead byte can
// never swallow the quote that follows it.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// Each returns false and sets `error` to a Win32 error code (ERROR_NO_UNICODE_TRANSLATION for
// invalid input, ERROR_NOT_ENOUGH_MEMORY) on failure; `out` is then unspecified.
bool GbkToUtf8(std::string_view gbk, std::string& out, DWORD& error);
bool Utf8ToGbk(std::string_view utf8, std::string& out, DWORD& error);
bool GbkToUtf16(std::string_view gbk, std::u16string& out, DWORD& error);
bool Utf16ToGbk(std::u16string_view utf16, std::string& out, DWORD& error);

// Lossy narrowing for text read out of a book or a message, as the platform's own narrowing does:
// each character that code page 936 lacks (an emoji, a character outside the tables) and each
// byte that starts no valid UTF-8 / UTF-16 character becomes "?". Fails only for lack of memory
// (ERROR_NOT_ENOUGH_MEMORY). Never use these for text that becomes SQL or a file name.
bool Utf8ToGbkLossy(std::string_view utf8, std::string& out, DWORD& error);
bool Utf16ToGbkLossy(std::u16string_view utf16, std::string& out, DWORD& error);

// Orders two UTF-8 texts as their code page 936 forms compare byte by byte (pinyin order for the
// common characters); texts whose lossy forms are equal fall back to their UTF-8 bytes, so that
// the order is total. Negative, 0 or positive as memcmp. Never fails.
int CompareGbkOrder(std::string_view utf8a, std::string_view utf8b);

// True when `c` opens a two-byte character of code page 936.
constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace win32
