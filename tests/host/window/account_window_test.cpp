// The host's window shows what the selection dialog handed back so that a clerk can read it.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include "frame/shared_state.h"
#include "host/account_dialog.h"
#include "platform/afx/qt_text.h"
#include "platform/vlgrid/grid_control.h"
#include "platform/vlgrid/grid_view.h"
#include "tests/support/book_file.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"

namespace {

CString Gbk(const std::string& utf8) { return afx::FromQString(QString::fromStdString(utf8)); }

class AccountWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::UseTestResources(":/kvhost");
    KVSetDirectory(CString((book.dir().path() + "/").c_str()));
    KVCtn() = kvtest::Connect(book.path());
    KVSet().CreateInstance("ADODB.Recordset");
  }
  void TearDown() override {
    KVSet() = nullptr;
    KVCtn() = nullptr;
  }
  // The longest text of a goods column in the book.
  CString Longest(const char* field) const {
    return Gbk(book.Query(std::string("SELECT ") + field + " FROM Goods ORDER BY length(" + field + ") DESC LIMIT 1"));
  }
  kvtest::BookFile book{kvtest::BookFile::Content::Demo};
};

// Every cell and title of the chosen-goods list is drawn in full, not cut off with "…": the
// widest code, name and specification of the book and prices of several thousands.
TEST_F(AccountWindow, ChosenGoodsAreShownInFull) {
  host::BookFacts facts;
  CAccountBookDlg dialog(book.path(), facts);
  kvtest::RunModal(dialog, [&] {
    dialog.AddChosen({{1, Gbk("A0005"), Gbk("长粒香大米"), Gbk("10千克/袋"), Gbk("袋"), Gbk("69.00"), Gbk("89.70")},
                      {2, Longest("sCode_Gd"), Longest("sName_Gd"), Longest("sSpec_Gd"), Longest("sUnit_Gd"),
                       Gbk("12,345.60"), Gbk("1,234,567.89")}});
    const QTableView* view = dialog.ChosenGrid().View();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel& model = *view->model();
    ASSERT_EQ(model.rowCount(), 2);
    const QHeaderView& header = *view->horizontalHeader();
    // The text rectangles the style draws into: the cell less its margins on both sides.
    const int cellMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int titleMargin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int col = 1; col < model.columnCount(); ++col) {
      const QString title = model.headerData(col, Qt::Horizontal).toString();
      EXPECT_EQ(
          header.fontMetrics().elidedText(title, Qt::ElideRight, header.sectionSize(col) - titleMargin).toStdString(),
          title.toStdString());
      for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.index(row, col).data().toString();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(
            view->fontMetrics().elidedText(text, Qt::ElideRight, view->columnWidth(col) - cellMargin).toStdString(),
            text.toStdString());
      }
    }
    dialog.EndDialog(IDCANCEL);
  });
}

}  // namespace
