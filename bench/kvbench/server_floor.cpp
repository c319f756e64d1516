#include "bench/kvbench/server_floor.h"

#include <libpq-fe.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "host/book/pg_link.h"
#include "platform/afx/cstring.h"

namespace kvbench {
namespace {

// The row of a result's row: the id as a number, the other fields' code page 936 texts, each
// followed by a unit separator.
class RowConverter {
 public:
  void LookUp(const PGresult* result) {
    for (int f = 0; f < 8; ++f) {
      m_columns[f] = PQfnumber(result, ("\"" + std::string(kListFields[f]) + "\"").c_str());
      if (m_columns[f] < 0) throw std::runtime_error(std::string("no column ") + kListFields[f]);
    }
  }
  std::string Row(const PGresult* result, int row) const {
    std::string out;
    const long id = std::strtol(PQgetvalue(result, row, m_columns[0]), nullptr, 10);
    out.append(reinterpret_cast<const char*>(&id), sizeof id);
    out += '\x1f';
    for (int f = 1; f < 8; ++f) {
      const int c = m_columns[f];
      if (!PQgetisnull(result, row, c)) {
        const CString text = CString::FromUtf8(
            std::string_view(PQgetvalue(result, row, c), static_cast<size_t>(PQgetlength(result, row, c))));
        out.append(text.GetString(), static_cast<size_t>(text.GetLength()));
      }
      out += '\x1f';
    }
    return out;
  }

 private:
  int m_columns[8] = {};
};

using Result = book::Server::Result;

class ServerListFloor : public ListFloor {
 public:
  ServerListFloor(const std::string& connectionString, const std::string& serverSql)
      : m_whole(connectionString), m_server(connectionString), m_sql(serverSql) {
    // The data layer reads the list through a cursor, which the server never plans in parallel;
    // a stopped read runs the plan the cursor gets (a parallel sort's first row comes only after
    // the whole sort, where the cursor's index scan gives it at once). A full read keeps the
    // server's own plan.
    m_server.Exec("SET max_parallel_workers_per_gather = 0");
    // The data layer's sessions compile no plans, and nor does the floor.
    m_whole.Exec("SET jit = off");
    m_server.Exec("SET jit = off");
  }
  ~ServerListFloor() override { Finish(); }

  void Read(ListRows& rows, size_t limit) override {
    Finish();
    if (limit == SIZE_MAX) {
      const Result result = m_whole.Exec(m_sql, "the list's query");
      RowConverter converter;
      converter.LookUp(result.get());
      const int count = PQntuples(result.get());
      for (int row = 0; row < count; ++row) rows.push_back(converter.Row(result.get(), row));
      return;
    }
    PGconn* conn = m_server.conn;
    if (!PQsendQueryParams(conn, m_sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) || !PQsetSingleRowMode(conn))
      throw std::runtime_error(std::string("cannot send the list's query: ") + PQerrorMessage(conn));
    m_pending = true;
    RowConverter converter;
    for (size_t read = 0; read < limit; ++read) {
      const Result result(PQgetResult(conn), &PQclear);
      if (!result) {
        m_pending = false;
        return;
      }
      const ExecStatusType status = PQresultStatus(result.get());
      if (status == PGRES_TUPLES_OK) {  // the rows ended; the next result is the query's end
        while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
        m_pending = false;
        return;
      }
      if (status != PGRES_SINGLE_TUPLE) {
        const std::string message = PQresultErrorMessage(result.get());
        Finish();
        throw std::runtime_error("the list's query: " + message);
      }
      if (read == 0) converter.LookUp(result.get());
      rows.push_back(converter.Row(result.get(), 0));
    }
  }

  // Cancels what the server still sends of the last query and reads it to its end.
  void Finish() override {
    if (!m_pending) return;
    m_pending = false;
    if (PGcancel* cancel = PQgetCancel(m_server.conn)) {
      char error[256];
      PQcancel(cancel, error, sizeof error);
      PQfreeCancel(cancel);
    }
    while (PGresult* rest = PQgetResult(m_server.conn)) PQclear(rest);
  }

 private:
  book::Server m_whole;   // full reads
  book::Server m_server;  // reads stopped after some rows, in single-row mode
  std::string m_sql;
  bool m_pending = false;  // a query sent whose results are not all read
};

}  // namespace

std::unique_ptr<ListFloor> MakeServerListFloor(const std::string& connectionString, const std::string& serverSql) {
  return std::make_unique<ServerListFloor>(connectionString, serverSql);
}

}  // namespace kvbench
