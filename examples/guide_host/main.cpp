// guide_host BOOK: the host of docs/host-guide.md, step by step. It opens the account book BOOK,
// runs the stock-limit dialog for the book's first goods item and reads the stored limits back.
// Without a screen it types the limits 12.5 and 300 and confirms, as a clerk would.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dialogs/stock_limit_dialog.h"
#include "frame/shared_state.h"
#include "platform/afx/app.h"
#include "utilities/ff.h"

namespace {

// Step 4: a book's path goes into the connection string quoted, a '"' inside written twice.
std::string ConnectionString(const std::string& path) {
  std::string s = "Data Source=\"";
  for (char c : path) s += c == '"' ? std::string("\"\"") : std::string(1, c);
  return s + "\"";
}

// Step 10: offscreen, a queued step types into the dialog and presses OK inside its modal loop.
void TypeLimitsAndConfirm(CAeGoodsStockWarnDlg_TN& dialog) {
  QTimer::singleShot(0, [&dialog] {
    // Step 9: texts in code page 936, converted at the call.
    dialog.GetDlgItem(10002)->SetWindowText(CString::FromUtf8("12.5"));
    dialog.GetDlgItem(10003)->SetWindowText(CString::FromUtf8("300"));
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
}

// Step 6: a query of the host's own on the shared recordset: the book's first goods item.
int FirstGoodsId() {
  KVSet()->Open("SELECT nID_Gd FROM Goods ORDER BY nID_Gd", KVCtn(), adOpenStatic, adLockOptimistic, adCmdText);
  const int id = KVSet()->IsEOF() ? 0 : static_cast<int>(KVSet()->GetCollect("nID_Gd"));
  KVSet()->Close();
  return id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guide_host BOOK\n");
    return 2;
  }
  const std::string book = argv[1];
  // Step 1: the application object, first of all; its title captions the module's message boxes.
  CWinApp app(argc, argv, "Guide host");
  try {
    // Step 2: the module's shared state.
    KVCreate();
    // Step 3: the folder of Kornval.ini, with its trailing separator, in code page 936.
    const std::string folder = std::filesystem::absolute(book).parent_path().string() + "/";
    KVSetDirectory(CString::FromUtf8(folder));
    // Step 4: the shared connection, opened on the book.
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(_bstr_t::FromUtf8(ConnectionString(book)), "", "", -1);
    // Step 5: is it an account book? The clerk has been told why not.
    int version = 0;
    if (!FF::DbTestAndGetVer(KVCtn(), version)) {
      KVDestroy();
      return 2;
    }
    std::printf("data version %d\n", version);
    // Step 6: the shared recordset, before any tree or dialog of the module.
    KVSet().CreateInstance("ADODB.Recordset");

    // Step 8: a dialog: set what it needs, DoModal, read what it returns.
    CAeGoodsStockWarnDlg_TN dialog;
    dialog.m_nGoodsID = FirstGoodsId();
    const QString platform = QApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") TypeLimitsAndConfirm(dialog);
    if (dialog.DoModal() == IDOK)
      std::printf("goods %d: lower %s, upper %s\n", dialog.m_nGoodsID, dialog.m_strLower.ToUtf8().c_str(),
                  dialog.m_strUpper.ToUtf8().c_str());

    // Read back what the dialog stored.
    CString sql;
    sql.Format("SELECT deLowerStock_Gd, deUpperStock_Gd FROM Goods WHERE nID_Gd=%d", dialog.m_nGoodsID);
    KVSet()->Open(static_cast<const char*>(sql), KVCtn(), adOpenStatic, adLockOptimistic, adCmdText);
    const double lower = KVSet()->GetCollect("deLowerStock_Gd"), upper = KVSet()->GetCollect("deUpperStock_Gd");
    KVSet()->Close();
    std::printf("stock limits: %s\n", lower == 12.5 && upper == 300 ? "OK" : "not stored");

    // Step 11: the end.
    KVDestroy();
    return 0;
  } catch (const _com_error& e) {
    // Step 7: the host's own database calls raise _com_error; the module's own never return one.
    std::fprintf(stderr, "guide_host: %s\n", e.Description().Utf8().c_str());
    KVDestroy();
    return 1;
  }
}
