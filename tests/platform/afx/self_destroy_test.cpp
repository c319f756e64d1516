// A modeless window may destroy itself, and delete its own object, from a handler that the
// framework calls while one of its controls is handling user input: a tree's selection change or
// a click on a grid's link cell. The window hides at once; its widgets go once control is back in
// the event loop, and nothing touches what was destroyed (run under the sanitizers).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "platform/afx/data_exchange.h"
#include "platform/afx/dialog.h"
#include "platform/afx/tree_ctrl.h"
#include "platform/afx/wnd_qt.h"
#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"
#include "tests/support/gui_test.h"

namespace {

enum class Trigger { TreeSelection, GridDataLink, GridTitleLink };

// Template 10001 as a modeless window with its tree and its upper grid; the chosen trigger
// destroys the window, and with `deleteSelf` the object deletes itself as the window goes.
class SelfClosingDlg : public CDialog, public IVeloraGrid {
 public:
  SelfClosingDlg(Trigger trigger, bool deleteSelf, bool* deleted)
      : CDialog(10001), m_trigger(trigger), m_deleteSelf(deleteSelf), m_deleted(deleted) {}
  ~SelfClosingDlg() override {
    if (m_deleted) *m_deleted = true;
  }

  CTreeCtrl m_tree;
  CVeloraGrid m_grid;
  HTREEITEM m_item = nullptr;

  void OnGridCellTextLink(CVeloraGrid*, int row, int) override {
    if ((row == 0) == (m_trigger == Trigger::GridTitleLink) && m_trigger != Trigger::TreeSelection) DestroyWindow();
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 10004, m_tree);
    DDX_Control(pDX, 10005, m_grid);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_tree.InsertItem("a");
    m_item = m_tree.InsertItem("b");
    m_grid.CreateData();
    m_grid.SetInterface(this);
    m_grid.SetRows(3);
    m_grid.SetCols(3);
    m_grid.SetCellValue(0, 1, "title");
    m_grid.SetCellTextLink(0, 1, true);
    m_grid.SetCellValue(1, 1, "link");
    m_grid.SetCellTextLink(1, 1, true);
    m_grid.ReDraw();
    return TRUE;
  }
  void PostNcDestroy() override {
    if (m_deleteSelf) delete this;
  }
  afx_msg void OnSelchangedTree(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    if (m_trigger == Trigger::TreeSelection) DestroyWindow();
  }
  DECLARE_MESSAGE_MAP()

 private:
  Trigger m_trigger;
  bool m_deleteSelf;
  bool* m_deleted;
};

BEGIN_MESSAGE_MAP(SelfClosingDlg, CDialog)
  ON_NOTIFY(TVN_SELCHANGED, 10004, OnSelchangedTree)
END_MESSAGE_MAP()

// Clicks what fires the trigger, as the user would.
void ClickTrigger(SelfClosingDlg& dlg, Trigger trigger) {
  if (trigger == Trigger::TreeSelection) {
    auto* view = qobject_cast<QTreeView*>(afx::ToWidget(dlg.m_tree.m_hWnd));
    const QModelIndex b = view->model()->index(1, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(b).center());
    return;
  }
  QTableView* view = dlg.m_grid.View();
  if (trigger == Trigger::GridDataLink) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    return;
  }
  QHeaderView* header = view->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
}

struct Case {
  const char* name;
  Trigger trigger;
  bool deleteSelf;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SelfDestroyTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { kvtest::UseTestResources(":/afx_test"); }
};

TEST_P(SelfDestroyTest, WindowHidesAtOnceAndGoesWhenControlIsBackInTheEventLoop) {
  const Case& c = GetParam();
  bool deleted = false;
  auto* dlg = new SelfClosingDlg(c.trigger, c.deleteSelf, &deleted);
  ASSERT_TRUE(dlg->Create(10001));
  dlg->ShowWindow(SW_SHOW);
  QApplication::processEvents();
  QPointer<QWidget> window = afx::ToWidget(dlg->m_hWnd);
  QPointer<QWidget> grid = dlg->m_grid.View();
  ASSERT_TRUE(window && window->isVisible() && grid);

  ClickTrigger(*dlg, c.trigger);

  EXPECT_EQ(deleted, c.deleteSelf);
  if (!c.deleteSelf) {
    EXPECT_EQ(dlg->m_hWnd, nullptr);
    EXPECT_EQ(dlg->m_tree.m_hWnd, nullptr);
    EXPECT_EQ(dlg->m_grid.m_hWnd, nullptr);
    EXPECT_EQ(dlg->m_grid.View(), nullptr);
    EXPECT_EQ(dlg->m_grid.GetCellValue(1, 1), "link");  // the grid's data stays with the object
  }
  ASSERT_TRUE(window);  // still there: the click was being handled inside it
  EXPECT_FALSE(window->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_FALSE(window);
  EXPECT_FALSE(grid);
  if (!c.deleteSelf) delete dlg;
}

INSTANTIATE_TEST_SUITE_P(Triggers, SelfDestroyTest,
                         ::testing::Values(Case{"tree_selection", Trigger::TreeSelection, false},
                                           Case{"tree_selection_delete_this", Trigger::TreeSelection, true},
                                           Case{"grid_data_link", Trigger::GridDataLink, false},
                                           Case{"grid_data_link_delete_this", Trigger::GridDataLink, true},
                                           Case{"grid_title_link", Trigger::GridTitleLink, false},
                                           Case{"grid_title_link_delete_this", Trigger::GridTitleLink, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
