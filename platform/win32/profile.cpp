/*
 * Reads and writes single values of settings files behind three Windows-style entry points. The
 * two reads resolve the file name, stream the file through a Scanner and take the text or number
 * it collected, falling back to the caller's default. The write goes through Write, which scans
 * once without the lock and again through the locked descriptor, then hands that second result to
 * WriteChanged inside ReplaceFile. Exceptions stop at the entry points, so callers see a default
 * or FALSE.
 */
#include "platform/win32/profile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/profile_edit.h"
#include "platform/win32/profile_files.h"
#include "platform/win32/profile_scan.h"
#include "platform/win32/profile_text.h"

using namespace win32::profile;

namespace {

constexpr std::chrono::milliseconds kLockWait(2000);

bool Write(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) return false;
  Change change{Trim(section), std::nullopt, std::nullopt};
  if (key) change.key = Trim(key);
  if (value) change.value = std::string_view(value);
  if (!StorableSection(change.section)) return false;
  if (change.key && !StorableKey(*change.key)) return false;
  if (change.value && HasLineBreak(*change.value)) return false;

  bool bare = false;
  std::string path = ResolvePath(fileName, &bare);
  if (path.empty()) return false;
  path = FollowLink(path);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return false;

  {
    // A first look without the lock: a write that changes nothing takes no lock and creates
    // nothing (a missing file stays missing).
    Scanner look(change.section, change.key, change.Keep());
    int error = ScanFile(path, look);
    // A missing file goes on with an empty scan result, so a deletion ends as success and a new
    // value goes on to create the file.
    if (error != 0 && error != ENOENT) return false;
    if (!Changes(look.result(), change)) return true;
  }
  // Must precede the lock, which opens or creates the file inside this folder.
  if (bare && !MakeFolders(folder)) return false;
  FileLock lock;
  if (!lock.Acquire(path, kLockWait)) return false;
  // The first scan's offsets may be stale by now; this scan and the copy below read the same
  // locked descriptor, so the offsets fit the bytes copied.
  Scanner scanner(change.section, change.key, change.Keep());
  if (ScanOpenFile(lock.fd(), scanner) != 0) return false;
  if (!Changes(scanner.result(), change)) return true;
  // Runs before ReplaceFile makes its own temporary file, whose name would match too.
  RemoveLeftovers(folder, base);
  return ReplaceFile(
      path, folder, base, [&](int out) { return WriteChanged(lock.fd(), scanner.result(), change, out); },
      lock.info());
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  try {
    std::string path = section && key ? ResolvePath(fileName) : std::string();
    if (!path.empty()) {
      // One byte more than the buffer covers an opening quote: with size 4 and the value "abcdef"
      // in quotes, five bytes are kept, ValueText gives abcd, and abc is placed.
      Scanner scanner(Trim(section), Trim(key), static_cast<size_t>(size) + 1);
      if (ScanFile(path, scanner) == 0 && scanner.result().keyFound) {
        std::string_view text = scanner.ValueText();
        size_t n = text.size() < size ? text.size() : size - 1;
        if (n > 0) std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<DWORD>(n);
      }
    }
  } catch (...) {
    // A read that cannot be done (out of memory) gives the default.
  }
  std::string_view text = defaultText ? std::string_view(defaultText) : std::string_view();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  size_t n = text.size() < size ? text.size() : size - 1;
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  try {
    std::string path = section && key ? ResolvePath(fileName) : std::string();
    if (!path.empty()) {
      // Two bytes are enough to see an opening quote and whether something follows it; the digits
      // are summed while scanning.
      Scanner scanner(Trim(section), Trim(key), 2);
      if (ScanFile(path, scanner) == 0 && scanner.result().keyFound) {
        if (std::optional<UINT> number = scanner.ValueNumber()) return *number;
      }
    }
  } catch (...) {
    // As a missing value.
  }
  return static_cast<UINT>(defaultValue);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  try {
    return Write(section, key, value, fileName) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;  // out of memory: nothing was changed
  }
}
