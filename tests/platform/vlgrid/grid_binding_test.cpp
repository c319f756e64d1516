// A grid tied to a frame control of a dialog template in data exchange: it takes the frame's
// place and rectangle, moves and hides like the child window it is, and outlives its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog.h"
#include "platform/afx/wnd_qt.h"
#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"
#include "tests/support/gui_test.h"

namespace {

// Template 10001 with its two frames, set up as the goods selection dialog does its list.
class FramesDlg : public CDialog, public IVeloraGrid {
 public:
  FramesDlg() : CDialog(10001) {}

  CVeloraGrid m_gridSelected;
  CVeloraGrid m_gridGoods;
  std::vector<int> linkColumns;

  void OnGridCellTextLink(CVeloraGrid* grid, int row, int col) override {
    if (grid == &m_gridGoods && row == 0) linkColumns.push_back(col);
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 10007, m_gridSelected);
    DDX_Control(pDX, 10005, m_gridGoods);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_gridGoods.CreateData();
    m_gridGoods.SetInterface(this);
    m_gridGoods.SetRows(3);
    m_gridGoods.SetCols(8);
    m_gridGoods.SetColWidth(1, 70);
    m_gridGoods.SetCellValue(0, 1, CString::FromUtf8("编号"));
    m_gridGoods.SetCellTextLink(0, 1, true);
    m_gridGoods.SetCellValue(2, 1, "A0002");
    return TRUE;
  }
};

// A window's rectangle in the dialog's client coordinates.
CRect RectInDialog(CWnd& dialog, CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  return rect;
}

CRect ViewRectInDialog(CWnd& dialog, CVeloraGrid& grid) {
  QTableView* view = grid.View();
  const QPoint topLeft = view->mapTo(afx::ToWidget(dialog.m_hWnd), QPoint(0, 0));
  return CRect(topLeft.x(), topLeft.y(), topLeft.x() + view->width(), topLeft.y() + view->height());
}

TEST(GridBindingTest, GridTakesTheFramesPlaceAndMovesAndHidesAsAChildWindow) {
  kvtest::UseTestResources(":/grid_test");
  FramesDlg dlg;
  const INT_PTR result = kvtest::RunModal(dlg, [&] {
    QApplication::processEvents();
    CRect frame(123, 26, 123 + 261, 26 + 119);
    dlg.MapDialogRect(&frame);
    EXPECT_EQ(RectInDialog(dlg, dlg.m_gridGoods), frame);
    EXPECT_EQ(ViewRectInDialog(dlg, dlg.m_gridGoods), frame);
    EXPECT_TRUE(dlg.m_gridGoods.View()->isVisible());
    EXPECT_EQ(dlg.GetDlgItem(10005), &dlg.m_gridGoods);
    CRect lower(123, 166, 123 + 261, 166 + 88);
    dlg.MapDialogRect(&lower);
    EXPECT_EQ(ViewRectInDialog(dlg, dlg.m_gridSelected), lower);

    // The set-up of OnInitDialog shows, and the title link works in the dialog.
    QHeaderView* header = dlg.m_gridGoods.View()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 70);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 35, header->height() / 2));
    EXPECT_EQ(dlg.linkColumns, std::vector<int>{1});

    // Moved and hidden through the window, the view follows.
    dlg.m_gridGoods.MoveWindow(10, 20, 300, 150);
    QApplication::processEvents();
    EXPECT_EQ(ViewRectInDialog(dlg, dlg.m_gridGoods), CRect(10, 20, 310, 170));
    dlg.m_gridGoods.ShowWindow(SW_HIDE);
    EXPECT_FALSE(dlg.m_gridGoods.View()->isVisible());
    dlg.m_gridGoods.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.m_gridGoods.View()->isVisible());
    dlg.m_gridGoods.SetFocus();
    EXPECT_TRUE(dlg.m_gridGoods.View()->hasFocus());
  });
  EXPECT_EQ(result, kvtest::kStillOpen);
  // The window is gone; the grid's data is not.
  EXPECT_EQ(dlg.m_gridGoods.View(), nullptr);
  EXPECT_EQ(dlg.m_gridGoods.GetCellValue(2, 1), "A0002");
  EXPECT_LE(dlg.m_gridGoods.GetFocusRow(), 0);
  CList<CPoint, CPoint> cells;
  dlg.m_gridGoods.GetCellSelect(cells);
  EXPECT_TRUE(cells.IsEmpty());
}

}  // namespace

