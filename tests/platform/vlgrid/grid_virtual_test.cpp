// CVeloraGrid in virtual mode: rows added with a source set wait for their cells, and the grid
// asks the source for them when it paints them or a caller reads one of them, in batches, once.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"

namespace {

// Fills column 1 of each row asked for with "r<row data>", and counts what was asked.
class RecordingSource : public IVeloraGridSource {
 public:
  void OnGridFetchRows(CVeloraGrid* grid, const std::vector<int>& rows) override {
    batches.push_back(rows);
    for (const int row : rows) {
      asked.push_back(row);
      grid->SetCellValue(row, 1, CString(("r" + std::to_string(grid->GetRowData(row))).c_str()));
      // Reading a row of the batch, or one still waiting, inside the fill asks for nothing.
      (void)grid->GetCellValue(row, 1);
      (void)grid->GetCellValue(grid->GetRows() - 1, 1);
    }
  }
  void OnGridFetchAhead(CVeloraGrid* /*grid*/, const std::vector<int>& rows) override { ahead.push_back(rows); }
  std::vector<std::vector<int>> batches, ahead;
  std::vector<int> asked;
};

class GridVirtualTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 100000;
  void SetUp() override {
    grid.CreateData();
    grid.SetCols(3);
    grid.SetRowSource(&source);
    AppendRows(kRows);
    View()->resize(300, 300);
    View()->show();
    QApplication::processEvents();
  }
  void AppendRows(int count) {
    const int first = grid.GetRows();
    grid.SetRows(first + count);
    for (int row = first; row < first + count; ++row) grid.SetRowData(row, 1000 + row);
    grid.ReDraw();
  }
  QTableView* View() { return grid.View(); }

  CVeloraGrid grid;
  RecordingSource source;
};

TEST_F(GridVirtualTest, ThePaintAsksForTheRowsItShowsOnly) {
  const int shown = View()->rowAt(View()->viewport()->height() - 1) + 1;  // grid row of the last one shown
  ASSERT_GT(shown, 3);
  ASSERT_FALSE(source.asked.empty());
  EXPECT_EQ(source.asked.front(), 1);
  EXPECT_GE(*std::max_element(source.asked.begin(), source.asked.end()), shown);
  EXPECT_LT(source.asked.size(), 200u);
  EXPECT_EQ(View()->model()->index(0, 1).data().toString(), "r1001");

  const size_t before = source.asked.size();
  View()->scrollToBottom();
  QApplication::processEvents();
  EXPECT_EQ(grid.GetCellValue(kRows, 1).ToUtf8(), "r" + std::to_string(1000 + kRows));
  EXPECT_LT(source.asked.size() - before, 200u) << "the last screen, not the rows between";
  EXPECT_EQ(std::count(source.asked.begin(), source.asked.end(), kRows / 2), 0);
}

TEST_F(GridVirtualTest, EachRowIsAskedForOnceAndWalksGoInLongBatches) {
  // A caller walking every row from the bottom up, as a move of all rows does.
  for (int row = kRows; row >= 1; --row)
    ASSERT_EQ(grid.GetCellValue(row, 1).ToUtf8(), "r" + std::to_string(1000 + row));
  std::vector<int> sorted = source.asked;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a row asked for twice";
  EXPECT_EQ(sorted.size(), static_cast<size_t>(kRows));
  EXPECT_LT(source.batches.size(), static_cast<size_t>(kRows / 1000 + 5));
  for (const auto& batch : source.batches) EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end()));
}

TEST_F(GridVirtualTest, ARowGivenItsCellsByACallerIsNeverAskedFor) {
  grid.SetCellValue(50000, 2, "own");
  EXPECT_EQ(grid.GetCellValue(50000, 1).ToUtf8(), "");
  EXPECT_EQ(grid.GetCellValue(50000, 2).ToUtf8(), "own");
  EXPECT_EQ(std::count(source.asked.begin(), source.asked.end(), 50000), 0);
  // A row that moves up keeps waiting; rows added without a source hold their own cells.
  grid.RemoveRow(2);
  EXPECT_EQ(grid.GetCellValue(49999, 2).ToUtf8(), "own");
  EXPECT_EQ(grid.GetCellValue(60000, 1).ToUtf8(), "r" + std::to_string(1000 + 60001));
  grid.SetRowSource(nullptr);
  AppendRows(10);
  const size_t before = source.asked.size();
  EXPECT_EQ(grid.GetCellValue(grid.GetRows() - 1, 1).ToUtf8(), "");
  EXPECT_EQ(source.asked.size(), before);
}

