// The category tree on scale books: building against the bare sqlite3 scan of the same rows,
// finding and the three synchronising operations over ten trees, and the tree control's own
// sibling walk and deletion with a view attached.
//
// Counters: vs_scan = build time / bare scan time (medians of the same run, target <= 1.5);
// x_prev = this size's median / the median at half the size (target <= 2.4, i.e. doubling the
// categories at most doubles the time, within 20 %).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/sort_tree.h"
#include "frame/shared_state.h"
#include "host/book/book_generator.h"
#include "platform/afx/tree_ctrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Scale books, made once per size in one temporary folder.
class Books {
 public:
  ~Books() {
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
  }
  const std::string& Path(int categories) {
    auto found = m_paths.find(categories);
    if (found != m_paths.end()) return found->second;
    if (m_dir.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "sort_tree_bench_XXXXXX").string();
      m_dir = mkdtemp(pattern.data());
    }
    const std::string path = m_dir + "/scale_" + std::to_string(categories) + ".kvb";
    std::string error;
    if (!book::CreateScaleBook(path, categories, 0, &error)) {
      std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), error.c_str());
      std::exit(2);
    }
    return m_paths[categories] = path;
  }

 private:
  std::string m_dir;
  std::map<int, std::string> m_paths;
};

Books& TheBooks() {
  static Books books;
  return books;
}

// Opens the book in the shared slots, as the host does.
void OpenShared(const std::string& path) {
  KVSet() = nullptr;
  KVCtn() = nullptr;
  KVCtn().CreateInstance("ADODB.Connection");
  KVCtn()->Open(path.c_str(), "", "", -1);
  KVSet().CreateInstance("ADODB.Recordset");
}

// The floor: the same query and fields through sqlite3 alone, on a connection opened before.
double BareScanSeconds(sqlite3* db, long& checksum) {
  const auto start = Clock::now();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM [Sort] WHERE nID_Sort<>1 ORDER BY sGrade_Sort", -1, &statement, nullptr);
  int id = -1, name = -1, grade = -1;
  for (int i = 0; i < sqlite3_column_count(statement); ++i) {
    const std::string column = sqlite3_column_name(statement, i);
    if (column == "nID_Sort") id = i;
    if (column == "sName_Sort") name = i;
    if (column == "sGrade_Sort") grade = i;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    checksum += sqlite3_column_int(statement, id);
    checksum += sqlite3_column_bytes(statement, name) + sqlite3_column_bytes(statement, grade);
    benchmark::DoNotOptimize(sqlite3_column_text(statement, name));
    benchmark::DoNotOptimize(sqlite3_column_text(statement, grade));
  }
  sqlite3_finalize(statement);
  return Seconds(Clock::now() - start);
}

// Medians per benchmark name and size, for x_prev.
std::map<std::string, std::map<int, double>>& Medians() {
  static std::map<std::string, std::map<int, double>> medians;
  return medians;
}

void ReportMedian(benchmark::State& state, const std::string& name, int size, double median) {
  Medians()[name][size] = median;
  auto& bySize = Medians()[name];
  if (auto half = bySize.find(size / 2); half != bySize.end() && half->second > 0) {
    state.counters["x_prev"] = median / half->second;
  }
  state.counters["median_ms"] = median * 1e3;
}

// The plain window that holds the trees: hidden, as a dialog is while OnInitDialog fills its
// tree, or shown, as a host window may be.
CWnd& HostWindow(bool shown = false) {
  static CWnd windows[2];
  CWnd& window = windows[shown ? 1 : 0];
  if (!window.m_hWnd) {
    window.Create(nullptr, "bench", WS_OVERLAPPEDWINDOW | (shown ? WS_VISIBLE : 0), RECT{0, 0, 400, 600}, nullptr, 0);
  }
  return window;
}

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

void BM_CreateSortTree(benchmark::State& state) {
  const int categories = static_cast<int>(state.range(0));
  const bool shown = state.range(1) != 0;
  const std::string& path = TheBooks().Path(categories);
  OpenShared(path);
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<double> builds, scans;
  long checksum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scans.push_back(BareScanSeconds(db, checksum));
    auto tree = std::make_unique<CGoodsSortTreeCtrl_TN>();
    tree->Create(kTreeStyle, RECT{0, 0, 200, 600}, &HostWindow(shown), 1000);
    state.ResumeTiming();

    const auto start = Clock::now();
    tree->CreateSortTree(true);
    builds.push_back(Seconds(Clock::now() - start));

    state.PauseTiming();
    if (tree->GetCount() != static_cast<UINT>(categories)) state.SkipWithError("not every category placed");
    tree.reset();
    state.ResumeTiming();
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(checksum);
  const double scan = Median(scans);
  state.counters["scan_ms"] = scan * 1e3;
  state.counters["vs_scan"] = scan > 0 ? Median(builds) / scan : 0;
  ReportMedian(state, shown ? "CreateSortTreeShown" : "CreateSortTree", categories, Median(builds));
}

// Ten built trees of one scale book, and the ids the operations use: the category that comes
// last in pre-order (every search walks the whole tree to reach it).
struct TenTrees {
  std::vector<std::unique_ptr<CGoodsSortTreeCtrl_TN>> trees;
  long lastId = 0;
  CString lastGrade;

