// Filling the goods list grid against the floor: a bare sqlite3 prepare/step loop that reads the
// same rows (8 text columns of Goods joined with [Sort]).
//
// The grid side starts from texts read beforehand (code page 936, as the module hands them over),
// so that it times the grid alone: set-up, SetRows, SetRowData and 8 SetCellValue per row,
// ReDraw, and showing the view once offscreen with one paint. Both loops run in each iteration,
// in alternating order, so the ratio is taken under the same load of this shared machine.
// Memory: the heap in use (mallinfo2, mmapped blocks included) with the filled grid shown, less
// what it was before the grid was made; "above text" also takes off the text bytes themselves.
//
// One book of KV_BENCH_GOODS goods (default 1,000,000) is generated; each case reads its first
// rows with LIMIT.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/book/book_generator.h"
#include "platform/afx/cstring.h"
#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"

namespace {

constexpr int kCols = 8;
constexpr const char* kQuery =
    "SELECT g.nID_Gd, g.sCode_Gd, g.sName_Gd, g.sSpec_Gd, s.sName_Sort, g.sUnit_Gd, g.deInPrice_Gd, g.deOutPrice_Gd "
    "FROM Goods g LEFT JOIN [Sort] s ON g.nSortID_Gd = s.nID_Sort LIMIT ?";

int BookGoods() {
  const char* text = std::getenv("KV_BENCH_GOODS");
  return text ? std::atoi(text) : 1'000'000;
}

class ScaleBook {
 public:
  ScaleBook() {
    m_dir = std::filesystem::temp_directory_path() / ("kvbench-grid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
    m_path = (m_dir / "scale.db").string();
    std::string error;
    if (!book::CreateScaleBook(m_path, 1000, BookGoods(), &error)) throw std::runtime_error(error);
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open the book");
  }
  ~ScaleBook() {
    sqlite3_close(m_db);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  sqlite3* db() const { return m_db; }

 private:
  std::filesystem::path m_dir;
  std::string m_path;
  sqlite3* m_db = nullptr;
};

const ScaleBook& Book() {
  static ScaleBook book;
  return book;
}

// Steps through the first `rows` rows and hands each row's statement to `row`.
template <class RowFn>
long ReadRows(int rows, RowFn&& row) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Book().db(), kQuery, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(Book().db()));
  sqlite3_bind_int(statement, 1, rows);
  long count = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    row(statement);
    ++count;
  }
  sqlite3_finalize(statement);
  return count;
}

// The floor: every column as text.
size_t ReadBare(int rows) {
  size_t bytes = 0;
  ReadRows(rows, [&](sqlite3_stmt* statement) {
    for (int c = 0; c < kCols; ++c) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
      bytes += static_cast<size_t>(sqlite3_column_bytes(statement, c));
    }
  });
  return bytes;
}

struct Rows {
  std::vector<unsigned long> ids;
  std::vector<CString> cells;  // kCols per row, code page 936
  size_t textBytes = 0;
};

