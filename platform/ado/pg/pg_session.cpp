#include "platform/ado/pg/pg_session.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstring>

#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/pg_error.h"
#include "platform/ado/provider_error.h"

using ado::detail::Raise;

namespace ado::pg {
namespace {

// The advisory lock that stands for the write lock of a book (one per database on the server),
// held by the session from BeginTrans until its commit or rollback is sent.
constexpr const char* kWriteLock = "SELECT pg_advisory_lock(19286, 1)";
constexpr const char* kWriteUnlock = "SELECT pg_advisory_unlock(19286, 1)";
// Whether a statement failed for its text (classes 42, syntax and names, and 0A, a feature the
// statement does not allow, as a locking clause with an aggregate), not for the data or a lock.
bool RefusedForItsText(const pg_result* result) {
  if (PQresultStatus(result) != PGRES_FATAL_ERROR) return false;
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return state && (std::strncmp(state, "42", 2) == 0 || std::strncmp(state, "0A", 2) == 0);
}

// Whether the text is one SELECT (after blanks and comments), which a locking clause may follow.
bool IsSelect(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      i = sql.find('\n', i);
    } else if (sql.substr(i, 2) == "/*") {
      i = sql.find("*/", i);
      if (i != std::string_view::npos) i += 2;
    } else {
      break;
    }
  }
  if (i >= sql.size() || sql.size() - i < 6) return false;
  for (std::size_t k = 0; k < 6; ++k)
    if (std::toupper(static_cast<unsigned char>(sql[i + k])) != "SELECT"[k]) return false;
  return i + 6 == sql.size() || !(std::isalnum(static_cast<unsigned char>(sql[i + 6])) || sql[i + 6] == '_');
}

// The text with a locking clause: on a line of its own, so that a closing line comment stays
// one, and after any closing semicolons.
std::string ForUpdate(std::string_view sql) {
  while (!sql.empty() && (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';'))
    sql.remove_suffix(1);
  return std::string(sql) + "\nFOR UPDATE";
}

// The server's lock_timeout for a wait of `milliseconds`: there 0 would mean waiting for ever,
// here it means not waiting, which the shortest timeout comes closest to.
std::string LockTimeout(int milliseconds) { return std::to_string(milliseconds > 0 ? milliseconds : 1); }

}  // namespace

void ClearResult::operator()(pg_result* result) const noexcept { PQclear(result); }

Session::~Session() {
  if (m_conn) PQfinish(m_conn);  // the server rolls back a transaction still open
}

void Session::Open(std::string_view connectionString, int lockTimeoutMs) {
  const auto given = ConnectionParameters(connectionString);
  std::vector<const char*> keywords, values;
  for (const auto& [key, value] : given) {
    keywords.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  // Texts travel as UTF-8 (the data layer converts them to and from code page 936, as for the
  // embedded book); string literals treat a backslash as an ordinary character, as there.
  const std::string options = "-c standard_conforming_strings=on -c lock_timeout=" + LockTimeout(lockTimeoutMs);
  for (const char* fixed : {"client_encoding", "options", "fallback_application_name"}) keywords.push_back(fixed);
  values.push_back("UTF8");
  values.push_back(options.c_str());
  values.push_back("kornval");
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    const std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    if (conn) PQfinish(conn);
    if (!conn) Raise(E_OUTOFMEMORY, message);
    std::string trimmed = message;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) trimmed.pop_back();
    Raise(E_FAIL, trimmed);
  }
  m_conn = conn;
  try {
    ReadCatalog();
  } catch (...) {
    PQfinish(m_conn);
    m_conn = nullptr;
    throw;
  }
}

void Session::SetLockTimeout(int milliseconds) {
  if (m_conn) Run("SELECT set_config('lock_timeout', $1, false)", {LockTimeout(milliseconds)});
}

Result Session::Checked(Result result) const {
  if (!result) RaiseConnection(m_conn, "");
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

Result Session::Run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  // The extended protocol: one statement per text, parameters never part of the SQL.
  return Checked(Result(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0)));
}

std::vector<Result> Session::RunPipelined(std::initializer_list<Command> commands) {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (PQenterPipelineMode(m_conn) != 1) RaiseConnection(m_conn, "");
  struct Leave {
    pg_conn* conn;
    ~Leave() { PQexitPipelineMode(conn); }  // refused only on a broken connection, which fails anyway
  } leave{m_conn};
  std::vector<const char*> values;
  for (const Command& c : commands) {
    values.clear();
    if (c.parameters)
      for (const auto& p : *c.parameters) values.push_back(p ? p->c_str() : nullptr);
    if (PQsendQueryParams(m_conn, c.sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                          0) != 1)
      RaiseConnection(m_conn, "");
  }
  if (PQpipelineSync(m_conn) != 1) RaiseConnection(m_conn, "");
  // Each command's result is followed by a null one; the sync's own ends the pipeline.
  std::vector<Result> results;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    Result result(PQgetResult(m_conn));
    if (!result) RaiseConnection(m_conn, "");
    while (PGresult* extra = PQgetResult(m_conn)) PQclear(extra);
    results.push_back(std::move(result));
  }
  Result sync(PQgetResult(m_conn));
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) RaiseConnection(m_conn, "");
  return results;
}

