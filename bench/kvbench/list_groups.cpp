// The goods list: what a clerk waits for from the click (a root selection in the tree, a click
// on the name title, the 查询 button) to the first paint of the list, in the real dialog run
// modally on a scale book; the whole list, the scrolls, and the bare loop and Qt's lazy model
// over the same query text. The same session runs on a book file and on a server book (the
// pg_ groups; there the floor is a bare libpq loop and Qt's model is left out).
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "bench/kvbench/books.h"
#include "bench/kvbench/floor.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/gui.h"
#include "bench/kvbench/peers.h"
#include "bench/kvbench/server_books.h"
#include "bench/kvbench/server_floor.h"
#include "dialogs/select_goods_dialog.h"
#include "frame/shared_state.h"
#include "platform/ado/ado.h"
#include "platform/ado/open_observer.h"
#include "platform/ado/pg/pg_session.h"
#include "platform/ado/pg/sql_translation.h"
#include "platform/vlgrid/grid_control.h"

namespace kvbench {
namespace {

enum class ListKind { Root, NameTitle, Search };

// The rows of a first screen, at least as many as the dialog's list shows.
constexpr size_t kFirstScreenRows = 30;

// The list's rows with every field the list shows, from its keys query (the ids alone, in the
// list's order): the same tables, condition and order with the base query's selection.
std::string ListRowsSql(const std::string& keysSql) {
  const size_t from = keysSql.find(" FROM ");
  if (from == std::string::npos) throw std::runtime_error("the list's query has no FROM: " + keysSql);
  return "SELECT Goods.*, [Sort].sName_Sort" + keysSql.substr(from);
}

// Where the list's book is: a book file, or a server database named by its connection string.
struct ListBook {
  std::string source;
  bool server = false;
};

// The dialog with one seam: the ordering put back to code, ascending, without a fill, so that
// every title click does the same work.
class BenchDialog : public CSelectGoodsDlg_TN {
 public:
  void OrderByCodeAscending() {
    m_strOrderField = "Code";
    m_bOrderAsc = true;
  }
};

class ListSession : public Session {
 public:
  ListSession(ListKind kind, const ListBook& book, BenchDialog& dialog)
      : m_kind(kind),
        m_dialog(dialog),
        m_tree(*dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(10004))),
        m_grid(*dynamic_cast<CVeloraGrid*>(dialog.GetDlgItem(10005))),
        m_view(*m_grid.View()),
        m_gridWatch(m_view.viewport()) {
    if (!book.server) m_db = PeerDatabase(book.source);
    m_modelView.resize(m_view.size());
    m_modelView.setModel(&m_model);
    m_modelView.show();
    Settle();
    m_modelWatch = std::make_unique<PaintWatch>(m_modelView.viewport());

    // A root selection gives the list its base query; then the case's own step, whose query text
    // the floor and the peer run as they stand.
    m_tree.SelectItem(m_tree.GetRootItem());
    Reset("module");
    // The first text opened is the list's keys query; the cells' reads follow it.
    ado::SetOpenObserver([this](const ado::OpenCall& call) {
      if (m_sql.empty()) m_sql = call.sourceUtf8;
    });
    Act();
    ado::SetOpenObserver(nullptr);
    if (m_sql.empty()) throw std::runtime_error("the list ran no query");
    m_rowsSql = ListRowsSql(m_sql);
    // The floor reads the list's rows in the order the data layer was asked for: on a server, the
    // text as the data layer carries it over, with the catalogue a session of the data layer reads
    // of the book.
    if (book.server) {
      ado::pg::Session catalogue;
      catalogue.Open(book.source, 5000);
      m_floor = MakeServerListFloor(book.source, ado::pg::TranslateSql(m_rowsSql, catalogue.GetCatalog()));
    } else {
      m_floor = MakeFileListFloor(book.source, m_rowsSql);
    }
    // The list's ids come in slices from the event loop: its count settles when they stop.
    for (int before = -1; before != m_grid.GetRows();) {
      before = m_grid.GetRows();
      Settle();
    }
    m_listed = m_grid.GetRows() - 1;
    Settle();
    const int rowHeight = std::max(1, m_view.verticalHeader()->defaultSectionSize());
    std::fprintf(stderr, "the list shows %d rows; the first screen's floor reads %zu\n",
                 m_view.viewport()->height() / rowHeight + 1, kFirstScreenRows);
  }
  ~ListSession() override { m_modelView.setModel(nullptr); }

  long RowsHandled() const override { return m_listed; }

