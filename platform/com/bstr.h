// _bstr_t: the platform's wide text string.
// Unlike Windows, the text is kept as UTF-8, the encoding of every edge we meet (SQLite,
// Qt), instead of UTF-16; the narrow form is code page 936 as on Windows.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

class _bstr_t {
 public:
  _bstr_t() = default;
  // From code page 936 text; raises _com_error when the bytes are no valid GBK text.
  _bstr_t(const char* gbk);  // NOLINT: implicit as in the Windows COM support
  _bstr_t(const std::string& gbk) : _bstr_t(gbk.c_str()) {}

  static _bstr_t FromUtf8(std::string utf8);
  const std::string& Utf8() const { return m_utf8; }

  // Code page 936 form, narrowed as the platform narrows: each character GBK lacks becomes "?"
  // (this is how text is read out of a book; it raises only for lack of memory).
  // The pointer stays valid until the string changes or goes away.
  operator const char*() const;  // NOLINT
  unsigned int length() const;   // characters (Unicode code points)
  bool empty() const { return m_utf8.empty(); }

  _bstr_t& operator+=(const _bstr_t& other);
  bool operator==(const _bstr_t& other) const { return m_utf8 == other.m_utf8; }

 private:
  std::string m_utf8;
  mutable std::string m_gbk;
  mutable bool m_gbkValid = false;
};
