#include "platform/win32/profile_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win32::profile {
namespace {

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
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

// Reads the whole file; returns 0 or the errno of the failure.
int ReadAll(const std::string& path, std::string& out, struct stat* info) {
  Fd fd(OpenRetry(path.c_str(), O_RDONLY));
  if (fd.get() < 0) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (info) *info = st;
  out.clear();
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.append(chunk, static_cast<size_t>(n));
  }
}

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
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

// Creates the folder and its missing parents, private to the user as config folders are.
bool MakeFolders(const std::string& folder) {
  for (size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    std::string part = folder.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && !IsFolder(part)) return false;
  }
  return IsFolder(folder);
}

}  // namespace

// The path a file name stands for; empty when there is none.
std::string ResolvePath(LPCSTR fileName, bool forWrite) {
  if (!fileName || fileName[0] == '\0') return {};
  if (std::strchr(fileName, '/')) return fileName;
  std::string folder = ConfigFolder();
  if (folder.empty()) return {};
  if (forWrite && !MakeFolders(folder)) return {};
  return folder + "/" + fileName;
}

// A write replaces the file a symbolic link points to, not the link.
std::string FollowLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target(real);
  std::free(real);
  return target;
}

namespace {

std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(static_cast<unsigned long>(now.tv_nsec));
}

}  // namespace

// Writes `content` to a new file in `folder` and renames it over `path`; on failure the temporary
// file is gone and `path` untouched. `old` carries the replaced file's owner and mode.
bool ReplaceFile(const std::string& path, const std::string& folder, const std::string& base,
                 std::string_view content, const struct stat* old) {
  std::string temp;
  Fd fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    temp = folder + "/." + base + ".tmp" + TempSuffix();
    // A new file gets 0666 less the umask, as any new file would.
    fd.Reset(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, old ? 0600 : 0666));
    if (fd.get() < 0 && errno != EEXIST) return false;
  }
  if (fd.get() < 0) return false;
  bool ok = true;
  if (old) {
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
      (void)!::fchown(fd.get(), old->st_uid, old->st_gid);  // only root can, and then should
    ok = ::fchmod(fd.get(), old->st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd.get(), content) && ::fsync(fd.get()) == 0;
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

WriteLock::WriteLock(const std::string& path) : m_fd(OpenRetry((path + ".lock").c_str(), O_RDWR | O_CREAT, 0666)) {
  if (m_fd < 0) return;
  int rc;
  do rc = ::flock(m_fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  m_locked = rc == 0;
}

WriteLock::~WriteLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

}  // namespace win32::profile
