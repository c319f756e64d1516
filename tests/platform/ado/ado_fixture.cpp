/*
 * Runs SQL on an SQLite file without going through the data layer under test. Both functions open
 * a connection of their own through RawDb, whose destructor closes it when the call ends. Because
 * of that, a test sees through them only what other connections have committed.
 */
#include "tests/platform/ado/ado_fixture.h"

#include <sqlite3.h>

#include <stdexcept>

namespace adotest {
namespace {

struct RawDb {
  explicit RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
  }
  ~RawDb() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

}  // namespace

void ExecSql(const std::string& path, const std::string& sql) {
  RawDb raw(path);
  char* error = nullptr;
  if (sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("fixture SQL failed: " + message);
  }
}

std::string QueryQuoted(const std::string& path, const std::string& sql) {
  RawDb raw(path);
  sqlite3_stmt* statement = nullptr;
  // The inner parentheses make the query a scalar subquery. When it finds no row its value is
  // NULL, which quote() turns into the text NULL, so the statement still yields one row.
  if (sqlite3_prepare_v2(raw.db, ("SELECT quote((" + sql + "))").c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("fixture query failed: ") + sqlite3_errmsg(raw.db));
  std::string result = "?";
  if (sqlite3_step(statement) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return result;
}

}  // namespace adotest
