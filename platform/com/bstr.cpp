/*
 * Keeps text as UTF-8 and converts to code page 936 only when the narrow form is read, caching
 * that result until an append clears the flag.
 */
#include "platform/com/bstr.h"

#include "platform/com/com_error.h"
#include "platform/com/text_errors.h"
#include "platform/win32/codepage.h"

_bstr_t::_bstr_t(const char* gbk) {
  if (!gbk || !*gbk) return;
  DWORD error = 0;
  if (!win32::GbkToUtf8(gbk, m_utf8, error)) com::IssueTextError(error);
}

_bstr_t _bstr_t::FromUtf8(std::string utf8) {
  _bstr_t b;
  b.m_utf8 = std::move(utf8);
  return b;
}

_bstr_t::operator const char*() const {
  if (!m_gbkValid) {
    DWORD error = 0;
    if (!win32::Utf8ToGbkLossy(m_utf8, m_gbk, error)) com::IssueTextError(error);
    m_gbkValid = true;
  }
  return m_gbk.c_str();
}

unsigned int _bstr_t::length() const {
  unsigned int n = 0;
  // Continuation bytes (10xxxxxx) are skipped, so the three bytes E4 B8 AD count as one character.
  for (unsigned char c : m_utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
  m_utf8 += other.m_utf8;
  m_gbkValid = false;
  return *this;
}
