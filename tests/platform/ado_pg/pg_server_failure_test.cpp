// A server that stops answering, ends a session or restarts: every wait is bounded, a connection
// found broken between statements is opened again, and a break inside a transaction takes the
// error path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_recordset.h"
#include "platform/ado/pg/pg_session.h"
#include "tests/platform/ado_pg/own_cluster.h"
#include "tests/platform/ado_pg/pg_server.h"
#include "tests/support/com_raised.h"

namespace {

using ado::pg::Recordset;
using ado::pg::Session;
using kvtest::Code;
using kvtest::Description;
using kvtest::Raised;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string One(Session& session, const std::string& sql) {
  Recordset r;
  EXPECT_TRUE(r.Open(session, sql, true)) << sql;
  // The temporary _bstr_t lives until the returned string has copied its characters.
  return static_cast<const char*>(static_cast<_bstr_t>(r.Read(0)));
}

// Asks through the session itself, so after a reconnect it gives the new backend's pid.
int BackendPid(Session& session) { return std::stoi(One(session, "SELECT pg_backend_pid()")); }

TEST(PgServerFailure, OpeningAStoppedServerGivesUpAtTheConnectTimeout) {
  KV_REQUIRE_PG_SERVER();
  kvtest::OwnCluster cluster;
  ASSERT_TRUE(cluster.ok());
  ASSERT_TRUE(kvtest::StopProcess(cluster.PostmasterPid()));
  // The string's own timeout, and the default one when it gives none, side by side.
  struct Attempt {
    std::string connection;
    // Seconds, set 3 above the timeout. The checks below accept from limit - 4 up to limit: for a
    // timeout of 2 the limit is 5, so 1 to under 5 seconds pass.
    double limit;
    std::optional<_com_error> error;
    double seconds = 0;
  } attempts[] = {{cluster.connectionString() + ";Connect Timeout=2", 2 + 3, {}, 0},
                  {cluster.connectionString(), Session::kDefaultConnectTimeoutSeconds + 3, {}, 0}};
  // Each thread writes only its own Attempt, and the results are read after the joins. Side by
  // side, the test waits for the longer timeout, not for the sum of both.
  std::vector<std::thread> threads;
  for (Attempt& a : attempts)
    threads.emplace_back([&a] {
      const auto start = Clock::now();
      Session session;
      a.error = Raised([&] { session.Open(a.connection, 5000); });
      a.seconds = SecondsSince(start);
    });
  for (std::thread& t : threads) t.join();
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.connection);
    EXPECT_EQ(Code(a.error), static_cast<DWORD>(E_FAIL));
    EXPECT_THAT(Description(a.error), HasSubstr("timeout"));
    EXPECT_GE(a.seconds, a.limit - 4);
    EXPECT_LT(a.seconds, a.limit);
  }
  ASSERT_TRUE(kvtest::ContinueProcess(cluster.PostmasterPid()));
  Session session;
  session.Open(cluster.connectionString(), 5000);
  EXPECT_EQ(One(session, "SELECT 1"), "1");
}

// db is declared before session, so the session is destroyed first and the database is dropped
// after it.
class PgSessionBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG_SERVER();
    db.emplace();
    ASSERT_TRUE(db->ok());
    session.Open(db->connectionString(), 5000);
  }
  // Ends the session's backend from outside, as a server restart does.
  void EndBackend(int pid) {
    // With a timeout in milliseconds, pg_terminate_backend returns true only once the process is
    // gone. Without one it returns after sending the signal, and the next statement could still
    // meet the old backend.
    ASSERT_EQ(db->Query("SELECT pg_terminate_backend(" + std::to_string(pid) + ", 5000)"), "t");
  }
  std::optional<kvtest::ServerDatabase> db;
  Session session;
};

TEST_F(PgSessionBreak, AStatementOnAStoppedBackendEndsInAnErrorWithinItsBound) {
  // A stopped backend cannot enforce this limit itself, so the client must give up: after the 1000
  // ms plus kAnswerGraceMs, which the bounds below allow for.
  session.SetStatementTimeout(1000);
  const int pid = BackendPid(session);
  ASSERT_TRUE(kvtest::StopProcess(pid));
  const auto start = Clock::now();
  const auto error = Raised([&] { One(session, "SELECT 1"); });
  const double seconds = SecondsSince(start);
  // Continued before the checks, as a stopped process cannot act on a request to end and would
  // hinder dropping the database.
  ASSERT_TRUE(kvtest::ContinueProcess(pid));
  EXPECT_EQ(Code(error), static_cast<DWORD>(E_FAIL));
  EXPECT_THAT(Description(error), HasSubstr("did not answer"));
  EXPECT_GE(seconds, 1.0 + Session::kAnswerGraceMs / 1000.0 - 0.5);
  EXPECT_LT(seconds, 1.0 + Session::kAnswerGraceMs / 1000.0 + 3);
  // Has to come before the next statement, which opens a new connection.
  EXPECT_FALSE(session.IsAlive());
  // Outside a transaction the next statement has a new connection.
  EXPECT_EQ(One(session, "SELECT 2"), "2");
  EXPECT_NE(BackendPid(session), pid);
}

