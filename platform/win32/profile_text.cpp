#include "platform/win32/profile_text.h"

#include <vector>

#include "platform/win32/codepage.h"

namespace win32::profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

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

}  // namespace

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

}  // namespace win32::profile
