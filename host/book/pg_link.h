// A plain libpq connection of the book tools (copying, granting), opened from a connection string
// of the data layer. Failures throw std::runtime_error with the server's message.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/com/com_error.h"

namespace book {

[[noreturn]] inline void Fail(const std::string& what) { throw std::runtime_error(what); }

// Runs `body`; false with `error` set to the message of what it threw.
template <class Body>
bool Reported(std::string* error, Body&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (const _com_error& e) {
    if (error) *error = e.Description().Utf8();
  }
  return false;
}

struct Server {
  explicit Server(const std::string& connectionString);
  ~Server() { PQfinish(conn); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
  // Runs `sql`; on failure the message names `what` (the statement's head when empty), not the
  // whole text.
  Result Exec(const std::string& sql, const std::string& what = "");
  // The first field of the first row, "" without a row.
  std::string Value(const std::string& sql);

  PGconn* conn = nullptr;
};

}  // namespace book
