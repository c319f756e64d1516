// The category tree: CreateSortTree in a window that is still hidden, then shown to its first
// paint, as a dialog builds its tree in OnInitDialog (and the building alone, without the show);
// the same tree as a QTreeWidget; and the selection dialog's opening to the first paint of its
// filled tree.
#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>
#include <stdexcept>

#include "bench/kvbench/books.h"
#include "bench/kvbench/floor.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/gui.h"
#include "bench/kvbench/peers.h"
#include "controls/sort_tree.h"
#include "dialogs/select_goods_dialog.h"
#include "frame/settings_file.h"
#include "platform/afx/message_box.h"
#include "platform/afx/wnd_qt.h"

namespace kvbench {
namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
const RECT kTreeRect{0, 0, 170, 400};  // the dialog's tree, in pixels

// Reset has to come before Run with the same name: it makes the hidden windows that Run fills and
// shows, and the window for "Qt show" exists only after a Reset with that name.
class TreeSession : public Session {
 public:
  explicit TreeSession(const std::string& path) : m_bare(OpenBare(path)), m_db(PeerDatabase(path)) {
    ReadSortRows(m_bare, m_shownRows);
  }
  ~TreeSession() override {
    DropModule();
    sqlite3_close(m_bare);
  }

  void Reset(const std::string& name) override {
    // Swapping with an empty vector gives the capacity back as well, which clear() would keep; the
    // floor then has to allocate its rows again.
    std::vector<SortRow>().swap(m_rows);
    DropModule();
    m_peer.reset();
    Settle();
    m_window = std::make_unique<CWnd>();
    m_window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 420}, nullptr, 0);
    m_tree = std::make_unique<CGoodsSortTreeCtrl_TN>();
    m_tree->Create(kTreeStyle, kTreeRect, m_window.get(), 1000);
    m_peer = std::make_unique<QWidget>();
    m_peer->resize(200, 420);
    m_peerTree = new QTreeWidget(m_peer.get());
    m_peerTree->setHeaderHidden(true);
    m_peerTree->setGeometry(0, 0, 170, 400);
    // The old bare window goes in every case, but a new one is built only for the case that shows
    // it.
    m_bareShow.reset();
    if (name == "Qt show") MakeBareShow();
    Settle();
  }

  double Run(const std::string& name) override {
    if (name == "floor") {
      const auto start = Clock::now();
      ReadSortRows(m_bare, m_rows);
      return SecondsSince(start);
    }
    if (name == "module") {
      // The watch is set on the viewport, where an item view paints its rows, and before the clock
      // starts, so that the first paint cannot be missed.
      PaintWatch watch(qobject_cast<QTreeView*>(afx::ToWidget(m_tree->m_hWnd))->viewport());
      const auto start = Clock::now();
      m_tree->CreateSortTree(true);
      m_window->ShowWindow(SW_SHOW);
      watch.Wait();
      const double seconds = SecondsSince(start);
      // Checked after the clock has stopped; a tree that failed to fill would otherwise pass as a
      // very fast run.
      if (m_tree->GetCount() == 0) throw std::runtime_error("an empty tree");
      return seconds;
    }
    if (name == "built") {  // the module's share before the window shows: the tree filled, still hidden
      const auto start = Clock::now();
      m_tree->CreateSortTree(true);
      const double seconds = SecondsSince(start);
      if (m_tree->GetCount() == 0) throw std::runtime_error("an empty tree");
      return seconds;
    }
    if (name == "Qt show") {
      // The model was filled and the root expanded in Reset, so only showing and painting are
      // timed here.
      PaintWatch watch(m_bareView->viewport());
      const auto start = Clock::now();
      m_bareShow->show();
      watch.Wait();
      return SecondsSince(start);
    }
    if (name == "QTreeWidget") {
      PaintWatch watch(m_peerTree->viewport());
      const auto start = Clock::now();
      FillPeer();
      m_peer->show();
      watch.Wait();
      return SecondsSince(start);
    }
    throw std::runtime_error("no tree case " + name);
  }

 private:
  // The tree control goes before the window it was created in. There is no window yet at the first
  // Reset, hence the test.
  void DropModule() {
    m_tree.reset();
    if (m_window) m_window->DestroyWindow();
    m_window.reset();
  }

  // What Qt alone takes to show what the module's tree shows at first, in a window of the same
  // size: a QTreeView over a QStandardItemModel of the root and the two levels below it (the
  // second so that the first shows its expand buttons), the root expanded.
  void MakeBareShow() {
    m_bareShow = std::make_unique<QWidget>();
    m_bareShow->resize(200, 420);
    m_bareView = new QTreeView(m_bareShow.get());
    m_bareView->setHeaderHidden(true);
    m_bareView->setUniformRowHeights(true);
    m_bareView->setGeometry(0, 0, 170, 400);
    // Owned by the view, which the window owns in turn, so resetting m_bareShow frees all three.
    auto* model = new QStandardItemModel(m_bareView);
    auto* root = new QStandardItem(QString::fromStdString(m_shownRows.front().name));
    model->appendRow(root);
    QStandardItem* top = nullptr;
    // Relies on rows in code order with the root first: a four-character code goes under the
    // latest two-character one. The codes 01, 0101, 010101, 02 give 01 and 02 under the root and
    // 0101 under 01; 010101 is left out as too deep.
    for (const SortRow& row : m_shownRows) {
      if (row.grade.size() == 2) root->appendRow(top = new QStandardItem(QString::fromStdString(row.name)));
      else if (row.grade.size() == 4 && top) top->appendRow(new QStandardItem(QString::fromStdString(row.name)));
    }
    // Set only once the model is full, so that the view need not follow each insertion.
    m_bareView->setModel(model);
    m_bareView->expand(model->index(0, 0));
  }

  // The same two queries and the same placing by code length, each item holding its id and code.
  void FillPeer() {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.exec("SELECT * FROM [Sort] WHERE sGrade_Sort=''");
    // Also reached when the query itself failed, as next() then returns false too.
    if (!query.next()) throw std::runtime_error("no root category");
    const int rootId = query.value("nID_Sort").toInt();
    auto* root = new QTreeWidgetItem(m_peerTree, QStringList(query.value("sName_Sort").toString()));
    root->setData(0, Qt::UserRole, rootId);
    root->setData(0, Qt::UserRole + 1, QString());
    query.exec(QString("SELECT * FROM [Sort] WHERE nID_Sort<>%1 ORDER BY sGrade_Sort").arg(rootId));
    // The column positions are looked up once, which spares a search by name for each row.
    const int id = query.record().indexOf("nID_Sort"), name = query.record().indexOf("sName_Sort"),
              grade = query.record().indexOf("sGrade_Sort");
    // levels[n] is the latest item at depth n, with the root at 0: the path from the root down to
    // the item added last.
    std::vector<QTreeWidgetItem*> levels{root};
    while (query.next()) {
      const QString code = query.value(grade).toString();
      const size_t level = static_cast<size_t>(code.size() / 2);
      // Two characters make one level, so code 0102 is level 2 and goes under levels[1]. A code
      // too short for a level, or more than one level below the item before it, has no parent here
      // and is skipped.
      if (level == 0 || level > levels.size()) continue;
      auto* item = new QTreeWidgetItem(levels[level - 1], QStringList(query.value(name).toString()));
      item->setData(0, Qt::UserRole, query.value(id).toInt());
      item->setData(0, Qt::UserRole + 1, code);
      // Cuts the path back to the new item's parent. After 01 and 0101 the path is root, 01, 0101;
      // code 02 has level 1, so it shrinks to the root alone and then gains 02.
      levels.resize(level);
      levels.push_back(item);
    }
    root->setExpanded(true);
  }

  sqlite3* m_bare;
  QSqlDatabase m_db;
  std::vector<SortRow> m_rows;
  std::vector<SortRow> m_shownRows;  // read once, for the bare show
  std::unique_ptr<QWidget> m_bareShow;
  QTreeView* m_bareView = nullptr;
  std::unique_ptr<CWnd> m_window;
  std::unique_ptr<CGoodsSortTreeCtrl_TN> m_tree;
  std::unique_ptr<QWidget> m_peer;
  // Owned by m_peer, so it is valid only until the next Reset replaces that widget.
  QTreeWidget* m_peerTree = nullptr;
};

