// What a clerk waits for when a dialog reads a book on a PostgreSQL server, on the road the
// dialog takes, each against its floor: a bare libpq loop over the same server text (the
// module's SQL carried over by the data layer's translation with the catalogue a session reads of
// the book), converting the same columns the same way (bench/pg_read/bare_reads.h). Cases:
//  - BM_FirstScreen: the goods list's key cursor opened (its first rows come with it) and the cells
//    of its first 64 ids read as the grid's first paint reads them; floors: the list's full select
//    in single-row mode stopped after 30 rows (`bare`), and the same two statements bare (`same`);
//  - BM_Ids: the key cursor to its end; floor: the same cursor and fetches bare, the id alone read;
//  - BM_Cells: the cells of the whole list in the grid's batches of 1,024 ids; floor: the same
//    batches bare;
//  - BM_Tree: the category tree's query through RowFieldReader; floor: its whole answer bare.
// Each on the root's branch in code order and in name order and on a search for 号 in the names,
// over 100,000 goods (KV_BENCH_GOODS); the tree over 20,000 categories (KV_BENCH_CATEGORIES).
// The server is the one KV_PG_CONNECTION names (scripts/pg_cluster.sh start DIR prints it); the
// benchmark makes databases of its own there and drops them at exit.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/pg_read/bare_reads.h"
#include "bench/pg_read/module_reads.h"
#include "bench/pg_read/server_books.h"
#include "bench/pg_read/summary.h"
#include "dialogs/select_goods_text.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/pg/sql_translation.h"

namespace {

using namespace pgread;

// The list's query texts, as the selection dialog builds them from its base query and order
// field: the key pass the key cursor runs on a server book (only the id, ties by id), and the
// full select of the list's rows in that order.
struct ListQuery {
  CString key, full;
};
ListQuery List(const CString& base, const char* order, bool search = false) {
  const selectgoods::ListQueryParts parts = selectgoods::KeysQueryParts(base, search);
  const CString ordering = " ORDER BY " + selectgoods::ListOrder(order, true);
  return {"SELECT Goods.nID_Gd " + parts.from + " WHERE " + parts.condition + ordering, base + ordering};
}

ListQuery RootByCode() { return List(selectgoods::BranchQuery(""), "sCode_Gd"); }
ListQuery RootByName() { return List(selectgoods::BranchQuery(""), "sName_Gd"); }
ListQuery NameSearch() { return List(selectgoods::DemandQuery(1, CString::FromUtf8("号")), "sCode_Gd", true); }

// A case of the goods list: its title in the table and its query.
struct ListCase {
  const char* title;
  ListQuery (*query)();
};
constexpr ListCase kRootByCode = {"root, code order", RootByCode};
constexpr ListCase kRootByName = {"root, name order", RootByName};
constexpr ListCase kNameSearch = {"search 号 in names", NameSearch};

constexpr long kCursorFirstRows = 64;    // the rows the key cursor's open brings
constexpr long kCursorFetchRows = 4096;  // the rows of each fetch after them
constexpr std::size_t kScreenRows = 30;  // more than a screen of the list shows
constexpr double kTarget = 1.15;         // the module's time at most so many times its floor's

Summary& Figures() {
  static Summary summary(kTarget);
  return summary;
}

// The module's connection to a book, as the host opens it, and the server texts it sends.
struct ModuleBook {
  explicit ModuleBook(const std::string& book) {
    connection.CreateInstance("ADODB.Connection");
    connection->Open(book.c_str(), "", "", -1);
    set.CreateInstance("ADODB.Recordset");
    session.Open(book, 5000);
  }
  // The server text of a module text, with the catalogue a session of the data layer reads.
  std::string Server(const CString& sql) const { return ado::pg::TranslateSql(sql.ToUtf8(), session.GetCatalog()); }
  // The cell query's server text up to its condition; checked against the text the module sends.
  std::string CellPrefix(const std::vector<long>& ids) {
    const std::string prefix = Server(selectgoods::CellQuery(""));
    const std::string sent = Server(selectgoods::CellQuery(
        ado::KeyCursor::KeysCondition(connection.operator->(), kGoodsId, ids.data(), ids.size())));
    if (sent != prefix + BareKeysCondition(ids.data(), ids.size()))
      throw std::runtime_error("the bare cell query is not the module's: " + sent);
    return prefix;
  }