TEST_F(PgSessionBreak, ASessionEndedBetweenStatementsIsOpenedAgainAndTheStatementRunsOnce) {
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(db->connectionString().c_str(), "", "", -1);
  _RecordsetPtr r;
  r.CreateInstance("ADODB.Recordset");
  auto run = [&](const std::string& sql) {
    r->Open(sql.c_str(), connection.GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
  };
  run("CREATE TABLE t (n bigint)");
  run("SELECT pg_backend_pid()");
  const int pid = static_cast<int>(r->GetCollect(0L));
  // Only the SELECT leaves the recordset open; it must be closed before run can open it again.
  r->Close();
  EXPECT_EQ(connection->GetState(), adStateOpen);
  EndBackend(pid);
  EXPECT_EQ(connection->GetState(), adStateClosed) << "the break is seen before the next statement";
  run("INSERT INTO t VALUES (1)");
  EXPECT_EQ(connection->GetState(), adStateOpen);
  // Counted over another connection: 0 would mean the insert was lost in the reconnect, 2 that it
  // was sent twice.
  EXPECT_EQ(db->Query("SELECT count(*) FROM t"), "1");
  connection->Close();
  EXPECT_EQ(connection->GetState(), adStateClosed);
}

// A silent reconnect here would run the second insert outside the transaction whose first insert
// is already lost. The session therefore keeps failing until the transaction is ended.
TEST_F(PgSessionBreak, ABreakInsideATransactionTakesTheErrorPathAndUndoesIt) {
  db->Exec("CREATE TABLE t (n bigint)");
  session.Begin();
  Recordset r;
  r.Open(session, "INSERT INTO t VALUES (1)", false);
  EndBackend(BackendPid(session));
  const auto error = Raised([&] { r.Open(session, "INSERT INTO t VALUES (2)", false); });
  EXPECT_EQ(Code(error), static_cast<DWORD>(E_FAIL));
  EXPECT_THAT(Description(error), HasSubstr("inside a transaction"));
  // Commit reports the failure but still clears the transaction state, which lets the later insert
  // of 3 reconnect.
  EXPECT_EQ(Code(Raised([&] { session.Commit(); })), static_cast<DWORD>(E_FAIL));
  EXPECT_FALSE(session.InTransaction());
  EXPECT_EQ(db->Query("SELECT count(*) FROM t"), "0") << "nothing of the transaction stays, nothing is run twice";
  r.Open(session, "INSERT INTO t VALUES (3)", false);  // after it, a new connection
  EXPECT_EQ(db->Query("SELECT string_agg(n::text, ',') FROM t"), "3");
}

// A clerk that stops while it holds the write lock holds it only for the idle bound.
TEST_F(PgSessionBreak, ASessionIdleInATransactionIsEndedAndItsLockFreed) {
  session.SetIdleInTransactionTimeout(1000);
  session.Begin();
  Session other;
  // The lock timeout of 8000 ms must exceed the idle bound of 1000 ms, or Begin would give up
  // before the server frees the lock. The limit of 6 seconds below lies between the two.
  other.Open(db->connectionString(), 8000);
  const auto start = Clock::now();
  other.Begin();  // waits for the lock until the server ends the idle session
  EXPECT_LT(SecondsSince(start), 6.0);
  other.Rollback();
  // The session still counts as inside its transaction although the server has ended it, so the
  // statement fails. Rollback clears that state without an error, and the next statement gets a
  // new connection.
  const auto error = Raised([&] { One(session, "SELECT 1"); });
  EXPECT_EQ(Code(error), static_cast<DWORD>(E_FAIL));
  EXPECT_THAT(Description(error), HasSubstr("inside a transaction"));
  session.Rollback();
  EXPECT_EQ(One(session, "SELECT 1"), "1");
}

TEST_F(PgSessionBreak, MessagesLeaveTheConnectionStringsValuesOut) {
  Session missing;
  // Database is the last key of the string, so the added text becomes part of the database name.
  // The server's message would quote that name; the reason must survive while the value is left
  // out.
  const auto refused = Raised([&] { missing.Open(db->connectionString() + "x password=geheim99", 5000); });
  EXPECT_THAT(Description(refused), HasSubstr("does not exist"));
  EXPECT_THAT(Description(refused), Not(HasSubstr("geheim99")));
}

}  // namespace