// Ends a dialog right after the first paint of its tree view, noting the time.
class FirstTreePaint : public QObject {
 public:
  // Installed on the application because the dialog creates its tree view only later, inside
  // DoModal; a filter on the application sees the events of every widget.
  explicit FirstTreePaint(CDialog& dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
  ~FirstTreePaint() override { qApp->removeEventFilter(this); }
  Clock::time_point painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint event goes to the viewport, so the tree view is looked for as its parent. m_seen
    // lets only the first such paint count.
    if (!m_seen && event->type() == QEvent::Paint && qobject_cast<QTreeView*>(watched->parent())) {
      m_seen = true;
      // The filter runs before the event is delivered. A timer of zero fires once control is back
      // in the event loop, and EndDialog then makes DoModal return. The callback uses this object,
      // so it has to live until then.
      QTimer::singleShot(0, [this] {  // after the paint itself
        painted = Clock::now();
        m_dialog.EndDialog(IDCANCEL);
      });
    }
    // False lets the paint go on to the widget; true would swallow it.
    return false;
  }

 private:
  CDialog& m_dialog;
  bool m_seen = false;
};

// Both cases start from the settings written by the constructor: the floor reads the rows and
// those four values without a window, while the module opens the real dialog.
class OpenSession : public Session {
 public:
  explicit OpenSession(const std::string& path) : m_bare(OpenBare(path)) {
    // The settings a dialog closed before has left (the defaults).
    KVWritePrivateProfileInt("SelectGoods", "ImmSelect", 0);
    KVWritePrivateProfileInt("SelectGoods", "DemandType", 0);
    KVWritePrivateProfileString("SelectGoods", "OrderField", "Code");
    KVWritePrivateProfileInt("SelectGoods", "OrderAsc", 1);
  }
  ~OpenSession() override { sqlite3_close(m_bare); }

