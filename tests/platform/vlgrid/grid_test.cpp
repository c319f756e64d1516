// CVeloraGrid on real widgets (offscreen): the goods list's set-up calls, title links clicked
// with the mouse, cell selection, focus row, row removal and resizing, and the batching of a fill.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"

namespace {

// One recorded callback. The defaulted comparison covers every field, so an expected value must
// also have the right flags and, for a link, the right grid pointer.
struct Call {
  std::string what;
  int row, col;
  // The extra number a callback carries: modifier flags joined with the button for a click, the
  // cell count for a selection, the key code for a key press, otherwise 0.
  unsigned flags = 0;
  // Set for link calls alone, since the other recorded callbacks have no grid argument.
  CVeloraGrid* grid = nullptr;
  bool operator==(const Call&) const = default;
};
// Lets gtest print a Call when a comparison fails. The grid pointer is left out, so two calls that
// differ only there look alike in the message.
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.what << "(" << c.row << ", " << c.col << ", " << c.flags << ")";
}

// Appends the callbacks to one list in order of arrival, so a test can check how often an event
// came through as well as that it did.
class RecordingCallbacks : public IVeloraGrid {
 public:
  void OnGridClickCell(int row, int col, UINT flags, UINT button) override {
    calls.push_back({"click", row, col, flags | button});
  }
  void OnGridChangeSel(int row, int col, int count) override {
    calls.push_back({"sel", row, col, static_cast<unsigned>(count)});
  }
  // A key has no cell, so row and col are 0 and the key code goes into flags. The press is
  // recorded before it is answered, so refused keys are listed too.
  bool OnGridKeyDown(UINT key, UINT, UINT) override {
    calls.push_back({"key", 0, 0, key});
    return acceptKeys;
  }
  void OnGridDblClickCell(int row, int col) override { calls.push_back({"dblclick", row, col}); }
  void OnGridCellTextLink(CVeloraGrid* grid, int row, int col) override {
    calls.push_back({"link", row, col, 0, grid});
  }
  // Copies the calls of one kind in their order. One click can cause several kinds of callback,
  // and this checks one kind without listing the rest.
  std::vector<Call> Named(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  std::vector<Call> calls;
  // The answer to each key press: on false the grid must leave the focus cell where it is.
  bool acceptKeys = true;
};

// The goods list's set-up calls, in the dialog's order.
void SetUpGoodsList(CVeloraGrid& grid, IVeloraGrid* callbacks) {
  grid.CreateData();
  grid.SetInterface(callbacks);
  // Row 0 alone, which becomes the fixed title row below. Data rows come later, from Fill or
  // SetRows.
  grid.SetRows(1);
  grid.SetCols(8);
  grid.SetFixRows(1);
  grid.SetFixCols(1);
  // Covers columns 0 to 5 only. Columns 6 and 7 keep VLGRID_DEFAULT_COL_WIDTH, which two tests
  // read back.
  const short widths[] = {20, 70, 100, 90, 70, 50};
  for (int c = 0; c < 6; ++c) grid.SetColWidth(c, widths[c]);
  const char* titles[] = {"编号", "名称", "规格", "分类", "单位"};
  // Column 0 is the fixed one and gets no title, hence the shift: titles[0] goes to column 1 and
  // titles[4] to column 5.
  for (int c = 1; c <= 5; ++c) grid.SetCellValue(0, c, CString::FromUtf8(titles[c - 1]));
  grid.SetColHide(6, true);
  grid.SetColHide(7, true);
  for (int c = 1; c <= 3; ++c) grid.SetColAlignment(c, 1);
  grid.SetColKey(1, "Code");
  grid.SetColKey(2, "Name");
  grid.SetColKey(3, "Spec");
  // Column 4 stays plain, and the title tests use it as the counterexample.
  for (int c = 1; c <= 3; ++c) grid.SetCellTextLink(0, c, true);
}

// Data rows 1..n: column c of row r holds "r<r>c<c>", the row data is 100 + r.
void Fill(CVeloraGrid& grid, int rows) {
  // One more than the data rows, because row 0 is the title: Fill(grid, 3) makes GetRows() 4.
  grid.SetRows(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    grid.SetRowData(r, 100 + r);
    // Skips the fixed column, which stays empty, but fills the hidden columns 6 and 7 too.
    for (int c = 1; c < grid.GetCols(); ++c)
      grid.SetCellValue(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
  }
  grid.ReDraw();
}

// Gives each test a shown grid with the goods list's columns and no data rows, plus helpers that
// turn grid coordinates into mouse positions.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpGoodsList(grid, &callbacks);
    View()->resize(500, 300);
    View()->show();
    // Lets the show and layout events run first, because the click helpers compute their positions
    // from the laid-out header and cells.
    QApplication::processEvents();
  }

