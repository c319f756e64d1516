#include "platform/ado/pg/pg_session.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <thread>

#include "platform/ado/ado.h"
#include "platform/ado/pg/key_list_parameter.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/pg_error.h"
#include "platform/ado/provider_error.h"

using ado::detail::Raise;

namespace ado::pg {
namespace {

// Texts prepared on one connection at most; the rest run as they stand.
constexpr std::size_t kMostPrepared = 32;

// The advisory lock that stands for the write lock of a book (one per database on the server).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(19286, 1)";

// The server's lock_timeout for a wait of `milliseconds`: there 0 would mean waiting for ever,
// here it means not waiting, which the shortest timeout comes closest to.
std::string LockTimeout(int milliseconds) { return std::to_string(milliseconds > 0 ? milliseconds : 1); }

using Clock = std::chrono::steady_clock;

constexpr const char* kLostInTransaction =
    "The connection to the server broke inside a transaction; the server has undone the transaction";

// libpq's message without its line break, and with every value of the connection string that it
// may quote (a database or user name can hold anything, a password included) masked.
std::string Masked(std::string message, const std::vector<std::pair<std::string, std::string>>& parameters) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  std::vector<std::string> values;  // longest first, so that no part of a value is left over
  for (const auto& [key, value] : parameters)
    if (key != "port" && key != "connect_timeout" && key != "sslmode" && !value.empty()) values.push_back(value);
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& value : values) {
    for (size_t at = 0; (at = message.find(value, at)) != std::string::npos; at += 3)
      message.replace(at, value.size(), "***");
  }
  return message;
}

}  // namespace

void ClearResult::operator()(pg_result* result) const noexcept { PQclear(result); }

Session::~Session() {
  if (m_conn) PQfinish(m_conn);  // the server rolls back a transaction still open
}

void Session::Open(std::string_view connectionString, int lockTimeoutMs) {
  m_parameters = ConnectionParameters(connectionString);
  m_connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
  for (const auto& [key, value] : m_parameters)
    if (key == "connect_timeout") m_connectTimeoutSeconds = std::max(1, std::atoi(value.c_str()));
  m_lockTimeoutMs = lockTimeoutMs;
  m_prepared.clear();
  m_conn = Connect(0);
  try {
    ReadCatalog();
  } catch (...) {
    PQfinish(m_conn);
    m_conn = nullptr;
    throw;
  }
}

