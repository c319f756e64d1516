#include "host/book/book_schema.h"

#include <sqlite3.h>

namespace book {

bool ApplySchema(sqlite3* db, std::string* error) {
  const std::string text(SchemaSql());
  char* message = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = std::string("schema: ") + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

}  // namespace book