void Session::RunPlain(const char* sql) { Run(sql, {}); }

std::optional<Result> Session::RunInSavepoint(const std::string& sql,
                                              const std::vector<std::optional<std::string>>& parameters,
                                              bool mayRefuse) {
  std::vector<Result> results = RunPipelined(
      {{"SAVEPOINT kv_statement", nullptr}, {sql.c_str(), &parameters}, {"RELEASE SAVEPOINT kv_statement", nullptr}});
  try {
    Checked(std::move(results[0]));
    if (mayRefuse && RefusedForItsText(results[1].get())) {
      UndoStatement();
      return std::nullopt;
    }
    Result result = Checked(std::move(results[1]));
    Checked(std::move(results[2]));
    return result;
  } catch (const _com_error&) {
    UndoStatement();
    throw;
  }
}

void Session::UndoStatement() {
  if (PQtransactionStatus(m_conn) != PQTRANS_INERROR) return;
  Result undo(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kv_statement"));
  Result release(PQexec(m_conn, "RELEASE SAVEPOINT kv_statement"));
}

Result Session::Execute(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_inTransaction) return Run(sql, parameters);
  return *RunInSavepoint(sql, parameters, false);
}

Result Session::ExecuteModuleSql(std::string_view sql, bool forUpdate) {
  const std::string serverSql = TranslateSql(sql, m_catalog);
  std::optional<Result> result;
  // Rows read for update inside a transaction are locked as they are read, so a writer whose
  // commit is still under way is waited for (Commit); a query that allows no locking clause (an
  // aggregate, an outer join's empty side) runs as it stands.
  if (forUpdate && m_inTransaction && IsSelect(serverSql)) result = RunInSavepoint(ForUpdate(serverSql), {}, true);
  if (!result) result = Execute(serverSql);
  // A statement that changed the schema changes the names the texts may use.
  const char* status = PQcmdStatus(result->get());
  if (std::strncmp(status, "CREATE", 6) == 0 || std::strncmp(status, "ALTER", 5) == 0 ||
      std::strncmp(status, "DROP", 4) == 0)
    ReadCatalog();
  return std::move(*result);
}

void Session::Begin() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (m_inTransaction) Raise(XACT_E_XTIONEXISTS, "A transaction is already open on this connection.");
  // BEGIN and the lock in one round trip.
  std::vector<Result> results = RunPipelined({{"BEGIN", nullptr}, {kWriteLock, nullptr}});
  try {
    Checked(std::move(results[0]));
    Checked(std::move(results[1]));
  } catch (...) {
    Result undo(PQexec(m_conn, "ROLLBACK"));
    throw;
  }
  m_inTransaction = true;
}

void Session::Commit() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  m_inTransaction = false;
  if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {  // a statement broke off half-way
    RollbackAndUnlock(true);
    Raise(E_FAIL, "The transaction could not be committed and was rolled back.");
  }
  // The lock goes just before the commit, in the same round trip: the next writer works while
  // this commit is made durable. The rows written stay locked until then, and a writer reads a
  // row for update only when that is over (ExecuteModuleSql), so it sees what was committed.
  std::vector<Result> results = RunPipelined({{kWriteUnlock, nullptr}, {"COMMIT", nullptr}});
  try {
    Checked(std::move(results[0]));
  } catch (...) {
    RollbackAndUnlock(true);
    throw;
  }
  Result result = Checked(std::move(results[1]));
  // The server answers a commit of a failed transaction with a rollback, not with an error.
  if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
    Raise(E_FAIL, "The transaction could not be committed and was rolled back.");
}

void Session::Rollback() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  m_inTransaction = false;
  RollbackAndUnlock(false);
}

void Session::RollbackAndUnlock(bool quietly) {
  try {
    std::vector<Result> results = RunPipelined({{"ROLLBACK", nullptr}, {kWriteUnlock, nullptr}});
    Checked(std::move(results[0]));
    Checked(std::move(results[1]));
  } catch (const _com_error&) {
    if (!quietly) throw;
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
  Result keys = Run(
      "SELECT k.attnum FROM pg_index i, unnest(i.indkey) WITH ORDINALITY AS k(attnum, position)"
      " WHERE i.indrelid = $1::oid AND i.indisprimary ORDER BY k.position",
      {id});
  for (int row = 0; row < PQntuples(keys.get()); ++row) info.keyColumns.push_back(std::atoi(PQgetvalue(keys.get(), row, 0)));
  return m_tables.emplace(oid, std::move(info)).first->second;
}

}  // namespace ado::pg
