// What a data-layer call raised, for tests that expect a _com_error.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/com/com_error.h"

namespace kvtest {

// The _com_error that `body` raised; a test failure when it raised none.
template <class F>
std::optional<_com_error> Raised(F&& body) {
  try {
    body();
  } catch (const _com_error& e) {
    return e;
  }
  ADD_FAILURE() << "no _com_error was raised";
  return std::nullopt;
}

inline DWORD Code(const std::optional<_com_error>& e) { return e ? static_cast<DWORD>(e->Error()) : 0; }
inline std::string Description(const std::optional<_com_error>& e) { return e ? e->Description().Utf8() : ""; }

}  // namespace kvtest