  QTableView* View() { return grid.View(); }
  QHeaderView* Header() { return View()->horizontalHeader(); }
  // The model has no title row, so grid row r is model row r - 1, while columns have the same
  // number in both. Use it for data rows only: row 0 would give an invalid index and an empty
  // rectangle.
  QPoint CellCenter(int row, int col) {
    return View()->visualRect(View()->model()->index(row - 1, col)).center();
  }
  void ClickCell(int row, int col, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, CellCenter(row, col));
    QApplication::processEvents();
  }
  // Aims at the middle of the section, away from the borders, where a press would start a resize.
  // With the set-up widths column 1 begins at 20 and is 70 wide, so x is 55.
  void ClickTitle(int col) {
    const int x = Header()->sectionViewportPosition(col) + Header()->sectionSize(col) / 2;
    QTest::mouseClick(Header()->viewport(), Qt::LeftButton, {}, QPoint(x, Header()->height() / 2));
    QApplication::processEvents();
  }
  // Keeps the order in which the grid delivers the cells. A CPoint has the column in x and the row
  // in y, hence the swap into (row, col).
  std::vector<std::pair<int, int>> Selection() {
    CList<CPoint, CPoint> cells;
    grid.GetCellSelect(cells);
    std::vector<std::pair<int, int>> out;  // (row, col)
    for (POSITION p = cells.GetHeadPosition(); p;) {
      const CPoint& pt = cells.GetNext(p);
      out.emplace_back(pt.y, pt.x);
    }
    return out;
  }

  // Declared before grid and so destroyed after it, which keeps the pointer given to SetInterface
  // valid for the grid's whole life.
  RecordingCallbacks callbacks;
  CVeloraGrid grid;
};

TEST_F(GridTest, GoodsListSetUpReadsBack) {
  grid.ReDraw();
  EXPECT_EQ(grid.GetRows(), 1);
  EXPECT_EQ(grid.GetCols(), 8);
  EXPECT_EQ(grid.GetFixRows(), 1);
  const int widths[] = {20, 70, 100, 90, 70, 50, VLGRID_DEFAULT_COL_WIDTH, VLGRID_DEFAULT_COL_WIDTH};
  const bool hidden[] = {false, false, false, false, false, false, true, true};
  const char* keys[] = {"", "Code", "Name", "Spec", "", "", "", ""};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(grid.GetColWidth(c), widths[c]) << c;
    EXPECT_EQ(grid.GetColHide(c), hidden[c]) << c;
    EXPECT_EQ(grid.GetColKey(c), keys[c]) << c;
    // What the window shows.
    EXPECT_EQ(Header()->isSectionHidden(c), hidden[c]) << c;
    // Qt gives a hidden section the size 0, so the header's size matches the stored width for
    // visible columns only.
    if (!hidden[c]) {
      EXPECT_EQ(Header()->sectionSize(c), widths[c]) << c;
    }
  }
  EXPECT_EQ(grid.GetCellValue(0, 2), CString::FromUtf8("名称"));
  EXPECT_EQ(View()->model()->headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("名称"));
  // Keys are matched with their case, and an empty key finds nothing although columns 0 and 4 to 7
  // have empty keys themselves.
  const std::pair<const char*, int> lookups[] = {{"Code", 1}, {"Name", 2}, {"Spec", 3}, {"Xyz", -1},
                                                 {"code", -1}, {"", -1}};
  for (const auto& [key, col] : lookups) EXPECT_EQ(grid.LookupCol(key), col) << key;
}

TEST_F(GridTest, ClickOnTitleLinkReachesCallbackWithItsColumn) {
  Fill(grid, 3);
  // The columns are out of order on purpose of the comparison: the expected list then also checks
  // that calls arrive in click order.
  for (int col : {2, 4, 1}) ClickTitle(col);  // 4 (category) is no link
  const std::vector<Call> expected = {{"link", 0, 2, 0, &grid}, {"link", 0, 1, 0, &grid}};
  EXPECT_EQ(callbacks.Named("link"), expected);
  EXPECT_TRUE(Selection().empty()) << "a title click selects nothing";
}

