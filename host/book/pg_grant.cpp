/*
 * Gives one role its rights on an existing book. The role's name is quoted first, then the tables
 * are checked and their sequences looked up, and only then are the grants run in one transaction.
 * A failure at any step throws, and Reported turns that into false with `error` set.
 */
#include <string>

#include "host/book/pg_book.h"
#include "host/book/pg_link.h"

namespace book {
namespace {

// The role's name as an identifier of the server, quoted by libpq: any text names a role and
// none is read as SQL.
std::string RoleIdentifier(Server& server, const std::string& role) {
  if (role.empty()) Fail("no role named");
  char* quoted = PQescapeIdentifier(server.conn, role.data(), role.size());
  if (!quoted) Fail("the role's name cannot be quoted: " + std::string(PQerrorMessage(server.conn)));
  // libpq allocated the quoted text, so it is copied before being freed; a role a"b comes back as
  // "a""b", quotes included.
  std::string identifier = quoted;
  PQfreemem(quoted);
  return identifier;
}

constexpr const char* kBookTables = "'System', 'Purview', 'Sort', 'Goods'";

}  // namespace

bool GrantClerk(const std::string& connectionString, const std::string& role, std::string* error) {
  return Reported(error, [&] {
    Server server(connectionString);
    const std::string clerk = RoleIdentifier(server, role);
    // Fewer than four of the tables counts as no book, so a partial set is refused before any
    // grant.
    if (server.Value(std::string("SELECT count(*) FROM pg_class WHERE relkind = 'r'"
                                 " AND relnamespace = current_schema()::regnamespace AND relname IN (") +
                     kBookTables + ")") != "4")
      Fail("the database holds no book: write it first (kvbookgen demo|scale|copy)");
    // The sequences that give the tables' keys their next values.
    Server::Result sequences =
        server.Exec(std::string("SELECT s.oid::regclass::text FROM pg_class s"
                                " JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid"
                                "  AND d.refclassid = 'pg_class'::regclass"
                                " JOIN pg_class t ON t.oid = d.refobjid"
                                " WHERE s.relkind = 'S' AND t.relnamespace = current_schema()::regnamespace"
                                "   AND t.relname IN (") +
                    kBookTables + ") ORDER BY 1");
    // When a grant fails, the exception closes the connection with the transaction open, and the
    // server undoes the earlier grants.
    server.Exec("BEGIN");
    server.Exec("GRANT SELECT, INSERT, UPDATE, DELETE ON \"System\", \"Purview\", \"Sort\", \"Goods\" TO " + clerk,
                "granting the book's tables to " + clerk);
    // The regclass text is already quoted where needed, so it goes in as it is. Keys without a
    // sequence, as after DROP IDENTITY, add no row here.
    for (int i = 0; i < PQntuples(sequences.get()); ++i)
      server.Exec(std::string("GRANT USAGE ON SEQUENCE ") + PQgetvalue(sequences.get(), i, 0) + " TO " + clerk,
                  "granting the key sequences to " + clerk);
    server.Exec("COMMIT");
  });
}

}  // namespace book
