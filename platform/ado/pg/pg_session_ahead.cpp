// Statements sent ahead of their run: a list's cells asked for as soon as its rows are known,
// so that the server reads them while the screen is laid out.
#include <libpq-fe.h>

#include <algorithm>

#include "platform/ado/pg/key_list_parameter.h"
#include "platform/ado/pg/pg_session.h"

namespace ado::pg {

namespace {
bool Succeeded(const pg_result* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}
}  // namespace

void Session::SendAhead(std::string_view sql) noexcept {
  try {
    DiscardAhead();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return;
    auto ahead = std::make_unique<Ahead>();
    ahead->sql = TranslateSql(sql, m_catalog);
    std::string keys;
    if (!LiftKeyList(ahead->sql, keys)) return;
    ahead->parameters.emplace_back(std::move(keys));
    if (!NamePrepared(ahead->sql, ahead->name, ahead->prepared.prepare)) return;
    ahead->prepared.name = ahead->name.c_str();
    // As ExecutePrepared runs it: inside a transaction between a savepoint and its release.
    ahead->inSavepoint = m_inTransaction || m_readCursor;
    const Command statement{ahead->sql.c_str(), &ahead->parameters, &ahead->prepared};
    if (ahead->inSavepoint) ahead->commands = {kSavepoint, statement, kReleaseSavepoint};
    else ahead->commands = {statement};
    SendPipelined(ahead->commands);
    m_ahead = std::move(ahead);
  } catch (...) {
    // a connection that broke is dropped; the statement's own run reports it
  }
}

Result Session::Settle(Ahead& ahead) {
  std::vector<Result> results = AnswerPipelined(ahead.commands);
  const bool done = std::all_of(results.begin(), results.end(), [](const Result& r) { return Succeeded(r.get()); });
  if (!done) {
    UndoStatement();  // a failed statement inside a transaction must not end it
    return nullptr;
  }
  Result rows = std::move(results[ahead.inSavepoint ? 1 : 0]);
  return PQresultStatus(rows.get()) == PGRES_TUPLES_OK ? std::move(rows) : nullptr;
}

Result Session::TakeAhead(const std::string& sql, const std::vector<std::optional<std::string>>& parameters) {
  if (!m_ahead || m_ahead->sql != sql || m_ahead->parameters != parameters) return nullptr;
  const std::unique_ptr<Ahead> ahead = std::move(m_ahead);
  return Settle(*ahead);
}

void Session::DiscardAhead() noexcept {
  if (!m_ahead) return;
  const std::unique_ptr<Ahead> ahead = std::move(m_ahead);
  try {
    Settle(*ahead);
  } catch (...) {
    // the connection is dropped; the statement that follows finds it so
  }
}

}  // namespace ado::pg
