/*
 * Plays a clerk's session on the host window without a user, saving numbered pictures and a log
 * and checking what the controls or the book then hold. RunHeadlessTour makes the window and a
 * Tour, which keeps the log and the pass flag, and hands both to the road functions in a fixed
 * order. Modal dialogs are steered by a callback that InModal runs while the dialog is open. The
 * stock limit road works on goods that the selection road has chosen, so it cannot go first. A
 * failed check stays recorded in the Tour and decides the exit code.
 */
#include "host/headless_tour.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "dialogs/select_goods_dialog.h"
#include "dialogs/stock_limit_dialog.h"
#include "host/account_dialog.h"
#include "host/host_database.h"
#include "platform/afx/qt_text.h"
#include "platform/afx/wnd_qt.h"
#include "platform/com/decimal.h"
#include "platform/vlgrid/grid_control.h"
#include "platform/vlgrid/grid_view.h"

namespace host {
namespace {

std::string Utf8(const CString& gbk) { return afx::ToUtf8Lossy(gbk); }

QWidget* WidgetOf(const CWnd& window) { return afx::ToWidget(window.GetSafeHwnd()); }

// Handling one event can queue another, such as a layout followed by a repaint, so pending events
// are run several times before the widgets are read or pictured.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The window with the balloon tips shown over it, as a clerk sees it.
QPixmap WithTips(QWidget* window) {
  // Grows to take in each tip, which can move its top left corner, so positions below are taken
  // relative to that corner. With the window's contents at (100,100) and a tip at (80,90), the
  // picture starts at (80,90) and the window is drawn at (20,10).
  QRect area = window->frameGeometry();
  QList<QWidget*> tips;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::ToolTip) {
      tips.push_back(w);
      area |= w->geometry();
    }
  QPixmap shot(area.size());
  shot.fill(Qt::white);
  QPainter painter(&shot);
  // grab leaves out the window frame, so the picture goes to the position of the contents, and the
  // room for the frame stays white.
  painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
  for (QWidget* tip : tips) {
    const QPoint at = tip->geometry().topLeft() - area.topLeft();
    painter.save();
    // The mask is in the tip's own coordinates and has to move with it. Outside the mask the
    // window stays visible, and the save and restore around it keep this clip from cutting the
    // next tip.
    if (!tip->mask().isEmpty()) painter.setClipRegion(tip->mask().translated(at));
    painter.drawPixmap(at, tip->grab());
    painter.restore();
  }
  return shot;
}

// Counts the tips of the whole application, not those of one dialog, so a tip left over from
// elsewhere would count too.
int VisibleTips() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() && w->windowType() == Qt::ToolTip;
  return n;
}

// What the roads share: the host window, the output folder, the log and the pass flag. Check only
// ever turns the flag off, so a later success cannot hide an earlier failure.
class Tour {
 public:
  Tour(CAccountBookDlg& host, std::string folder) : m_host(host), m_folder(std::move(folder)) {
    // The folder has to exist by now. If the log cannot be opened, Log still writes to standard
    // output, and RunHeadlessTour records the failure through LogOpen.
    m_log = std::fopen((m_folder + "/tour.log").c_str(), "w");
  }
  ~Tour() {
    if (m_log) std::fclose(m_log);
  }
  bool LogOpen() const { return m_log != nullptr; }