  // Every case starts from a full list, as a clerk's click replaces the list shown; the freeing
  // of the old list is in the clock. The scrolls start at the top.
  void Reset(const std::string& name) override {
    WaitForFullList();
    if (name == "floor" && m_rows.empty()) ReadFloor(m_rows, SIZE_MAX);
    if (name == "floor 30" && m_firstRows.empty()) ReadFloor(m_firstRows, kFirstScreenRows);
    if (name == "QSqlQueryModel" && !m_model.query().isActive()) m_model.setQuery(PeerSql(m_rowsSql), m_db);
    m_view.verticalScrollBar()->setValue(0);
    m_dialog.OrderByCodeAscending();
    if (m_kind == ListKind::Root) m_tree.SelectItem(nullptr);
    if (m_kind == ListKind::Search) {
      qobject_cast<QLineEdit*>(ControlWidget(m_dialog, 10010))->setText(QString::fromUtf8("号"));
      qobject_cast<QComboBox*>(ControlWidget(m_dialog, 10011))->setCurrentIndex(1);  // name
    }
    Settle();
  }

  // For the memory child's baseline: the case's list emptied (the grid through its row count).
  void Empty(const std::string& name) override {
    Reset(name);
    ListRows().swap(m_rows);
    ListRows().swap(m_firstRows);
    m_model.clear();
    m_grid.SetRows(1);
    m_grid.ReDraw();
    Settle();
    m_emptied = true;
  }

  double Run(const std::string& name) override {
    // A click replaces a full list; one emptied beforehand would leave its freeing out of the
    // clock. Only the memory child starts from an emptied list, on purpose.
    const bool emptied = std::exchange(m_emptied, false);
    if (!emptied && name.starts_with("module") && m_grid.GetRows() - 1 != m_listed)
      throw std::runtime_error("the list is not full");
    if (name == "floor" || name == "floor 30") {
      ListRows& rows = name == "floor" ? m_rows : m_firstRows;
      if (!emptied && rows.empty() && m_listed > 0) throw std::runtime_error("the floor's rows are not full");
      const auto start = Clock::now();
      ListRows().swap(rows);
      m_floor->Read(rows, name == "floor" ? SIZE_MAX : kFirstScreenRows);
      const double seconds = SecondsSince(start);
      m_floor->Finish();  // a query stopped early ends outside the clock
      return seconds;
    }
    if (name == "module") {
      const double seconds = TimeToPaint(m_gridWatch, [this] { Act(); });
      if (m_grid.GetRows() - 1 > m_listed) throw std::runtime_error("the list holds other rows");
      return seconds;
    }
    if (name == "module full") {  // until every row is in the list, and painted
      const auto start = Clock::now();
      m_gridWatch.Arm();
      Act();
      m_gridWatch.Wait();
      while (m_grid.GetRows() - 1 < m_listed) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (SecondsSince(start) > 120) throw std::runtime_error("the list never filled");
      }
      return SecondsSince(start);
    }
    if (name == "scroll end" || name == "page down") {
      QScrollBar* bar = m_view.verticalScrollBar();
      const int from = bar->value();
      const double seconds = TimeToPaint(m_gridWatch, [&] {
        if (name == "scroll end") bar->setValue(bar->maximum());
        else bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      });
      if (bar->value() == from && m_listed > static_cast<long>(kFirstScreenRows)) throw std::runtime_error("no scroll");
      return seconds;
    }
    if (name == "snapshot") {  // the data layer's share: the module's query opened and closed
      const auto start = Clock::now();
      _RecordsetPtr set;
      set.CreateInstance("ADODB.Recordset");
      const CString sql = CString::FromUtf8(m_sql);  // the module's text, code page 936
      set->Open(_variant_t(sql.GetString()), KVCtn().operator->(), adOpenStatic, adLockOptimistic, adCmdText);
      const long count = set->GetRecordCount();
      set->Close();
      const double seconds = SecondsSince(start);
      if (count != m_listed) throw std::runtime_error("the snapshot holds other rows");
      return seconds;
    }
    if (name == "QSqlQueryModel") {  // left at its lazy fetching, as a Qt developer leaves it
      const double seconds = TimeToPaint(*m_modelWatch, [this] { m_model.setQuery(PeerSql(m_rowsSql), m_db); });
      if (m_model.rowCount() == 0 && m_listed > 0) throw std::runtime_error("Qt's model listed nothing");
      // The peer is Qt's model as a Qt developer leaves it: fetching lazily, not read to the end.
      if (m_model.rowCount() == m_listed && m_listed > 1024) throw std::runtime_error("Qt's model read every row");
      return seconds;
    }
    throw std::runtime_error("no list case " + name);
  }

