/*
 * Turns libpq's failures into raised provider errors. RaiseResult reads the SQLSTATE and primary
 * message from a result and maps the state through ResultCodeFor; when either is missing it hands
 * over to RaiseConnection, which uses the connection's message and E_FAIL.
 */
#include "platform/ado/pg/pg_error.h"

#include <libpq-fe.h>

#include <string>

#include "platform/ado/ado.h"
#include "platform/ado/provider_error.h"

namespace ado::pg {
namespace {

// libpq's messages end with a line break.
std::string Trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

HRESULT ResultCodeFor(std::string_view state) {
  if (state.size() != 5) return E_FAIL;
  // The exact codes must precede the test for class "42", which would otherwise catch them. 42703
  // matches neither and becomes DB_E_ERRORSINCOMMAND.
  if (state == "42P01") return DB_E_NOTABLE;
  if (state == "42501") return E_FAIL;  // no right to the object: not a fault of the text
  if (state.substr(0, 2) == "42") return DB_E_ERRORSINCOMMAND;
  if (state.substr(0, 2) == "23") return DB_E_INTEGRITYVIOLATION;
  if (state == "22P02" || state == "22007" || state == "22008") return DISP_E_TYPEMISMATCH;
  if (state == "22003") return DISP_E_OVERFLOW;
  if (state == "53200") return E_OUTOFMEMORY;
  return E_FAIL;
}

void RaiseResult(pg_conn* conn, const pg_result* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  // RaiseConnection does not return, so both pointers are set on the next line.
  if (!state || !primary) RaiseConnection(conn, "");
  ado::detail::Raise(ResultCodeFor(state), Trimmed(primary));
}

void RaiseConnection(pg_conn* conn, std::string_view what) {
  // libpq gives a null connection when it cannot allocate one, hence the text for that case.
  std::string message = Trimmed(conn ? PQerrorMessage(conn) : "out of memory");
  if (message.empty()) message = "the connection to the server failed";
  ado::detail::Raise(E_FAIL, what.empty() ? message : std::string(what) + ": " + message);
}

}  // namespace ado::pg
