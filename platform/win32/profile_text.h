// The text side of the settings-file functions: finding a value in a file's content and editing
// the content, keeping every other line, comment and the order (format in profile.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32::profile {

std::string_view TrimLeft(std::string_view s);
std::string_view Trim(std::string_view s);
// The value of the key in the first section of that name; nullopt when either is missing.
std::optional<std::string> LookUp(std::string_view content, std::string_view section, std::string_view key);
// The content after setting, deleting a key (value null) or deleting a section (key null);
// nullopt when nothing changes.
std::optional<std::string> Edit(std::string_view content, std::string_view section, const std::string_view* key,
                                const std::string_view* value);
bool HasLineBreak(std::string_view s);
// True when the name reads back as the same section or key once written.
bool StorableSection(std::string_view s);
bool StorableKey(std::string_view k);

}  // namespace win32::profile
