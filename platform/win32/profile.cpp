#include "platform/win32/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/codepage.h"

namespace {

// ---- Text of the file -------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares names, ASCII letters without case; the trail byte of a two-byte character is compared
// exactly, so two different characters never fold onto each other.
bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    if (IsLead(a[i]) && i + 1 < a.size()) {
      ++i;
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

// Position of the first `c` that is a character of its own, not the trail byte of a pair.
size_t FindChar(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    if (IsLead(s[i]) && i + 1 < s.size()) ++i;
  }
  return std::string_view::npos;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

enum class LineKind { Other, Section, Key };

struct Line {
  std::string_view raw;   // the whole line, with its line end if it has one
  std::string_view text;  // without the line end
  LineKind kind = LineKind::Other;
  std::string_view name;   // section name or key
  std::string_view value;  // trimmed, still quoted
  size_t valueStart = 0;   // offset in `text` where a replacement value goes
};

Line ParseLine(std::string_view raw) {
  Line line;
  line.raw = raw;
  std::string_view text = raw;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.text = text;
  std::string_view t = TrimLeft(text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    std::string_view inner = t.substr(1);
    line.kind = LineKind::Section;
    line.name = Trim(inner.substr(0, FindChar(inner, ']')));
    return line;
  }
  size_t eq = t.find('=');  // '=' is never a trail byte
  if (eq == std::string_view::npos) return line;
  line.kind = LineKind::Key;
  line.name = Trim(t.substr(0, eq));
  std::string_view after = TrimLeft(t.substr(eq + 1));
  line.value = Trim(after);
  line.valueStart = static_cast<size_t>(after.data() - text.data());
  return line;
}

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  while (!content.empty()) {
    size_t end = content.find('\n');
    size_t len = end == std::string_view::npos ? content.size() : end + 1;
    lines.push_back(ParseLine(content.substr(0, len)));
    content.remove_prefix(len);
  }
  return lines;
}

// The line end of the file's first line; LF for a file that has none.
std::string_view LineEndOf(std::string_view content) {
  size_t nl = content.find('\n');
  if (nl != std::string_view::npos && nl > 0 && content[nl - 1] == '\r') return "\r\n";
  return "\n";
}

bool EndsWithNewline(std::string_view s) { return !s.empty() && s.back() == '\n'; }

// Lines [begin, end) of the first section named `section`; begin is the header.
struct SectionRange {
  size_t begin = 0;
  size_t end = 0;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::Section || !NamesEqual(lines[i].name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, SectionRange range, std::string_view key) {
  for (size_t i = range.begin + 1; i < range.end; ++i)
    if (lines[i].kind == LineKind::Key && NamesEqual(lines[i].name, key)) return i;
  return std::nullopt;
}

std::optional<std::string> LookUp(std::string_view content, std::string_view section, std::string_view key) {
  std::vector<Line> lines = SplitLines(content);
  std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::nullopt;
  std::optional<size_t> at = FindKey(lines, *range, key);
  if (!at) return std::nullopt;
  return std::string(Unquote(lines[*at].value));
}

// The content after setting, deleting a key (value null) or deleting a section (key null);
// nullopt when nothing changes.
std::optional<std::string> Edit(std::string_view content, std::string_view section, const std::string_view* key,
                                const std::string_view* value) {
  std::vector<Line> lines = SplitLines(content);
  std::string_view eol = LineEndOf(content);
  std::optional<SectionRange> range = FindSection(lines, section);

  std::string out;
  out.reserve(content.size() + (key ? key->size() : 0) + (value ? value->size() : 0) + section.size() + 8);
  auto append = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) out += lines[i].raw;
  };
  auto appendKeyLine = [&] {
    out += *key;
    out += '=';
    out += *value;
    out += eol;
  };

  if (!range) {
    if (!key || !value) return std::nullopt;
    out.assign(content);
    if (!out.empty() && !EndsWithNewline(out)) out += eol;
    out += '[';
    out += section;
    out += ']';
    out += eol;
    appendKeyLine();
    return out;
  }
  if (!key) {
    append(0, range->begin);
    append(range->end, lines.size());
    return out;
  }
  std::optional<size_t> at = FindKey(lines, *range, *key);
  if (at) {
    if (!value) {
      append(0, *at);
      append(*at + 1, lines.size());
      return out;
    }
    const Line& line = lines[*at];
    std::string_view lineEnd = line.raw.substr(line.text.size());
    std::string replaced = std::string(line.text.substr(0, line.valueStart)).append(*value).append(lineEnd);
    if (replaced == line.raw) return std::nullopt;
    append(0, *at);
    out += replaced;
    append(*at + 1, lines.size());
    return out;
  }
  if (!value) return std::nullopt;
  // A new key goes after the section's last key line, so blank lines and comments that close the
  // section stay where they are.
  size_t after = range->begin;
  for (size_t i = range->begin + 1; i < range->end; ++i)
    if (lines[i].kind == LineKind::Key) after = i;
  append(0, after + 1);
  if (!EndsWithNewline(out)) out += eol;
  appendKeyLine();
  append(after + 1, lines.size());
  return out;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// True when the name reads back as the same section or key once written.
bool StorableSection(std::string_view s) { return !HasLineBreak(s) && FindChar(s, ']') == std::string_view::npos; }
bool StorableKey(std::string_view k) {
  return !HasLineBreak(k) && k.find('=') == std::string_view::npos && (k.empty() || (k.front() != ';' && k.front() != '['));
}

// ---- Files ------------------------------------------------------------------------------------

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

// Reads the whole file; returns 0 or the errno of the failure.
int ReadAll(const std::string& path, std::string& out, struct stat* info = nullptr) {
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

std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(static_cast<unsigned long>(now.tv_nsec));
}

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

// Holds an exclusive lock on "<path>.lock" for the scope of one read-modify-write.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) : fd_(OpenRetry((path + ".lock").c_str(), O_RDWR | O_CREAT, 0666)) {
    if (fd_.get() < 0) return;
    int rc;
    do rc = ::flock(fd_.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    locked_ = rc == 0;
  }
  bool locked() const { return locked_; }

 private:
  Fd fd_;
  bool locked_ = false;
};

}  // namespace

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