  _ConnectionPtr connection;
  _RecordsetPtr set;
  ado::pg::Session session;
};

// Every id of a list, bare.
std::vector<long> BareAllIds(PGconn* conn, const std::string& keySql) {
  std::vector<long> ids;
  bool more = BareOpenCursor(conn, keySql, kCursorFirstRows, ids);
  while (more) more = BareFetch(conn, kCursorFetchRows, ids);
  BareCloseCursor(conn);
  return ids;
}

// One side of a case: its read, and what follows it outside the clock (a cursor's end, the
// cancelled rest of a stopped read). A floor delivers the module's rows exactly (checked by
// their digest), or, with `prefixRows`, the first so many of the list's.
struct Road {
  const char* name;
  std::function<void(Sink&)> read;
  std::function<void()> after = {};
  std::size_t prefixRows = 0;
};

// The processor time of this thread: the client's own work, without the waits for the server.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Check(const Road& floor, const Sink& module, const Sink& sink) {
  const bool same = floor.prefixRows ? sink.rows == std::min<long>(module.rows, static_cast<long>(floor.prefixRows))
                                     : sink.rows == module.rows && sink.sum == module.sum;
  if (!same || module.rows == 0)
    throw std::runtime_error(std::string("the module and ") + floor.name + " read different rows");
}

// The roads take turns in every iteration, in an order that rotates, under the same load of this
// shared machine; the first is the module's, whose time is the iteration's. Each floor's `ratio`
// is the module's total time over the floor's.
void Race(benchmark::State& state, const std::string& title, const std::vector<Road>& roads) {
  using Clock = std::chrono::steady_clock;
  std::vector<Sink> checked;
  for (const Road& road : roads) {  // once untimed: a warm server, and the rows compared
    checked.emplace_back(true);
    road.read(checked.back());
    if (road.after) road.after();
  }
  for (std::size_t i = 1; i < roads.size(); ++i) Check(roads[i], checked[0], checked[i]);
  std::vector<std::string> names;
  for (const Road& road : roads) names.push_back(road.name);
  std::vector<double> total(roads.size(), 0);
  std::size_t turn = 0;
  for (auto _ : state) {
    std::vector<Summary::Time> times(roads.size());
    for (std::size_t k = 0; k < roads.size(); ++k) {
      const std::size_t which = (turn + k) % roads.size();
      Sink sink;
      const double cpuStart = ThreadCpuSeconds();
      const auto start = Clock::now();
      roads[which].read(sink);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      const double cpu = ThreadCpuSeconds() - cpuStart;
      benchmark::DoNotOptimize(sink.bytes);
      if (roads[which].after) roads[which].after();
      if (sink.rows != checked[which].rows)
        throw std::runtime_error(std::string(roads[which].name) + " changed its rows");
      total[which] += seconds;
      times[which] = {seconds, cpu};
    }
    ++turn;
    state.SetIterationTime(times[0].wall);
    Figures().Add(title, names, checked[0].rows, times);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = benchmark::Counter(static_cast<double>(checked[0].rows));
  std::string label;
  for (std::size_t i = 0; i < roads.size(); ++i) {
    state.counters[std::string(roads[i].name) + "_ms"] = benchmark::Counter(total[i] * 1000 / n);
    if (i == 0) continue;
    const std::string ratio = i == 1 ? "ratio" : std::string("ratio_") + roads[i].name;
    state.counters[ratio] = benchmark::Counter(total[0] / total[i]);
    label += (label.empty() ? "" : ", ") + ratio + (total[0] <= kTarget * total[i] ? " met" : " MISSED");
  }
  state.SetLabel("at most " + std::to_string(kTarget).substr(0, 4) + " times: " + label);
}

int g_failedCases = 0;

// Runs a case; a failure skips it with its message, and the run ends with an error.
template <class Body>
void Guarded(benchmark::State& state, Body&& body) {
  try {
    body();
    return;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  } catch (const _com_error& e) {
    state.SkipWithError(e.Description().Utf8().c_str());
  }
  ++g_failedCases;
}

void BM_FirstScreen(benchmark::State& state, ListCase list) {
  Guarded(state, [&] {
    const std::string book = Books().goods();
    const ListQuery query = list.query();
    ModuleBook module(book);
    ado::KeyCursor cursor;
    BareConnection same(book, true), stopped(book, false);  // a cursor is planned without workers
    StoppedRead stoppedRead(stopped.get());
    const std::string keySql = module.Server(query.key), fullSql = module.Server(query.full);
    std::vector<long> firstIds = BareAllIds(same.get(), keySql);
    firstIds.resize(std::min(firstIds.size(), kScreenIds));
    const std::string cellPrefix = module.CellPrefix(firstIds);
    Race(state, std::string("first screen, ") + list.title,
         {
             {"module",
              [&](Sink& sink) {
                const std::vector<long> ids = ModuleFirstIds(module.connection, cursor, query.key, kScreenIds);
                ModuleCells(module.connection, module.set, ids.data(), ids.size(), sink);
              },
              [&] { cursor.Close(); }},
             {"bare", [&](Sink& sink) { stoppedRead.Read(fullSql, kScreenRows, sink); }, [&] { stoppedRead.Finish(); },
              kScreenRows},
             {"same",
              [&](Sink& sink) {
                std::vector<long> ids;
                BareOpenCursor(same.get(), keySql, kCursorFirstRows, ids);
                ids.resize(std::min(ids.size(), kScreenIds));
                BareCells(same.get(), cellPrefix, ids.data(), ids.size(), sink);
              },
              [&] { BareCloseCursor(same.get()); }},
         });
  });
}

void BM_Ids(benchmark::State& state, ListCase list) {
  Guarded(state, [&] {
    const std::string book = Books().goods();
    const ListQuery query = list.query();
    ModuleBook module(book);
    BareConnection bare(book, true);
    const std::string keySql = module.Server(query.key);
    Race(state, std::string("ids, ") + list.title,
         {
             {"module", [&](Sink& sink) { ModuleAllIds(module.connection, query.key, sink); }},
             {"bare",
              [&](Sink& sink) {
                for (const long id : BareAllIds(bare.get(), keySql)) sink.EndRow(id);
              }},
         });
  });
}

void BM_Cells(benchmark::State& state, ListCase list) {
  Guarded(state, [&] {
    const std::string book = Books().goods();
    const ListQuery query = list.query();
    ModuleBook module(book);
    BareConnection bare(book, true);
    const std::vector<long> ids = BareAllIds(bare.get(), module.Server(query.key));
    const std::string cellPrefix = module.CellPrefix(ids);
    // The grid's walk over the whole list, a batch of ids at a time.
    const auto walk = [&](auto&& batch) {
      for (std::size_t i = 0; i < ids.size(); i += kWalkIds) batch(ids.data() + i, std::min(kWalkIds, ids.size() - i));
    };
    Race(state, std::string("cells, ") + list.title,
         {
             {"module",
              [&](Sink& sink) {
                walk([&](const long* batch, std::size_t count) {
                  ModuleCells(module.connection, module.set, batch, count, sink);
                });
              }},
             {"bare",
              [&](Sink& sink) {
                walk([&](const long* batch, std::size_t count) {
                  BareCells(bare.get(), cellPrefix, batch, count, sink);
                });
              }},
         });
  });
}

void BM_Tree(benchmark::State& state) {
  Guarded(state, [&] {
    const std::string book = Books().tree();
    const CString sql = "SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort";
    ModuleBook module(book);
    BareConnection bare(book, true);
    const std::string serverSql = module.Server(sql);
    Race(state, "tree",
         {
             {"module", [&](Sink& sink) { ModuleTree(module.connection, sql, sink); }},
             {"bare",
              [&](Sink& sink) {
                BareWhole(bare.get(), serverSql, kSortId, {kSortTexts[0], kSortTexts[1]}, sink);
              }},
         });
  });
}

#define PG_READ_CASE(...) \
  BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3)
