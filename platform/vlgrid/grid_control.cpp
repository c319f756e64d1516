#include "platform/vlgrid/grid_control.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/vlgrid/grid.h"

namespace vlgrid {

GridControl::GridControl(CVeloraGrid& owner)
    : m_owner(owner), m_fetch(owner, m_store), m_model(std::make_unique<GridModel>(m_store, &m_fetch)) {
  MakeView(nullptr);
}

void GridControl::MakeView(QWidget* parent) {
  m_view = new GridView(*this, parent);
  m_view->setModel(m_model.get());
  // A reset rebuilds the header's sections with default sizes: put the column table back.
  m_resetLink = QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_view, [this] { ApplyColumns(); });
  m_resizeLink = QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_view,
                                  [this](int col, int, int newSize) { ColumnResized(col, newSize); });
  m_topRow = 1;
  ApplyColumns();
}

GridControl::~GridControl() {
  m_callbacks = nullptr;  // nothing the view does while it goes reaches the caller
  // A view never put into a window receives no input: it can go now. One in a window goes with
  // the window's widgets.
  if (m_view && !m_view->parentWidget()) delete m_view.data();
  else ReleaseView();
}

void GridControl::ReleaseView() {
  GridView* view = m_view.data();
  if (!view) return;
  m_view = nullptr;
  QObject::disconnect(m_resetLink);
  QObject::disconnect(m_resizeLink);
  view->Orphan();
  // The view keeps showing its model until it is deleted, so the model goes with it; the grid
  // gets a new model, level with the store, for its next view.
  m_model->Orphan();
  m_model.release()->setParent(view);
  m_model = std::make_unique<GridModel>(m_store, &m_fetch);
  m_selectionNoteQueued = false;
}

void GridControl::HostIn(QWidget* frame) {
  if (!frame) return;
  if (m_view && m_view->parentWidget() && m_view->parentWidget() != frame) return;  // hosted elsewhere
  if (auto* line = qobject_cast<QFrame*>(frame)) line->setFrameStyle(QFrame::NoFrame);
  QLayout* layout = frame->layout();
  if (!layout) layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (m_view) m_view->setParent(frame);
  else MakeView(frame);
  layout->addWidget(m_view);
  // A widget that joins a window goes to the end of its focus chain; the grid belongs where
  // its frame stands in the template. Qt orders only widgets that take the focus, so the frame
  // takes it for the moment of the move.
  const Qt::FocusPolicy framePolicy = frame->focusPolicy();
  frame->setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(frame, m_view);
  frame->setFocusPolicy(framePolicy);
  frame->setFocusProxy(m_view);
  m_view->show();  // visible whenever the frame is
}

void GridControl::ApplyColumn(int col) {
  const ColumnInfo* info = m_store.Column(col);
  if (!m_view || !info || col >= m_model->columnCount()) return;
  QHeaderView* header = m_view->horizontalHeader();
  m_applyingColumns = true;
  if (info->hidden) {
    header->setSectionHidden(col, true);
  } else {
    header->setSectionHidden(col, false);
    header->resizeSection(col, info->width);
  }
  m_applyingColumns = false;
}

void GridControl::ApplyColumns() {
  for (int c = 0; c < m_store.Cols(); ++c) ApplyColumn(c);
}

void GridControl::ColumnResized(int col, int newSize) {
  ColumnInfo* info = m_store.Column(col);
  if (m_applyingColumns || !info || !m_view || m_view->horizontalHeader()->isSectionHidden(col)) return;
  if (info->width == newSize) return;
  info->width = newSize;
  if (m_callbacks) m_callbacks->OnGridColResized(col);
}

void GridControl::Redraw() {
  // A long list that loses most of its rows (a click that lists others) lets its row header go
  // after the next paint: the first screen of the next list does not wait for it.
  constexpr int kLongList = 65536;
  const int rows = m_model->rowCount(), keep = m_store.Rows() - 1;
  const bool drop = m_view && rows >= kLongList && keep < rows / 2;
  if (drop) m_view->DetachRowHeader();
  m_model->Sync();
  if (drop) m_view->ReplaceRowHeader();
  if (!m_view) return;
  m_view->viewport()->update();
  m_view->horizontalHeader()->viewport()->update();
}

