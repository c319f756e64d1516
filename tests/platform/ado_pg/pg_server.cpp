/*
 * Creates and drops throwaway databases and roles on the test server and runs fixture SQL through
 * raw libpq. Connect and Run turn libpq errors into exceptions; the constructors and destructors
 * of databases and roles catch them and record a test failure instead. A name is stored only once
 * its object exists, so an empty one means there is nothing to drop. Exec and Query of a database
 * connect anew for each call, while HeldConnection keeps its session, and with it any open
 * transaction and locks.
 */
#include "tests/platform/ado_pg/pg_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/ado/pg/pg_connection_string.h"

namespace kvtest {
namespace {

// libpq wants PQfinish for a failed connection too, so the pointer gets its owner before the
// status is checked.
struct Finish {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct Clear {
  void operator()(PGresult* r) const { PQclear(r); }
};

std::unique_ptr<PGconn, Finish> Connect(const std::string& connectionString) {
  // Must stay alive until the connect call: keys and values only point into its strings.
  const auto parameters = ado::pg::ConnectionParameters(connectionString);
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : parameters) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back("client_encoding");
  values.push_back("UTF8");
  // libpq finds the end of both arrays by a null key.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The 0 keeps libpq from expanding dbname as a connection string of its own.
  std::unique_ptr<PGconn, Finish> conn(PQconnectdbParams(keys.data(), values.data(), 0));
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot connect to the test server: " + std::string(PQerrorMessage(conn.get())));
  return conn;
}

std::unique_ptr<PGresult, Clear> Run(PGconn* conn, const std::string& sql) {
  // PQexec accepts several statements, stops at the first error and returns only the last result.
  std::unique_ptr<PGresult, Clear> result(PQexec(conn, sql.c_str()));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error("fixture SQL failed: " + std::string(PQerrorMessage(conn)) + " in: " + sql);
  return result;
}

std::string FirstValue(PGconn* conn, const std::string& sql) {
  auto result = Run(conn, sql);
  // The row check comes first, because PQgetisnull also reports null for a row that does not
  // exist. PQgetvalue gives an empty string for NULL, hence the second check.
  if (PQntuples(result.get()) == 0) return "<none>";
  if (PQgetisnull(result.get(), 0, 0)) return "<null>";
  return PQgetvalue(result.get(), 0, 0);
}

}  // namespace

std::optional<std::string> ServerConnectionString() {
  const char* given = std::getenv("KV_PG_CONNECTION");
  if (!given || !*given) return std::nullopt;
  return std::string(given);
}

bool SkipWithoutServer() {
  const char* skip = std::getenv("KV_PG_SKIP");
  return skip && std::string(skip) == "1";
}

ServerDatabase::ServerDatabase() {
  const auto server = ServerConnectionString();
  if (!server) return;
  static std::atomic<int> counter{0};
  std::random_device random;
  const std::string name = "kvt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                           std::to_string(random() % 1000000);
  try {
    auto conn = Connect(*server);
    // template0 is the template that allows another encoding and locale than the server's own.
    // Locale C makes default text ordering independent of the machine.
    Run(conn.get(), "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
    m_name = name;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

ServerDatabase::~ServerDatabase() {
  if (m_name.empty()) return;
  try {
    auto conn = Connect(*ServerConnectionString());
    // Runs from the server's own connection string, as a session cannot drop the database it is
    // connected to.
    Run(conn.get(), "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

ServerRole::ServerRole() {
  const auto server = ServerConnectionString();
  if (!server) return;
  static std::atomic<int> counter{0};
  const std::string name = "kvclerk_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  try {
    Run(Connect(*server).get(), "CREATE ROLE " + name + " LOGIN");
    m_name = name;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

ServerRole::~ServerRole() {
  if (m_name.empty()) return;
  try {
    // PostgreSQL refuses this while the role still holds grants in a database, so those databases
    // must be gone first.
    Run(Connect(*ServerConnectionString()).get(), "DROP ROLE IF EXISTS " + m_name);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

// Database is appended last because a later key wins over one already in the server's string.
std::string ServerDatabase::connectionString() const { return *ServerConnectionString() + ";Database=" + m_name; }

void ExecOn(const std::string& connectionString, const std::string& sql) {
  auto conn = Connect(connectionString);
  Run(conn.get(), sql);
}

void ServerDatabase::Exec(const std::string& sql) const { ExecOn(connectionString(), sql); }

std::string ServerDatabase::Query(const std::string& sql) const {
  auto conn = Connect(connectionString());
  return FirstValue(conn.get(), sql);
}

// If Connect throws, the destructor does not run; otherwise release() hands the connection to
// m_conn, which the destructor closes.
HeldConnection::HeldConnection(const std::string& connectionString) : m_conn(Connect(connectionString).release()) {}

HeldConnection::~HeldConnection() { PQfinish(m_conn); }

void HeldConnection::Exec(const std::string& sql) { Run(m_conn, sql); }

std::string HeldConnection::Query(const std::string& sql) { return FirstValue(m_conn, sql); }

}  // namespace kvtest
