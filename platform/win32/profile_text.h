// The text rules of the settings-file functions: blanks, names in code page 936 and which names
// and values can be written so that they read back (format in profile.h).
#pragma once

#include <string_view>

namespace win32::profile {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view TrimLeft(std::string_view s);
std::string_view Trim(std::string_view s);
// True when `c` opens a two-byte character of code page 936.
bool IsLead(char c);
// Compares a name found in a file with a wanted one: ASCII letters without case; the second byte
// of a two-byte character exactly, so that two different characters never fold onto each other.
bool NamesEqual(std::string_view found, std::string_view wanted);
bool HasLineBreak(std::string_view s);
// True when the name reads back as the same section or key once written.
bool StorableSection(std::string_view s);
bool StorableKey(std::string_view k);

}  // namespace win32::profile