TEST_F(GridTest, ClickOnDataLinkCellReachesCallback) {
  Fill(grid, 3);
  // The link belongs to this one cell: the title of column 5 is plain, and the neighbour (2, 4)
  // clicked first must report nothing.
  grid.SetCellTextLink(2, 5, true);
  grid.ReDraw();
  ClickCell(2, 4);
  ClickCell(2, 5);
  const std::vector<Call> expected = {{"link", 2, 5, 0, &grid}};
  EXPECT_EQ(callbacks.Named("link"), expected);
}

// The longest run of link-blue pixels in one line of `area`, and the width over which they spread.
void BluePixels(const QImage& image, const QRect& area, int& longestRun, int& spread) {
  longestRun = 0;
  // Start values for an area without blue: right stays below left, so spread comes out as zero or
  // less and cannot pass for text.
  int left = area.right(), right = area.left() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    int run = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool blue = c.blue() > 160 && c.red() < 100 && c.green() < 100;
      // Any other pixel ends the run, and each line starts again at 0. Letters give short runs,
      // while an underline gives one about as long as the text is wide.
      run = blue ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
      if (blue) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  spread = right - left + 1;
}

TEST_F(GridTest, LinkTitlesAreDrawnBlueAndUnderlined) {
  grid.ReDraw();
  QApplication::processEvents();
  const QImage image = Header()->grab().toImage();
  // The title's rectangle without its edges, so that border lines are not measured. Column 2
  // begins at 90 and is 100 wide, which gives x from 92 to 187.
  auto section = [&](int col) {
    return QRect(Header()->sectionViewportPosition(col) + 2, 1, Header()->sectionSize(col) - 4, Header()->height() - 2);
  };
  int run, spread;
  BluePixels(image, section(2), run, spread);
  EXPECT_GT(spread, 10) << "link text is blue";
  // Two pixels of slack: text spread over 36 pixels needs an unbroken blue run of at least 34 in
  // some line.
  EXPECT_GE(run, spread - 2) << "an underline spans the link text";
  BluePixels(image, section(4), run, spread);
  EXPECT_EQ(run, 0) << "plain titles are not blue";
}

TEST_F(GridTest, SelectionIsReportedPerDataCell) {
  Fill(grid, 5);
  ClickCell(2, 1);
  // Shift extends the selection from the cell clicked before, so (2, 2) is selected without a
  // click of its own.
  ClickCell(2, 3, Qt::ShiftModifier);
  ClickCell(4, 5, Qt::ControlModifier);
  ClickCell(3, 0, Qt::ControlModifier);  // the fixed column is never selected
  const std::vector<std::pair<int, int>> expected = {{2, 1}, {2, 2}, {2, 3}, {4, 5}};
  EXPECT_EQ(Selection(), expected);
  ClickCell(2, 2, Qt::ControlModifier);  // ctrl-click takes a cell out again
  const std::vector<std::pair<int, int>> after = {{2, 1}, {2, 3}, {4, 5}};
  EXPECT_EQ(Selection(), after);
  // A shift-click range across the hidden columns leaves them out.
  View()->horizontalHeader()->setSectionHidden(6, false);  // only to reach the range's end
  ClickCell(1, 5);
  // Model row 0 is grid row 1. The range spans columns 5 to 7, and column 6 was unhidden in the
  // header only, not through SetColHide, so it must still be left out.
  View()->selectionModel()->select(QItemSelection(View()->model()->index(0, 5), View()->model()->index(0, 7)),
                                   QItemSelectionModel::ClearAndSelect);
  const std::vector<std::pair<int, int>> visibleOnly = {{1, 5}};
  EXPECT_EQ(Selection(), visibleOnly);
}

TEST_F(GridTest, FocusRowIsTheCurrentDataRow) {
  Fill(grid, 5);
  // Tests for 0 or less, so either 0 or a negative number may stand for no focus row.
  EXPECT_LE(grid.GetFocusRow(), 0) << "nothing focused yet";
  ClickTitle(1);
  EXPECT_LE(grid.GetFocusRow(), 0) << "a title is no data row";
  ClickCell(3, 2);
  EXPECT_EQ(grid.GetFocusRow(), 3);
  grid.SetRows(1);
  grid.ReDraw();
  EXPECT_LE(grid.GetFocusRow(), 0) << "the rows are gone";
}

