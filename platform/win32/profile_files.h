// The file side of the settings-file functions: where a name lives, streamed reads, the
// crash-safe replace and the write lock across processes.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32::profile {

class Scanner;

// The file-system path of a file name given in code page 936 ("" when there is none, or when
// the name is no code page 936 text): names with '/' as they stand, bare names in the user's
// config folder (`bare` tells which).
std::string ResolvePath(LPCSTR fileName, bool* bare = nullptr);
// Creates a folder and its missing parents, private to the user as config folders are.
bool MakeFolders(const std::string& folder);
// A write replaces the file a symbolic link points to, not the link.
std::string FollowLink(const std::string& path);

// Feeds the file's bytes to the scanner until it has what it needs; 0 or the errno of the failure.
// Anything but a regular file (or a link to one) fails at once: EISDIR for a folder, else EINVAL.
int ScanFile(const std::string& path, Scanner& scanner);
int ScanOpenFile(int fd, Scanner& scanner);
// Copies bytes [from, to) of `in` to `out`; `to` = kToEnd copies to the end of the file.
constexpr uint64_t kToEnd = UINT64_MAX;
bool CopyRange(int in, uint64_t from, uint64_t to, int out);
bool WriteAll(int fd, std::string_view data);

// Makes a new file in `folder` through `fill`, syncs it and renames it over `path`, with the mode
// and owner of `old`; on failure the temporary file is gone and `path` untouched.
bool ReplaceFile(const std::string& path, const std::string& folder, const std::string& base,
                 const std::function<bool(int fd)>& fill, const struct stat& old);

// Removes the temporary files that writers of `base` killed mid-write left in `folder` (names as
// ReplaceFile makes them). Only for the lock's holder: every live writer holds the lock for as
// long as its temporary file exists.
void RemoveLeftovers(const std::string& folder, const std::string& base);

// An exclusive lock (flock) on the settings file itself, for one read-modify-write. A missing
// file is created empty to carry the lock, and removed again when the write does not replace it.
// Writes replace the file by a rename, so a lock taken on a file that was replaced meanwhile is
// let go and taken again on the new one.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Waits at most `wait` for the lock; false when it was not had in that time, on an error, or
  // when the path holds anything but a regular file.
  bool Acquire(const std::string& path, std::chrono::milliseconds wait);
  int fd() const { return m_fd; }
  // The locked file's status (owner and mode for its replacement).
  const struct stat& info() const { return m_info; }

 private:
  void Release();

  std::string m_path;
  int m_fd = -1;
  bool m_locked = false;
  bool m_created = false;
  struct stat m_info {};
};

}  // namespace win32::profile