  // One line to standard output and to the log.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // A longer line is cut to 2047 characters; the closing zero takes the last place.
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::printf("%s\n", line);
    if (m_log) std::fprintf(m_log, "%s\n", line);
  }

  // False (and the reason in the log and on standard error) when `passed` is false.
  bool Check(bool passed, const char* step, const std::string& why) {
    if (!passed) {
      Log("FAILED %s: %s", step, why.c_str());
      std::fprintf(stderr, "kvhost: the headless tour failed at \"%s\": %s\n", step, why.c_str());
      m_ok = false;
    }
    return passed;
  }

  bool Shoot(QWidget* window, const char* name) {
    Settle();
    const std::string path = m_folder + "/" + name;
    // A missing window counts as a failed screenshot.
    const bool saved = window && WithTips(window).save(QString::fromStdString(path));
    Log("screenshot:     %s%s", path.c_str(), saved ? "" : " (could not be written)");
    return Check(saved, name, "the screenshot could not be written");
  }
  bool Shoot(const CWnd& window, const char* name) { return Shoot(WidgetOf(window), name); }

  // Presses `button` of the host window and runs `inside` in the modal loop of the module
  // dialog it opens. The dialog must be closed by `inside`; one left open is cancelled.
  bool InModal(UINT button, const char* step, const std::function<bool(CDialog&)>& inside) {
    bool ran = false, passed = false, leftOpen = false;
    // Set before the button is pressed, because PressButton does not come back until the modal
    // dialog has ended; the timer fires inside that dialog's loop. The flags captured by reference
    // live in this frame, which is still waiting then.
    QTimer::singleShot(0, [&] {
      CDialog* dialog = m_host.RunningDialog();
      if (!dialog) return;
      // Becomes null when the window is destroyed, which the wait and the test after the steps
      // rely on.
      QPointer<QWidget> window = WidgetOf(*dialog);
      // Waits for the window to become active, for at most 200 rounds of about 10 ms, some two
      // seconds. After that the steps run anyway, so a platform that does not activate windows
      // cannot hang the tour.
      for (int i = 0; i < 200 && window && !window->isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
      ran = true;
      passed = inside(*dialog);
      // Still running once the steps' own events are through: end it, so that the tour goes on.
      if (window)
        QTimer::singleShot(0, window.data(), [this, dialog, &leftOpen] {
          // A dialog that has ended by itself is no longer the running one and must not be
          // cancelled.
          if (m_host.RunningDialog() != dialog) return;
          leftOpen = true;
          dialog->EndDialog(IDCANCEL);
        });
    });
    m_host.PressButton(button);
    if (!Check(ran, step, "the dialog did not open")) return false;
    if (!passed) return false;  // the failed step has been told; the dialog was cancelled
    // The flag covers the whole tour, so a failed screenshot inside the callback fails the step
    // even though its result was dropped there. An earlier failure, such as a log that could not
    // be opened, has the same effect.
    return Check(!leftOpen, step, "the dialog stayed open") && m_ok;
  }

  bool ok() const { return m_ok; }
  CAccountBookDlg& host() { return m_host; }

 private:
  CAccountBookDlg& m_host;
  std::string m_folder;
  FILE* m_log = nullptr;
  bool m_ok = true;
};

// Where the category stands in each tree: its text, or "-" when the tree lacks it.
void Report(Tour& tour, const char* step, long id) {
  auto textIn = [id](CGoodsSortTreeCtrl_TN& tree) {
    HTREEITEM item = tree.FindItemBySortID(id);
    return item ? Utf8(tree.GetItemText(item)) : std::string("-");
  };
  tour.Log("%-15s category %ld: left tree \"%s\", right tree \"%s\"", step, id, textIn(tour.host().LeftTree()).c_str(),
           textIn(tour.host().RightTree()).c_str());
}

// Adds, renames and deletes one category through the window's buttons, looking at both trees each
// time. The later steps find the category by the id that the first one got, and the final delete
// takes the test category out again.
bool CategoryRoad(Tour& tour) {
  CAccountBookDlg& host = tour.host();
  CGoodsSortTreeCtrl_TN& left = host.LeftTree();
  HTREEITEM first = left.GetChildItem(left.GetRootItem());  // a first-level category
  const long parentId = first ? left.GetItemSortID(first) : -1;
  if (!tour.Check(host.SelectCategory(parentId), "pick a category", "no first-level category")) return false;
  host.TypeCategoryName(GBK("节日礼盒"));
  host.PressButton(CAccountBookDlg::kButtonAdd);
  const long added = host.LastAddedId();
  Report(tour, "added:", added);
  bool ok = tour.Shoot(host, "2-category-added.png");
  // The check stands to the left of the earlier result, so it runs and is logged even when the
  // screenshot before it has failed.
  ok = tour.Check(added > 0 && host.RightTree().FindItemBySortID(added), "add a category",
                  "the category is not in both trees") && ok;

  host.SelectCategory(added);
  host.TypeCategoryName(GBK("节日礼盒（新）"));
  host.PressButton(CAccountBookDlg::kButtonRename);
  Report(tour, "renamed:", added);
  ok = tour.Shoot(host, "3-category-renamed.png") && ok;
  HTREEITEM renamed = host.RightTree().FindItemBySortID(added);
  ok = tour.Check(renamed && host.RightTree().GetItemText(renamed) == GBK("节日礼盒（新）"), "rename a category",
                  "the right tree shows the old name") && ok;

  host.SelectCategory(added);
  host.PressButton(CAccountBookDlg::kButtonDelete);
  Report(tour, "deleted:", added);
  ok = tour.Shoot(host, "4-category-deleted.png") && ok;
  return tour.Check(!host.LeftTree().FindItemBySortID(added) && !host.RightTree().FindItemBySortID(added),
                    "delete a category", "a tree still shows the category") && ok;
}

