// Account books on a PostgreSQL server: an existing SQLite book copied into a server database,
// and the demo and scale books written there (made as SQLite books in a temporary folder by the
// same generators, then copied, so both kinds hold the same rows).
#pragma once

#include <string>

#include "host/book/progress.h"

namespace book {

// What a copy moved, and the check of it: rows per table and a checksum of all rows, read back
// from the server after the commit and computed the same way from the values sent.
struct ServerCopyReport {
  long long systemRows = 0, purviewRows = 0, sortRows = 0, goodsRows = 0;
  std::string checksum;  // 16 hexadecimal digits; the same on both sides
};

// Copies every table and row of the book at `sqlitePath` into the server database named by
// `connectionString` ("Provider=PostgreSQL;Host=...;Database=..."; see the data layer), which must
// hold no book yet: the server schema (schema_pg.sql), the rows, the indexes, what
// pg_schema_mend.h adds, and the planner's statistics, in one transaction. Then the rows are
// counted and summed up again on the server and compared with what was sent. False with `error`
// set on any failure or difference; a failed copy leaves the database as it was. `progress`
// hears of the rows sent per table, the index build and the check.
bool CopyBookToServer(const std::string& sqlitePath, const std::string& connectionString, ServerCopyReport* report,
                      std::string* error, const Progress& progress = {});

bool CreateDemoServerBook(const std::string& connectionString, ServerCopyReport* report, std::string* error);
bool CreateScaleServerBook(const std::string& connectionString, int categories, int goods, ServerCopyReport* report,
                           std::string* error, const Progress& progress = {});

// Gives the clerk role `role` what the module and the host need of the book in the database of
// `connectionString`, and nothing else: SELECT, INSERT, UPDATE and DELETE on its four tables and
// USAGE on the sequences of their keys. Run by the owner of the book; false with `error` set when
// the database holds no book, the role does not exist or the grant is refused.
bool GrantClerk(const std::string& connectionString, const std::string& role, std::string* error);

// The server schema: the text of schema_pg.sql.
std::string_view ServerSchemaSql();

}  // namespace book
