/*
 * Opens the libpq connection and runs statements on it, turning failures into exceptions.
 */
#include "host/book/pg_link.h"

#include <vector>

#include "platform/ado/pg/pg_connection_string.h"

namespace book {

Server::Server(const std::string& connectionString) {
  // `keys` and `values` only point into these strings, so `parameters` must outlive the connect
  // call.
  const auto parameters = ado::pg::ConnectionParameters(connectionString);
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : parameters) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.insert(keys.end(), {"client_encoding", "options", nullptr});
  values.insert(values.end(), {"UTF8", "-c standard_conforming_strings=on", nullptr});
  conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    // The destructor does not run when a constructor throws, so the connection is freed here,
    // after its message is copied.
    const std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    Fail("cannot connect to the server: " + message);
  }
}

Server::Result Server::Exec(const std::string& sql, const std::string& what) {
  Result r(PQexec(conn, sql.c_str()), &PQclear);
  const ExecStatusType status = PQresultStatus(r.get());
  // COPY's status counts as a failure here, so CopyTable calls PQexec itself.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    Fail((what.empty() ? sql.substr(0, 80) : what) + ": " + PQerrorMessage(conn));
  return r;
}

std::string Server::Value(const std::string& sql) {
  Result r = Exec(sql);
  // SQL NULL also gives "".
  return PQntuples(r.get()) ? PQgetvalue(r.get(), 0, 0) : "";
}

}  // namespace book