PG_READ_CASE(BM_FirstScreen, root_code, kRootByCode);
PG_READ_CASE(BM_FirstScreen, root_name, kRootByName);
PG_READ_CASE(BM_FirstScreen, search, kNameSearch);
PG_READ_CASE(BM_Ids, root_code, kRootByCode);
PG_READ_CASE(BM_Ids, root_name, kRootByName);
PG_READ_CASE(BM_Ids, search, kNameSearch);
PG_READ_CASE(BM_Cells, root_code, kRootByCode);
PG_READ_CASE(BM_Cells, root_name, kRootByName);
PG_READ_CASE(BM_Cells, search, kNameSearch);
BENCHMARK(BM_Tree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6)->Repetitions(3);

}  // namespace

// Exits 1 when a case failed (a road read other rows than the module, a statement failed), 77
// without a server when KV_PG_SKIP=1 asks to skip.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!std::getenv("KV_PG_CONNECTION")) {
    std::fprintf(stderr, "pg_read_bench: no server: set KV_PG_CONNECTION (scripts/pg_cluster.sh start DIR)\n");
    const char* skip = std::getenv("KV_PG_SKIP");
    return skip && std::string(skip) == "1" ? 77 : 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Figures().Print(stdout);
  return g_failedCases ? 1 : 0;
}
