// The file side of the settings-file functions: where a name lives, whole-file reads, the
// crash-safe replace and the write lock across processes.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32::profile {

// Reads the whole file; returns 0 or the errno of the failure. `info` (optional) gets its stat.
int ReadAll(const std::string& path, std::string& out, struct stat* info = nullptr);
// The path a file name stands for ("" when none): names with '/' as they stand, bare names in
// the user's config folder (created when `forWrite`).
std::string ResolvePath(LPCSTR fileName, bool forWrite);
// A write replaces the file a symbolic link points to, not the link.
std::string FollowLink(const std::string& path);
// Writes `content` to a new file in `folder`, syncs it and renames it over `path`; on failure
// the temporary file is gone and `path` untouched. `old` carries the replaced file's owner and mode.
bool ReplaceFile(const std::string& path, const std::string& folder, const std::string& base,
                 std::string_view content, const struct stat* old);

// Holds an exclusive lock on "<path>.lock" for the scope of one read-modify-write.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path);
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool locked() const { return m_locked; }

 private:
  int m_fd;
  bool m_locked = false;
};

}  // namespace win32::profile