// --- the goods selection dialog, driven through its controls -------------------------------

CVeloraGrid& Grid(CDialog& dialog, int id) { return *dynamic_cast<CVeloraGrid*>(dialog.GetDlgItem(id)); }

// The events go straight to the header's viewport, so the real mouse pointer plays no part. The
// middle of the title keeps clear of the edges where a drag would resize the column, and the
// section's viewport position allows for scrolling. The release carries no held buttons, as Qt
// reports it for a real click.
void ClickTitle(CVeloraGrid& grid, int col) {
  QHeaderView* header = grid.View()->horizontalHeader();
  const QPointF at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
  const QPointF global = header->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &press);
  QApplication::sendEvent(header->viewport(), &release);
  Settle();
}

// Selects the cells of column `col` in data rows `first` to `last`.
void SelectRows(CVeloraGrid& grid, int first, int last, int col) {
  QTableView* view = grid.View();
  // Grid row 0 is the title row, which the model does not count: data rows 1 to 2 are model rows 0
  // to 1, while columns keep their numbers.
  const QItemSelection selection(view->model()->index(first - 1, col), view->model()->index(last - 1, col));
  view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current cell without replacing the selection of several rows just made.
  view->selectionModel()->setCurrentIndex(view->model()->index(first - 1, col), QItemSelectionModel::NoUpdate);
  Settle();
}

// An id without a control is passed over; the failure then shows in the check that follows the
// press.
void Press(CDialog& dialog, int id) {
  if (CWnd* button = dialog.GetDlgItem(id)) button->SendMessage(BM_CLICK);
  Settle();
}

void SetText(CDialog& dialog, int id, const CString& text) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->SetWindowText(text);
}

CString TextOf(CDialog& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text;
}

bool SelectionRoad(Tour& tour) {
  // Goods may have been chosen earlier, so the result is judged by the growth of the list and only
  // the new records are logged.
  const auto before = tour.host().Chosen().size();
  const bool ok = tour.InModal(CAccountBookDlg::kButtonSelectGoods, "goods selection", [&](CDialog& dialog) {
    CVeloraGrid& list = Grid(dialog, 10005);
    CVeloraGrid& chosen = Grid(dialog, 10007);
    auto* tree = dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(10004));
    // GetRows includes the title row, so 1 means an empty list, and the goods count is the number
    // of rows less one.
    if (!tour.Check(tree && list.GetRows() == 1, "open the selection", "the list is not empty on opening")) return false;
    if (!tour.Check(!dialog.IsDlgButtonChecked(10012), "open the selection", "not in collecting mode")) return false;
    // The result can be dropped, since a failed screenshot has already cleared the tour's flag,
    // which InModal and the exit code look at.
    tour.Shoot(dialog, "5-select-goods.png");

    // Tree pick: the first category below the root, with its whole branch.
    HTREEITEM category = tree->GetChildItem(tree->GetRootItem());
    tree->SelectItem(category);
    Settle();
    tour.Log("tree pick:      \"%s\": %d goods listed", Utf8(tree->GetItemText(category)).c_str(), list.GetRows() - 1);
    // More than 3 rows means the title and at least three goods.
    if (!tour.Check(list.GetRows() > 3, "tree pick", "the category lists fewer than three goods")) return false;
    tour.Shoot(dialog, "6-select-category.png");

    // Title click: ordered by name.
    ClickTitle(list, 2);
    const CString firstName = list.GetCellValue(1, 2), lastName = list.GetCellValue(list.GetRows() - 1, 2);
    tour.Log("title click:    ordered by \"%s\", first \"%s\", last \"%s\"", Utf8(list.GetCellValue(0, 2)).c_str(),
             Utf8(firstName).c_str(), Utf8(lastName).c_str());
    // The ordering mark is part of the title text: the title must still contain the column's name
    // but no longer equal it.
    if (!tour.Check(list.GetCellValue(0, 2).Find(GBK("名称")) >= 0 && list.GetCellValue(0, 2) != GBK("名称"),
                    "title click", "the name column shows no ordering arrow"))
      return false;
    tour.Shoot(dialog, "7-select-ordered.png");

    // Search by name across all categories.
    const CString keyword = GBK("米");
    SetText(dialog, 10010, keyword);
    // The index counts from 0, so this takes the second entry, the search by name.
    if (CWnd* combo = dialog.GetDlgItem(10011)) combo->SendMessage(CB_SETCURSEL, 1);
    Press(dialog, 10006);
    int matching = 0;
    for (int row = 1; row < list.GetRows(); ++row) matching += list.GetCellValue(row, 2).Find(keyword) >= 0;
    tour.Log("search:         name holds \"%s\": %d goods", Utf8(keyword).c_str(), list.GetRows() - 1);
    // Each listed name must hold the keyword, so the matches have to equal the goods count. At
    // least two goods are required because the next step moves two.
    if (!tour.Check(list.GetRows() > 2 && matching == list.GetRows() - 1, "search", "the list shows other goods"))
      return false;
    tour.Shoot(dialog, "8-select-search.png");

    // Move the first two found goods into the chosen grid.
    const int listed = list.GetRows();
    SelectRows(list, 1, 2, 2);
    Press(dialog, 10008);
    tour.Log("move in:        %d goods chosen, %d left in the list", chosen.GetRows() - 1, list.GetRows() - 1);
    // The chosen grid has its title and two goods, 3 rows, and the list must have lost the same
    // number, which shows that the goods were moved and not copied.
    if (!tour.Check(chosen.GetRows() == 3 && list.GetRows() == listed - 2, "move in", "two goods did not move"))
      return false;
    tour.Shoot(dialog, "9-select-moved-in.png");
    // OK has to end the dialog; if it stays open, InModal cancels it and fails the step.
    Press(dialog, IDOK);
    return true;
  });
  if (!ok) return false;
  const auto& chosen = tour.host().Chosen();
  for (size_t i = before; i < chosen.size(); ++i)
    tour.Log("chosen:         goods %ld %s \"%s\" \"%s\" %s, prices %s / %s", chosen[i].id, Utf8(chosen[i].code).c_str(),
             Utf8(chosen[i].name).c_str(), Utf8(chosen[i].spec).c_str(), Utf8(chosen[i].unit).c_str(),
             Utf8(chosen[i].inPrice).c_str(), Utf8(chosen[i].outPrice).c_str());
  tour.Shoot(tour.host(), "10-goods-chosen.png");
  return tour.Check(chosen.size() == before + 2, "selection result", "the host did not get two records");
}