pg_conn* Session::Connect(int attemptsUntilMs) const {
  std::vector<const char*> keywords, values;
  for (const auto& [key, value] : m_parameters) {
    keywords.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  // Texts travel as UTF-8 (the data layer converts them to and from code page 936, as for the
  // embedded book); string literals treat a backslash as an ordinary character, as there. Every
  // wait is bounded: connecting, locks, statements, and a transaction left idle holding the lock.
  const std::string timeout = std::to_string(m_connectTimeoutSeconds);
  const std::string options = "-c standard_conforming_strings=on -c lock_timeout=" + LockTimeout(m_lockTimeoutMs) +
                              " -c statement_timeout=" + std::to_string(m_statementTimeoutMs) +
                              " -c idle_in_transaction_session_timeout=" + std::to_string(m_idleInTransactionMs) +
                              // The module's statements are short: compiling a plan (about 8 ms for
                              // the list's cursor at a million goods) costs more than it saves.
                              " -c jit=off"
                              // The read cursor is planned for its first tenth (the server's default,
                              // set here so that no setting of the server's changes it): the first
                              // screen is what the clerk waits for, and an order index walked from
                              // the start gives it, where a sort waits for every row.
                              " -c cursor_tuple_fraction=0.1";
  const std::pair<const char*, const char*> fixed[] = {
      {"client_encoding", "UTF8"}, {"options", options.c_str()}, {"fallback_application_name", "kornval"},
      {"keepalives", "1"},         {"keepalives_idle", "30"},    {"keepalives_interval", "10"},
      {"keepalives_count", "3"},   {"tcp_user_timeout", "60000"}};
  for (const auto& [key, value] : fixed) {
    keywords.push_back(key);
    values.push_back(value);
  }
  if (std::none_of(m_parameters.begin(), m_parameters.end(),
                   [](const auto& p) { return p.first == "connect_timeout"; })) {
    keywords.push_back("connect_timeout");
    values.push_back(timeout.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  const auto until = Clock::now() + std::chrono::milliseconds(attemptsUntilMs);
  while (true) {
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!conn) Raise(E_OUTOFMEMORY, "out of memory");
    if (PQstatus(conn) == CONNECTION_OK) return conn;
    const std::string message = Masked(PQerrorMessage(conn), m_parameters);
    PQfinish(conn);
    // A server that restarts refuses connections for a moment.
    if (Clock::now() >= until) Raise(E_FAIL, message);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool Session::IsAlive() const {
  if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return false;
  // Between statements the server sends nothing but the notice that it ends the session, and an
  // end of file when it is gone.
  pollfd ready{PQsocket(m_conn), POLLIN, 0};
  for (int reads = 0; reads < 4 && ::poll(&ready, 1, 0) > 0; ++reads)
    if (!PQconsumeInput(m_conn)) break;
  return PQstatus(m_conn) == CONNECTION_OK;
}

void Session::Drop() {
  if (m_conn) PQfinish(m_conn);
  m_conn = nullptr;
  m_ahead.reset();     // its answer went with the connection
  m_prepared.clear();  // they went with the connection
  m_lost = true;
}

void Session::ReopenIfBroken() {
  if (m_inTransaction || IsAlive()) return;
  m_readCursor = false;  // it went with the connection
  if (m_conn) Drop();
  m_conn = Connect(m_connectTimeoutSeconds * 1000);
  m_lost = false;
}

void Session::SetServerValue(const char* name, int milliseconds) {
  if (m_conn) Run("SELECT set_config($1, $2, false)", {std::string(name), std::to_string(milliseconds)});
}

void Session::SetLockTimeout(int milliseconds) {
  m_lockTimeoutMs = milliseconds;
  SetServerValue("lock_timeout", std::atoi(LockTimeout(milliseconds).c_str()));
}

void Session::SetStatementTimeout(int milliseconds) {
  m_statementTimeoutMs = std::max(1, milliseconds);
  SetServerValue("statement_timeout", m_statementTimeoutMs);
}

void Session::SetIdleInTransactionTimeout(int milliseconds) {
  m_idleInTransactionMs = std::max(1, milliseconds);
  SetServerValue("idle_in_transaction_session_timeout", m_idleInTransactionMs);
}

bool Session::AwaitResult(Clock::time_point until) {
  while (PQisBusy(m_conn)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{PQsocket(m_conn), POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (polled < 0 && errno != EINTR) return true;           // PQgetResult reports the failure
    if (polled > 0 && !PQconsumeInput(m_conn)) return true;  // so it does here
  }
  return true;
}

Result Session::RoundTrip(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                          bool simpleProtocol, const Prepared* prepared) {
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  const int count = static_cast<int>(values.size());
  // The server ends a statement at its statement timeout; one that has not answered a while after
  // that is stopped or gone.
  const auto until = Clock::now() + std::chrono::milliseconds(m_statementTimeoutMs + kAnswerGraceMs);
  if (prepared && prepared->prepare) {
    if (!PQsendPrepare(m_conn, prepared->name, sql.c_str(), count, nullptr))
      return Result(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
    Result done = Answer(until, false);
    if (!done || PQresultStatus(done.get()) != PGRES_COMMAND_OK) return done;
    m_prepared.emplace(sql, prepared->name);
  }
  // The extended protocol: one statement per text, parameters never part of the SQL. The simple
  // one runs a script of the session's own in one round trip and answers with its last result.
  const int sent = prepared ? PQsendQueryPrepared(m_conn, prepared->name, count, values.data(), nullptr, nullptr, 0)
                   : simpleProtocol
                       ? PQsendQuery(m_conn, sql.c_str())
                       : PQsendQueryParams(m_conn, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0);
  if (!sent) return Result(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
  return Answer(until, simpleProtocol);
}

Result Session::Answer(Clock::time_point until, bool simpleProtocol) {
  Result first;
  while (true) {
    if (!AwaitResult(until)) return nullptr;
    Result next(PQgetResult(m_conn));
    if (!next) return first ? std::move(first) : Result(PQmakeEmptyPGresult(m_conn, PGRES_FATAL_ERROR));
    const ExecStatusType status = PQresultStatus(next.get());
    const bool firstFailed = first && PQresultStatus(first.get()) == PGRES_FATAL_ERROR;
    if (!first || (status == PGRES_FATAL_ERROR && !firstFailed) || (simpleProtocol && !firstFailed))
      first = std::move(next);
    if (PQstatus(m_conn) == CONNECTION_BAD) return first;
  }
}

void Session::RaiseUnanswered() const {
  Raise(E_FAIL, "The server did not answer within " +
                    std::to_string((m_statementTimeoutMs + kAnswerGraceMs + 999) / 1000) +
                    " s; the connection is closed.");
}

Result Session::Run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                    const Prepared* prepared) {
  DiscardAhead();
  if (!m_conn && !m_lost) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  ReopenIfBroken();
  if (!m_conn) Raise(E_FAIL, kLostInTransaction);
  bool again = !m_inTransaction;
  while (true) {
    Result result = RoundTrip(sql, parameters, false, prepared);
    if (!result) {
      Drop();
      RaiseUnanswered();
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY)
      return Checked(std::move(result));
    // A session the server ended before it ran the statement (it restarted, or stopped it for an
    // operator) did nothing: outside a transaction the statement is run again, once, on a new
    // connection. Inside one the transaction is gone, and that takes the error path.
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    const bool endedByServer = state && std::strncmp(state, "57P0", 4) == 0;
    if (PQstatus(m_conn) == CONNECTION_BAD) {
      const std::string message = Masked(PQerrorMessage(m_conn), m_parameters);
      Drop();
      if (again && endedByServer) {
        again = false;
        prepared = nullptr;  // the new connection has it not
        ReopenIfBroken();
        continue;
      }
      const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
      Raise(E_FAIL, std::string(m_inTransaction ? kLostInTransaction + std::string(": ") : "") +
                        (primary ? primary : message.c_str()));
    }
    if (prepared && PlanOutdated(result.get())) {
      m_prepared.erase(sql);
      return Run(sql, parameters);
    }
    RaiseResult(m_conn, result.get());
  }
}

void Session::RunPlain(const char* sql) { Run(sql, {}); }

void Session::RaiseBroken() {
  const std::string message = Masked(PQerrorMessage(m_conn), m_parameters);
  Drop();
  Raise(E_FAIL, std::string(m_inTransaction ? kLostInTransaction + std::string(": ") : "") + message);
}

std::vector<Result> Session::RunPipelined(std::initializer_list<Command> commands) {
  DiscardAhead();
  if (!m_conn) Raise(E_FAIL, kLostInTransaction);
  const std::span<const Command> sent(commands.begin(), commands.size());
  SendPipelined(sent);
  return AnswerPipelined(sent);
}

void Session::SendPipelined(std::span<const Command> commands) {
  const auto broken = [this] { RaiseBroken(); };
  if (PQenterPipelineMode(m_conn) != 1) broken();
  std::vector<const char*> values;
  for (const Command& c : commands) {
    values.clear();
    if (c.parameters)
      for (const auto& p : *c.parameters) values.push_back(p ? p->c_str() : nullptr);
    const int count = static_cast<int>(values.size());
    if (c.prepared && c.prepared->prepare && PQsendPrepare(m_conn, c.prepared->name, c.sql, count, nullptr) != 1)
      broken();
    const int sent = c.prepared
                         ? PQsendQueryPrepared(m_conn, c.prepared->name, count, values.data(), nullptr, nullptr, 0)
                         : PQsendQueryParams(m_conn, c.sql, count, nullptr, values.data(), nullptr, nullptr, 0);
    if (sent != 1) broken();
  }
  if (PQpipelineSync(m_conn) != 1) broken();
}

std::vector<Result> Session::AnswerPipelined(std::span<const Command> commands) {
  const auto broken = [this] { RaiseBroken(); };
  // Each command's result is followed by a null one; the sync's own ends the pipeline.
  const auto until = Clock::now() + std::chrono::milliseconds(m_statementTimeoutMs + kAnswerGraceMs);
  const auto next = [&]() -> Result {
    if (!AwaitResult(until)) {
      Drop();
      RaiseUnanswered();
    }
    return Result(PQgetResult(m_conn));
  };
  const auto answer = [&] {
    Result result = next();
    if (!result) broken();
    while (Result extra = next()) {
    }
    return result;
  };
  std::vector<Result> results;
  for (const Command& c : commands) {
    if (c.prepared && c.prepared->prepare) {
      // A text the server cannot prepare answers with that error; the run after it is skipped.
      Result done = answer();
      if (PQresultStatus(done.get()) != PGRES_COMMAND_OK) {
        answer();
        results.push_back(std::move(done));
        continue;
      }
      m_prepared.emplace(c.sql, c.prepared->name);
    }
    results.push_back(answer());
  }
  Result sync = next();
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) broken();
  if (PQexitPipelineMode(m_conn) != 1) broken();
  return results;
}

Result Session::Checked(Result result) {
  switch (PQresultStatus(result.get())) {
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      return result;
    case PGRES_EMPTY_QUERY:
      Raise(DB_E_NOCOMMAND, "The command text holds no statement.");
    default:
      RaiseResult(m_conn, result.get());
  }
}

Result Session::RunInSavepoint(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                               const Prepared* prepared) {
  std::vector<Result> results = RunPipelined({kSavepoint, {sql.c_str(), &parameters, prepared}, kReleaseSavepoint});
  const bool outdated = prepared && PlanOutdated(results[1].get());
  try {
    Checked(std::move(results[0]));
    Result result = Checked(std::move(results[1]));
    Checked(std::move(results[2]));
    return result;
  } catch (const _com_error&) {
    UndoStatement();
    if (!outdated) throw;
  }
  m_prepared.erase(sql);
  return RunInSavepoint(sql, parameters);
}

bool Session::PlanOutdated(const pg_result* result) {
  // "cached plan must not change result type": a column of its tables came or went; or the
  // statement is gone (something between the host and the server dropped it).
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return state && (std::strcmp(state, "0A000") == 0 || std::strcmp(state, "26000") == 0);
}

bool Session::NamePrepared(const std::string& sql, std::string& name, bool& prepare) {
  if (const auto found = m_prepared.find(sql); found != m_prepared.end()) {
    name = found->second;
    prepare = false;
    return true;
  }
  if (m_prepared.size() >= kMostPrepared) return false;
  name = "kv_statement_" + std::to_string(++m_preparedSerial);
  prepare = true;
  return true;
}

Result Session::ExecutePrepared(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_conn && !m_lost) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  ReopenIfBroken();  // a new connection has nothing prepared
  std::string name;
  Prepared prepared{nullptr, false};
  if (!NamePrepared(sql, name, prepared.prepare)) return Execute(sql, parameters);
  prepared.name = name.c_str();
  // Inside a transaction (the read cursor's too) a statement that fails must not end it.
  if (m_inTransaction || m_readCursor) return RunInSavepoint(sql, parameters, &prepared);
  return Run(sql, parameters, &prepared);
}

void Session::UndoStatement() noexcept {
  if (!m_conn || PQtransactionStatus(m_conn) != PQTRANS_INERROR) return;
  try {
    RunPipelined({{"ROLLBACK TO SAVEPOINT kv_statement", nullptr}, kReleaseSavepoint});
  } catch (...) {
    // the statement's own error is the one raised; a connection that broke meanwhile is dropped
  }
}

Result Session::Execute(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_inTransaction) return Run(sql, parameters);
  // One round trip: a statement that cannot fail half-way would not need its savepoint, but the
  // server cannot tell, and a failed statement must not end the transaction.
  return RunInSavepoint(sql, parameters);
}

Result Session::ExecuteModuleSql(std::string_view sql) {
  std::string server = TranslateSql(sql, m_catalog);
  if (std::string keys; LiftKeyList(server, keys)) {
    const std::vector<std::optional<std::string>> parameters{std::move(keys)};
    if (Result ahead = TakeAhead(server, parameters)) return ahead;
    return ExecutePrepared(server, parameters);
  }
  Result result = Execute(server);
  // A statement that changed the schema changes the names the texts may use.
  const char* status = PQcmdStatus(result.get());
  if (std::strncmp(status, "CREATE", 6) == 0 || std::strncmp(status, "ALTER", 5) == 0 ||
      std::strncmp(status, "DROP", 4) == 0)
    ReadCatalog();
  return result;
}

void Session::Begin() {
  if (!IsOpen()) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (m_inTransaction || m_readCursor) Raise(XACT_E_XTIONEXISTS, "A transaction is already open on this connection.");
  ReopenIfBroken();
  // From here on a broken connection is not opened again: the lock must be taken in this transaction.
  m_inTransaction = true;
  try {
    // BEGIN and the lock in one round trip. The lock is the transaction's: it goes when the
    // commit is done, so the next writer reads what this one wrote, aggregates included.
    std::vector<Result> results = RunPipelined({{"BEGIN", nullptr}, {kWriteLock, nullptr}});
    Checked(std::move(results[0]));
    Checked(std::move(results[1]));
  } catch (...) {
    m_inTransaction = false;
    if (m_conn && !RoundTrip("ROLLBACK", {})) Drop();
    throw;
  }
}

void Session::Commit() {
  if (!IsOpen()) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  Result result;
  try {
    result = Run("COMMIT", {});
  } catch (...) {
    m_inTransaction = false;  // a commit that fails ends the transaction too
    throw;
  }
  m_inTransaction = false;
  m_readCursor = false;  // a cursor inside the transaction went with it
  // The server answers a commit of a failed transaction with a rollback, not with an error.
  if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
    Raise(E_FAIL, "The transaction could not be committed and was rolled back.");
}

void Session::Rollback() {
  if (!IsOpen()) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  m_inTransaction = false;
  m_readCursor = false;
  if (m_conn) RunPlain("ROLLBACK");  // without a connection the server has undone it already
}

std::string Session::ReadCursorScript(std::string_view serverSql, long firstRows, bool inTransaction) {
  const std::string begin = inTransaction ? "" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; ";
  return begin + "DECLARE kv_keys NO SCROLL CURSOR FOR " + std::string(serverSql) + "; FETCH FORWARD " +
         std::to_string(firstRows) + " FROM kv_keys";
}

Result Session::OpenReadCursor(std::string_view sql, long firstRows) {
  if (!IsOpen()) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (m_readCursor) Raise(AdoError(adErrObjectOpen), "A read cursor is open already on this connection.");
  // The simple protocol runs the statements of one text in one round trip and answers with the
  // last one's rows. The session plans cursors for their first rows (Connect). Inside the
  // caller's transaction it reads there, and goes with it.
  const std::string script = ReadCursorScript(TranslateSql(sql, m_catalog), firstRows, m_inTransaction);
  DiscardAhead();  // its answer comes first; reading it may find the connection broken
  ReopenIfBroken();
  if (!m_conn) Raise(E_FAIL, kLostInTransaction);
  Result result = RoundTrip(script, {}, /*simpleProtocol=*/true);
  if (!result) {
    Drop();
    RaiseUnanswered();
  }
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    if (!m_inTransaction && PQtransactionStatus(m_conn) != PQTRANS_IDLE && !RoundTrip("ROLLBACK", {})) Drop();
    RaiseResult(m_conn, result.get());
  }
  m_readCursor = true;
  m_readCursorOwnsTransaction = !m_inTransaction;
  return result;
}

Result Session::FetchReadCursor(long rows) {
  if (!m_readCursor) Raise(AdoError(adErrObjectClosed), "No read cursor is open.");
  try {
    return Run("FETCH FORWARD " + std::to_string(rows) + " FROM kv_keys", {});
  } catch (...) {
    CloseReadCursor();
    throw;
  }
}

void Session::CloseReadCursor() noexcept {
  DiscardAhead();
  if (!m_readCursor || !m_conn) return;
  m_readCursor = false;
  // Read only: nothing to keep. In the caller's transaction only the cursor goes. A server that
  // does not answer in time loses the connection, as after any statement.
  try {
    if (!RoundTrip(m_readCursorOwnsTransaction ? "ROLLBACK" : "CLOSE kv_keys", {})) Drop();
  } catch (...) {
    Drop();
  }
}

void Session::ReadCatalog() {
  Result names = Run(
      "SELECT c.relname, false FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace"
      "   AND c.relkind IN ('r', 'v', 'm', 'p', 'f')"
      " UNION ALL "
      "SELECT a.attname, coalesce(l.collname = 'GBK', false) FROM pg_attribute a"
      "  JOIN pg_class c ON c.oid = a.attrelid LEFT JOIN pg_collation l ON l.oid = a.attcollation"
      " WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'm', 'p', 'f')"
      "   AND a.attnum > 0 AND NOT a.attisdropped",
      {});
  Catalog catalog;
  for (int row = 0; row < PQntuples(names.get()); ++row)
    catalog.Add(PQgetvalue(names.get(), row, 0), PQgetvalue(names.get(), row, 1)[0] == 't');
  Result functions =
      Run("SELECT to_regprocedure('gbk_key(text)') IS NOT NULL, to_regprocedure('search_chars(text)') IS NOT NULL", {});
  catalog.gbkKey = PQgetvalue(functions.get(), 0, 0)[0] == 't';
  catalog.searchChars = PQgetvalue(functions.get(), 0, 1)[0] == 't';
  m_catalog = std::move(catalog);
  m_tables.clear();
}

const TableInfo& Session::Table(unsigned int oid) {
  if (const auto it = m_tables.find(oid); it != m_tables.end()) return it->second;
  const std::string id = std::to_string(oid);
  TableInfo info;
  Result table = Run(
      "SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
      " WHERE c.oid = $1::oid",
      {id});
  if (PQntuples(table.get()) != 1) Raise(E_FAIL, "The table of a field is gone (object " + id + ").");
  info.schema = PQgetvalue(table.get(), 0, 0);
  info.name = PQgetvalue(table.get(), 0, 1);
  Result columns = Run("SELECT attnum, attname FROM pg_attribute WHERE attrelid = $1::oid AND attnum > 0", {id});
  for (int row = 0; row < PQntuples(columns.get()); ++row)
    info.columnNames[std::atoi(PQgetvalue(columns.get(), row, 0))] = PQgetvalue(columns.get(), row, 1);
  // Key columns come in the order of the index, not of the table: a key over attributes 3 and 1
  // gives {3, 1}. Without a primary key the list stays empty.
  Result keys = Run(
      "SELECT k.attnum FROM pg_index i, unnest(i.indkey) WITH ORDINALITY AS k(attnum, position)"
      " WHERE i.indrelid = $1::oid AND i.indisprimary ORDER BY k.position",
      {id});
  for (int row = 0; row < PQntuples(keys.get()); ++row) info.keyColumns.push_back(std::atoi(PQgetvalue(keys.get(), row, 0)));
  // Stored only when all three queries have succeeded, so a failure leaves no half-filled entry;
  // later insertions into the map do not move it.
  return m_tables.emplace(oid, std::move(info)).first->second;
}

}  // namespace ado::pg
