/*
 * Throws failures as _com_error and words a code only when ErrorMessage is first called, keeping
 * the text in the object so the returned pointer outlives the call.
 */
#include "platform/com/com_error.h"

#include <cstdio>

#include "platform/com/text_errors.h"
#include "platform/win32/system_message.h"

const char* _com_error::ErrorMessage() const {
  if (m_message.empty()) {
    const auto code = static_cast<DWORD>(m_hr);
    if (!win32::SystemMessageText(code, m_message)) {
      char text[64];
      // The lower bound is exclusive, so numbering starts at 1: 0x80040201 gives "IDispatch error
      // #1".
      if (code > 0x80040200u && code <= 0x8004FFFFu)
        std::snprintf(text, sizeof text, "IDispatch error #%d", static_cast<int>(code - 0x80040200u));
      else
        std::snprintf(text, sizeof text, "Unknown error 0x%0lX", static_cast<unsigned long>(code));
      m_message = text;
    } else {
      if (!m_message.empty() && m_message.back() == '\n') {
        m_message.pop_back();
        if (!m_message.empty() && m_message.back() == '\r') m_message.pop_back();
      }
    }
  }
  return m_message.c_str();
}

void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

void _com_issue_errorex(HRESULT hr, const std::string& descriptionUtf8) {
  throw _com_error(hr, _bstr_t::FromUtf8(descriptionUtf8));
}

namespace com {
void IssueTextError(DWORD win32Error) {
  // This throws, so only other codes reach the wrapping below, which would have turned 8 into
  // 0x80070008 instead of E_OUTOFMEMORY.
  if (win32Error == ERROR_NOT_ENOUGH_MEMORY) _com_issue_error(E_OUTOFMEMORY);
  _com_issue_error(HRESULT_FROM_WIN32(win32Error));
}
}  // namespace com