// A stored limit with two decimals, "-" for none. The embedded book keeps a whole or a binary
// number, the server a decimal; both come out as the embedded book's printf('%.2f') wrote them.
std::string TwoDecimals(const _variant_t& value) {
  if (value.IsNull()) return "-";
  DECIMAL d{};
  bool ok = false;
  // A decimal is rescaled as it is, without a detour through binary floating point; other types
  // are read as a double. Either way 1250.5 comes out as "1250.50", so a check can compare texts
  // whatever type the book uses.
  if (value.vt == VT_DECIMAL) {
    d = value.DecimalValue();
    ok = com::RescaleDecimal(d, 2);
  } else {
    ok = com::DecimalFromDouble(static_cast<double>(value), 2, d);
  }
  return ok ? com::DecimalToScaledText(d) : "?";
}

// The stored limits of a goods item.
std::pair<std::string, std::string> StoredLimits(long goodsId) {
  return DatabaseCall([&] {
    CString sql;
    sql.Format("SELECT deLowerStock_Gd, deUpperStock_Gd FROM Goods WHERE nID_Gd=%ld", goodsId);
    KVSet()->Open(sql.GetString(), KVCtn().GetInterfacePtr(), adOpenStatic, adLockOptimistic, adCmdText);
    // Both limits become text before Close, because the shared record set gives no fields once it
    // is closed.
    std::pair<std::string, std::string> limits{TwoDecimals(KVSet()->GetCollect("deLowerStock_Gd")),
                                               TwoDecimals(KVSet()->GetCollect("deUpperStock_Gd"))};
    KVSet()->Close();
    return limits;
  });
}

