// What a write changes in a settings file, found by a scan, and the edited copy of the file.
#pragma once

#include <optional>
#include <string_view>

#include "platform/win32/profile_scan.h"

namespace win32::profile {

struct Change {
  std::string_view section;
  std::optional<std::string_view> key;    // none: delete the section
  std::optional<std::string_view> value;  // none: delete the key
  // Bytes of the old value a scan must keep to tell whether the value changes.
  size_t Keep() const { return value ? value->size() + 1 : 2; }
};

// False when the file already is as the change would leave it.
bool Changes(const ScanResult& found, const Change& change);
// Writes the file `in` with the change made into `out`: every other byte as it was, new lines
// with the file's line end.
bool WriteChanged(int in, const ScanResult& found, const Change& change, int out);

}  // namespace win32::profile
