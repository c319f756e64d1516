// The stock-limit dialog on a real book: what it shows, the checks of OK with their tips, what
// it stores, the digits-only upper edit, and picking another goods item through the caption.
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTreeView>
#include <QTest>

#include "platform/vlgrid/grid.h"
#include "platform/vlgrid/grid_control.h"
#include "tests/dialogs/stock_limit/stock_limit_fixture.h"
#include "tests/support/gui_test.h"

namespace {

using kvtest::StockLimitTestDlg;
using kvtest::TextOf;

// Adds nothing to the fixture: its SetUp fills the book and opens the shared connection before
// each test, and its TearDown turns any message box shown into a failure.
class StockLimitDialogTest : public kvtest::StockLimitTest {};

// The centre in global coordinates, which is what the tip's point is compared with. The sum is
// halved once at the end: left 100 and width 25 give 225 / 2 = 112.
POINT CentreOf(QWidget* control) {
  const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
  return POINT{(2 * topLeft.x() + control->width()) / 2, (2 * topLeft.y() + control->height()) / 2};
}

// Ids -1 and 0 both open as no goods. For a real item a NULL name, specification or limit shows as
// an empty edit, and a limit shows with two decimals and thousands separators, so the stored
// 1234.5 of kFlour appears as 1,234.50.
TEST_F(StockLimitDialogTest, OpensWithTitleIconAndTheGoodsRowAsDisplayText) {
  const struct {
    int goodsId;
    const char* name;
    const char* spec;
    const char* lower;
    const char* upper;
  } cases[] = {
      {-1, "", "", "", ""},
      {0, "", "", "", ""},
      {kvtest::kFlour, "面粉", "25kg", "10.00", "1,234.50"},
      {kvtest::kCola, "可乐", "330ml", "", ""},
      {kvtest::kNoName, "", "", "7.00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goodsId);
    StockLimitTestDlg dialog;
    // Checked before the id is set, so this is the default a caller gets who chooses no goods.
    EXPECT_EQ(dialog.m_nGoodsID, -1);
    EXPECT_EQ(dialog.Title(), GBK("货物库存上下限警告设置"));
    EXPECT_EQ(dialog.TitleBmpID(), 10006);
    dialog.m_nGoodsID = c.goodsId;
    // The lambda runs while the dialog is open; its edits can be read only there.
    kvtest::RunModal(dialog, [&] {
      EXPECT_EQ(TextOf(dialog, 10000), c.name);
      EXPECT_EQ(TextOf(dialog, 10001), c.spec);
      EXPECT_EQ(TextOf(dialog, 10002), c.lower);
      EXPECT_EQ(TextOf(dialog, 10003), c.upper);
      EXPECT_EQ(QApplication::focusWidget(), kvtest::Edit(dialog, 10002)) << "the first tab stop";
      EXPECT_FALSE(dialog.Tip().IsVisible());
    });
  }
}

// What the user leaves in the edits, and what OK does with it: a tip (control, heading, text)
// or the two limits stored.
struct OkCase {
  // Goes into SCOPED_TRACE, so a failure in the loop names its case.
  const char* what;
  // Zero or below means no goods, and the test then asks the book for no row.
  int goodsId;
  const char* lower;  // nullptr: left as the dialog showed it
  const char* upper;
  // Otherwise the id of the control whose centre the tip must point at, which also marks the case
  // as one where OK is refused.
  int tipOn;          // 0: stored
  const char* heading;
  const char* text;
  // Null in the tip cases, where the row is compared with its own state before OK instead.
  const char* stored;  // the book's "<lower>|<upper>" afterwards
};

// The three tips stand here in the order of the checks, and the first that applies wins: no goods
// with upper 0 gives this one, and upper 0.00 under lower 5 gives the zero tip, not the order tip.
constexpr const char* kNoGoods = "需要指定货物";
constexpr const char* kNoGoodsText = "请选择货物。";
constexpr const char* kZero = "库存上限错误";
constexpr const char* kZeroText = "库存上限不能等于零。";
constexpr const char* kOrder = "库存上/下限错误";
constexpr const char* kOrderText = "库存上限必须大于库存下限。";

// The cases share one book, so what one stores is there for the next. The order matters for
// kFlour: the case that leaves the upper edit untouched needs the fixture's 1234.5 and must come
// before the one that stores an empty upper limit. An empty limit is not taken as 0 but drops out
// of the comparison: upper -3 passes with an empty lower limit, and lower -2.5 with an empty upper
// one.
const OkCase kOkCases[] = {
    {"no goods chosen, whatever the limits", -1, "5", "0", 10000, kNoGoods, kNoGoodsText, nullptr},
    {"no goods chosen, id 0", 0, "", "", 10000, kNoGoods, kNoGoodsText, nullptr},
    {"upper 0", kvtest::kCola, "", "0", 10003, kZero, kZeroText, nullptr},
    {"upper 0.00, before the order check", kvtest::kCola, "5", "0.00", 10003, kZero, kZeroText, nullptr},
    {"upper 0 with spaces", kvtest::kCola, "", " 0 ", 10003, kZero, kZeroText, nullptr},
    {"upper -0", kvtest::kCola, "", "-0", 10003, kZero, kZeroText, nullptr},
    {"letters in the upper limit read as 0", kvtest::kCola, "1", "abc", 10003, kZero, kZeroText, nullptr},
    {"equal limits", kvtest::kCola, "5", "5", 10003, kOrder, kOrderText, nullptr},
    {"upper below lower", kvtest::kCola, "6", "5.99", 10003, kOrder, kOrderText, nullptr},
    {"commas go before the comparison", kvtest::kCola, "1,000", "999", 10003, kOrder, kOrderText, nullptr},
    {"lower 5, upper 6", kvtest::kCola, "5", "6", 0, nullptr, nullptr, "5.00|6.00"},
    {"commas go before the storing", kvtest::kCola, " 1,000 ", "1,000,000.5", 0, nullptr, nullptr,
     "1000.00|1000000.50"},
    {"an unchanged 1,234.50 is stored as 1234.50", kvtest::kFlour, "20", nullptr, 0, nullptr, nullptr, "20.00|1234.50"},
    {"lower 10, upper empty", kvtest::kFlour, "10", "", 0, nullptr, nullptr, "10.00|NULL"},
    {"both empty", kvtest::kFlour, "", "  ", 0, nullptr, nullptr, "NULL|NULL"},
    {"empty lower, negative upper", kvtest::kCola, "", "-3", 0, nullptr, nullptr, "NULL|-3.00"},
    {"negative lower, empty upper", kvtest::kCola, "-2.5", "", 0, nullptr, nullptr, "-2.50|NULL"},
    {"lower 0", kvtest::kCola, "0", "0.5", 0, nullptr, nullptr, "0.00|0.50"},
    {"a trailing point", kvtest::kCola, "5.", "6", 0, nullptr, nullptr, "5.00|6.00"},
    // The checks read the number the book stores: blanks left where commas stood are skipped...
    {"a blank left by a comma in the lower limit", kvtest::kCola, ", 7", "6", 10003, kOrder, kOrderText, nullptr},
    {"a blank left by a comma in the upper limit", kvtest::kCola, "5", ", 6", 0, nullptr, nullptr, "5.00|6.00"},
    // ...and the values are compared as stored, at the column's two decimals, rounded half away
    // from zero.
    {"1.001 is stored as 1.00", kvtest::kCola, "1", "1.001", 10003, kOrder, kOrderText, nullptr},
    {"0.001 is stored as 0.00", kvtest::kCola, "", "0.001", 10003, kZero, kZeroText, nullptr},
    {"-0.004 is stored as 0.00", kvtest::kCola, "", "-0.004", 10003, kZero, kZeroText, nullptr},
    {"1.005 is stored as 1.01", kvtest::kCola, "1.004", "1.005", 0, nullptr, nullptr, "1.00|1.01"},
    {"1.009 and 1.005 are both 1.01", kvtest::kCola, "1.005", "1.009", 10003, kOrder, kOrderText, nullptr},
};

// Each case opens a new dialog, puts in its texts, clicks OK and then looks at three things: the
// tip, the result of the modal run and the row in the book.
TEST_F(StockLimitDialogTest, OkChecksInOrderWithATipOrStoresBothLimits) {
  for (const OkCase& c : kOkCases) {
    SCOPED_TRACE(c.what);
    // Read from the book rather than written in the table, because earlier cases may have changed
    // the row.
    const std::string before = c.goodsId > 0 ? kvtest::StoredLimits(book, c.goodsId) : "";
    StockLimitTestDlg dialog;
    dialog.m_nGoodsID = c.goodsId;
    // Kept outside the lambda since the texts are needed again after the dialog has closed, to
    // compare them with its members.
    std::string shownLower, shownUpper;
    const INT_PTR result = kvtest::RunModal(dialog, [&] {
      if (c.lower) kvtest::Paste(dialog, 10002, c.lower);
      if (c.upper) kvtest::Paste(dialog, 10003, c.upper);
      // Taken from the edits and not from the case, which may have a null limit and so not say
      // what is shown.
      shownLower = TextOf(dialog, 10002);
      shownUpper = TextOf(dialog, 10003);
      kvtest::Click(dialog, IDOK);
      // With no tip expected, OK has ended the dialog and there is nothing more to look at inside
      // it.
      if (!c.tipOn) return;
      CVMsgTipCtrl& tip = dialog.Tip();
      // A failed ASSERT leaves only this lambda; the checks after RunModal still run.
      ASSERT_TRUE(tip.IsVisible());
      EXPECT_EQ(tip.GetTitle().ToUtf8(), c.heading);
      EXPECT_EQ(tip.GetText().ToUtf8(), c.text);
      EXPECT_EQ(tip.GetIconID(), 32513u);
      const POINT centre = CentreOf(kvtest::Control(dialog, c.tipOn));
      EXPECT_EQ(tip.GetTipPoint().x, centre.x);
      EXPECT_EQ(tip.GetTipPoint().y, centre.y);
      EXPECT_EQ(TextOf(dialog, 10002), shownLower) << "the edits keep what the user left";
      EXPECT_EQ(TextOf(dialog, 10003), shownUpper);
    });
    if (c.tipOn) {
      // The steps ran out with the dialog still open, so OK did not close it.
      EXPECT_EQ(result, kvtest::kStillOpen);
      if (c.goodsId > 0) {
        EXPECT_EQ(kvtest::StoredLimits(book, c.goodsId), before) << "nothing stored";
      }
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(kvtest::StoredLimits(book, c.goodsId), c.stored);
      // The members hold the text of the edits, not the number made from it: 1,000,000.5 keeps its
      // commas here while the book has 1000000.50.
      EXPECT_EQ(dialog.m_strLower.ToUtf8(), shownLower) << "the texts as they stood at OK";
      EXPECT_EQ(dialog.m_strUpper.ToUtf8(), shownUpper);
    }
  }
  // No case uses kSugar, so its limits from the fixture must outlast every update; one that
  // reached further than its own row would show here.
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), "1.00|2.00") << "no other row touched";
}

