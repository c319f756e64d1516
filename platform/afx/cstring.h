// CString: the framework's text string, holding code page 936 (GBK) bytes.
// Lengths, positions and cuts count bytes; searches and letter-case changes step over two-byte
// characters, so the trail byte of a Chinese character never matches an ASCII letter or digit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}  // NOLINT: implicit as in the Windows framework
  CString(const char* s, int length) : m_s(s, static_cast<size_t>(length)) {}
  CString(char c, int repeat = 1) : m_s(static_cast<size_t>(repeat), c) {}  // NOLINT
  CString(const std::string& s) : m_s(s) {}                                // NOLINT
  CString(std::string&& s) : m_s(std::move(s)) {}                          // NOLINT: one move, not two
  CString(std::string_view s) : m_s(s) {}                                  // NOLINT

  // Conversions at the edges; both raise _com_error for text that does not convert.
  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  // Narrowing of text read out of a book or a message: each character GBK lacks becomes "?";
  // raises only for lack of memory.
  static CString FromUtf8Lossy(std::string_view utf8);

  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
  char operator[](int i) const { return GetAt(i); }
  void SetAt(int i, char c) { m_s[static_cast<size_t>(i)] = c; }
  const char* GetString() const { return m_s.c_str(); }
  operator const char*() const { return m_s.c_str(); }  // NOLINT: LPCTSTR
  const std::string& str() const { return m_s; }
  std::string& str() { return m_s; }  // the bytes themselves, for a text filled in place

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;

  CString& Trim();
  CString& Trim(const char* chars);
  CString& TrimLeft();
  CString& TrimLeft(const char* chars);
  CString& TrimRight();
  CString& TrimRight(const char* chars);
  int Remove(char c);                              // returns the number removed
  int Replace(char from, char to);                 // returns the number replaced
  int Replace(const char* from, const char* to);   // returns the number replaced
  int Insert(int index, char c);                   // returns the new length
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);            // returns the new length
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();

  int Find(char c, int start = 0) const;           // -1 when absent
  int Find(const char* s, int start = 0) const;
  int ReverseFind(char c) const;
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  // printf-style formatting; CString arguments may be passed as they are.
  // The text is built apart, so the string itself may be one of the arguments.
  template <class... Args>
  void Format(const char* format, const Args&... args) {
    std::string out;
    FormatTo(out, format, Pass(args)...);
    m_s.swap(out);
  }
  template <class... Args>
  void AppendFormat(const char* format, const Args&... args) {
    std::string out;
    FormatTo(out, format, Pass(args)...);
    m_s += out;
  }

  // Direct buffer access: GetBuffer gives room for at least `minLength` bytes plus terminator;
  // ReleaseBuffer takes the length up to the terminator (or the given length).
  char* GetBuffer(int minLength = 0);
  void ReleaseBuffer(int newLength = -1);

  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  CString& operator+=(const char* s) { m_s += (s ? s : ""); return *this; }
  CString& operator+=(char c) { m_s += c; return *this; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
  friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

 private:
  template <class T>
  static decltype(auto) Pass(const T& v) {
    if constexpr (std::is_same_v<T, CString>) return v.GetString();
    else if constexpr (std::is_same_v<T, std::string>) return v.c_str();
    else return (v);
  }
  static void FormatTo(std::string& out, const char* format, ...);

  std::string m_s;
};

// A module text written as a UTF-8 literal in the source, converted to code page 936 once, at
// first use. Source files stay UTF-8 (compiling with a GBK execution character set breaks the
// standard library's <chrono>).
#define GBK(utf8Literal)                                               \
  ([]() -> const CString& {                                            \
    static const CString converted = CString::FromUtf8(utf8Literal);   \
    return converted;                                                  \
  }())
