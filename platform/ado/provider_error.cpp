/*
 * Maps SQLite result codes to the HRESULT each failure leaves with; compile errors are first
 * sorted by message text, and other codes take the general mapping.
 */
#include "platform/ado/provider_error.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/ado/ado.h"

namespace ado::detail {

void Raise(HRESULT hr, const std::string& description) { _com_issue_errorex(hr, description); }

void RaiseEngine(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The low byte is the primary code: 2067 (unique constraint) gives 19, SQLITE_CONSTRAINT.
  switch (rc & 0xFF) {
    case SQLITE_NOMEM:
      Raise(E_OUTOFMEMORY, message);
    case SQLITE_CONSTRAINT:
      Raise(DB_E_INTEGRITYVIOLATION, message);
    default:
      Raise(E_FAIL, message);
  }
}

void RaisePrepare(sqlite3* db, int rc) {
  if ((rc & 0xFF) == SQLITE_ERROR) {
    const char* message = sqlite3_errmsg(db);
    Raise(std::strstr(message, "no such table") ? DB_E_NOTABLE : DB_E_ERRORSINCOMMAND, message);
  }
  RaiseEngine(db, rc);
}

}  // namespace ado::detail