  explicit TenTrees(int categories) {
    OpenShared(TheBooks().Path(categories));
    for (int i = 0; i < 10; ++i) {
      trees.push_back(std::make_unique<CGoodsSortTreeCtrl_TN>());
      trees.back()->Create(kTreeStyle, RECT{0, 0, 200, 600}, &HostWindow(), 1000 + static_cast<UINT>(i));
      trees.back()->CreateSortTree(true);
    }
    HTREEITEM last = trees[0]->GetRootItem();
    for (;;) {
      HTREEITEM child = trees[0]->GetChildItem(last);
      if (!child) break;
      while (HTREEITEM next = trees[0]->GetNextSiblingItem(child)) child = next;
      last = child;
    }
    lastId = trees[0]->GetItemSortID(last);
    lastGrade = trees[0]->GetItemSortGrade(last);
  }
};

constexpr long kNewId = 99999999;

template <class Operation>
void TimeEach(benchmark::State& state, const char* name, Operation&& operation) {
  std::vector<double> times;
  for (auto _ : state) {
    const double seconds = operation();
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  ReportMedian(state, name, static_cast<int>(state.range(0)), Median(times));
}

void BM_FindItemBySortID(benchmark::State& state) {
  TenTrees ten(static_cast<int>(state.range(0)));
  TimeEach(state, "FindItemBySortID", [&] {
    const auto start = Clock::now();
    for (const auto& tree : ten.trees) benchmark::DoNotOptimize(tree->FindItemBySortID(ten.lastId));
    return Seconds(Clock::now() - start);
  });
}

void BM_Match_AddSortItem(benchmark::State& state) {
  TenTrees ten(static_cast<int>(state.range(0)));
  const CString grade = ten.lastGrade + "01";
  TimeEach(state, "Match_AddSortItem", [&] {
    const auto start = Clock::now();
    CGoodsSortTreeCtrl_TN::Match_AddSortItem(ten.lastId, "new", kNewId, grade);
    const double seconds = Seconds(Clock::now() - start);
    ten.trees[0]->Match_DeleteSortItem(kNewId);
    return seconds;
  });
}

void BM_Match_SetItemText(benchmark::State& state) {
  TenTrees ten(static_cast<int>(state.range(0)));
  bool flip = false;
  TimeEach(state, "Match_SetItemText", [&] {
    flip = !flip;
    const auto start = Clock::now();
    ten.trees[0]->Match_SetItemText(ten.lastId, flip ? "renamed" : "again");
    return Seconds(Clock::now() - start);
  });
}

void BM_Match_DeleteSortItem(benchmark::State& state) {
  TenTrees ten(static_cast<int>(state.range(0)));
  const CString grade = ten.lastGrade + "01";
  TimeEach(state, "Match_DeleteSortItem", [&] {
    CGoodsSortTreeCtrl_TN::Match_AddSortItem(ten.lastId, "new", kNewId, grade);
    const auto start = Clock::now();
    ten.trees[0]->Match_DeleteSortItem(kNewId);
    return Seconds(Clock::now() - start);
  });
}

// The tree control alone: a walk over one level of n siblings (a QTreeWidget needs 70 ms for
// 20,000), and deleting them one by one from the front while the view shows them expanded.
void BM_SiblingWalk(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CTreeCtrl tree;
  tree.Create(kTreeStyle, RECT{0, 0, 200, 600}, &HostWindow(), 2000);
  const HTREEITEM top = tree.InsertItem("top");
  for (int i = 0; i < count; ++i) tree.InsertItem("item", top);
  tree.Expand(top, TVE_EXPAND);
  TimeEach(state, "SiblingWalk", [&] {
    const auto start = Clock::now();
    int seen = 0;
    for (HTREEITEM item = tree.GetChildItem(top); item; item = tree.GetNextSiblingItem(item)) ++seen;
    benchmark::DoNotOptimize(seen);
    return Seconds(Clock::now() - start);
  });
}

void BM_DeleteSiblingsWithView(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TimeEach(state, "DeleteSiblingsWithView", [&] {
    CTreeCtrl tree;
    tree.Create(kTreeStyle, RECT{0, 0, 200, 600}, &HostWindow(true), 2001);
    const HTREEITEM top = tree.InsertItem("top");
    for (int i = 0; i < count; ++i) tree.InsertItem("item", top);
    tree.Expand(top, TVE_EXPAND);
    const auto start = Clock::now();
    while (HTREEITEM first = tree.GetChildItem(top)) tree.DeleteItem(first);
    return Seconds(Clock::now() - start);
  });
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CreateSortTree)
    ->ArgsProduct({{5000, 10000, 20000}, {0, 1}})
    ->ArgNames({"categories", "shown"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_FindItemBySortID)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Match_AddSortItem)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Match_SetItemText)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Match_DeleteSortItem)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiblingWalk)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteSiblingsWithView)->Apply(Sizes)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HostWindow(false).DestroyWindow();
  HostWindow(true).DestroyWindow();
  KVSet() = nullptr;
  KVCtn() = nullptr;
  return 0;
}