  void Reset(const std::string& /*name*/) override {
    std::vector<SortRow>().swap(m_rows);
    Settle();
  }

  double Run(const std::string& name) override {
    if (name == "floor") {
      const auto start = Clock::now();
      ReadSortRows(m_bare, m_rows);
      char order[100];
      long sum = KVGetPrivateProfileInt("SelectGoods", "ImmSelect", 0);
      sum += KVGetPrivateProfileInt("SelectGoods", "DemandType", 0);
      KVGetPrivateProfileString("SelectGoods", "OrderField", "Code", order, sizeof order);
      sum += KVGetPrivateProfileInt("SelectGoods", "OrderAsc", 1);
      const double seconds = SecondsSince(start);
      // With the constructor's values the sum is 0 + 0 + 1 = 1 and the order is "Code", so a
      // negative sum or an empty text means that the reading went wrong.
      if (sum < 0 || !*order) throw std::runtime_error("settings not read");
      return seconds;
    }
    if (name == "module") {
      CSelectGoodsDlg_TN dialog;
      // Declared after the dialog and so destroyed before it, as it holds a reference to it. The
      // dialog's construction lies before the clock's start and is not counted.
      FirstTreePaint watch(dialog);
      const auto start = Clock::now();
      dialog.DoModal();
      // Ends at the time noted by the watch, not at DoModal's return, so closing the dialog is
      // left out.
      return std::chrono::duration<double>(watch.painted - start).count();
    }
    throw std::runtime_error("no opening case " + name);
  }

 private:
  sqlite3* m_bare;
  std::vector<SortRow> m_rows;
};

}  // namespace

std::vector<Group> TreeGroups(const Sizes& sizes) {
  std::vector<Group> groups;
  for (int categories : sizes.treeCategories) {
    Group group;
    group.name = "tree";
    group.rows = categories;
    group.cases = {"floor", "module", "QTreeWidget"};
    // Copied before "built" and "Qt show" are added, so those two are not among the memory cases.
    group.memoryCases = group.cases;
    group.cases.push_back("built");
    group.cases.push_back("Qt show");
    group.rounds = sizes.treeRounds;
    // The number is captured by value because the function is called after this loop has ended.
    group.open = [categories](const std::function<void(Session&)>& body) {
      const std::string path = BookPath(categories, 0);
      OpenSharedSlots(path);
      {
        // The inner scope ends the session first: it holds a QSqlDatabase, and Qt wants no copy of
        // a connection in use when that connection is removed.
        TreeSession session(path);
        body(session);
      }
      ClosePeerDatabase();
      CloseSharedSlots();
    };
    groups.push_back(group);
  }
  Group open;
  open.name = "open";
  open.rows = sizes.openCategories;
  open.cases = {"floor", "module"};
  open.rounds = sizes.treeRounds;
  open.open = [categories = open.rows](const std::function<void(Session&)>& body) {
    const std::string path = BookPath(static_cast<int>(categories), 0);
    // Has to come before the session, whose constructor writes settings.
    UseFreshSettingsFolder();
    OpenSharedSlots(path);
    {
      OpenSession session(path);
      body(session);
    }
    CloseSharedSlots();
  };
  groups.push_back(open);
  return groups;
}

}  // namespace kvbench
