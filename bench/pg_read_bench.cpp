// Reading from a book on a PostgreSQL server through _Recordset against the floor: a bare libpq
// loop over the same query (as the data layer sends it) and the same columns, texts made into
// CStrings (code page 936) in both. Two cases, as on the embedded book: the goods list over
// 100,000 goods (KV_BENCH_GOODS) and the category tree's query over 20,000 categories.
// The server is the one KV_PG_CONNECTION names (scripts/pg_cluster.sh start DIR prints it); the
// benchmark makes a database of its own there and drops it at exit.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/book/pg_book.h"
#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/sql_translation.h"
#include "platform/afx/cstring.h"
#include "platform/afx/variant_text.h"

namespace {

constexpr const char* kGoodsQuery =
    "SELECT g.sCode_Gd, g.sName_Gd, g.sSpec_Gd, s.sName_Sort, g.sUnit_Gd, g.deInPrice_Gd, g.deOutPrice_Gd, g.nID_Gd "
    "FROM Goods g, [Sort] s WHERE g.nSortID_Gd = s.nID_Sort";
constexpr const char* kTreeQuery = "SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort";

int Count(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  return text ? std::atoi(text) : fallback;
}

PGconn* ConnectBare(const std::string& connectionString) {
  std::vector<std::string> storage;
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : ado::pg::ConnectionParameters(connectionString)) {
    storage.push_back(k);
    storage.push_back(v);
  }
  for (size_t i = 0; i < storage.size(); i += 2) {
    keys.push_back(storage[i].c_str());
    values.push_back(storage[i + 1].c_str());
  }
  keys.insert(keys.end(), {"client_encoding", nullptr});
  values.insert(values.end(), {"UTF8", nullptr});
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
  return conn;
}

void Run(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  if (!ok) throw std::runtime_error(PQerrorMessage(conn));
}

// Two server books (goods list, category tree) in databases of their own, dropped at exit.
class ServerBooks {
 public:
  ServerBooks() {
    const char* server = std::getenv("KV_PG_CONNECTION");
    if (!server) throw std::runtime_error("KV_PG_CONNECTION names no server (scripts/pg_cluster.sh start DIR)");
    m_server = server;
    const std::string suffix = std::to_string(::getpid());
    m_goods = "kvbench_goods_" + suffix;
    m_tree = "kvbench_tree_" + suffix;
    PGconn* admin = ConnectBare(m_server);
    for (const std::string& name : {m_goods, m_tree}) Run(admin, "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
    PQfinish(admin);
    std::string error;
    if (!book::CreateScaleServerBook(goods(), 1000, Count("KV_BENCH_GOODS", 100'000), nullptr, &error) ||
        !book::CreateScaleServerBook(tree(), Count("KV_BENCH_CATEGORIES", 20'000), 0, nullptr, &error))
      throw std::runtime_error(error);
  }
  ~ServerBooks() {
    try {
      PGconn* admin = ConnectBare(m_server);
      for (const std::string& name : {m_goods, m_tree}) Run(admin, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
      PQfinish(admin);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pg_read_bench: %s\n", e.what());
    }
  }
  std::string goods() const { return m_server + ";Database=" + m_goods; }
  std::string tree() const { return m_server + ";Database=" + m_tree; }

 private:
  std::string m_server, m_goods, m_tree;
};

const ServerBooks& Books() {
  static ServerBooks books;
  return books;
}

struct Sink {
  std::size_t bytes = 0;
  long rows = 0;
};

// The floor: the query as the data layer sends it, every field's text made a CString.
Sink ReadBare(PGconn* conn, const std::string& serverSql) {
  PGresult* r = PQexecParams(conn, serverSql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(conn));
  Sink sink;
  const int rows = PQntuples(r), columns = PQnfields(r);
  for (int i = 0; i < rows; ++i) {
    for (int c = 0; c < columns; ++c) {
      const CString s = CString::FromUtf8(std::string_view(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
      sink.bytes += static_cast<size_t>(s.GetLength());
    }
    ++sink.rows;
  }
  PQclear(r);
  return sink;
}

Sink ReadRecordset(const _ConnectionPtr& connection, const char* sql, const std::vector<const char*>& fields) {
  _RecordsetPtr rs;
  rs.CreateInstance("ADODB.Recordset");
  rs->Open(sql, connection, adOpenStatic, adLockOptimistic, adCmdText);
  Sink sink;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    for (const char* field : fields) {
      const _variant_t v = rs->GetCollect(field);
      if (v.vt != VT_NULL) sink.bytes += static_cast<size_t>(VariantText(v).GetLength());
    }
    ++sink.rows;
  }
  rs->Close();
  return sink;
}

// The server's form of a query, as the data layer's catalogue of that book carries it over.
std::string ServerSql(PGconn* conn, const char* sql) {
  PGresult* r = PQexec(conn,
                       "SELECT a.attname, coalesce(l.collname = 'GBK', false) FROM pg_attribute a"
                       " JOIN pg_class c ON c.oid = a.attrelid LEFT JOIN pg_collation l ON l.oid = a.attcollation"
                       " WHERE c.relnamespace = 'public'::regnamespace AND a.attnum > 0"
                       " UNION ALL SELECT relname, false FROM pg_class WHERE relnamespace = 'public'::regnamespace");
  ado::pg::Catalog catalog;
  for (int i = 0; i < PQntuples(r); ++i) catalog.Add(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1)[0] == 't');
  PQclear(r);
  return ado::pg::TranslateSql(sql, catalog);
}

// Bare loop and recordset in turns in each iteration, under the same load of this shared
// machine; the reported time is the recordset's, "ratio" is against the bare loop.
void RecordsetAgainstBare(benchmark::State& state, const std::string& book, const char* sql,
                          const std::vector<const char*>& fields) {
  using Clock = std::chrono::steady_clock;
  PGconn* bare = ConnectBare(book);
  const std::string serverSql = ServerSql(bare, sql);
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(book.c_str(), "", "", -1);
  double total[2] = {0, 0};
  long rows[2] = {0, 0};
  int turn = 0;
  for (auto _ : state) {
    double recordset = 0;
    for (int k = 0; k < 2; ++k) {
      const int which = (turn + k) % 2;
      const auto t = Clock::now();
      const Sink sink = which ? ReadRecordset(connection, sql, fields) : ReadBare(bare, serverSql);
      const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
      benchmark::DoNotOptimize(sink);
      rows[which] = sink.rows;
      total[which] += seconds;
      if (which) recordset = seconds;
    }
    if (rows[0] != rows[1] || rows[0] == 0) state.SkipWithError("the two loops read different rows");
    ++turn;
    state.SetIterationTime(recordset);
  }
  PQfinish(bare);
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows[1]));
  state.counters["bare_ms"] = benchmark::Counter(total[0] * 1000 / n);
  state.counters["recordset_ms"] = benchmark::Counter(total[1] * 1000 / n);
  state.counters["ratio"] = benchmark::Counter(total[1] / total[0]);
}

void BM_ServerGoodsList(benchmark::State& state) {
  RecordsetAgainstBare(state, Books().goods(), kGoodsQuery,
                       {"sCode_Gd", "sName_Gd", "sSpec_Gd", "sName_Sort", "sUnit_Gd", "deInPrice_Gd", "deOutPrice_Gd",
                        "nID_Gd"});
}

void BM_ServerCategoryTree(benchmark::State& state) {
  RecordsetAgainstBare(state, Books().tree(), kTreeQuery, {"nID_Sort", "sName_Sort", "sGrade_Sort"});
}

BENCHMARK(BM_ServerGoodsList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_ServerCategoryTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
