#include "platform/ado/pg/pg_session.h"

#include <libpq-fe.h>

#include <cstring>

#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/pg_error.h"
#include "platform/ado/provider_error.h"

using ado::detail::Raise;

namespace ado::pg {
namespace {

// The advisory lock that stands for the write lock of a book (one per database on the server).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(19286, 1)";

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

Result Session::Run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const auto& p : parameters) values.push_back(p ? p->c_str() : nullptr);
  // The extended protocol: one statement per text, parameters never part of the SQL.
  Result result(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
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

void Session::RunPlain(const char* sql) { Run(sql, {}); }

Result Session::Execute(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_inTransaction) return Run(sql, parameters);
  RunPlain("SAVEPOINT kv_statement");
  try {
    Result result = Run(sql, parameters);
    RunPlain("RELEASE SAVEPOINT kv_statement");
    return result;
  } catch (const _com_error&) {
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
      Result undo(PQexec(m_conn, "ROLLBACK TO SAVEPOINT kv_statement"));
      Result release(PQexec(m_conn, "RELEASE SAVEPOINT kv_statement"));
    }
    throw;
  }
}

Result Session::ExecuteModuleSql(std::string_view sql) {
  Result result = Execute(TranslateSql(sql, m_catalog));
  // A statement that changed the schema changes the names the texts may use.
  const char* status = PQcmdStatus(result.get());
  if (std::strncmp(status, "CREATE", 6) == 0 || std::strncmp(status, "ALTER", 5) == 0 ||
      std::strncmp(status, "DROP", 4) == 0)
    ReadCatalog();
  return result;
}

void Session::Begin() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (m_inTransaction || m_readCursor) Raise(XACT_E_XTIONEXISTS, "A transaction is already open on this connection.");
  RunPlain("BEGIN");
  try {
    RunPlain(kWriteLock);
  } catch (...) {
    Result undo(PQexec(m_conn, "ROLLBACK"));
    throw;
  }
  m_inTransaction = true;
}

void Session::Commit() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  Result result = Run("COMMIT", {});
  m_inTransaction = false;
  m_readCursor = false;  // a cursor inside the transaction went with it
  // The server answers a commit of a failed transaction with a rollback, not with an error.
  if (std::strcmp(PQcmdStatus(result.get()), "COMMIT") != 0)
    Raise(E_FAIL, "The transaction could not be committed and was rolled back.");
}

void Session::Rollback() {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (!m_inTransaction) Raise(XACT_E_NOTRANSACTION, "No transaction is open on this connection.");
  m_inTransaction = false;
  m_readCursor = false;
  RunPlain("ROLLBACK");
}

Result Session::OpenReadCursor(std::string_view sql, long firstRows) {
  if (!m_conn) Raise(AdoError(adErrObjectClosed), "The connection is closed.");
  if (m_readCursor) Raise(AdoError(adErrObjectOpen), "A read cursor is open already on this connection.");
  // The simple protocol runs the statements of one text in one round trip and answers with the
  // last one's rows. The cursor is planned as the query alone would be (the whole answer, not its
  // first tenth), so that rows of equal order keys come as a full read gives them. Inside the
  // caller's transaction it reads there, and goes with it.
  const std::string begin = m_inTransaction ? "" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; ";
  const std::string script = begin + "SET LOCAL cursor_tuple_fraction = 1; DECLARE kv_keys NO SCROLL CURSOR FOR " +
                             TranslateSql(sql, m_catalog) + "; FETCH FORWARD " + std::to_string(firstRows) +
                             " FROM kv_keys";
  Result result(PQexec(m_conn, script.c_str()));
  if (!result) RaiseConnection(m_conn, "");
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    if (!m_inTransaction && PQtransactionStatus(m_conn) != PQTRANS_IDLE) Result undo(PQexec(m_conn, "ROLLBACK"));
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
  if (!m_readCursor || !m_conn) return;
  m_readCursor = false;
  // Read only: nothing to keep. In the caller's transaction only the cursor goes.
  Result end(PQexec(m_conn, m_readCursorOwnsTransaction ? "ROLLBACK" : "CLOSE kv_keys"));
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