// Enter in an edit is OK too: the same check, the same tip.
TEST_F(StockLimitDialogTest, EnterInAnEditIsOk) {
  // The item starts with 1.00 and 2.00. Upper 1 equals the lower limit, so the first Enter only
  // brings the tip; upper 3 passes and the second Enter closes the dialog.
  StockLimitTestDlg dialog;
  dialog.m_nGoodsID = kvtest::kSugar;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    kvtest::Paste(dialog, 10003, "1");
    QTest::keyClick(kvtest::Edit(dialog, 10002), Qt::Key_Return);
    ASSERT_TRUE(dialog.Tip().IsVisible());
    EXPECT_EQ(dialog.Tip().GetText().ToUtf8(), kOrderText);
    kvtest::Paste(dialog, 10003, "3");
    QTest::keyClick(kvtest::Edit(dialog, 10002), Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), "1.00|3.00");
}

// The filter acts on typed keys. Text set by the program, as Paste does it, goes past it, which is
// how the OK cases get signs, letters and commas into the upper edit.
TEST_F(StockLimitDialogTest, UpperEditTakesTypedDigitsOnlyAndKeepsTextsThatTheProgramPutsIn) {
  StockLimitTestDlg dialog;
  dialog.m_nGoodsID = kvtest::kFlour;
  kvtest::RunModal(dialog, [&] {
    EXPECT_EQ(TextOf(dialog, 10003), "1,234.50") << "separators and point of the display text stay";
    QLineEdit* upper = kvtest::Edit(dialog, 10003);
    QLineEdit* lower = kvtest::Edit(dialog, 10002);
    upper->clear();
    // Sent as single key presses, so each refused character is dropped by itself and the digits
    // around it join up.
    QTest::keyClicks(upper, "1a.5-,2 ");
    EXPECT_EQ(upper->text(), "152");
    lower->clear();
    QTest::keyClicks(lower, "a-1.5,");
    EXPECT_EQ(lower->text(), "a-1.5,") << "any characters in the lower limit";
  });
}

