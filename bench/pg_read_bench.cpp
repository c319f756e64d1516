// Reading from a book on a PostgreSQL server as the module reads it, against its floor: a bare
// libpq loop over the same server text (the module's SQL as the data layer carries it over, with
// its ILIKE prefix and code page 936 order) converting the same columns, texts made into
// CStrings (code page 936) and the id into a number. The module's side is the road the dialogs
// take: the goods list opened on a static recordset and read as the selection dialog's list reads
// each row (its fields looked up once, then GetCollectInt of the id, GetFieldTextAt and
// GetFieldDecimalTextAt with thousands separators), the category tree read
// through RowFieldReader as the tree's building reads it. Cases: the goods of the root's branch
// in code order and in name order, and a search in the names, over 100,000 goods
// (KV_BENCH_GOODS); the tree's query over 20,000 categories (KV_BENCH_CATEGORIES).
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

#include "dialogs/select_goods_text.h"
#include "frame/database_access.h"
#include "host/book/pg_book.h"
#include "platform/ado/ado.h"
#include "platform/ado/pg/pg_connection_string.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/pg/sql_translation.h"
#include "platform/afx/cstring.h"
#include "utilities/decimal_text.h"

namespace {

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

// The goods list's fields: the id, the texts and the decimals the list shows.
constexpr const char* kGoodsId = "nID_Gd";
const std::vector<const char*> kGoodsTexts = {"sCode_Gd", "sName_Gd", "sSpec_Gd", "sName_Sort", "sUnit_Gd"};
const std::vector<const char*> kGoodsDecimals = {"deInPrice_Gd", "deOutPrice_Gd"};
// The category tree's: the id, name and grade code.
constexpr const char* kSortId = "nID_Sort";
const std::vector<const char*> kSortTexts = {"sName_Sort", "sGrade_Sort"};

int FieldNumber(const PGresult* r, const char* name) {
  const int column = PQfnumber(r, ("\"" + std::string(name) + "\"").c_str());
  if (column < 0) throw std::runtime_error(std::string("no field ") + name);
  return column;
}

// The floor: the server text run bare; the id made a number, every other field's text a CString.
Sink ReadBare(PGconn* conn, const std::string& serverSql, const char* id, const std::vector<const char*>& texts) {
  PGresult* r = PQexecParams(conn, serverSql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(conn));
  const int idColumn = FieldNumber(r, id);
  std::vector<int> columns;
  for (const char* name : texts) columns.push_back(FieldNumber(r, name));
  Sink sink;
  const int rows = PQntuples(r);
  for (int i = 0; i < rows; ++i) {
    const long value = std::strtol(PQgetvalue(r, i, idColumn), nullptr, 10);
    benchmark::DoNotOptimize(value);
    for (int c : columns) {
      if (PQgetisnull(r, i, c)) continue;
      const CString s = CString::FromUtf8(std::string_view(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
      sink.bytes += static_cast<size_t>(s.GetLength());
    }
    ++sink.rows;
  }
  PQclear(r);
  return sink;
}

// The goods list's road: the query on a static recordset, each row read as the selection
// dialog's list reads it (its fields looked up by name at the first row, then read by ordinal).
Sink ReadGoodsAsTheList(_ConnectionPtr& connection, const CString& sql) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  OpenQuery(set, sql, connection);
  Sink sink;
  long id = -1;
  std::vector<long> texts, decimals;
  while (!set->IsEOF()) {
    if (id < 0) {
      id = set->GetFieldOrdinal(kGoodsId);
      for (const char* field : kGoodsTexts) texts.push_back(set->GetFieldOrdinal(field));
      for (const char* field : kGoodsDecimals) decimals.push_back(set->GetFieldOrdinal(field));
    }
    int number = 0;
    const long value = set->GetCollectInt(id, number) ? number : static_cast<long>(set->GetCollect(id));
    benchmark::DoNotOptimize(value);
    for (long field : texts) sink.bytes += static_cast<size_t>(GetFieldTextAt(set, field).GetLength());
    for (long field : decimals)
      sink.bytes += static_cast<size_t>(GetFieldDecimalTextAt(set, field, -1, false, true).GetLength());
    ++sink.rows;
    set->MoveNext();
  }
  set->Close();
  return sink;
}

// The category tree's road: its query read through RowFieldReader, as the tree's building reads it.
Sink ReadSortsAsTheTree(_ConnectionPtr& connection, const CString& sql) {
  _RecordsetPtr set;
  set.CreateInstance("ADODB.Recordset");
  OpenQuery(set, sql, connection);
  RowFieldReader reader(set);
  const int id = reader.AddNumber(kSortId), name = reader.AddText(kSortTexts[0]), grade = reader.AddText(kSortTexts[1]);
  Sink sink;
  while (!set->IsEOF()) {
    reader.ReadRow();
    benchmark::DoNotOptimize(reader.Number(id));
    const CString itemName = reader.TakeText(name), code = reader.TakeText(grade);
    sink.bytes += static_cast<size_t>(itemName.GetLength() + code.GetLength());
    ++sink.rows;
    set->MoveNext();
  }
  set->Close();
  return sink;
}

using ModuleRead = Sink (*)(_ConnectionPtr&, const CString&);

// Bare loop and module in turns in each iteration, under the same load of this shared machine;
// the reported time is the module's, "ratio" is against the bare loop. `sql` is the module's
// text (UTF-8 here; the module holds it in code page 936).
void ModuleAgainstBare(benchmark::State& state, const std::string& book, const std::string& sql, ModuleRead read,
                       const char* id, const std::vector<const char*>& texts) {
  using Clock = std::chrono::steady_clock;
  PGconn* bare = ConnectBare(book);
  // The server text as the data layer carries it over, with the catalogue it reads of the book.
  ado::pg::Session session;
  session.Open(book, 5000);
  const std::string serverSql = ado::pg::TranslateSql(sql, session.GetCatalog());
  const CString moduleSql = CString::FromUtf8(sql);
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(book.c_str(), "", "", -1);
  double total[2] = {0, 0};
  long rows[2] = {0, 0};
  int turn = 0;
  for (auto _ : state) {
    double module = 0;
    for (int k = 0; k < 2; ++k) {
      const int which = (turn + k) % 2;
      const auto t = Clock::now();
      const Sink sink = which ? read(connection, moduleSql) : ReadBare(bare, serverSql, id, texts);
      const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
      benchmark::DoNotOptimize(sink);
      rows[which] = sink.rows;
      total[which] += seconds;
      if (which) module = seconds;
    }
    if (rows[0] != rows[1] || rows[0] == 0) state.SkipWithError("the two loops read different rows");
    ++turn;
    state.SetIterationTime(module);
  }
  PQfinish(bare);
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows[1]));
  state.counters["bare_ms"] = benchmark::Counter(total[0] * 1000 / n);
  state.counters["module_ms"] = benchmark::Counter(total[1] * 1000 / n);
  state.counters["ratio"] = benchmark::Counter(total[1] / total[0]);
}