namespace {

// The focus as the control id of the dialog's child window that holds it (0 for none).
int FocusedControlId() {
  CWnd* focus = CWnd::GetFocus();
  return focus ? focus->GetDlgCtrlID() : 0;
}

TEST(GridBindingTest, ADialogRunTwiceShowsItsGridsBothTimes) {
  kvtest::UseTestResources(":/grid_test");
  FramesDlg dlg;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    kvtest::RunModal(dlg, [&] {
      QApplication::processEvents();
      QTableView* view = dlg.m_gridGoods.View();
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(view->isVisible());
      EXPECT_EQ(view->parentWidget(), afx::ToWidget(dlg.m_gridGoods.m_hWnd));
      CRect frame(123, 26, 123 + 261, 26 + 119);
      dlg.MapDialogRect(&frame);
      EXPECT_EQ(ViewRectInDialog(dlg, dlg.m_gridGoods), frame);
      ASSERT_NE(dlg.m_gridSelected.View(), nullptr);
      EXPECT_TRUE(dlg.m_gridSelected.View()->isVisible());
      // The set-up of this run shows: the column width, the cells, the title link.
      QHeaderView* header = view->horizontalHeader();
      EXPECT_EQ(header->sectionSize(1), 70);
      EXPECT_EQ(view->model()->rowCount(), 2);
      EXPECT_EQ(view->model()->index(1, 1).data().toString(), QString("A0002"));
      dlg.linkColumns.clear();
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(1) + 35, header->height() / 2));
      EXPECT_EQ(dlg.linkColumns, std::vector<int>{1});
      // Painted as a grid, not as an empty frame: the title row is not the dialog's background.
      const QImage pixels = kvtest::Grab(view);
      EXPECT_NE(pixels.pixel(5, 5), kvtest::Grab(afx::ToWidget(dlg.m_hWnd)).pixel(2, 2));
    });
    EXPECT_EQ(dlg.m_gridGoods.View(), nullptr);
    EXPECT_EQ(dlg.m_gridGoods.GetCellValue(2, 1), "A0002");
  }
}

// A grid that is never set up again shows on its next window what its data holds.
TEST(GridBindingTest, ANewWindowShowsTheDataTheGridKept) {
  kvtest::UseTestResources(":/grid_test");
  FramesDlg dlg;
  kvtest::RunModal(dlg, [] {});
  dlg.m_gridSelected.CreateData();
  dlg.m_gridSelected.SetRows(4);
  dlg.m_gridSelected.SetCols(3);
  dlg.m_gridSelected.SetColWidth(2, 55);
  dlg.m_gridSelected.SetCellValue(3, 2, "kept");
  kvtest::RunModal(dlg, [&] {
    QApplication::processEvents();
    QTableView* view = dlg.m_gridSelected.View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(view->model()->index(2, 2).data().toString(), QString("kept"));
    EXPECT_EQ(view->horizontalHeader()->sectionSize(2), 55);
  });
}

// Tab walks the controls in template order; each grid stands where its frame stands.
TEST(GridBindingTest, GridsKeepTheirFramesPlaceInTheTabOrder) {
  kvtest::UseTestResources(":/grid_test");
  FramesDlg dlg;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    std::vector<int> forward, backward;
    kvtest::RunModal(dlg, [&] {
      dlg.GetDlgItem(1)->SetFocus();
      for (int i = 0; i < 11; ++i) {
        forward.push_back(FocusedControlId());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      forward.push_back(FocusedControlId());  // round to the first again
      for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.insert(backward.begin(), FocusedControlId());
      }
    });
    const std::vector<int> order{1, 2, 10004, 10005, 10008, 10009, 10007, 10010, 10011, 10006, 10012, 1};
    EXPECT_EQ(forward, order);
    EXPECT_EQ(backward, std::vector<int>(order.begin(), order.end() - 1));
  }
}

}  // namespace
