// The goods list: what a clerk waits for from the click (a root selection in the tree, a click
// on the name title, the 查询 button) to the first paint of the filled list, in the real
// dialog run modally on a scale book.
#include <QHeaderView>
#include <QLineEdit>
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "bench/kvbench/books.h"
#include "bench/kvbench/floor.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/gui.h"
#include "bench/kvbench/peers.h"
#include "dialogs/select_goods_dialog.h"
#include "frame/shared_state.h"
#include "platform/ado/ado.h"
#include "platform/vlgrid/grid_control.h"

namespace kvbench {
namespace {

enum class ListKind { Root, NameTitle, Search };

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
  ListSession(ListKind kind, const std::string& path, BenchDialog& dialog)
      : m_kind(kind),
        m_dialog(dialog),
        m_tree(*dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(10004))),
        m_grid(*dynamic_cast<CVeloraGrid*>(dialog.GetDlgItem(10005))),
        m_gridWatch(m_grid.Control().View()->viewport()),
        m_bare(OpenBare(path)),
        m_db(PeerDatabase(path)) {
    const QSize size = m_grid.Control().View()->size();
    m_modelView.resize(size);
    m_modelView.show();
    m_widget.resize(size);
    m_widget.setColumnCount(8);
    m_widget.show();
    Settle();
    m_modelWatch = std::make_unique<PaintWatch>(m_modelView.viewport());
    m_widgetWatch = std::make_unique<PaintWatch>(m_widget.viewport());

    // A root selection gives the list its base query; then the case's own step, whose query text
    // the floor and the peers run as they stand.
    m_tree.SelectItem(m_tree.GetRootItem());
    Reset("module");
    ado::SetOpenObserver([this](const ado::OpenCall& call) { m_sql = call.sourceUtf8; });
    Act();
    ado::SetOpenObserver(nullptr);
    if (m_sql.empty()) throw std::runtime_error("the list ran no query");
    // The list's ids come in slices from the event loop: its count settles when they stop.
    for (int before = -1; before != m_grid.GetRows();) {
      before = m_grid.GetRows();
      Settle();
    }
    m_listed = m_grid.GetRows() - 1;
    Settle();
  }
  ~ListSession() override {
    m_modelView.setModel(nullptr);
    sqlite3_close(m_bare);
  }

  long RowsHandled() const override { return m_listed; }

  void Reset(const std::string& /*name*/) override {
    ListRows().swap(m_rows);
    m_modelView.setModel(nullptr);
    m_model.reset();
    m_widget.setRowCount(0);
    m_grid.SetRows(1);
    m_grid.ReDraw();
    m_dialog.OrderByCodeAscending();
    if (m_kind == ListKind::Root) m_tree.SelectItem(nullptr);
    if (m_kind == ListKind::Search) {
      qobject_cast<QLineEdit*>(ControlWidget(m_dialog, 10010))->setText(QString::fromUtf8("号"));
      qobject_cast<QComboBox*>(ControlWidget(m_dialog, 10011))->setCurrentIndex(1);  // name
    }
    Settle();
  }

  double Run(const std::string& name) override {
    if (name == "floor") {
      const auto start = Clock::now();
      ReadListRows(m_bare, m_sql, m_rows);
      return SecondsSince(start);
    }
    if (name == "module") {
      m_gridWatch.Arm();
      const auto start = Clock::now();
      Act();
      m_gridWatch.Wait();
      return SecondsSince(start);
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
    if (name == "QSqlQueryModel") {
      m_modelWatch->Arm();
      const auto start = Clock::now();
      m_model = std::make_unique<QSqlQueryModel>();
      m_model->setQuery(PeerSql(m_sql), m_db);
      while (m_model->canFetchMore()) m_model->fetchMore();
      m_modelView.setModel(m_model.get());
      m_modelWatch->Wait();
      return SecondsSince(start);
    }
    if (name == "QTableWidget") {
      m_widgetWatch->Arm();
      const auto start = Clock::now();
      FillTableWidget();
      m_widgetWatch->Wait();
      return SecondsSince(start);
    }
    throw std::runtime_error("no list case " + name);
  }

 private:
  // The clerk's step of this group.
  void Act() {
    switch (m_kind) {
      case ListKind::Root:
        m_tree.SelectItem(m_tree.GetRootItem());
        break;
      case ListKind::NameTitle: {
        QHeaderView* header = m_grid.Control().View()->horizontalHeader();
        const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        break;
      }
      case ListKind::Search:
        QTest::mouseClick(ControlWidget(m_dialog, 10006), Qt::LeftButton);
        break;
    }
  }

  // An item per cell, filled the way Qt's examples fill a table from a query.
  void FillTableWidget() {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(PeerSql(m_sql))) throw std::runtime_error("Qt's driver refused the query");
    int fields[8];
    for (int f = 0; f < 8; ++f) fields[f] = query.record().indexOf(kListFields[f]);
    int row = 0;
    while (query.next()) {
      if (row == m_widget.rowCount()) m_widget.setRowCount(row ? row * 2 : 1024);
      for (int f = 0; f < 8; ++f) m_widget.setItem(row, f, new QTableWidgetItem(query.value(fields[f]).toString()));
      ++row;
    }
    m_widget.setRowCount(row);
  }

  ListKind m_kind;
  BenchDialog& m_dialog;
  CTreeCtrl& m_tree;
  CVeloraGrid& m_grid;
  PaintWatch m_gridWatch;
  sqlite3* m_bare;
  QSqlDatabase m_db;
  std::string m_sql;
  long m_listed = 0;
  ListRows m_rows;
  QTableView m_modelView;
  std::unique_ptr<QSqlQueryModel> m_model;
  QTableWidget m_widget;
  std::unique_ptr<PaintWatch> m_modelWatch, m_widgetWatch;
};

}  // namespace

std::vector<Group> ListGroups(const Sizes& sizes) {
  std::vector<Group> groups;
  const std::pair<ListKind, const char*> kinds[] = {
      {ListKind::Root, "list_root"}, {ListKind::NameTitle, "list_name"}, {ListKind::Search, "list_search"}};
  for (int goods : sizes.goods) {
    for (const auto& [kind, name] : kinds) {
      Group group;
      group.name = name;
      // The rows listed: every goods item, or those whose name holds the keyword (counted once).
      group.rows = goods;
      group.cases = {"floor", "module", "QSqlQueryModel", "QTableWidget"};
      group.memoryCases = group.cases;
      group.cases.push_back("snapshot");
      group.rounds = goods >= 1'000'000 ? sizes.largeListRounds : sizes.listRounds;
      const ListKind k = kind;
      group.open = [k, goods](const std::function<void(Session&)>& body) {
        const std::string path = BookPath(20'000, goods);
        UseFreshSettingsFolder();
        OpenSharedSlots(path);
        {
          BenchDialog dialog;
          RunInModal(dialog, [&] {
            ListSession session(k, path, dialog);
            body(session);
          });
        }
        ClosePeerDatabase();
        CloseSharedSlots();
      };
      groups.push_back(group);
    }
  }
  return groups;
}

}  // namespace kvbench