 private:
  void ReadFloor(ListRows& rows, size_t limit) {
    m_floor->Read(rows, limit);
    m_floor->Finish();
  }

  // The ids after the first screen come in slices from the event loop; every click replaces a
  // full list.
  void WaitForFullList() {
    const auto start = Clock::now();
    while (m_listed > 0 && m_grid.GetRows() - 1 < m_listed) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (SecondsSince(start) > 120) throw std::runtime_error("the list never filled");
    }
  }

  static double TimeToPaint(PaintWatch& watch, const std::function<void()>& step) {
    watch.Arm();
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(watch.Wait() - start).count();
  }

  // The clerk's step of this group.
  void Act() {
    switch (m_kind) {
      case ListKind::Root:
        m_tree.SelectItem(m_tree.GetRootItem());
        break;
      case ListKind::NameTitle: {
        QHeaderView* header = m_view.horizontalHeader();
        const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        break;
      }
      case ListKind::Search:
        QTest::mouseClick(ControlWidget(m_dialog, 10006), Qt::LeftButton);
        break;
    }
  }

  ListKind m_kind;
  BenchDialog& m_dialog;
  CTreeCtrl& m_tree;
  CVeloraGrid& m_grid;
  QTableView& m_view;
  PaintWatch m_gridWatch;
  std::unique_ptr<ListFloor> m_floor;
  QSqlDatabase m_db;  // Qt's peer: on a book file only
  std::string m_sql;  // the module's keys query
  std::string m_rowsSql;  // the same list's rows with every field, for the floor and the peer
  long m_listed = 0;
  bool m_emptied = false;  // Empty ran since the last Run
  ListRows m_rows, m_firstRows;
  QSqlQueryModel m_model;
  QTableView m_modelView;
  std::unique_ptr<PaintWatch> m_modelWatch;
};

constexpr std::pair<ListKind, const char*> kKinds[] = {
    {ListKind::Root, "list_root"}, {ListKind::NameTitle, "list_name"}, {ListKind::Search, "list_search"}};

// A group of the list on the book `openBook` gives (made on first use), the dialog on the shared
// connection opened with the book's name, as the host opens it.
Group ListGroup(ListKind kind, const std::string& name, int goods, int rounds, std::function<ListBook()> openBook) {
  Group group;
  group.name = name;
  // The rows listed: every goods item, or those whose name holds the keyword (counted once).
  group.rows = goods;
  group.rounds = rounds;
  group.open = [kind, openBook](const std::function<void(Session&)>& body) {
    const ListBook book = openBook();
    UseFreshSettingsFolder();
    OpenSharedSlots(book.source);
    {
      BenchDialog dialog;
      RunInModal(dialog, [&] {
        ListSession session(kind, book, dialog);
        body(session);
      });
    }
    ClosePeerDatabase();
    CloseSharedSlots();
  };
  return group;
}

}  // namespace

std::vector<Group> ListGroups(const Sizes& sizes) {
  std::vector<Group> groups;
  for (int goods : sizes.goods) {
    for (const auto& [kind, name] : kKinds) {
      Group group =
          ListGroup(kind, name, goods, goods >= 1'000'000 ? sizes.largeListRounds : sizes.listRounds, [goods] {
            return ListBook{BookPath(20'000, goods), false};
          });
      group.cases = {"floor",      "floor 30",  "module",         "module full",
                     "scroll end", "page down", "QSqlQueryModel", "snapshot"};
      group.memoryCases = {"floor", "module", "module full", "QSqlQueryModel"};
      groups.push_back(group);
    }
  }
  return groups;
}

std::vector<Group> ServerListGroups(const Sizes& sizes) {
  std::vector<Group> groups;
  for (int goods : sizes.serverGoods) {
    for (const auto& [kind, name] : kKinds) {
      Group group = ListGroup(kind, std::string("pg_") + name, goods,
                              goods >= 1'000'000 ? sizes.largeListRounds : sizes.listRounds, [goods] {
                                return ListBook{ServerBook(20'000, goods), true};
                              });
      // Qt's model has no server driver here; no memory children (they would need the server too).
      group.cases = {"floor", "floor 30", "module", "module full", "scroll end", "page down", "snapshot"};
      groups.push_back(group);
    }
  }
  return groups;
}

}  // namespace kvbench
