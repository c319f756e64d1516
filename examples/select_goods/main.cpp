// select_goods BOOK [--pick N]: opens the account book BOOK through the module's shared slots,
// runs the goods selection dialog and prints the goods chosen, one line each:
//   <id>\t<code>\t<name>\t<specification>\t<unit>\t<in price>\t<out price>
// With a screen the user picks. Without one (Qt's offscreen platform) the program picks as a
// clerk would with the keyboard: the root category, the first N goods of the list (default 2),
// 选入, then 确定.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/select_goods_dialog.h"
#include "frame/shared_state.h"
#include "platform/afx/app.h"
#include "utilities/ff.h"

namespace {

constexpr int kTree = 10004, kGoodsGrid = 10005, kButtonSelect = 10008;

std::string Utf8(const CString& gbk) { return gbk.ToUtf8(); }

// "Data Source=\"...\"" names the path exactly, whatever blanks, '=' or ';' it holds.
std::string ConnectionString(const std::string& path) {
  std::string s = "Data Source=\"";
  for (char c : path) s += c == '"' ? std::string("\"\"") : std::string(1, c);
  return s + "\"";
}

// The book's folder with its trailing separator: the settings file goes beside the book.
std::string SettingsFolder(const std::string& book) {
  const std::string folder = std::filesystem::path(book).parent_path().string();
  return folder.empty() ? "./" : folder + "/";
}

void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (QWidget* focus = QApplication::focusWidget()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
  }
  QApplication::processEvents();
}

void Press(CDialog& dialog, int id) {
  if (CWnd* button = dialog.GetDlgItem(id)) button->SendMessage(BM_CLICK);
  QApplication::processEvents();
}

// Queued into the dialog's modal loop: what a clerk does with the keyboard.
void PickForTheClerk(CSelectGoodsDlg_TN& dialog, int count) {
  QTimer::singleShot(0, [&dialog, count] {
    for (int i = 0; i < 200 && !(QApplication::activeWindow()); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* tree = dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(kTree));
    if (!tree) return dialog.EndDialog(IDCANCEL);
    tree->SelectItem(tree->GetRootItem());  // every goods item of the book is listed
    QApplication::processEvents();
    if (CWnd* grid = dialog.GetDlgItem(kGoodsGrid)) grid->SetFocus();
    QApplication::processEvents();
    Key(Qt::Key_Right);  // from the fixed column onto the code of the first goods item
    for (int i = 1; i < count; ++i) Key(Qt::Key_Down, Qt::ShiftModifier);
    Press(dialog, kButtonSelect);
    Press(dialog, IDOK);
    QTimer::singleShot(0, [&dialog] { if (dialog.m_hWnd) dialog.EndDialog(IDCANCEL); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: select_goods BOOK [--pick N]\n");
    return 2;
  }
  const std::string book = argv[1];
  const int pick = argc >= 4 && std::string(argv[2]) == "--pick" ? std::atoi(argv[3]) : 2;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  CWinApp app(argc, argv, "Kornval example");
  try {
    KVCreate();
    KVSetDirectory(CString::FromUtf8(SettingsFolder(book)));  // Kornval.ini beside the book
    KVCtn().CreateInstance("ADODB.Connection");
    KVCtn()->Open(_bstr_t::FromUtf8(ConnectionString(book)), "", "", -1);
    int version = 0;
    if (!FF::DbTestAndGetVer(KVCtn(), version)) {  // the user has been told why
      KVDestroy();
      return 2;
    }
    KVSet().CreateInstance("ADODB.Recordset");
    std::printf("book %s, data version %d\n", book.c_str(), version);

    CSelectGoodsDlg_TN dialog;
    const QString platform = QApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") PickForTheClerk(dialog, pick);
    const INT_PTR result = dialog.DoModal();
    int chosen = 0;
    while (!dialog.m_listGoods.IsEmpty()) {
      SELECTGOODS* goods = dialog.m_listGoods.RemoveHead();  // ours now
      std::printf("%ld\t%s\t%s\t%s\t%s\t%s\t%s\n", goods->nID, Utf8(goods->strCode).c_str(), Utf8(goods->strName).c_str(),
                  Utf8(goods->strSpec).c_str(), Utf8(goods->strUnit).c_str(), Utf8(goods->strInPrice).c_str(),
                  Utf8(goods->strOutPrice).c_str());
      delete goods;
      ++chosen;
    }
    std::printf("%s: %d goods chosen\n", result == IDOK ? "OK" : "cancelled", chosen);
    KVDestroy();
    return result == IDOK ? 0 : 1;
  } catch (const _com_error& e) {
    std::fprintf(stderr, "select_goods: %s\n", e.Description().Utf8().c_str());
    KVDestroy();
    return 1;
  }
}
