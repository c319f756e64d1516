#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <thread>
#include <string>

#include "platform/ado/ado.h"
#include "platform/ado/collations.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/key_cursor.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/provider_error.h"
#include "platform/ado/statement.h"
#include "platform/ado/write_queue.h"

using ado::detail::Raise;
using ado::detail::RaiseEngine;

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;
using Clock = std::chrono::steady_clock;

struct CloseDatabase {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

// Runs one statement to its end.
void Run(sqlite3* db, const char* sql) {
  ado::detail::Statement statement = ado::detail::Prepare(db, sql);
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) RaiseEngine(db, rc);
}

// Reads of a large book through mapped pages instead of a system call and a copy per page: a walk
// of the goods list over a million goods in index order took half the time so. A larger page
// cache gained nothing measurable on top of it.
void TuneReads(sqlite3* db) { Run(db, "PRAGMA mmap_size=1073741824"); }

}  // namespace

struct _Connection::Impl {
  // Declared before the database, so that the database (and its transaction) goes first and the
  // turn in the queue only after it.
  ado::detail::WriteQueue writeQueue;
  std::unique_ptr<sqlite3, CloseDatabase> db;
  // A book on a PostgreSQL server instead (the connection string's provider); then db is empty.
  std::unique_ptr<ado::pg::Session> server;
  int busyTimeoutMs = kDefaultBusyTimeoutMs;
  // The end of the current wait for a lock; set by BeginTrans for the queue and the engine
  // together, else each wait of the engine gets the whole timeout from its start.
  std::optional<Clock::time_point> deadline;
  Clock::time_point busyStart;

  // The engine's busy handler: short sleeps that grow to 1 ms, instead of the engine's own that
  // grow to 100 ms and let a lock that is free again lie unused.
  static int BusyWait(void* self, int count) {
    Impl& impl = *static_cast<Impl*>(self);
    const Clock::time_point now = Clock::now();
    if (count == 0) impl.busyStart = now;
    const Clock::time_point end =
        impl.deadline ? *impl.deadline : impl.busyStart + std::chrono::milliseconds(impl.busyTimeoutMs);
    if (now >= end) return 0;
    const auto sleep = std::min<Clock::duration>(std::chrono::microseconds(count < 6 ? 20 << count : 1000), end - now);
    std::this_thread::sleep_for(sleep);
    return 1;
  }
  void InstallBusyHandler() const { sqlite3_busy_handler(db.get(), &Impl::BusyWait, const_cast<Impl*>(this)); }

  sqlite3* Open() const {
    if (!db) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
    return db.get();
  }
};

_Connection::_Connection() : m_impl(std::make_unique<Impl>()) {}

_Connection::~_Connection() = default;  // closing cannot fail: the engine defers it when needed

sqlite3* _Connection::Handle() const { return m_impl->db.get(); }

ado::pg::Session* _Connection::Server() const { return m_impl->server.get(); }

