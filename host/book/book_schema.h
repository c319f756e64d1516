// The account-book schema (tables and indexes), embedded from schema.sql at build time.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace book {

// The text of schema.sql.
std::string_view SchemaSql();

// Creates the tables and indexes in an open database that has none of them yet. Adds no rows:
// the System rows that make the file an account book are the writer's (see book_generator.h).
// False with `error` set (when given) if SQLite refuses a statement.
bool ApplySchema(sqlite3* db, std::string* error);

}  // namespace book
