#include "platform/win32/profile_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/codepage.h"
#include "platform/win32/profile_scan.h"

namespace win32::profile {
namespace {

constexpr size_t kChunk = 64 * 1024;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports whether the close succeeded (a delayed write error shows here).
  bool Close() {
    int fd = fd_;
    // Cleared before the close so that the destructor can't close the number again after another
    // thread has been given it.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  // O_CLOEXEC also matters for the lock: a program started meanwhile would otherwise inherit the
  // descriptor and keep the flock held after this process closes it.
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` read-only when it is a regular file (or a link to one); else -1 with errno set.
// A FIFO would block the open until someone writes and a device may never end, so neither is
// opened for real: the first look leaves them alone, and the open itself does not wait, so a
// FIFO that takes the file's place meanwhile is still turned away by the check that follows.
int OpenRegular(const char* path, int flags, mode_t mode = 0) {
  struct stat st {};
  if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  int fd = OpenRetry(path, flags | O_NONBLOCK | O_NOCTTY, mode);  // no effect on a regular file
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Reads up to `size` bytes at `offset`; the count, 0 at the end, -1 on an error.
ssize_t ReadAt(int fd, char* buffer, size_t size, uint64_t offset) {
  ssize_t n;
  do n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  return n;
}

// The folder for bare file names: $XDG_CONFIG_HOME/kornval, or $HOME/.config/kornval.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/kornval";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.config/kornval";
  return {};
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ResolvePath(LPCSTR fileName, bool* bare) {
  if (!fileName || fileName[0] == '\0') return {};
  // The file system holds UTF-8 names; a name that does not convert names no file.
  std::string name;
  DWORD error = 0;
  if (!win32::GbkToUtf8(fileName, name, error)) return {};
  if (bare) *bare = name.find('/') == std::string::npos;
  if (name.find('/') != std::string::npos) return name;
  std::string folder = ConfigFolder();
  if (folder.empty()) return {};
  return folder + "/" + name;
}

bool MakeFolders(const std::string& folder) {
  // Goes from the top down, as mkdir makes one level at a time: "/a/b" tries "/a", then "/a/b".
  // Starting at 1 skips the empty part before a leading slash.
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && !IsFolder(part)) return false;
  }
  return IsFolder(folder);
}

std::string FollowLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  // A dangling link can't be resolved and stays as it is; Acquire then refuses it, since O_EXCL
  // does not create through a link.
  if (!real) return path;
  std::string target(real);
  std::free(real);
  return target;
}

int ScanOpenFile(int fd, Scanner& scanner) {
  char chunk[kChunk];
  for (uint64_t offset = 0;;) {
    ssize_t n = ReadAt(fd, chunk, sizeof chunk, offset);
    if (n < 0) return errno;
    if (n == 0) {
      scanner.Finish();
      return 0;
    }
    offset += static_cast<uint64_t>(n);
    if (!scanner.Feed(std::string_view(chunk, static_cast<size_t>(n)))) return 0;
  }
}

int ScanFile(const std::string& path, Scanner& scanner) {
  Fd fd(OpenRegular(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return errno;
  return ScanOpenFile(fd.get(), scanner);
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CopyRange(int in, uint64_t from, uint64_t to, int out) {
  char chunk[kChunk];
  while (from < to) {
    ssize_t n = ReadAt(in, chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, to - from)), from);
    if (n < 0) return false;
    // The end of the file is expected only for kToEnd; in a bounded range it means the file is
    // shorter than the scan saw, and the copy fails.
    if (n == 0) return to == kToEnd;
    if (!WriteAll(out, std::string_view(chunk, static_cast<size_t>(n)))) return false;
    from += static_cast<uint64_t>(n);
  }
  return true;
}

namespace {

// "<pid>-<count>-<nanoseconds>".
std::string TempSuffix() {
  // Tells apart calls within one process; the pid tells apart processes, and the nanoseconds help
  // when a pid is used again.
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(static_cast<unsigned long>(now.tv_nsec));
}

std::string TempPrefix(const std::string& base) { return "." + base + ".tmp"; }

// True for a suffix TempSuffix makes: three runs of digits joined by '-'.
bool IsTempSuffix(std::string_view s) {
  int runs = 0;
  while (!s.empty()) {
    size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    if (digits == 0) return false;
    s.remove_prefix(digits);
    ++runs;
    if (s.empty()) break;
    // A fourth run or a foreign character ends the match: "12-0-5" passes, "12-0" falls short at
    // the end, "12-0-" and "12-0-5-1" fail. The test is strict because RemoveLeftovers deletes
    // what passes.
    if (s.front() != '-' || runs == 3) return false;
    s.remove_prefix(1);
    if (s.empty()) return false;
  }
  return runs == 3;
}

}  // namespace

void RemoveLeftovers(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix ||
        !IsTempSuffix(name.substr(prefix.size())))
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool ReplaceFile(const std::string& path, const std::string& folder, const std::string& base,
                 const std::function<bool(int fd)>& fill, const struct stat& old) {
  std::string temp;
  Fd fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    temp = folder + "/" + TempPrefix(base) + TempSuffix();
    fd.Reset(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (fd.get() < 0 && errno != EEXIST) return false;
  }
  if (fd.get() < 0) return false;
  bool ok = true;
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
    (void)!::fchown(fd.get(), old.st_uid, old.st_gid);  // only root can, and then should
  // Comes after fchown, which can clear the set-user-ID and set-group-ID bits. Until here the file
  // is open to its owner alone (0600).
  ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
  try {
    ok = ok && fill(fd.get());
  } catch (...) {
    ok = false;
  }
  // The data must be on disk before the rename; otherwise a crash could leave the path naming an
  // incomplete file.
  ok = ok && ::fsync(fd.get()) == 0;
  // Close stands first so that it runs even after an earlier failure.
  ok = fd.Close() && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a folder that can't be synced still holds the new file.
  Fd dir(OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return true;
}

bool FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  m_path = path;
  // Polling with short pauses: a waiter gets its turn in the gap between two writes of another.
  std::chrono::microseconds pause(50);
  auto waitMore = [&] {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(1));
    return true;
  };
  for (;;) {
    Release();
    m_fd = OpenRegular(path.c_str(), O_RDONLY);
    if (m_fd < 0) {
      if (errno != ENOENT) return false;
      m_fd = OpenRegular(path.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);  // 0666 less the umask
      if (m_fd < 0) {
        struct stat link {};
        if (errno != EEXIST || (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))) return false;
        if (!waitMore()) return false;
        continue;  // another writer made it just now
      }
      m_created = true;
    }
    for (;;) {
      if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || !waitMore()) return false;
    }
    m_locked = true;
    struct stat there {};
    if (::fstat(m_fd, &m_info) == 0 && ::stat(path.c_str(), &there) == 0 && there.st_dev == m_info.st_dev &&
        there.st_ino == m_info.st_ino)
      return true;
    if (Clock::now() >= deadline) return false;
  }
}

// Unlinks before closing, while the lock still keeps other writers out; one waiting on the removed
// file fails the inode check in Acquire and starts over. A created file that was never locked
// stays, as another writer may hold it by then.
void FileLock::Release() {
  if (m_fd < 0) return;
  // An empty file made for the lock goes again unless a write has replaced it. Only the lock's
  // holder may replace or remove the file at the path, so it is still ours when it is there.
  if (m_locked && m_created) {
    struct stat there {};
    if (::stat(m_path.c_str(), &there) == 0 && there.st_dev == m_info.st_dev && there.st_ino == m_info.st_ino)
      ::unlink(m_path.c_str());
  }
  ::close(m_fd);  // closing releases the lock
  m_fd = -1;
  m_locked = m_created = false;
}

FileLock::~FileLock() { Release(); }

}  // namespace win32::profile
