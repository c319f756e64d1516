#include "platform/vlgrid/grid_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "platform/afx/qt_text.h"
#include "platform/com/com_error.h"

namespace vlgrid {

QString DisplayText(std::string_view gbk) {
  // Bytes below 0x80 are the same characters in code page 936 and Latin-1, so plain ASCII and
  // empty text skip the conversion.
  if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
  const CString text{gbk};
  try {
    return afx::ToQString(text);
  } catch (const _com_error&) {
    // Keeps a conversion error from escaping into Qt's painting code, which asks for this text.
    return QString::fromStdString(afx::ToUtf8Lossy(text));
  }
}

namespace {
Qt::Alignment HorizontalAlignment(unsigned char code) {
  switch (code) {
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignRight;
    default: return Qt::AlignLeft;  // 0 (default), 1 and unknown codes
  }
}

QFont LinkFont() {
  QFont font;  // only the underline is set: the view's font supplies the rest
  font.setUnderline(true);
  return font;
}
}  // namespace

GridModel::GridModel(const CellStore& store, RowFetch* fetch, QObject* parent)
    : QAbstractTableModel(parent), m_store(&store), m_fetch(fetch), m_rows(store.Rows() - 1), m_cols(store.Cols()) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

// Gives -1 for an index of another model or one left from a larger snapshot. With 5 data rows,
// index row 4 gives grid row 5 and index row 5 gives -1.
int GridModel::GridRow(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this || index.row() >= m_rows || index.column() >= m_cols)
    return -1;
  return index.row() + 1;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  const int row = GridRow(index);
  if (row < 0) return Qt::NoItemFlags;
  if (IsFixedColumn(index.column())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  const int row = GridRow(index);
  if (row < 0) return {};
  return CellRole(row, index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_cols) return {};
  // CellRole would answer this with the column's own alignment, and the background role with a
  // button brush for a fixed column.
  if (role == Qt::TextAlignmentRole) return {};  // the header's own (centred)
  if (role == Qt::BackgroundRole) return {};
  return CellRole(0, section, role);
}

// Between a change and the next Sync the store may be smaller than the snapshot: such cells
// show empty.
QVariant GridModel::CellRole(int row, int col, int role) const {
  if (!m_store || !m_store->IsCell(row, col)) return {};
  if (m_fetch && row > 0) m_fetch->Need(row);
  const CellStore& store = *m_store;
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(store.Text(row, col));
    case Qt::TextAlignmentRole:
      return static_cast<int>(HorizontalAlignment(store.Column(col)->alignment) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      if (store.IsLink(row, col)) return QBrush(QColor(Qt::blue));
      if (IsFixedColumn(col)) return QGuiApplication::palette().buttonText();
      return {};
    case Qt::FontRole:
      if (store.IsLink(row, col)) return LinkFont();
      return {};
    case Qt::BackgroundRole:
      if (IsFixedColumn(col)) return QGuiApplication::palette().button();
      return {};
    default:
      return {};
  }
}

void GridModel::NoteShapeChange() {
  m_shapeDirty = true;
  QueueSync();
}

void GridModel::QueueSync() {
  if (m_syncQueued) return;
  m_syncQueued = true;
  // A direct Sync clears the flag, so a call still queued then does nothing. With the model as
  // context, Qt drops the call if the model is deleted first.
  QMetaObject::invokeMethod(this, [this] { if (m_syncQueued) Sync(); }, Qt::QueuedConnection);
}

void GridModel::Sync() {
  m_syncQueued = false;
  if (!m_store) return;
  const int rows = m_store->Rows() - 1;
  const int cols = m_store->Cols();
  // Rows added at the end and nothing else: an insertion keeps the view's selection and scroll.
  if (!m_shapeDirty && !m_contentDirty && cols == m_cols && rows > m_rows) {
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
  }
  if (m_shapeDirty || rows != m_rows || cols != m_cols) {
    beginResetModel();
    m_rows = rows;
    m_cols = cols;
    m_shapeDirty = m_contentDirty = false;
    endResetModel();
    return;
  }
  if (!m_contentDirty) return;
  m_contentDirty = false;
  if (m_rows > 0) emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
  emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

}  // namespace vlgrid
