#include "platform/win32/profile_text.h"

#include "platform/win32/codepage.h"

namespace win32::profile {

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsLead(char c) { return win32::IsGbkLeadByte(static_cast<unsigned char>(c)); }

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of the first `c` that is a character of its own, not the second byte of a pair.
size_t FindChar(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (IsLead(s[i]) && i + 1 < s.size()) ++i;
  }
  return std::string_view::npos;
}

// True when the last byte opens a two-byte character that has no second byte: written out, the
// pair would take the ']' or '=' that follows.
bool EndsInLoneLead(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) i += IsLead(s[i]) ? 2 : 1;
  return i > s.size();
}

}  // namespace

bool NamesEqual(std::string_view found, std::string_view wanted) {
  if (found.size() != wanted.size()) return false;
  for (size_t i = 0; i < found.size(); ++i) {
    if (FoldAscii(found[i]) != FoldAscii(wanted[i])) return false;
    if (IsLead(found[i]) && i + 1 < found.size()) {
      ++i;
      if (found[i] != wanted[i]) return false;
    }
  }
  return true;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool StorableSection(std::string_view s) {
  return !HasLineBreak(s) && FindChar(s, ']') == std::string_view::npos && !EndsInLoneLead(s);
}

bool StorableKey(std::string_view k) {
  return !HasLineBreak(k) && k.find('=') == std::string_view::npos && !EndsInLoneLead(k) &&
         (k.empty() || (k.front() != ';' && k.front() != '['));
}

}  // namespace win32::profile
