#include "platform/win32/profile.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/profile_files.h"
#include "platform/win32/profile_text.h"

using namespace win32::profile;

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::optional<std::string> found;
  std::string path = ResolvePath(fileName, false);
  std::string content;
  if (section && key && !path.empty() && ReadAll(path, content) == 0) found = LookUp(content, Trim(section), Trim(key));
  std::string_view text;
  if (found) {
    text = *found;
  } else {
    text = defaultText ? std::string_view(defaultText) : std::string_view();
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  size_t n = text.size() < size ? text.size() : size - 1;
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  std::string path = ResolvePath(fileName, false);
  std::string content;
  if (!section || !key || path.empty() || ReadAll(path, content) != 0) return static_cast<UINT>(defaultValue);
  std::optional<std::string> value = LookUp(content, Trim(section), Trim(key));
  if (!value || value->empty()) return static_cast<UINT>(defaultValue);
  std::string_view s = TrimLeft(*value);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  UINT result = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    result = result * 10u + static_cast<UINT>(c - '0');
  }
  return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) return FALSE;
  std::string_view sectionName = Trim(section);
  std::string_view keyName = key ? Trim(key) : std::string_view();
  std::string_view valueText = value ? std::string_view(value) : std::string_view();
  if (!StorableSection(sectionName)) return FALSE;
  if (key && !StorableKey(keyName)) return FALSE;
  if (value && HasLineBreak(valueText)) return FALSE;

  std::string path = ResolvePath(fileName, true);
  if (path.empty()) return FALSE;
  path = FollowLink(path);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return FALSE;

  WriteLock lock(path);
  if (!lock.locked()) return FALSE;
  std::string content;
  struct stat old {};
  int readError = ReadAll(path, content, &old);
  if (readError != 0 && readError != ENOENT) return FALSE;
  bool exists = readError == 0;
  std::optional<std::string> updated =
      Edit(content, sectionName, key ? &keyName : nullptr, value ? &valueText : nullptr);
  if (!updated) return TRUE;
  return ReplaceFile(path, folder, base, *updated, exists ? &old : nullptr) ? TRUE : FALSE;
}
