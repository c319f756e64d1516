#include "host/headless_tour.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <filesystem>

#include "host/account_dialog.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/wnd_qt.h"

namespace host {
namespace {

bool Shoot(CAccountBookDlg& dialog, const std::string& folder, const char* name) {
  QApplication::processEvents();
  const std::string path = folder + "/" + name;
  const bool saved = afx::ToWidget(dialog.GetSafeHwnd())->grab().save(QString::fromStdString(path));
  std::printf("screenshot:     %s%s\n", path.c_str(), saved ? "" : " (could not be written)");
  return saved;
}

// Where the category stands in each tree: its text, or "-" when the tree lacks it.
void Report(CAccountBookDlg& dialog, const char* step, long id) {
  auto textIn = [id](CGoodsSortTreeCtrl_TN& tree) {
    HTREEITEM item = tree.FindItemBySortID(id);
    return item ? afx::ToUtf8Lossy(tree.GetItemText(item)) : std::string("-");
  };
  std::printf("%-15s category %ld: left tree \"%s\", right tree \"%s\"\n", step, id,
              textIn(dialog.LeftTree()).c_str(), textIn(dialog.RightTree()).c_str());
}

}  // namespace

int RunHeadlessTour(const std::string& bookPath, const BookFacts& facts, const std::string& where) {
  std::error_code ec;
  std::filesystem::create_directories(where, ec);
  std::string folder = std::filesystem::absolute(where, ec).lexically_normal().string();
  if (ec || folder.empty()) folder = where;
  CAccountBookDlg dialog(bookPath, facts);
  if (!dialog.Create(CAccountBookDlg::IDD)) {
    std::fprintf(stderr, "kvhost: the window could not be made\n");
    return 1;
  }
  dialog.ShowWindow(SW_SHOW);
  bool ok = Shoot(dialog, folder, "1-account-book.png");

  // A first-level category: the first child of the root.
  CGoodsSortTreeCtrl_TN& left = dialog.LeftTree();
  HTREEITEM first = left.GetChildItem(left.GetRootItem());
  const long parentId = first ? left.GetItemSortID(first) : -1;
  ok = ok && dialog.SelectCategory(parentId);
  dialog.TypeCategoryName(GBK("节日礼盒"));
  dialog.PressButton(20020);
  const long added = dialog.LastAddedId();
  Report(dialog, "added:", added);
  ok = Shoot(dialog, folder, "2-category-added.png") && ok && added > 0;

  ok = dialog.SelectCategory(added) && ok;
  dialog.TypeCategoryName(GBK("节日礼盒（新）"));
  dialog.PressButton(20021);
  Report(dialog, "renamed:", added);
  ok = Shoot(dialog, folder, "3-category-renamed.png") && ok;

  ok = dialog.SelectCategory(added) && ok;
  dialog.PressButton(20022);
  Report(dialog, "deleted:", added);
  ok = Shoot(dialog, folder, "4-category-deleted.png") && ok;
  dialog.DestroyWindow();
  return ok ? 0 : 1;
}

}  // namespace host
