/*
 * Sends server SQL through libpq and hands the answer to a Sink, or to a vector of ids, by four
 * routes: a single-row stream, a cursor, a prepared statement and a whole result. Each route finds
 * its columns by name once, then converts cell by cell and closes the row in the sink after its
 * texts. The cursor calls share state only through the connection, so open, fetch and close must
 * run in that order on the same one. A statement the server refuses becomes a std::runtime_error.
 */
#include "bench/pg_read/bare_reads.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "platform/ado/pg/pg_session.h"
#include "platform/com/decimal.h"
#include "utilities/decimal_text.h"

namespace pgread {
namespace {

using Result = book::Server::Result;

// Runs `sql` (several statements in one round trip with the simple protocol, else one with the
// extended protocol, as the data layer sends each); throws unless it answered rows or a command.
Result Run(PGconn* conn, const std::string& sql, bool simpleProtocol = false) {
  // PQexec hands back only the last statement's result, so a script must end with the statement
  // whose rows are wanted. PQexecParams takes a single statement.
  Result r(simpleProtocol ? PQexec(conn, sql.c_str())
                          : PQexecParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0),
           &PQclear);
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
    throw std::runtime_error(std::string("bare read: ") + PQerrorMessage(conn));
  return r;
}

int Column(const PGresult* r, const char* name) {
  // PQfnumber folds an unquoted name to lower case, so without the quotes nID_Gd would be looked
  // up as nid_gd and not found.
  const int column = PQfnumber(r, ("\"" + std::string(name) + "\"").c_str());
  if (column < 0) throw std::runtime_error(std::string("no field ") + name);
  return column;
}

// The view points into the result's own memory and must not outlive it.
std::string_view Value(const PGresult* r, int row, int column) {
  return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
}

// As the data layer narrows a text it reads: a character code page 936 lacks becomes "?".
CString Text(const PGresult* r, int row, int column) {
  return PQgetisnull(r, row, column) ? CString() : CString::FromUtf8Lossy(Value(r, row, column));
}

// A null price becomes an empty text. The formatting arguments are the ones ModuleCells passes,
// since the texts of both sides go into digests that are compared.
CString Price(const PGresult* r, int row, int column) {
  if (PQgetisnull(r, row, column)) return CString();
  DECIMAL number;
  if (!com::DecimalFromText(Value(r, row, column), number)) throw std::runtime_error("a price that is no number");
  return DecimalToText(number, -1, false, true);
}

// A null id reads as 0, because libpq returns an empty string for it.
long Id(const PGresult* r, int row, int column) { return std::strtol(PQgetvalue(r, row, column), nullptr, 10); }

// A goods list row as the list shows it, its columns looked up once per result.
class ListRow {
 public:
  // Keeps only column numbers, not the result, so one ListRow serves all results of the same
  // query.
  explicit ListRow(const PGresult* r) : m_id(Column(r, kGoodsId)) {
    for (int i = 0; i < 5; ++i) m_texts[i] = Column(r, kGoodsTexts[i]);
    for (int i = 0; i < 2; ++i) m_prices[i] = Column(r, kGoodsPrices[i]);
  }
  // The sink's hash depends on the order of the texts within a row, so this order must stay the
  // same as in ModuleCells.
  void Read(const PGresult* r, int row, Sink& sink) const {
    for (const int c : m_texts) sink.Text(Text(r, row, c));
    for (const int c : m_prices) sink.Text(Price(r, row, c));
    sink.EndRow(Id(r, row, m_id));
  }

 private:
  int m_id;
  int m_texts[5];
  int m_prices[2];
};

// A full batch means there may be more. With 100 ids, an open asking for 64 gets 64 and returns
// true, then a fetch of 4096 gets 36 and returns false. A list of exactly 64 costs one more, empty
// fetch.
bool AppendIds(const Result& r, long asked, std::vector<long>& ids) {
  const int rows = PQntuples(r.get());
  if (rows > 0) {
    const int column = Column(r.get(), kGoodsId);
    for (int row = 0; row < rows; ++row) ids.push_back(Id(r.get(), row, column));
  }
  return rows == asked;
}

}  // namespace

BareConnection::BareConnection(const std::string& book, bool parallel) : m_server(book) {
  m_server.Exec("SET jit = off");
  m_server.Exec("SET cursor_tuple_fraction = 0.1");  // as the data layer's sessions plan cursors
  if (!parallel) m_server.Exec("SET max_parallel_workers_per_gather = 0");
}

