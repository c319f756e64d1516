// A fresh database on the test server for one test, with raw libpq access for fixtures.
// The server is the one KV_PG_CONNECTION names (scripts/pg_cluster.sh starts a throwaway one and
// prints it; scripts/test.sh does so for the whole suite). Without it a test fails, unless
// KV_PG_SKIP=1 asks for the server's cases to be skipped: then they are, with a message.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

struct pg_conn;

namespace kvtest {

// The connection string of the test server; nullopt when none is given.
std::optional<std::string> ServerConnectionString();

// True when KV_PG_SKIP=1 asks to skip the server's cases when there is no server.
bool SkipWithoutServer();

// In a test or a fixture's SetUp: without a server, skips the test with a message when
// KV_PG_SKIP=1 asks for it, and fails it otherwise.
#define KV_REQUIRE_PG_SERVER()                                                                             \
  do {                                                                                                     \
    if (!::kvtest::ServerConnectionString()) {                                                             \
      if (::kvtest::SkipWithoutServer())                                                                   \
        GTEST_SKIP() << "no PostgreSQL server: KV_PG_CONNECTION is not set and KV_PG_SKIP=1 asks to skip"; \
      FAIL() << "no PostgreSQL server: set KV_PG_CONNECTION (scripts/pg_cluster.sh start DIR prints it), " \
                "or KV_PG_SKIP=1 to skip the server's cases";                                              \
    }                                                                                                      \
  } while (0)

// Runs SQL on a connection of its own to the database `connectionString` names; throws
// std::runtime_error with the server's message on an error.
void ExecOn(const std::string& connectionString, const std::string& sql);

class ServerDatabase {
 public:
  // Creates an empty database of a unique name; fails the test when that cannot be done.
  ServerDatabase();
  ~ServerDatabase();  // drops it, closing connections still open to it
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  bool ok() const { return !m_name.empty(); }
  const std::string& name() const { return m_name; }
  // "Provider=PostgreSQL;...;Database=<name>".
  std::string connectionString() const;

  // Runs SQL (several statements allowed) on a connection of its own; throws on an error.
  void Exec(const std::string& sql) const;
  // The first column of the first row as text: "<none>" without a row, "<null>" for NULL.
  std::string Query(const std::string& sql) const;

 private:
  std::string m_name;
};

// A connection that stays open, for a fixture that holds a lock while others work; raw libpq.
class HeldConnection {
 public:
  explicit HeldConnection(const std::string& connectionString);  // throws when it cannot connect
  ~HeldConnection();
  HeldConnection(const HeldConnection&) = delete;
  HeldConnection& operator=(const HeldConnection&) = delete;
  void Exec(const std::string& sql);  // throws on an error
  // The first column of the first row as text, "<none>" without a row; throws on an error.
  std::string Query(const std::string& sql);

 private:
  ::pg_conn* m_conn;
};

// A login role of the test server for one test (a clerk's role), dropped with the object. Declare
// it before the databases it is granted on, so that they are dropped first.
class ServerRole {
 public:
  ServerRole();
  ~ServerRole();
  ServerRole(const ServerRole&) = delete;
  ServerRole& operator=(const ServerRole&) = delete;

  const std::string& name() const { return m_name; }
  // The connection string of `db` with this role as its user.
  std::string connectionString(const ServerDatabase& db) const { return db.connectionString() + ";User=" + m_name; }

 private:
  std::string m_name;
};

}  // namespace kvtest