HRESULT _Connection::Open(const _bstr_t& connectionString, const _bstr_t& /*userId*/, const _bstr_t& password,
                          long /*options*/) {
  return ado::detail::Guarded([&]() {
    if (m_impl->db || m_impl->server) Raise(AdoError(adErrObjectOpen), "The connection is open already; close it first.");
    if (ado::pg::NamesPostgreSql(connectionString.Utf8())) {
      if (!password.empty())
        Raise(AdoError(adErrInvalidArgument),
              "A password is not taken from the program; set PGPASSWORD or use the password file (~/.pgpass).");
      auto server = std::make_unique<ado::pg::Session>();
      server->Open(connectionString.Utf8(), m_impl->busyTimeoutMs);
      m_impl->server = std::move(server);
      return S_OK;
    }
    const std::optional<std::string> path = ado::detail::DataSourcePath(connectionString.Utf8());
    if (!path) Raise(E_FAIL, "The connection string names no data source: \"" + connectionString.Utf8() + "\".");

    sqlite3* raw = nullptr;
    // Read-write, never create. A connection is used by one thread at a time (the module's user-
    // interface thread), so it goes without the engine's lock around every call.
    const int rc = sqlite3_open_v2(path->c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (rc != SQLITE_OK) {
      const std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
      Raise(rc == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL, message + ": \"" + *path + "\"");
    }
    if (const int collationRc = ado::RegisterBookCollations(db.get()); collationRc != SQLITE_OK)
      RaiseEngine(db.get(), collationRc);
    if (const int functionRc = ado::detail::RegisterWalkFunction(db.get()); functionRc != SQLITE_OK)
      RaiseEngine(db.get(), functionRc);
    sqlite3_busy_timeout(db.get(), m_impl->busyTimeoutMs);  // the queue's handler follows below
    // Opening reads nothing; reading the schema tells a database from any other file.
    try {
      Run(db.get(), "SELECT 1 FROM sqlite_schema LIMIT 1");
    } catch (const _com_error& e) {
      Raise(e.Error(), e.Description().Utf8() + ": \"" + *path + "\"");
    }
    TuneReads(db.get());
    m_impl->db = std::move(db);
    m_impl->InstallBusyHandler();
    if (const char* file = sqlite3_db_filename(m_impl->db.get(), "main"); file && *file)
      m_impl->writeQueue.Open(file);  // the lock file comes with the first transaction
    return S_OK;
  });
}

HRESULT _Connection::Close() {
  if (m_impl->server) {
    m_impl->server.reset();  // the server rolls back a transaction still open
    return S_OK;
  }
  m_impl->Open();
  m_impl->db.reset();  // the engine rolls back a transaction still open
  m_impl->writeQueue.Close();
  return S_OK;
}

long _Connection::GetState() const {
  // A server connection that broke reports itself closed until a statement opens it again.
  if (m_impl->server) return m_impl->server->IsAlive() ? adStateOpen : adStateClosed;
  return m_impl->db ? adStateOpen : adStateClosed;
}

void _Connection::PutCommandTimeout(long seconds) {
  SetBusyTimeout(seconds <= 0 ? 0 : seconds >= INT_MAX / 1000 ? INT_MAX : static_cast<int>(seconds * 1000));
}

long _Connection::GetCommandTimeout() const { return m_impl->busyTimeoutMs / 1000; }

void _Connection::SetBusyTimeout(int milliseconds) {
  m_impl->busyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
  if (m_impl->server) m_impl->server->SetLockTimeout(m_impl->busyTimeoutMs);
}

long _Connection::BeginTrans() {
  if (m_impl->server) {
    m_impl->server->Begin();
    return 1;
  }
  sqlite3* db = m_impl->Open();
  if (!sqlite3_get_autocommit(db)) Raise(XACT_E_XTIONEXISTS, "A transaction is already open on this connection.");
  // The turn first, then the engine's lock, both within one timeout. After a timeout in the queue
  // the engine is asked once more without waiting: its lock may be free after all.
  Impl& impl = *m_impl;
  impl.deadline = Clock::now() + std::chrono::milliseconds(impl.busyTimeoutMs);
  struct EndWait {
    Impl& impl;
    ~EndWait() { impl.deadline.reset(); }
  } endWait{impl};
  impl.writeQueue.Enter(*impl.deadline);
  try {
    Run(db, "BEGIN IMMEDIATE");
  } catch (...) {
    impl.writeQueue.Leave();
    throw;
  }
  return 1;
}

HRESULT _Connection::CommitTrans() {
  if (m_impl->server) {
    m_impl->server->Commit();
    return S_OK;
  }
  sqlite3* db = m_impl->Open();
  if (sqlite3_get_autocommit(db)) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  Run(db, "COMMIT");  // on failure (another reader holds the file) the transaction stays open
  m_impl->writeQueue.Leave();
  return S_OK;
}

HRESULT _Connection::RollbackTrans() {
  if (m_impl->server) {
    m_impl->server->Rollback();
    return S_OK;
  }
  sqlite3* db = m_impl->Open();
  if (sqlite3_get_autocommit(db)) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  Run(db, "ROLLBACK");
  m_impl->writeQueue.Leave();
  return S_OK;
}

namespace {
// Registered while the library loads. It lives in the file of the class it creates, so that any
// program using the class also links this registration.
[[maybe_unused]] __attribute__((used)) const bool kRegistered = [] {
  com::RegisterClassFactory("ADODB.Connection", []() -> IUnknown* { return new _Connection; });
  return true;
}();
}  // namespace
