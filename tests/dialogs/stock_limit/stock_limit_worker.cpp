// A clerk in a process of its own: runs the stock-limit dialog on a book, fills in the limits
// and presses OK, as the tests ask. Message boxes are written to standard error, in place of the
// screen. Exit codes: 0 every store closed the dialog with OK, 1 the database error path,
// 2 wrong arguments, 3 the dialog stayed open (a tip was shown).
//
//   stock_limit_worker store <book> <goods id> <lower> <upper> [drop-row] [busy=<ms>]
//       one store; "drop-row" deletes the goods row through another connection just before OK,
//       "busy=" sets how long the connection waits for a lock; prints "decimal_point=<text>" of
//       the locale the environment chose (the application takes it, as a host does)
//   stock_limit_worker race <book> <goods id> <tag> <rounds> <start, ms since the epoch>
//       from the start time on, <rounds> stores of lower tag*10000+r and upper tag*100000+r;
//       prints "stores=<n> max_ms=<ms> median_ms=<ms>" (time from OK to the dialog's end)
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/stock_limit_dialog.h"
#include "frame/shared_state.h"
#include "platform/afx/app.h"
#include "platform/afx/message_box.h"
#include "tests/support/connection.h"
#include "tests/support/gui_test.h"

namespace {

void SetText(CWnd& dialog, int id, const std::string& utf8) {
  auto* edit = qobject_cast<QLineEdit*>(kvtest::Control(dialog, id));
  if (edit) edit->setText(QString::fromUtf8(utf8.c_str()));
}

// One run of the dialog; the milliseconds from the click on OK to the end of the dialog, or -1
// when it stayed open.
double StoreOnce(int goodsId, const std::string& lower, const std::string& upper, const std::string& dropFrom) {
  CAeGoodsStockWarnDlg_TN dialog;
  dialog.m_nGoodsID = goodsId;
  std::chrono::steady_clock::time_point clicked;
  const INT_PTR result = kvtest::RunModal(dialog, [&] {
    SetText(dialog, 10002, lower);
    SetText(dialog, 10003, upper);
    if (!dropFrom.empty()) {
      _ConnectionPtr other = kvtest::Connect(dropFrom);
      other->BeginTrans();
      _RecordsetPtr drop;
      drop.CreateInstance("ADODB.Recordset");
      drop->Open(("DELETE FROM Goods WHERE nID_Gd=" + std::to_string(goodsId)).c_str(), other, adOpenStatic, adLockOptimistic,
                 adCmdText);
      other->CommitTrans();
    }
    clicked = std::chrono::steady_clock::now();
    QTest::mouseClick(kvtest::Control(dialog, IDOK), Qt::LeftButton);
  });
  if (result != IDOK) {
    std::printf("open after OK: result %d\n", static_cast<int>(result));
    return -1;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count();
}

int Race(int goodsId, int tag, int rounds, long long startMs) {
  using namespace std::chrono;
  std::this_thread::sleep_until(system_clock::time_point(milliseconds(startMs)));
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const double ms = StoreOnce(goodsId, std::to_string(tag * 10000 + r), std::to_string(tag * 100000 + r), "");
    if (ms < 0) return 3;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("stores=%zu max_ms=%.1f median_ms=%.1f\n", times.size(), times.back(), times[times.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string mode = argv[1], book = argv[2];
  const int goodsId = std::stoi(argv[3]);

  // The application lives on main's frame: the error path's exit skips it, as it skips the host's.
  QApplication qtApp(argc, argv);
  CWinApp app(argc, argv, CString::FromUtf8("进销存主机"));
  afx::SetMessageBoxHook([](const CString& text, const CString&, UINT type) {
    std::fprintf(stderr, "<box type=%u>%s</box>\n", type, text.ToUtf8().c_str());
    std::fflush(stderr);
    return IDOK;
  });
  KVCtn() = kvtest::Connect(book);
  KVSet().CreateInstance("ADODB.Recordset");

  int code = 2;
  if (mode == "store" && argc >= 6) {
    std::string dropFrom;
    for (int i = 6; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "drop-row") dropFrom = book;
      if (option.rfind("busy=", 0) == 0) KVCtn()->SetBusyTimeout(std::stoi(option.substr(5)));
    }
    std::printf("decimal_point=%s\n", std::localeconv()->decimal_point);
    code = StoreOnce(goodsId, argv[4], argv[5], dropFrom) < 0 ? 3 : 0;
  } else if (mode == "race" && argc >= 7) {
    code = Race(goodsId, std::stoi(argv[4]), std::stoi(argv[5]), std::stoll(argv[6]));
  }
  KVSet() = nullptr;
  KVCtn() = nullptr;
  return code;
}