std::string Goods(const CString& moduleSql, const char* order) { return moduleSql.ToUtf8() + " ORDER BY " + order; }

void GoodsCase(benchmark::State& state, const std::string& sql) {
  std::vector<const char*> texts = kGoodsTexts;
  texts.insert(texts.end(), kGoodsDecimals.begin(), kGoodsDecimals.end());
  ModuleAgainstBare(state, Books().goods(), sql, ReadGoodsAsTheList, kGoodsId, texts);
}

// The root's branch, in code order (the list's default) and in name order, and a search in the
// names, as the selection dialog sends them.
void BM_ServerGoodsBranch(benchmark::State& state) {
  GoodsCase(state, Goods(selectgoods::BranchQuery(""), "sCode_Gd"));
}
void BM_ServerGoodsNameOrder(benchmark::State& state) {
  GoodsCase(state, Goods(selectgoods::BranchQuery(""), "sName_Gd"));
}
void BM_ServerGoodsSearch(benchmark::State& state) {
  GoodsCase(state, Goods(selectgoods::DemandQuery(1, CString::FromUtf8("号")), "sCode_Gd"));
}

void BM_ServerCategoryTree(benchmark::State& state) {
  ModuleAgainstBare(state, Books().tree(), "SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort",
                    ReadSortsAsTheTree, kSortId, kSortTexts);
}

BENCHMARK(BM_ServerGoodsBranch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);
BENCHMARK(BM_ServerGoodsNameOrder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);
BENCHMARK(BM_ServerGoodsSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);
BENCHMARK(BM_ServerCategoryTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
