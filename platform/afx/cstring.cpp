/*
 * Text operations on GBK bytes held in one std::string, m_s. Searching, character replacement and
 * letter-case changes walk the text from its first byte with CharWidth, because only such a walk
 * tells a trail byte from a single-byte character. The cutting and inserting methods clamp
 * positions first, since std::string throws on a position past its end. Conversions from and to
 * UTF-8 go through the win32 helpers, and a failure there is passed to com::IssueTextError.
 */
#include "platform/afx/cstring.h"

#include <cstdarg>
#include <cstring>

#include "platform/com/text_errors.h"
#include "platform/win32/codepage.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLead(char c) { return win32::IsGbkLeadByte(static_cast<unsigned char>(c)); }

// Byte width of the character at `i`: 2 for a lead byte with its trail, else 1.
size_t CharWidth(const std::string& s, size_t i) { return IsLead(s[i]) && i + 1 < s.size() ? 2 : 1; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CString CString::FromUtf8(std::string_view utf8) {
  CString s;
  DWORD error = 0;
  if (!win32::Utf8ToGbk(utf8, s.m_s, error)) com::IssueTextError(error);
  return s;
}

CString CString::FromUtf8Lossy(std::string_view utf8) {
  CString s;
  DWORD error = 0;
  if (!win32::Utf8ToGbkLossy(utf8, s.m_s, error)) com::IssueTextError(error);
  return s;
}

std::string CString::ToUtf8() const {
  std::string out;
  DWORD error = 0;
  if (!win32::GbkToUtf8(m_s, out, error)) com::IssueTextError(error);
  return out;
}

CString CString::Left(int count) const {
  return CString(m_s.substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// first is clamped before count, so the remaining length is never negative, and first + count,
// which could overflow, is never computed. On a length of 5, Mid(3, 100) becomes first 3 and count
// 2.
CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

// strchr also finds the terminator, so a NUL byte in the text is tested apart and stops the trim.
// A lead byte stops it too; otherwise half of a two-byte character listed in chars could be cut
// off.
CString& CString::TrimLeft(const char* chars) {
  size_t i = 0;
  while (i < m_s.size() && !IsLead(m_s[i]) && std::strchr(chars, m_s[i]) && m_s[i]) ++i;
  m_s.erase(0, i);
  return *this;
}

// Trailing characters are found by walking forward, so a trail byte is never taken for a space.
CString& CString::TrimRight() {
  // keep is the end of the last character that stays: for "a b  " it becomes 1, then 3, and the
  // erase leaves "a b". Text of blanks alone keeps 0 bytes.
  size_t keep = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 2 || !IsSpace(m_s[i])) keep = i + w;
    i += w;
  }
  m_s.erase(keep);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  size_t keep = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 2 || !std::strchr(chars, m_s[i])) keep = i + w;
    i += w;
  }
  m_s.erase(keep);
  return *this;
}

// Two-byte characters are copied whole, so a trail byte equal to c, such as 0x5C for a backslash,
// stays.
int CString::Remove(char c) {
  std::string out;
  out.reserve(m_s.size());
  int removed = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 1 && m_s[i] == c) ++removed;
    else out.append(m_s, i, w);
    i += w;
  }
  m_s.swap(out);
  return removed;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 1 && m_s[i] == from) {
      m_s[i] = to;
      ++n;
    }
    i += w;
  }
  return n;
}

// m_s is untouched until the swap, so from and to may point into it. Inserted text is not searched
// again: replacing "a" by "aa" in "aa" gives "aaaa" and returns 2.
int CString::Replace(const char* from, const char* to) {
  // An empty pattern would match at every position without moving i forward, and the loop would
  // not end.
  if (!from || !*from) return 0;
  const std::string_view f(from), t(to ? to : "");
  std::string out;
  int n = 0;
  for (size_t i = 0; i < m_s.size();) {
    if (m_s.compare(i, f.size(), f) == 0) {
      out.append(t);
      i += f.size();
      ++n;
    } else {
      const size_t w = CharWidth(m_s, i);
      out.append(m_s, i, w);
      i += w;
    }
  }
  if (n) m_s.swap(out);
  return n;
}

int CString::Insert(int index, char c) {
  m_s.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  m_s.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), s ? s : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  index = Clamp(index, 0, GetLength());
  count = Clamp(count, 0, GetLength() - index);
  m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::MakeLower() {
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 1 && IsAsciiUpper(m_s[i])) m_s[i] = static_cast<char>(m_s[i] - 'A' + 'a');
    i += w;
  }
  return *this;
}

CString& CString::MakeUpper() {
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 1 && IsAsciiLower(m_s[i])) m_s[i] = static_cast<char>(m_s[i] - 'a' + 'A');
    i += w;
  }
  return *this;
}

// Characters are placed from the back of out, each with its bytes in order. For "a", a two-byte
// character and "b", o goes 4, 3, 1, 0.
CString& CString::MakeReverse() {
  std::string out(m_s.size(), '\0');
  size_t o = m_s.size();
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    o -= w;
    out.replace(o, w, m_s, i, w);
    i += w;
  }
  m_s.swap(out);
  return *this;
}

int CString::Find(char c, int start) const {
  char s[2] = {c, '\0'};
  return Find(s, start);
}

// The walk begins at byte 0 whatever start is, since start may lie inside a two-byte character;
// matching then begins at the next boundary. An empty needle is found at start itself.
int CString::Find(const char* s, int start) const {
  if (!s || start < 0 || start > GetLength()) return -1;
  const std::string_view needle(s);
  if (needle.empty()) return start;
  // Only matches that begin on a character boundary count.
  for (size_t i = 0; i < m_s.size();) {
    if (i >= static_cast<size_t>(start) && m_s.compare(i, needle.size(), needle) == 0) return static_cast<int>(i);
    i += CharWidth(m_s, i);
  }
  return -1;
}

int CString::ReverseFind(char c) const {
  int found = -1;
  for (size_t i = 0; i < m_s.size();) {
    const size_t w = CharWidth(m_s, i);
    if (w == 1 && m_s[i] == c) found = static_cast<int>(i);
    i += w;
  }
  return found;
}

int CString::Compare(const char* s) const {
  const int r = std::strcmp(m_s.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
  CString a(*this), b(s);
  a.MakeLower();
  b.MakeLower();
  return a.Compare(b);
}

// Growing pads with NUL bytes, so ReleaseBuffer() finds the end of what was written: GetBuffer(10)
// on "abc", filled with "hello", gives length 5.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::strlen(m_s.c_str()));
  m_s.resize(static_cast<size_t>(Clamp(newLength, 0, GetLength())));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void CString::FormatTo(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf uses up args, so the second pass needs its own copy, which each return path must
  // end.
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the terminator: 255 bytes still fit in small, while 256 need the second pass,
  // whose extra byte for the terminator is cut off afterwards.
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), static_cast<size_t>(n) + 1, format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
}
#pragma GCC diagnostic pop
