// Raising the provider's errors: every failure leaves the data layer as _com_error.
#pragma once

#include <new>
#include <string>

#include "platform/win32/types.h"

struct sqlite3;

namespace ado::detail {

// Raises `hr` with a UTF-8 description.
[[noreturn]] void Raise(HRESULT hr, const std::string& description);
// Raises for a failed engine call with the engine's message: E_OUTOFMEMORY for lack of memory,
// DB_E_INTEGRITYVIOLATION for a refused constraint, E_FAIL for everything else.
[[noreturn]] void RaiseEngine(sqlite3* db, int rc);
// Raises for a statement that did not compile: DB_E_NOTABLE when a table is missing,
// DB_E_ERRORSINCOMMAND for other faults of the text, else as RaiseEngine.
[[noreturn]] void RaisePrepare(sqlite3* db, int rc);

// Runs `body`; lack of memory anywhere in it leaves as _com_error E_OUTOFMEMORY, like every other
// failure of the data layer.
template <class F>
decltype(auto) Guarded(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    Raise(E_OUTOFMEMORY, "Not enough memory.");
  }
}

}  // namespace ado::detail
