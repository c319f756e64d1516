// GridModel: the Qt item model over a CellStore. Model row i is grid row i + 1; row 0 (the
// titles) is the horizontal header.
//
// The model shows a snapshot of the store's shape: row and column counts change only in Sync,
// with one reset (shape changed or rows removed), one insertion (rows added at the end only) or
// one dataChanged over everything (texts, links, alignments). Callers note their changes; the first note of a batch
// queues a Sync for the event loop, so a batch costs one signal however many calls it makes. Texts are converted from
// code page 936 when the view asks for them, that is for the visible cells only.
#pragma once

#include <QAbstractTableModel>

#include "platform/vlgrid/cell_store.h"
#include "platform/vlgrid/row_fetch.h"

namespace vlgrid {

class GridModel : public QAbstractTableModel {
 public:
  // `fetch` (may be null) is asked for the rows the view reads that still wait for their cells.
  GridModel(const CellStore& store, RowFetch* fetch, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void NoteShapeChange();
  // Rows were added at the end, nothing else changed shape: the next Sync inserts them (or resets,
  // when texts changed as well: one signal a batch).
  void NoteRowsAppended() { QueueSync(); }
  void NoteContentChange() {
    m_contentDirty = true;
    if (!m_syncQueued) QueueSync();
  }
  // Brings the model level with the store now.
  void Sync();

  // The store's grid row and column of an index of the current snapshot; -1, -1 for an index
  // outside it.
  int GridRow(const QModelIndex& index) const;
  bool IsFixedColumn(int col) const { return m_store && col < m_store->FixCols(); }

  // Lets go of the store for good (the grid moves on to a new window): the snapshot keeps its
  // shape, its cells show empty, and no Sync follows.
  void Orphan() { m_store = nullptr; }

 private:
  void QueueSync();
  QVariant CellRole(int row, int col, int role) const;

  const CellStore* m_store;  // null once orphaned
  RowFetch* m_fetch;
  int m_rows = 0;  // data rows in the snapshot
  int m_cols = 1;
  bool m_shapeDirty = false;
  bool m_contentDirty = false;
  bool m_syncQueued = false;
};

// Display text of code page 936 bytes; bytes that do not convert show as U+FFFD.
QString DisplayText(std::string_view gbk);

}  // namespace vlgrid
