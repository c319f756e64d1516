// Which provider a connection string names, and what libpq is given for it.
#include "platform/ado/pg/pg_connection_string.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ado/ado.h"

namespace {

using ado::pg::ConnectionParameters;
using ado::pg::NamesPostgreSql;
using Parameters = std::vector<std::pair<std::string, std::string>>;

// The provider counts only as a key of its own, with case and blanks around key and value ignored.
// The same text inside another key's value, as in the Data Source path, does not match.
TEST(PgConnectionStringTest, TheProviderKeyChoosesTheServer) {
  EXPECT_TRUE(NamesPostgreSql("Provider=PostgreSQL;Host=db"));
  EXPECT_TRUE(NamesPostgreSql(" provider = postgresql "));
  EXPECT_FALSE(NamesPostgreSql("/books/shop.db"));
  EXPECT_FALSE(NamesPostgreSql("Data Source=/books/Provider=PostgreSQL.db"));
  EXPECT_FALSE(NamesPostgreSql("Provider=SQLite;Data Source=a.db"));
}

// The vectors are compared in order, so these cases fix the sequence of the parameters too.
// Provider itself yields none, and either kind of quote keeps a semicolon inside a value.
TEST(PgConnectionStringTest, KeysBecomeLibpqParameters) {
  EXPECT_EQ(ConnectionParameters("Provider=PostgreSQL;Server=db.shop;Port=5433;Initial Catalog='my;book';User ID=clerk"),
            (Parameters{{"host", "db.shop"}, {"port", "5433"}, {"dbname", "my;book"}, {"user", "clerk"}}));
  EXPECT_EQ(ConnectionParameters("Provider=PostgreSQL;Database=a;Host=;Database=b;Connect Timeout=3"),
            (Parameters{{"dbname", "b"}, {"connect_timeout", "3"}}))
      << "an empty value leaves libpq's default; a later key wins";
  EXPECT_EQ(ConnectionParameters("Provider=PostgreSQL;SSL Mode=verify-full;SSL Root Cert=\"/etc/shop/ca; 1.crt\""),
            (Parameters{{"sslmode", "verify-full"}, {"sslrootcert", "/etc/shop/ca; 1.crt"}}));
}

TEST(PgConnectionStringTest, APasswordOrAnUnknownKeyIsRefused) {
  for (const char* s : {"Provider=PostgreSQL;Password=secret", "Provider=PostgreSQL;PWD=x", "Provider=PostgreSQL;Hots=db"}) {
    try {
      ConnectionParameters(s);
      // Reached only when nothing was thrown. The misspelt Hots must be refused too, since
      // dropping it would quietly connect to libpq's default host.
      ADD_FAILURE() << s;
    } catch (const _com_error& e) {
      EXPECT_EQ(static_cast<DWORD>(e.Error()), static_cast<DWORD>(AdoError(adErrInvalidArgument))) << s;
      // Bears on the first string alone: the refusal must not repeat the password.
      EXPECT_THAT(e.Description().Utf8(), ::testing::Not(::testing::HasSubstr("secret")));
    }
  }
}

}  // namespace
