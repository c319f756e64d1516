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

// Writes the planner statistics (sqlite_stat1) of a book of the size the module is built for:
// 1,000,000 goods in 20,000 categories. They describe that shape, not the rows at hand, so that
// the engine chooses for a new small book the plans it needs once the book has grown (on a small
// book every plan is fast); a branch of the category tree is then found by its code prefix first.
// Call after the indexes exist. False with `error` set (when given) on failure.
bool ApplyPlannerStatistics(sqlite3* db, std::string* error);

// What a mend of a book (a file's or a server's) did.
enum class MendResult {
  Current,  // the book had everything already
  Mended,   // it was brought up to date
  NoBook,   // the database holds no book: nothing was done
  Refused,  // no connection or file, or it may not be changed (read-only, locked): nothing was changed
};
// Brings the indexes of the book file at `path` to the schema's definitions, in one transaction,
// waiting up to `busyMs` for writers on the book, with the planner statistics a new book has
// (ApplyPlannerStatistics) when an index was built again or has none; tables and rows stay as
// they are. A book an older version wrote gains what the goods list reads its ids from. `error`
// (may be null) tells why when Refused.
MendResult MendBookIndexes(const std::string& path, int busyMs, std::string* error);

}  // namespace book
