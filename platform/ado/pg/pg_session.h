// One libpq connection to a book on a PostgreSQL server: statements with their text parameters,
// the write lock of a transaction, the book's catalogue for carrying SQL texts over, and what the
// update of a row needs to know of a table. Every failure raises _com_error with the server's
// message as the description.
#pragma once

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/pg/sql_translation.h"

struct pg_conn;
struct pg_result;

namespace ado::pg {

struct ClearResult {
  void operator()(pg_result* result) const noexcept;
};
using Result = std::unique_ptr<pg_result, ClearResult>;

// A table as the update of a row needs it.
struct TableInfo {
  std::string schema, name;
  std::vector<int> keyColumns;  // attribute numbers of the primary key, in key order
  std::map<int, std::string> columnNames;  // attribute number -> name
};

class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connects as the connection string says (see pg_connection_string.h) and reads the catalogue.
  // Connecting waits at most the string's "Connect Timeout" (kDefaultConnectTimeoutSeconds when it
  // gives none); TCP connections send keepalives. No value of the string appears in a message.
  void Open(std::string_view connectionString, int lockTimeoutMs);
  // Open, or lost and opened again by the next statement outside a transaction.
  bool IsOpen() const { return m_conn != nullptr || m_lost; }
  // False once the connection is found broken (a look at the socket, no round trip) or was
  // closed; the next statement outside a transaction opens it again.
  bool IsAlive() const;

  // How long a statement waits for a lock another connection holds; 0: no waiting (1 ms).
  void SetLockTimeout(int milliseconds);
  // How long the server lets a statement run; the client gives up on a server that has not
  // answered kAnswerGraceMs after that, closes the connection and raises.
  void SetStatementTimeout(int milliseconds);
  // How long the server keeps a session that idles inside a transaction (and holds the write lock)
  // before it ends it.
  void SetIdleInTransactionTimeout(int milliseconds);

  static constexpr int kDefaultConnectTimeoutSeconds = 10;
  static constexpr int kDefaultStatementTimeoutMs = 30000;
  static constexpr int kDefaultIdleInTransactionMs = 15000;
  static constexpr int kAnswerGraceMs = 5000;

