/*
 * Compiles SQL into a Statement that owns its handle, so callers need no cleanup on any path,
 * raised errors included.
 */
#include "platform/ado/statement.h"

#include <sqlite3.h>

#include <climits>

#include "platform/ado/provider_error.h"
#include "platform/com/com_error.h"

namespace ado::detail {

void FinalizeStatement::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

Statement Prepare(sqlite3* db, std::string_view sql, std::string_view* rest) {
  // The engine takes the length as an int.
  if (sql.size() > INT_MAX) Raise(E_OUTOFMEMORY, "the command text is too long");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  Statement statement(raw);
  if (rc != SQLITE_OK) RaisePrepare(db, rc);
  // The tail points into sql, so rest is valid only while the caller's text lives.
  if (rest) *rest = tail ? sql.substr(static_cast<size_t>(tail - sql.data())) : std::string_view{};
  return statement;
}

}  // namespace ado::detail
