// Reading the goods list through _Recordset against the floor: a bare sqlite3 prepare/step loop
// over the same query and columns. The goods list reads seven fields and the id of every row
// by name; texts become CString (code page 936) as the module's GetFieldText makes them.
// KV_BENCH_GOODS sets the number of goods (default 1,000,000); the book is generated once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "host/book/book_generator.h"
#include "platform/ado/ado.h"
#include "platform/afx/variant_text.h"
#include "platform/afx/cstring.h"

namespace {

constexpr const char* kQuery =
    "SELECT g.sCode_Gd, g.sName_Gd, g.sSpec_Gd, s.sName_Sort, g.sUnit_Gd, g.deInPrice_Gd, g.deOutPrice_Gd, g.nID_Gd "
    "FROM Goods g, [Sort] s WHERE g.nSortID_Gd = s.nID_Sort";

int GoodsCount() {
  const char* text = std::getenv("KV_BENCH_GOODS");
  return text ? std::atoi(text) : 1'000'000;
}

// The generated book, removed at exit.
class ScaleBook {
 public:
  ScaleBook() {
    m_dir = std::filesystem::temp_directory_path() / ("kvbench-ado-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_path = (m_dir / "scale.db").string();
    std::string error;
    if (!book::CreateScaleBook(m_path, 1000, GoodsCount(), &error)) throw std::runtime_error(error);
  }
  ~ScaleBook() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::filesystem::path m_dir;
  std::string m_path;
};

const ScaleBook& Book() {
  static ScaleBook book;
  return book;
}

struct Sink {
  std::size_t bytes = 0;
  double money = 0;
  long long ids = 0;
  long rows = 0;
};

// The floor: texts by sqlite3_column_text, prices as doubles, the id as an integer.
Sink ReadBare(sqlite3* db, bool gbk) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  Sink sink;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < 5; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      const int length = sqlite3_column_bytes(statement, c);
      if (gbk) {
        const CString s = CString::FromUtf8(std::string_view(text ? text : "", static_cast<size_t>(length)));
        sink.bytes += static_cast<size_t>(s.GetLength());
      } else {
        benchmark::DoNotOptimize(text);
        sink.bytes += static_cast<size_t>(length);
      }
    }
    sink.money += sqlite3_column_double(statement, 5) + sqlite3_column_double(statement, 6);
    sink.ids += sqlite3_column_int(statement, 7);
    ++sink.rows;
  }
  sqlite3_finalize(statement);
  return sink;
}

CString FieldText(const _RecordsetPtr& rs, const char* field) {
  const _variant_t v = rs->GetCollect(field);
  if (v.vt == VT_NULL) return CString();
  return VariantText(v);
}

Sink ReadRecordset(const _ConnectionPtr& connection) {
  _RecordsetPtr rs;
  rs.CreateInstance("ADODB.Recordset");
  rs->Open(kQuery, connection, adOpenStatic, adLockOptimistic, adCmdText);
  Sink sink;
  for (; !rs->GetadoEOF(); rs->MoveNext()) {
    for (const char* field : {"sCode_Gd", "sName_Gd", "sSpec_Gd", "sName_Sort", "sUnit_Gd"})
      sink.bytes += static_cast<size_t>(FieldText(rs, field).GetLength());
    for (const char* field : {"deInPrice_Gd", "deOutPrice_Gd"}) {
      const _variant_t v = rs->GetCollect(field);
      if (v.vt != VT_NULL) sink.money += static_cast<double>(com::MagnitudeOf(static_cast<DECIMAL>(v)));
    }
    sink.ids += static_cast<long>(rs->GetCollect("nID_Gd"));
    ++sink.rows;
  }
  rs->Close();
  return sink;
}

// The same open flags as the data layer's connection.
sqlite3* OpenBare() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Book().path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open the book");
  return db;
}

_ConnectionPtr OpenConnection() {
  _ConnectionPtr connection;
  connection.CreateInstance("ADODB.Connection");
  connection->Open(Book().path().c_str());
  return connection;
}

void BM_BareSqlite(benchmark::State& state) {
  sqlite3* db = OpenBare();
  for (auto _ : state) benchmark::DoNotOptimize(ReadBare(db, false));
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * GoodsCount());
}

void BM_BareSqliteGbkText(benchmark::State& state) {
  sqlite3* db = OpenBare();
  for (auto _ : state) benchmark::DoNotOptimize(ReadBare(db, true));
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * GoodsCount());
}

void BM_Recordset(benchmark::State& state) {
  _ConnectionPtr connection = OpenConnection();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRecordset(connection));
  state.SetItemsProcessed(state.iterations() * GoodsCount());
}

// The three loops in each iteration, in turns, so that the ratios are taken under the same load
// of this shared machine. The reported time is the recordset's. "ratio" is against the bare
// loop; "ratio_gbk" against the bare loop that also makes the CStrings, the least any reader
// that hands code page 936 texts to the module can cost.
void BM_RecordsetAgainstBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  sqlite3* db = OpenBare();
  _ConnectionPtr connection = OpenConnection();
  double total[3] = {0, 0, 0};  // bare, bare with CStrings, recordset
  auto timed = [&](int which) {
    const auto t = Clock::now();
    const Sink sink = which == 2 ? ReadRecordset(connection) : ReadBare(db, which == 1);
    benchmark::DoNotOptimize(sink);
    if (sink.rows != GoodsCount()) state.SkipWithError("a loop read a wrong number of rows");
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    total[which] += seconds;
    return seconds;
  };
  int turn = 0;
  for (auto _ : state) {
    double recordset = 0;
    for (int k = 0; k < 3; ++k) {
      const int which = (turn + k) % 3;
      const double seconds = timed(which);
      if (which == 2) recordset = seconds;
    }
    ++turn;
    state.SetIterationTime(recordset);
  }
  sqlite3_close(db);
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = benchmark::Counter(total[0] * 1000 / n);
  state.counters["bare_gbk_ms"] = benchmark::Counter(total[1] * 1000 / n);
  state.counters["recordset_ms"] = benchmark::Counter(total[2] * 1000 / n);
  state.counters["ratio"] = benchmark::Counter(total[2] / total[0]);
  state.counters["ratio_gbk"] = benchmark::Counter(total[2] / total[1]);
}

BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteGbkText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsetAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