  // Runs one statement (several in one text are refused by the server) with text parameters,
  // std::nullopt standing for NULL. Inside a transaction a failed statement is undone alone and
  // the transaction goes on, as on the embedded book. Outside one, a connection found broken
  // before the statement ran (the server ended the session) is opened again and the statement
  // run once more; a break inside a transaction raises, and the transaction is gone.
  Result Execute(const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});
  // The module's SQL text carried over (sql_translation.h), then run.
  Result ExecuteModuleSql(std::string_view sql);
  // Sends a text of the module's that reads the rows of a list of keys (key_list_parameter.h) and
  // returns at once: the server answers while the caller goes on. The next ExecuteModuleSql of the
  // same text takes that answer when it is one of rows; any other statement first waits for it
  // and drops it. Nothing for any other text. Never throws: a failure shows when the text runs,
  // as if it had not been sent ahead.
  void SendAhead(std::string_view sql) noexcept;

  // BEGIN, then the book's write lock (a transaction-scoped advisory lock): writers of one book
  // queue for it, readers never wait. Refuses a nested transaction.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return m_inTransaction; }

  // A read cursor over the module's SQL text (carried over), in a read-only transaction of its
  // own (or in the open transaction, ending with it): BEGIN, the cursor and its first
  // `firstRows` rows in one round trip. One at a time; Begin refuses while one is open.
  Result OpenReadCursor(std::string_view sql, long firstRows);
  // The statements OpenReadCursor sends for a server text outside a transaction (for a floor that
  // must send the same).
  static std::string ReadCursorScript(std::string_view serverSql, long firstRows, bool inTransaction = false);
  Result FetchReadCursor(long rows);
  // Closes the cursor and ends its transaction; nothing when none is open. Never throws.
  void CloseReadCursor() noexcept;
  bool HasReadCursor() const { return m_readCursor; }

  const TableInfo& Table(unsigned int oid);
  const Catalog& GetCatalog() const { return m_catalog; }
  void ReadCatalog();

 private:
  // A statement run by the name it was prepared by on this connection; `prepare`: it is prepared
  // first, in the same round trip.
  struct Prepared {
    const char* name;
    bool prepare;
  };
  Result Run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
             const Prepared* prepared = nullptr);
  void RunPlain(const char* sql);
  struct Command {
    const char* sql;
    const std::vector<std::optional<std::string>>* parameters;  // nullptr: none
    const Prepared* prepared = nullptr;
  };
  // The savepoint a statement inside a transaction runs behind, so that its failure is undone
  // alone.
  static constexpr Command kSavepoint{"SAVEPOINT kv_statement", nullptr, nullptr};
  static constexpr Command kReleaseSavepoint{"RELEASE SAVEPOINT kv_statement", nullptr, nullptr};
  // Sends the commands together and waits once, within the bound (libpq's pipeline mode); their
  // results in order, unchecked. After a failed command the server skips the rest
  // (PGRES_PIPELINE_ABORTED). Raises when the connection broke or the server did not answer.
  std::vector<Result> RunPipelined(std::initializer_list<Command> commands);
  // RunPipelined's two halves: what it sends, and what it waits for.
  void SendPipelined(std::span<const Command> commands);
  std::vector<Result> AnswerPipelined(std::span<const Command> commands);
  // Drops the connection found broken and raises with libpq's message.
  [[noreturn]] void RaiseBroken();
  // A statement sent ahead of its run (SendAhead): what was sent, in a pipeline of its own, the
  // commands pointing into the texts kept here.
  struct Ahead {
    std::string sql;  // carried over
    std::vector<std::optional<std::string>> parameters;
    std::string name;
    Prepared prepared{nullptr, false};
    std::vector<Command> commands;
    bool inSavepoint = false;
  };
  // The answer sent ahead for this text and key list when it is one of rows; null otherwise.
  // The answer is taken either way; raises, as the statement would, when the server did not
  // answer it in time or the connection broke.
  Result TakeAhead(const std::string& sql, const std::vector<std::optional<std::string>>& parameters);
  // Waits for the answer sent ahead, if any, and drops it. Never throws.
  void DiscardAhead() noexcept;
  // The answer to `ahead` as its statement's result: rows, or null after a failure (undone
  // inside a transaction).
  Result Settle(Ahead& ahead);
  // The result when it is one of rows or of a command; else raises with the server's message.
  Result Checked(Result result);
  // Inside a transaction: the statement between a savepoint and its release, in one round trip;
  // a failed statement is undone alone and the transaction goes on.
  Result RunInSavepoint(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                        const Prepared* prepared = nullptr);
  // Runs a text the module sends again and again with other keys (key_list_parameter.h) as a
  // statement prepared on this connection: planned once, not at every batch of a list's cells.
  // A prepared statement the server refuses since its tables changed, or no longer knows, is
  // forgotten and the text runs as it stands.
  Result ExecutePrepared(const std::string& sql, const std::vector<std::optional<std::string>>& parameters);
  // The name `sql` runs by on this connection: the one it was prepared by, or a new one with
  // `prepare` set. False when the connection keeps as many prepared texts as it may.
  bool NamePrepared(const std::string& sql, std::string& name, bool& prepare);
  // Whether a failed result says that a prepared statement's tables changed under it, or that the
  // server no longer knows it.
  static bool PlanOutdated(const pg_result* result);
  void UndoStatement() noexcept;  // back to the statement's savepoint, when the statement failed
  // Waits until a result can be read without blocking; false when the bound passed first.
  bool AwaitResult(std::chrono::steady_clock::time_point until);
  // One round trip: sends, waits for the answer within the bound, returns the first result (the
  // error when there is one). Null with the connection dropped when the server did not answer.
  // Nothing sent ahead may be on its way: the callers drop it first (DiscardAhead), before they
  // look at the connection.
  Result RoundTrip(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                   bool simpleProtocol = false, const Prepared* prepared = nullptr);
  // The answer to what was sent, as RoundTrip returns it.
  Result Answer(std::chrono::steady_clock::time_point until, bool simpleProtocol);
  [[noreturn]] void RaiseUnanswered() const;
  pg_conn* Connect(int attemptsUntilMs) const;
  // Drops a broken connection; the transaction it held, if any, is lost.
  void Drop();
  // Outside a transaction: a connection found broken is opened again (within the connect timeout).
  void ReopenIfBroken();
  void SetServerValue(const char* name, int milliseconds);

  pg_conn* m_conn = nullptr;
  bool m_lost = false;  // the connection broke or the server stopped answering; m_conn is null
  std::vector<std::pair<std::string, std::string>> m_parameters;  // libpq's keywords and values
  int m_connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
  int m_lockTimeoutMs = 0, m_statementTimeoutMs = kDefaultStatementTimeoutMs,
      m_idleInTransactionMs = kDefaultIdleInTransactionMs;
  bool m_inTransaction = false;
  bool m_readCursor = false;
  bool m_readCursorOwnsTransaction = false;
  Catalog m_catalog;
  std::map<unsigned int, TableInfo> m_tables;
  // The statements prepared on the current connection: text -> name. A new connection has none.
  std::map<std::string, std::string> m_prepared;
  unsigned m_preparedSerial = 0;
  std::unique_ptr<Ahead> m_ahead;
};

}  // namespace ado::pg