TEST_F(GridTest, ViewEventsReachTheCallbacks) {
  Fill(grid, 3);
  // Drops what was recorded so far, so that the lists below hold only the calls of this click.
  callbacks.calls.clear();
  ClickCell(2, 3, Qt::ControlModifier);
  const std::vector<Call> press = {{"click", 2, 3, MK_CONTROL | MK_LBUTTON}};
  EXPECT_EQ(callbacks.Named("click"), press);
  const std::vector<Call> once = {{"sel", 2, 3, 1}};
  EXPECT_EQ(callbacks.Named("sel"), once) << "focus and selection change: one report";

  // Also moves the focus to row 3, where the key presses below start.
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, CellCenter(3, 1));
  const std::vector<Call> dbl = {{"dblclick", 3, 1}};
  EXPECT_EQ(callbacks.Named("dblclick"), dbl);

  // A refused key does not move the focus cell.
  callbacks.acceptKeys = false;
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(grid.GetFocusRow(), 3);
  callbacks.acceptKeys = true;
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(grid.GetFocusRow(), 2);
  // Two entries, because the refused press was reported as well.
  const std::vector<Call> keys = {{"key", 0, 0, VK_UP}, {"key", 0, 0, VK_UP}};
  EXPECT_EQ(callbacks.Named("key"), keys);
}

TEST_F(GridTest, ColumnDraggedWiderIsTheWidthReadBack) {
  struct Resized : RecordingCallbacks {
    void OnGridColResized(int col) override { cols.push_back(col); }
    std::vector<int> cols;
  } resized;
  grid.SetInterface(&resized);
  grid.ReDraw();
  // The last pixel of column 2, close enough to the border to grab it: 90 + 100 - 1 = 189.
  // Dragging 30 to the right makes the width 100 + 30 = 130.
  const int edge = Header()->sectionViewportPosition(2) + Header()->sectionSize(2) - 1;
  const int y = Header()->height() / 2;
  QTest::mousePress(Header()->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
  QTest::mouseMove(Header()->viewport(), QPoint(edge + 30, y));
  QTest::mouseRelease(Header()->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
  EXPECT_EQ(grid.GetColWidth(2), 130);
  EXPECT_EQ(resized.cols, std::vector<int>{2});
  EXPECT_TRUE(resized.Named("link").empty()) << "a drag on a title border is no click";
  grid.SetColWidth(2, 100);  // set by the program: no callback
  EXPECT_EQ(resized.cols.size(), 1u);
}

TEST_F(GridTest, HiddenColumnKeepsItsText) {
  Fill(grid, 2);
  // Written while column 6 is hidden. Showing and hiding it again must lose neither the text nor
  // the width.
  grid.SetCellValue(2, 6, "1,234.50");
  grid.SetColHide(6, false);
  grid.SetColHide(6, true);
  grid.ReDraw();
  EXPECT_EQ(grid.GetCellValue(2, 6), "1,234.50");
  EXPECT_EQ(grid.GetColWidth(6), VLGRID_DEFAULT_COL_WIDTH);
  EXPECT_TRUE(Header()->isSectionHidden(6));
}

TEST_F(GridTest, RemoveRowMovesLaterRowsUp) {
  Fill(grid, 4);
  // Set on a row below the removed one, to check that the link flag moves up with its row, from 3
  // to 2.
  grid.SetCellTextLink(3, 2, true);
  grid.RemoveRow(2);
  grid.RemoveRow(0);  // the title row stays
  // After the first removal the rows are 0 to 3, so 4 is the first index out of range.
  grid.RemoveRow(4);  // past the end: nothing
  grid.ReDraw();
  ASSERT_EQ(grid.GetRows(), 4);
  // The earlier number of each row now at index r: row 2 has gone, so index 2 holds the old row 3,
  // with row data 103.
  const int was[] = {0, 1, 3, 4};
  for (int r = 1; r < 4; ++r) {
    EXPECT_EQ(grid.GetCellValue(r, 1), "r" + std::to_string(was[r]) + "c1") << r;
    EXPECT_EQ(grid.GetRowData(r), 100u + was[r]) << r;
  }
  EXPECT_TRUE(grid.GetCellTextLink(2, 2));
  EXPECT_FALSE(grid.GetCellTextLink(3, 2));
  EXPECT_EQ(grid.GetCellValue(0, 1), CString::FromUtf8("编号"));
  EXPECT_EQ(View()->model()->rowCount(), 3);
  EXPECT_EQ(View()->model()->index(1, 1).data().toString(), "r3c1");
}

TEST_F(GridTest, SetRowsKeepsTheRowsThatStay) {
  Fill(grid, 3);
  grid.SetRows(6);
  ASSERT_EQ(grid.GetRows(), 6);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(grid.GetCellValue(r, 2), "r" + std::to_string(r) + "c2");
  for (int r = 4; r <= 5; ++r) {
    EXPECT_EQ(grid.GetCellValue(r, 2), "") << r;
    EXPECT_EQ(grid.GetRowData(r), 0u) << r;
  }
  // The count includes the title, so rows 0 to 2 stay and the old row 3 is dropped.
  grid.SetRows(3);
  EXPECT_EQ(grid.GetRows(), 3);
  EXPECT_EQ(grid.GetCellValue(2, 5), "r2c5");
  EXPECT_EQ(grid.GetRowData(2), 102u);
  EXPECT_EQ(grid.GetCellValue(3, 5), "") << "out of range now";
  grid.SetRows(4);
  EXPECT_EQ(grid.GetCellValue(3, 5), "") << "a row dropped and added again is empty";
  // The count does not fall below the one fixed row, so the title survives a request for 0.
  grid.SetRows(0);
  EXPECT_EQ(grid.GetRows(), 1);
  EXPECT_EQ(grid.GetCellValue(0, 3), CString::FromUtf8("规格"));
}

TEST_F(GridTest, ABatchCostsOneModelSignal) {
  QAbstractItemModel* model = View()->model();
  // Created after SetUp has run the event loop, so the signals of the set-up are not counted.
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  Fill(grid, 20000);
  // Runs the event loop after Fill's ReDraw, so that an update posted twice would show up in the
  // counts.
  QApplication::processEvents();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(inserts.count(), 0);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(model->rowCount(), 20000);

  // A hundred changed cells and no change in the row count: one dataChanged is expected and no
  // further reset.
  for (int r = 1; r <= 100; ++r) grid.SetCellValue(r, 2, "x");
  grid.ReDraw();
  QApplication::processEvents();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(changes.count(), 1);

  // Without ReDraw the window catches up once control is back in the event loop.
  grid.SetRows(11);
  // The model keeps its old count until the update is applied, while the grid has already taken
  // the new one.
  EXPECT_EQ(model->rowCount(), 20000);
  QApplication::processEvents();
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(model->rowCount(), 10);
}

// Collects what QAbstractItemModelTester reports.
QStringList g_modelTestFailures;
// A Qt message handler is a plain function and cannot capture, so the texts go to a global list.
// The category may be null and is tested first; messages of other categories are dropped while
// this is installed.
void CollectModelTestFailures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtDebugMsg && context.category && QByteArray(context.category).startsWith("qt.modeltest"))
    g_modelTestFailures << message;
}

