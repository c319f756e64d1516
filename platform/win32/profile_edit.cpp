#include "platform/win32/profile_edit.h"

#include "platform/win32/profile_files.h"
#include "platform/win32/profile_text.h"

namespace win32::profile {
namespace {

// A value replaced in place goes after the blanks that follow the '=', which are kept; its own
// leading blanks would add to them at every write and never read back, so they are dropped.
std::string_view InPlace(std::string_view value) { return TrimLeft(value); }

}  // namespace

bool Changes(const ScanResult& found, const Change& change) {
  if (!found.sectionFound) return change.key && change.value;
  if (!change.key) return true;
  if (!found.keyFound) return change.value.has_value();
  if (!change.value) return true;
  const std::string_view value = InPlace(*change.value);
  return found.valueEnd - found.valueBegin != value.size() || found.valueHead != value;
}

bool WriteChanged(int in, const ScanResult& found, const Change& change, int out) {
  const std::string_view eol = found.lineEnd;
  auto keyLine = [&] {
    return WriteAll(out, *change.key) && WriteAll(out, "=") && WriteAll(out, *change.value) && WriteAll(out, eol);
  };
  if (!found.sectionFound) {  // a new section at the end
    return CopyRange(in, 0, kToEnd, out) && (!found.lastLineOpen || WriteAll(out, eol)) && WriteAll(out, "[") &&
           WriteAll(out, change.section) && WriteAll(out, "]") && WriteAll(out, eol) && keyLine();
  }
  if (!change.key) return CopyRange(in, 0, found.sectionBegin, out) && CopyRange(in, found.sectionEnd, kToEnd, out);
  if (found.keyFound && !change.value)
    return CopyRange(in, 0, found.keyBegin, out) && CopyRange(in, found.keyEnd, kToEnd, out);
  if (found.keyFound)
    return CopyRange(in, 0, found.valueBegin, out) && WriteAll(out, InPlace(*change.value)) &&
           CopyRange(in, found.valueEnd, kToEnd, out);
  // A new key goes after the section's last key line, so blank lines and comments that close the
  // section stay where they are.
  return CopyRange(in, 0, found.insertAt, out) && (!found.insertNeedsLineEnd || WriteAll(out, eol)) && keyLine() &&
         CopyRange(in, found.insertAt, kToEnd, out);
}

}  // namespace win32::profile
