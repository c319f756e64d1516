// _com_error: a failed COM or data-access call, its result code and the provider's description.
#pragma once

#include <string>

#include "platform/com/bstr.h"
#include "platform/win32/types.h"

class _com_error {
 public:
  explicit _com_error(HRESULT hr, _bstr_t description = {}) : m_hr(hr), m_description(std::move(description)) {}

  HRESULT Error() const { return m_hr; }
  // The provider's description; empty when it gave none.
  const _bstr_t& Description() const { return m_description; }
  // The text for the code (code page 936): the system message without its trailing line break,
  // or "IDispatch error #%d" for codes above 0x80040200 up to 0x8004FFFF, or "Unknown error 0x%0lX".
  const char* ErrorMessage() const;

 private:
  HRESULT m_hr;
  _bstr_t m_description;
  mutable std::string m_message;
};

[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, const std::string& descriptionUtf8);