TEST_F(GridTest, ModelKeepsTheItemModelContract) {
  g_modelTestFailures.clear();
  const QtMessageHandler previous = qInstallMessageHandler(CollectModelTestFailures);
  {
    // Warning mode makes the tester log a broken rule instead of aborting, so the handler can
    // collect it. The inner block ends the tester before the old handler returns.
    QAbstractItemModelTester tester(View()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    Fill(grid, 50);
    grid.SetCellTextLink(3, 2, true);
    grid.SetCellValue(4, 3, CString::FromUtf8("货物"));
    grid.ReDraw();
    grid.RemoveRow(5);
    grid.SetCols(6);
    // Applies the removal and the column change through the event loop instead of ReDraw, so the
    // tester watches both ways of updating.
    QApplication::processEvents();
    grid.SetRows(1);
    grid.ReDraw();
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_modelTestFailures.isEmpty()) << g_modelTestFailures.join("\n").toStdString();
}

TEST_F(GridTest, TextsOfAnyBytesReadBackAndDisplay) {
  // Stored bytes must come back unchanged even where they are no valid text. In the last case only
  // the display differs: the stray byte 0x81 is shown as U+FFFD, and the space after it stays.
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"ascii", "A0001", "A0001"},
      {"chinese", CString::FromUtf8("螺丝刀").str(), QString::fromUtf8("螺丝刀")},
      {"invalid bytes", std::string("ab\x81\x20", 4), QString::fromUtf8("ab\xEF\xBF\xBD ")},
  };
  grid.SetRows(2);
  for (const auto& c : cases) {
    grid.SetCellValue(1, 2, CString(c.bytes));
    grid.ReDraw();
    EXPECT_EQ(grid.GetCellValue(1, 2).str(), c.bytes) << c.name;
    EXPECT_EQ(View()->model()->index(0, 2).data().toString(), c.shown) << c.name;
  }
}

}  // namespace