// The nested selection dialog, reached through its controls: the goods listed by a keyword
// search on the name, or by a click on the top category of the tree (its whole branch).
void ClickRow(CDialog& select, int row);

// Rows count from 1, as in ClickRow. The keyword and the field to search must both be set before
// the search button is clicked.
void SearchAndPick(CDialog& select, const char* keywordUtf8, int row) {
  EXPECT_FALSE(kvtest::Control(select, 10012)->isVisible()) << "direct selection is forced";
  qobject_cast<QLineEdit*>(kvtest::Control(select, 10010))->setText(QString::fromUtf8(keywordUtf8));
  qobject_cast<QComboBox*>(kvtest::Control(select, 10011))->setCurrentIndex(1);  // by name
  kvtest::Click(select, 10006);
  ClickRow(select, row);
}

// Clicks the item with the mouse, as a user would, so it has to be laid out: visualRect is empty
// for an item that isn't shown.
void ListTopCategoryAndPick(CDialog& select, int row) {
  auto* tree = qobject_cast<QTreeView*>(kvtest::Control(select, 10004));
  ASSERT_NE(tree, nullptr);
  const QRect item = tree->visualRect(tree->model()->index(0, 0));
  ASSERT_FALSE(item.isEmpty()) << "the top category is shown";
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
  // Lets pending events run before ClickRow counts the rows.
  QApplication::processEvents();
  ClickRow(select, row);
}

