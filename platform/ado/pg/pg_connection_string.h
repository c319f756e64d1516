// The connection string of a book on a PostgreSQL server, and what libpq is given for it.
//   Provider=PostgreSQL;Host=<host or socket folder>;Port=<port>;Database=<name>;User=<role>
// Keys without regard to letter case or surrounding blanks, ";"-separated; a value may be quoted
// with " or ' (the quote written twice inside stands for one). "Server" is taken for "Host",
// "Initial Catalog" for "Database", "User ID" and "UID" for "User"; "Connect Timeout" (seconds),
// "SSL Mode" and "SSL Root Cert" (the file of the CA certificates that "SSL Mode=verify-full"
// checks the server's certificate against) pass to libpq. A key left out takes libpq's default (PGHOST, PGPORT,
// PGDATABASE, PGUSER, then the built-in ones); a key given twice takes its later value. A password is never part of the
// string: libpq takes it from PGPASSWORD or the user's password file (~/.pgpass or PGPASSFILE).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado::pg {

// True when the string names the provider "PostgreSQL" (without regard to case).
bool NamesPostgreSql(std::string_view connectionString);

// libpq's keywords and values for the string. Raises _com_error adErrInvalidArgument for a
// password key or an unknown key (a misspelt key must not silently connect elsewhere).
std::vector<std::pair<std::string, std::string>> ConnectionParameters(std::string_view connectionString);

}  // namespace ado::pg