const Rows& PreRead(int rows) {
  static std::map<int, Rows> cache;
  Rows& out = cache[rows];
  if (!out.ids.empty()) return out;
  out.cells.reserve(static_cast<size_t>(rows) * kCols);
  ReadRows(rows, [&](sqlite3_stmt* statement) {
    out.ids.push_back(static_cast<unsigned long>(sqlite3_column_int64(statement, 0)));
    for (int c = 0; c < kCols; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      out.cells.push_back(CString::FromUtf8(
          std::string_view(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, c)))));
      out.textBytes += static_cast<size_t>(out.cells.back().GetLength());
    }
  });
  return out;
}

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void SetUpGoodsList(CVeloraGrid& grid) {
  grid.CreateData();
  grid.SetRows(1);
  grid.SetCols(kCols);
  grid.SetFixRows(1);
  grid.SetFixCols(1);
  const short widths[] = {20, 70, 100, 90, 70, 50};
  for (int c = 0; c < 6; ++c) grid.SetColWidth(c, widths[c]);
  const char* titles[] = {"编号", "名称", "规格", "分类", "单位"};
  for (int c = 1; c <= 5; ++c) grid.SetCellValue(0, c, CString::FromUtf8(titles[c - 1]));
  grid.SetColHide(6, true);
  grid.SetColHide(7, true);
  for (int c = 1; c <= 3; ++c) {
    grid.SetColAlignment(c, 1);
    grid.SetCellTextLink(0, c, true);
  }
  grid.SetColKey(1, "Code");
  grid.SetColKey(2, "Name");
  grid.SetColKey(3, "Spec");
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Shows the view and lets the event loop lay it out and paint it; fails if it did not paint.
void ShowOnce(CVeloraGrid& grid) {
  QTableView* view = grid.Control().View();
  PaintCounter counter;
  view->viewport()->installEventFilter(&counter);
  view->resize(640, 480);
  view->show();
  QApplication::processEvents();
  view->viewport()->removeEventFilter(&counter);
  if (counter.paints == 0) throw std::runtime_error("the grid was shown but not painted");
}

struct FillResult {
  double seconds;
  size_t heapBytes;
};

FillResult FillGrid(const Rows& rows) {
  using Clock = std::chrono::steady_clock;
  const size_t heapBefore = HeapInUse();
  const auto start = Clock::now();
  auto grid = std::make_unique<CVeloraGrid>();
  SetUpGoodsList(*grid);
  const int count = static_cast<int>(rows.ids.size());
  grid->SetRows(count + 1);
  const CString* cell = rows.cells.data();
  for (int r = 1; r <= count; ++r) {
    grid->SetRowData(r, rows.ids[static_cast<size_t>(r - 1)]);
    for (int c = 0; c < kCols; ++c) grid->SetCellValue(r, c, *cell++);
  }
  grid->ReDraw();
  ShowOnce(*grid);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const size_t heapBytes = HeapInUse() - heapBefore;
  if (grid->GetCellValue(count, kCols - 1) != rows.cells.back()) throw std::runtime_error("grid lost a text");
  grid.reset();
  QApplication::processEvents();
  return {seconds, heapBytes};
}

void BM_GridFillAgainstBare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int rows = static_cast<int>(state.range(0));
  const Rows& pre = PreRead(rows);
  if (static_cast<int>(pre.ids.size()) != rows) {
    state.SkipWithError("the book has fewer goods than asked (KV_BENCH_GOODS)");
    return;
  }
  FillGrid(pre);  // warm-up: fonts, style and the first window are not what we measure
  double bare = 0, fill = 0;
  size_t heap = 0;
  bool bareFirst = true;
  for (auto _ : state) {
    auto timeBare = [&] {
      const auto t = Clock::now();
      benchmark::DoNotOptimize(ReadBare(rows));
      return std::chrono::duration<double>(Clock::now() - t).count();
    };
    FillResult result;
    double b;
    if (bareFirst) {
      b = timeBare();
      result = FillGrid(pre);
    } else {
      result = FillGrid(pre);
      b = timeBare();
    }
    bareFirst = !bareFirst;
    bare += b;
    fill += result.seconds;
    heap = std::max(heap, result.heapBytes);
    state.SetIterationTime(result.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = benchmark::Counter(bare * 1000 / n);
  state.counters["grid_ms"] = benchmark::Counter(fill * 1000 / n);
  state.counters["ratio"] = benchmark::Counter(fill / bare);
  state.counters["text_B_per_row"] = benchmark::Counter(static_cast<double>(pre.textBytes) / rows);
  state.counters["heap_B_per_row"] = benchmark::Counter(static_cast<double>(heap) / rows);
  state.counters["above_text_B_per_row"] =
      benchmark::Counter((static_cast<double>(heap) - static_cast<double>(pre.textBytes)) / rows);
}

BENCHMARK(BM_GridFillAgainstBare)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