// Needs the goods chosen by SelectionRoad. Row 1 of the chosen grid stands for the first record of
// the list, which is read only after the row could be focused.
bool StockLimitRoad(Tour& tour) {
  CAccountBookDlg& host = tour.host();
  if (!tour.Check(host.FocusChosenRow(1), "pick a chosen goods item", "no row to pick")) return false;
  const CAccountBookDlg::ChosenGoods goods = host.Chosen().front();
  const bool ok = tour.InModal(CAccountBookDlg::kButtonStockLimit, "stock limits", [&](CDialog& dialog) {
    tour.Log("stock limits:   goods %ld \"%s\", stored lower \"%s\", upper \"%s\"", goods.id,
             Utf8(TextOf(dialog, 10000)).c_str(), Utf8(TextOf(dialog, 10002)).c_str(), Utf8(TextOf(dialog, 10003)).c_str());
    if (!tour.Check(TextOf(dialog, 10000) == goods.name, "stock limits", "the dialog shows another goods item"))
      return false;
    tour.Shoot(dialog, "11-stock-limits.png");

    // A lower limit above the upper one must be refused: one balloon tip appears and the dialog
    // stays open for the corrected values below.
    SetText(dialog, 10002, "100");
    SetText(dialog, 10003, "10");
    Press(dialog, IDOK);
    tour.Log("refused:        lower 100, upper 10: %d balloon tip shown, the dialog stays open", VisibleTips());
    if (!tour.Check(VisibleTips() == 1 && WidgetOf(dialog)->isVisible(), "refused input", "no balloon tip"))
      return false;
    tour.Shoot(dialog, "12-stock-limit-refused.png");

    SetText(dialog, 10002, "5");
    // The comma tests that grouped digits are accepted: the text has to be stored as 1250.50, not
    // cut at the comma or refused.
    SetText(dialog, 10003, "1,250.5");
    Press(dialog, IDOK);
    return true;
  });
  if (!ok) return false;
  // Read back from the book and not from the dialog, so the check proves that the values were
  // written.
  const auto [lower, upper] = StoredLimits(goods.id);
  tour.Log("stored:         goods %ld lower %s, upper %s", goods.id, lower.c_str(), upper.c_str());
  return tour.Check(lower == "5.00" && upper == "1250.50", "store the limits", "the book holds other limits");
}

bool RightAndIdentifierRoad(Tour& tour) {
  CAccountBookDlg& host = tour.host();
  bool ok = true;
  struct Question {
    const char *op, *right;
    // One question expects yes and one expects no, so an answer that is the same for everybody
    // fails. The book must give operator 1 right 2 and must not give operator 2 right 3.
    bool holds;
  } questions[] = {{"1", "2", true}, {"2", "3", false}};
  for (const Question& q : questions) {
    host.TypeOperatorAndRight(q.op, q.right);
    host.PressButton(CAccountBookDlg::kButtonPurview);
    tour.Log("operator right: %s", Utf8(host.PurviewText()).c_str());
    ok = tour.Check(host.PurviewText().Find(q.holds ? GBK("拥有") : GBK("没有")) >= 0, "operator right",
                    "the wrong answer") && ok;
  }
  const CString old = host.NewIdentifier();
  host.PressButton(CAccountBookDlg::kButtonNewId);
  tour.Log("new identifier: %s", host.NewIdentifier().GetString());
  // The old value is compared too, as a button that did nothing would leave a text of the right
  // length in place.
  ok = tour.Check(host.NewIdentifier().GetLength() == 16 && host.NewIdentifier() != old, "new identifier",
                  "no new identifier") && ok;
  return tour.Shoot(host, "13-right-and-identifier.png") && ok;
}

}  // namespace

int RunHeadlessTour(const std::string& bookPath, const BookFacts& facts, const std::string& where) {
  std::error_code ec;
  std::filesystem::create_directories(where, ec);
  // This call resets ec, so a folder that could not be made is not noticed here but when the log
  // is opened. If no absolute path can be formed, the name is used as given.
  std::string folder = std::filesystem::absolute(where, ec).lexically_normal().string();
  if (ec || folder.empty()) folder = where;
  CAccountBookDlg dialog(bookPath, facts);
  if (!dialog.Create(CAccountBookDlg::IDD)) {
    std::fprintf(stderr, "kvhost: the window could not be made\n");
    return 1;
  }
  dialog.ShowWindow(SW_SHOW);
  // Declared after the dialog it refers to, so it is destroyed first.
  Tour tour(dialog, folder);
  tour.Check(tour.LogOpen(), "log", "cannot write " + folder + "/tour.log");
  tour.Log("account book:   %s", bookPath.c_str());
  bool ok = tour.Shoot(dialog, "1-account-book.png");
  ok = CategoryRoad(tour) && ok;
  // This road and the next are skipped once something has failed, as each builds on what came
  // before. The roads before and after them stand to the left of the earlier result and so run in
  // any case.
  ok = ok && SelectionRoad(tour);
  ok = ok && StockLimitRoad(tour);
  ok = RightAndIdentifierRoad(tour) && ok;
  tour.Log("%s", ok && tour.ok() ? "tour finished: every step passed" : "tour finished with a failed step");
  dialog.DestroyWindow();
  // The flag is asked as well as the roads' results, because it also holds failures whose return
  // value was dropped, such as the log check above.
  return ok && tour.ok() ? 0 : 1;
}

}  // namespace host