// The grid counts its heading as row 0, so goods start at row 1 while the model behind the view
// starts at 0. GetRows includes the heading: row 2 needs at least 3 rows.
void ClickRow(CDialog& select, int row) {
  auto* grid = dynamic_cast<CVeloraGrid*>(select.GetDlgItem(10005));
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRows(), row) << "the goods are listed";
  QTableView* view = grid->View();
  const QRect cell = view->visualRect(view->model()->index(row - 1, 2));
  // The cell's rectangle is in viewport coordinates, so the click must go to the viewport and not
  // to the view.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  // Proves that the click hit the wanted row before a caller goes on to OK.
  ASSERT_EQ(grid->GetFocusRow(), row);
}

// The caption picks another goods item: its id, name and specification come from the selection
// dialog's record, its limits are read again from the book; typed limits are replaced. OK then
// stores the limits of the item shown.
TEST_F(StockLimitDialogTest, CaptionPicksAnotherGoodsItemAndReadsItsLimits) {
  StockLimitTestDlg dialog;
  dialog.m_nGoodsID = kvtest::kFlour;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    // Never stored: the pick overwrites it with the limit of the new item.
    kvtest::Paste(dialog, 10002, "99");
    // Must be set up before the caption is clicked, because that click returns only when the
    // selection dialog has closed.
    kvtest::InsideNextModal(dialog, [&](CDialog& select) {
      ListTopCategoryAndPick(select, 2);  // in code order: G01 面粉, G02 可乐, ...
      // Changed after the list showed it: the name shown stays the list's, the limits are new.
      book.Exec("UPDATE Goods SET sName_Gd='改名', deLowerStock_Gd=3 WHERE nID_Gd=2");
      kvtest::Click(select, IDOK);
    });
    kvtest::ClickCaption(dialog);
    EXPECT_EQ(dialog.m_nGoodsID, kvtest::kCola);
    EXPECT_EQ(TextOf(dialog, 10000), "可乐");
    EXPECT_EQ(TextOf(dialog, 10001), "330ml");
    EXPECT_EQ(TextOf(dialog, 10002), "3.00");
    EXPECT_EQ(TextOf(dialog, 10003), "");
    // Above the lower limit of 3.00 just read, so OK passes its checks.
    kvtest::Paste(dialog, 10003, "8");
    kvtest::Click(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kCola), "3.00|8.00");
  // The item the dialog was opened with keeps its limits; OK writes to the current id only.
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kFlour), "10.00|1234.50");
}