void GridControl::CellPressed(int row, int col, unsigned keyFlags, unsigned button) {
  if (m_callbacks) m_callbacks->OnGridClickCell(row, col, keyFlags, button);
}

void GridControl::CellClicked(int row, int col) {
  if (m_callbacks && m_store.IsLink(row, col)) m_callbacks->OnGridCellTextLink(&m_owner, row, col);
}

void GridControl::CellRightReleased(int row, int col, unsigned keyFlags) {
  if (m_callbacks) m_callbacks->OnGridRightClickCell(row, col, keyFlags);
}

void GridControl::CellDoubleClicked(int row, int col) {
  if (m_callbacks) m_callbacks->OnGridDblClickCell(row, col);
}

void GridControl::HoverCell(int row, int col, unsigned keyFlags, unsigned buttons) {
  if (m_callbacks) m_callbacks->OnGridMouseMoveCell(row, col, keyFlags, buttons);
}

bool GridControl::KeyDown(unsigned virtualKey, unsigned repeat, unsigned keyFlags) {
  return !m_callbacks || m_callbacks->OnGridKeyDown(virtualKey, repeat, keyFlags);
}

void GridControl::FocusIn() {
  if (m_callbacks) m_callbacks->OnGridSetFocus(&m_owner);
}

void GridControl::FocusOut() {
  if (m_callbacks) m_callbacks->OnGridKillFocus(&m_owner);
}

void GridControl::Painted() {
  if (m_releaseQueued || (!m_store.HasDropped() && !(m_view && m_view->HasOldRowHeader()))) return;
  m_releaseQueued = true;
  QMetaObject::invokeMethod(
      &m_queue,
      [this] {
        m_releaseQueued = false;
        if (m_store.HasDropped()) m_store.ReleaseDropped();
        if (m_view) m_view->DropOldRowHeader();
      },
      Qt::QueuedConnection);
}

void GridControl::SelectionChanged() {
  // A click moves the focus cell and the selection one after the other: report them once.
  if (m_selectionNoteQueued || !m_callbacks) return;
  m_selectionNoteQueued = true;
  QMetaObject::invokeMethod(&m_queue, [this] {
    m_selectionNoteQueued = false;
    if (!m_callbacks || !m_view) return;
    int row, col;
    FocusCell(row, col);
    int count = 0;
    // The ranges of a selection model's selection never overlap.
    for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
      int cols = 0;
      for (int c = range.left(); c <= range.right(); ++c)
        if (!m_model->IsFixedColumn(c) && c < m_store.Cols() && !m_store.Column(c)->hidden) ++cols;
      count += cols * range.height();
    }
    m_callbacks->OnGridChangeSel(row, col, count);
  }, Qt::QueuedConnection);
}

void GridControl::TopRowMaybeChanged() {
  if (!m_view) return;
  const int top = m_view->rowAt(0) + 1;
  if (top == m_topRow) return;
  m_topRow = top;
  if (m_callbacks) m_callbacks->OnGridTopRowChanged(top);
}

void GridControl::FocusCell(int& row, int& col) const {
  row = col = 0;
  if (!m_view) return;
  const QModelIndex current = m_view->selectionModel()->currentIndex();
  const int r = m_model->GridRow(current);
  if (r < 0 || r >= m_store.Rows()) return;
  row = r;
  col = current.column();
}

std::vector<std::pair<int, int>> GridControl::SelectedCells() const {
  std::vector<std::pair<int, int>> cells;
  if (!m_view) return cells;
  for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
    for (int c = range.left(); c <= range.right(); ++c) {
      if (m_model->IsFixedColumn(c) || c >= m_store.Cols() || m_store.Column(c)->hidden) continue;
      for (int r = range.top() + 1; r <= range.bottom() + 1 && r < m_store.Rows(); ++r) cells.emplace_back(r, c);
    }
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

}  // namespace vlgrid