void StoppedRead::Read(const std::string& serverSql, std::size_t limit, Sink& sink) {
  // libpq accepts no new command until the previous one's results are drained.
  Finish();
  // Single-row mode can be set only directly after sending, before the first PQgetResult.
  if (!PQsendQueryParams(m_conn, serverSql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) ||
      !PQsetSingleRowMode(m_conn))
    throw std::runtime_error(std::string("bare read: ") + PQerrorMessage(m_conn));
  m_pending = true;
  std::optional<ListRow> row;
  // The limit is held against the sink's running count, so a sink that already has 10 rows takes
  // at most 20 more under a limit of 30.
  while (static_cast<std::size_t>(sink.rows) < limit) {
    const Result r(PQgetResult(m_conn), &PQclear);
    // A null result means the query is over, so it counts as the end of the rows. Normally that
    // end is an empty PGRES_TUPLES_OK result after the last single row.
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_TUPLES_OK;
    if (status == PGRES_TUPLES_OK) break;  // the rows ended before the limit
    if (status != PGRES_SINGLE_TUPLE) {
      const std::string message = PQresultErrorMessage(r.get());
      Finish();
      throw std::runtime_error("bare read: " + message);
    }
    // In this mode every row is a PGresult of its own, so the columns are looked up in the first
    // and reused for the rest.
    if (!row) row.emplace(r.get());
    row->Read(r.get(), 0, sink);
  }
}

// May be called repeatedly: the flag turns later calls, such as the destructor's, into no-ops.
// PQcancel only asks the server to stop; reading results until null is what makes the connection
// usable again, and the cancellation error that may turn up there is discarded.
void StoppedRead::Finish() {
  if (!m_pending) return;
  m_pending = false;
  if (PGcancel* cancel = PQgetCancel(m_conn)) {
    char error[256];
    PQcancel(cancel, error, sizeof error);
    PQfreeCancel(cancel);
  }
  while (PGresult* rest = PQgetResult(m_conn)) PQclear(rest);
}

// Leaves the transaction open for BareFetch, so BareCloseCursor must follow even when this returns
// false.
bool BareOpenCursor(PGconn* conn, const std::string& serverSql, long firstRows, std::vector<long>& ids) {
  // The very statements the data layer's session sends.
  const Result r = Run(conn, ado::pg::Session::ReadCursorScript(serverSql, firstRows), /*simpleProtocol=*/true);
  return AppendIds(r, firstRows, ids);
}

// The cursor name must be the one the opening script declares.
bool BareFetch(PGconn* conn, long rows, std::vector<long>& ids) {
  return AppendIds(Run(conn, "FETCH FORWARD " + std::to_string(rows) + " FROM kv_keys"), rows, ids);
}

// The transaction only reads, so rolling back loses nothing, and the cursor goes with it.
void BareCloseCursor(PGconn* conn) { Run(conn, "ROLLBACK"); }

namespace {

// The ids as an array literal, "{1,2}".
std::string KeyList(const long* ids, std::size_t count) {
  std::string list = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) list += ',';
    list += std::to_string(ids[i]);
  }
  return list + "}";
}

}  // namespace

// Ids 3 and 7 give "nID_Gd" = ANY('{3,7}'). The benchmark compares this text with the module's
// own, so spacing and quoting matter. BareCells itself binds the list as a parameter.
std::string BareKeysCondition(const long* ids, std::size_t count) {
  return "\"nID_Gd\" = ANY('" + KeyList(ids, count) + "')";
}

void BareCells(PGconn* conn, const std::string& prefix, const long* ids, std::size_t count, Sink& sink) {
  // As the data layer runs a batch of keys: a statement prepared once per connection (known by
  // its server process), the key list its parameter.
  static std::set<std::tuple<PGconn*, int, std::string>> prepared;
  // The text does not contain the ids, so batches of different sizes share one statement.
  const std::string sql = prefix + "\"nID_Gd\" = ANY($1)";
  const std::string name = "bare_cells_" + std::to_string(std::hash<std::string>{}(sql));
  // The insertion succeeds only the first time a key is seen, which is when the statement has to
  // be prepared.
  if (prepared.emplace(conn, PQbackendPID(conn), sql).second) {
    const Result done(PQprepare(conn, name.c_str(), sql.c_str(), 1, nullptr), &PQclear);
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
      throw std::runtime_error(std::string("bare read: ") + PQerrorMessage(conn));
  }
  const std::string keys = KeyList(ids, count);
  const char* values[] = {keys.c_str()};
  const Result r(PQexecPrepared(conn, name.c_str(), 1, values, nullptr, nullptr, 0), &PQclear);
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    throw std::runtime_error(std::string("bare read: ") + PQerrorMessage(conn));
  const int rows = PQntuples(r.get());
  if (rows == 0) return;
  const ListRow row(r.get());
  for (int i = 0; i < rows; ++i) row.Read(r.get(), i, sink);
}

// Texts go to the sink in the order of `texts`, which must match the module's order for the
// digests to agree.
void BareWhole(PGconn* conn, const std::string& serverSql, const char* id, const std::vector<const char*>& texts,
               Sink& sink) {
  const Result r = Run(conn, serverSql);
  const int idColumn = Column(r.get(), id);
  std::vector<int> columns;
  for (const char* name : texts) columns.push_back(Column(r.get(), name));
  const int rows = PQntuples(r.get());
  for (int i = 0; i < rows; ++i) {
    for (const int c : columns) sink.Text(Text(r.get(), i, c));
    sink.EndRow(Id(r.get(), i, idColumn));
  }
}

}  // namespace pgread