// Also from no goods at all; and a selection that is cancelled changes nothing.
TEST_F(StockLimitDialogTest, CancelledSelectionChangesNothing) {
  StockLimitTestDlg dialog;
  kvtest::RunModal(dialog, [&] {
    // Has to survive the cancelled selection below, and gives way to 1.00 once a selection is
    // confirmed.
    kvtest::Paste(dialog, 10002, "4");
    kvtest::InsideNextModal(dialog, [&](CDialog& select) {
      SearchAndPick(select, "白糖", 1);
      kvtest::Click(select, IDCANCEL);
    });
    kvtest::ClickCaption(dialog);
    EXPECT_EQ(dialog.m_nGoodsID, -1);
    EXPECT_EQ(TextOf(dialog, 10000), "");
    EXPECT_EQ(TextOf(dialog, 10002), "4");

    // InsideNextModal serves one dialog only, so the second selection needs its own call.
    kvtest::InsideNextModal(dialog, [&](CDialog& select) {
      SearchAndPick(select, "白糖", 1);
      kvtest::Click(select, IDOK);
    });
    kvtest::ClickCaption(dialog);
    EXPECT_EQ(dialog.m_nGoodsID, kvtest::kSugar);
    EXPECT_EQ(TextOf(dialog, 10000), "白糖");
    EXPECT_EQ(TextOf(dialog, 10002), "1.00");
    EXPECT_EQ(TextOf(dialog, 10003), "2.00");
  });
}

TEST_F(StockLimitDialogTest, CancelAfterAGoodsSwitchStoresNothing) {
  // Both rows are read first, since a wrong store could hit the item opened or the one switched
  // to.
  const std::string flour = kvtest::StoredLimits(book, kvtest::kFlour);
  const std::string sugar = kvtest::StoredLimits(book, kvtest::kSugar);
  StockLimitTestDlg dialog;
  dialog.m_nGoodsID = kvtest::kFlour;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    kvtest::InsideNextModal(dialog, [&](CDialog& select) {
      SearchAndPick(select, "白糖", 1);
      kvtest::Click(select, IDOK);
    });
    kvtest::ClickCaption(dialog);
    ASSERT_EQ(dialog.m_nGoodsID, kvtest::kSugar);
    // A pair that OK would accept, so only Cancel keeps it out of the book.
    kvtest::Paste(dialog, 10002, "20");
    kvtest::Paste(dialog, 10003, "30");
    kvtest::Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kFlour), flour);
  EXPECT_EQ(kvtest::StoredLimits(book, kvtest::kSugar), sugar);
}

}  // namespace
