// A small real account book for the stock-limit dialog, opened in the shared slots, the dialog
// with its tip and title made reachable, ways to drive it from inside its modal loop, and child
// processes that run the dialog on the same book (stock_limit_worker).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/stock_limit_dialog.h"
#include "tests/support/book_file.h"
#include "tests/support/message_log.h"

namespace kvtest {

// Goods of the book (see the .cpp):
//   1 "面粉" "25kg"  lower 10, upper 1234.5
//   2 "可乐" "330ml" no limits
//   3 NULL name and specification, lower 7, upper NULL
//   4 "白糖" "1kg"   lower 1, upper 2
constexpr int kFlour = 1, kCola = 2, kNoName = 3, kSugar = 4;

// SQL putting the initial rows in place; the book file of the tests holds them.
void FillStockBook(const BookFile& book);

// The two limits of a goods row as "<lower>|<upper>", each with two decimals or NULL.
std::string StoredLimits(const BookFile& book, int goodsId);

class StockLimitTestDlg : public CAeGoodsStockWarnDlg_TN {
 public:
  StockLimitTestDlg() = default;
  CVMsgTipCtrl& Tip() { return m_tipMsg; }
  const CString& Title() const { return m_strTitle; }
  int TitleBmpID() const { return m_nTitleBmpID; }
};

class StockLimitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  BookFile book{BookFile::Content::Empty};
  MessageLog messages;  // none is expected: TearDown fails the test for any
};

QLineEdit* Edit(const CWnd& dialog, int id);
// Puts a text into an edit as pasting does (the digits-only style checks typed input only).
void Paste(const CWnd& dialog, int id, const char* utf8);
std::string TextOf(const CWnd& dialog, int id);
void Click(const CWnd& dialog, int id);
// Clicks the "货物名称" caption.
void ClickCaption(const CWnd& dialog);

// Queues `inside` to run in the next modal dialog that opens over `outer` (once its window is
// active); a dialog it leaves open is ended with kStillOpen.
void InsideNextModal(const CWnd& outer, const std::function<void(CDialog&)>& inside);

// A child process running stock_limit_worker with these arguments, and the environment of the
// tests with `environment` ("NAME=value") added; its output goes to files.
class Worker {
 public:
  explicit Worker(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Waits for the end; the exit code (-signal for a signal).
  int Wait();
  // False once the process has ended.
  bool Running();
  std::string Out() const;
  std::string Err() const;

 private:
  TempDir m_dir;
  int m_pid = -1;
  int m_status = 0;
};

}  // namespace kvtest
