// One libpq connection to a book on a PostgreSQL server: statements with their text parameters,
// the write lock of a transaction, the book's catalogue for carrying SQL texts over, and what the
// update of a row needs to know of a table. Every failure raises _com_error with the server's
// message as the description.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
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
  void Open(std::string_view connectionString, int lockTimeoutMs);
  bool IsOpen() const { return m_conn != nullptr; }

  // How long a statement waits for a lock another connection holds; 0: no waiting (1 ms).
  void SetLockTimeout(int milliseconds);

  // Runs one statement (several in one text are refused by the server) with text parameters,
  // std::nullopt standing for NULL. Inside a transaction a failed statement is undone alone and
  // the transaction goes on, as on the embedded book.
  Result Execute(const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});
  // The module's SQL text carried over (sql_translation.h), then run. With `forUpdate` (a
  // recordset that may be updated) inside a transaction, the rows a SELECT reads are locked.
  Result ExecuteModuleSql(std::string_view sql, bool forUpdate = false);

  // BEGIN, then the book's write lock (an advisory lock): writers of one book queue for it,
  // readers never wait. Refuses a nested transaction. Commit and Rollback give the lock back as
  // they send the end of the transaction; the rows it wrote stay locked until that is done.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return m_inTransaction; }

  const TableInfo& Table(unsigned int oid);
  const Catalog& GetCatalog() const { return m_catalog; }
  void ReadCatalog();

 private:
  struct Command {
    const char* sql;
    const std::vector<std::optional<std::string>>* parameters;  // nullptr: none
  };
  // The result when it is one of rows or of a command; else raises with the server's message.
  Result Checked(Result result) const;
  Result Run(const std::string& sql, const std::vector<std::optional<std::string>>& parameters);
  // Sends the commands together and waits once (libpq's pipeline mode); their results in order,
  // unchecked. After a failed command the server skips the rest (PGRES_PIPELINE_ABORTED).
  std::vector<Result> RunPipelined(std::initializer_list<Command> commands);
  // Inside a transaction: the statement between a savepoint and its release, in one round trip;
  // a failed statement is undone alone and the transaction goes on. With `mayRefuse`, nullopt
  // when the server refused the text itself (syntax, names, a feature it does not allow).
  std::optional<Result> RunInSavepoint(const std::string& sql, const std::vector<std::optional<std::string>>& parameters,
                                       bool mayRefuse);
  void UndoStatement();  // back to the statement's savepoint, when the statement failed
  // ROLLBACK and the write lock given back, in one round trip; `quietly`: on a failure already
  // being raised, without raising again.
  void RollbackAndUnlock(bool quietly);
  void RunPlain(const char* sql);

  pg_conn* m_conn = nullptr;
  bool m_inTransaction = false;
  Catalog m_catalog;
  std::map<unsigned int, TableInfo> m_tables;
};

}  // namespace ado::pg
