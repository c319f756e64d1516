// The provider's errors for what the server reports: a result code for each SQLSTATE, with the
// server's message as the description.
#pragma once

#include <string_view>

#include "platform/win32/types.h"

struct pg_conn;
struct pg_result;

namespace ado::pg {

// DB_E_NOTABLE for a missing table, DB_E_ERRORSINCOMMAND for other faults of the text,
// DB_E_INTEGRITYVIOLATION for a refused constraint, DISP_E_TYPEMISMATCH for a text that is no
// value of the type, DISP_E_OVERFLOW for a number out of range, E_OUTOFMEMORY, else E_FAIL.
HRESULT ResultCodeFor(std::string_view sqlState);

// Raises for a failed statement: its SQLSTATE's code and the server's primary message (the
// connection's message when the result carries none, as for a lost connection).
[[noreturn]] void RaiseResult(pg_conn* conn, const pg_result* result);
// Raises E_FAIL with the connection's message (a refused or lost connection).
[[noreturn]] void RaiseConnection(pg_conn* conn, std::string_view what);

}  // namespace ado::pg