TEST_F(GridVirtualTest, RowsAppendedKeepTheSelectionAndTheModelContract) {
  QAbstractItemModelTester tester(View()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  View()->selectionModel()->setCurrentIndex(View()->model()->index(4, 1), QItemSelectionModel::ClearAndSelect);
  AppendRows(5000);
  QApplication::processEvents();
  EXPECT_EQ(View()->model()->rowCount(), kRows + 5000);
  EXPECT_EQ(grid.GetFocusRow(), 5);
  CList<CPoint, CPoint> cells;
  grid.GetCellSelect(cells);
  ASSERT_EQ(cells.GetCount(), 1);
  EXPECT_EQ(cells.GetHead().y, 5);
}

// A click that lists a few rows in place of a long list: the view shows them at once, rows as
// high as before, and the long list's row header goes once that paint has returned (freeing a
// million sections takes some milliseconds); the list grows again.
TEST_F(GridVirtualTest, ALongListReplacedByAShortOneShowsItAndLetsItsRowHeaderGoAfterThePaint) {
  const int rowHeight = View()->verticalHeader()->defaultSectionSize();
  QPointer<QHeaderView> longHeader = View()->verticalHeader();
  grid.SetRows(1);
  AppendRows(5);
  QHeaderView* header = View()->verticalHeader();
  EXPECT_NE(header, longHeader.data());
  EXPECT_EQ(header->count(), 5);
  EXPECT_EQ(header->defaultSectionSize(), rowHeight);
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_TRUE(header->isHidden());
  EXPECT_FALSE(longHeader.isNull()) << "kept until the paint";
  View()->viewport()->repaint();
  EXPECT_FALSE(longHeader.isNull()) << "the paint returns first: its pixels do not wait for the old list to go";
  QApplication::processEvents();
  EXPECT_TRUE(longHeader.isNull());
  EXPECT_EQ(View()->model()->rowCount(), 5);
  EXPECT_EQ(View()->model()->index(4, 1).data().toString(), "r1005");
  EXPECT_EQ(View()->rowHeight(4), rowHeight);

  AppendRows(kRows);
  View()->scrollToBottom();
  QApplication::processEvents();
  EXPECT_EQ(View()->verticalHeader()->count(), kRows + 5);
  EXPECT_EQ(grid.GetCellValue(kRows + 5, 1).ToUtf8(), "r" + std::to_string(1000 + kRows + 5));
  EXPECT_EQ(View()->rowAt(View()->viewport()->height() - 1), kRows + 4) << "the last row shown at the bottom";
}

// A list that starts again, announced ahead of its paint: the source is told the rows that paint
// will ask for (the new list's first screen, wherever the old one was scrolled to), and they wait
// until then.
TEST_F(GridVirtualTest, TheRowsAnnouncedAheadAreThoseTheNextPaintAsksFor) {
  View()->scrollToBottom();
  QApplication::processEvents();
  source.batches.clear();
  grid.SetRows(1);
  grid.SetRows(201);
  for (int row = 1; row < 201; ++row) grid.SetRowData(row, 5000 + row);
  grid.FetchAhead(1);
  ASSERT_EQ(source.ahead.size(), 1u);
  EXPECT_TRUE(source.batches.empty());
  grid.ReDraw();
  View()->viewport()->repaint();
  ASSERT_EQ(source.batches.size(), 1u);
  EXPECT_EQ(source.ahead[0], source.batches[0]);
  EXPECT_EQ(source.batches[0].front(), 1);
  grid.FetchAhead(1);
  EXPECT_EQ(source.ahead.size(), 1u) << "a row that has its cells is not announced";
}

}  // namespace
