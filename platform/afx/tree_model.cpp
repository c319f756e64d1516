/*
 * Answers Qt's item queries straight from a tree store, keeping no copy of the items. Each index
 * carries its node's id, so a query turns the index into a node and reads links, text or image
 * numbers from the store. Changes travel the other way: the store calls the observer methods
 * around each edit, and these become the begin and end signals views rely on. Orphaning swaps in a
 * private empty store, so the same queries keep working without the original.
 */
#include "platform/afx/tree_model.h"

#include <QIcon>

#include "platform/afx/image_list_p.h"
#include "platform/afx/qt_text.h"
#include "platform/com/com_error.h"

namespace afx {

TreeModel::TreeModel(TreeStore& store, QObject* parent) : QAbstractItemModel(parent), m_store(&store) {
  m_store->SetObserver(this);
}

TreeModel::~TreeModel() {
  // Another observer may have replaced this one, and its registration must survive.
  if (m_store->Observer() == this) m_store->SetObserver(nullptr);
}

void TreeModel::Orphan() {
  // A non-null m_empty doubles as the orphaned flag, so a second call does nothing.
  if (m_empty) return;
  // A model that still shows items says so; one emptied with its store needs no signal.
  const bool showsItems = m_store->FirstChild(TreeStore::kTop) != TreeStore::kNone;
  // The reset opens while m_store still points at the old items and closes only after the swap, so
  // views never see the contents change outside a reset.
  if (showsItems) beginResetModel();
  if (m_store->Observer() == this) m_store->SetObserver(nullptr);
  m_empty = std::make_unique<TreeStore>();
  m_store = m_empty.get();
  if (showsItems) endResetModel();
}

QModelIndex TreeModel::IndexOf(TreeStore::Id node) const {
  // The hidden top node maps to the invalid index, which is Qt's root; NodeOf reverses this.
  if (node == TreeStore::kTop || !m_store->IsLive(node)) return {};
  return createIndex(m_store->Row(node), 0, static_cast<quintptr>(node));
}

TreeStore::Id TreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TreeStore::Id>(index.internalId()) : TreeStore::kTop;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const TreeStore::Id p = NodeOf(parent);
  // With three children, rows 0 to 2 pass and row 3 yields an invalid index.
  if (row >= m_store->ChildCount(p)) return {};
  return createIndex(row, 0, static_cast<quintptr>(m_store->ChildAt(p, row)));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOf(m_store->Parent(NodeOf(child)));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return m_store->ChildCount(NodeOf(parent));
}

int TreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  return m_store->FirstChild(NodeOf(parent)) != TreeStore::kNone;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DecorationRole) {
    // No image for an index outside the list, as on Windows.
    if (!m_images) return {};
    const TreeStore::Id node = NodeOf(index);
    const QPixmap* normal = m_images->At(m_store->Image(node));
    const QPixmap* selected = m_images->At(m_store->SelectedImage(node));
    if (!normal && !selected) return {};
    QIcon icon;
    // When just one image exists, a transparent one fills the other mode; otherwise QIcon would
    // derive it from the image present.
    QPixmap blank(m_images->size);
    blank.fill(Qt::transparent);
    icon.addPixmap(normal ? *normal : blank, QIcon::Normal);
    icon.addPixmap(selected ? *selected : blank, QIcon::Selected);
    return icon;
  }
  if (role != Qt::DisplayRole) return {};
  const CString& text = m_store->Text(NodeOf(index));
  try {
    return ToQString(text);
  } catch (const _com_error&) {
    // A text that is no valid code page 936 still shows, with replacement characters.
    return QString::fromStdString(ToUtf8Lossy(text));
  }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// First and last row are equal because each call announces one node: row 2 gives the range 2 to 2.
void TreeModel::WillInsert(TreeStore::Id parent, int row) { beginInsertRows(IndexOf(parent), row, row); }
void TreeModel::DidInsert() { endInsertRows(); }
void TreeModel::WillRemove(TreeStore::Id parent, int row) { beginRemoveRows(IndexOf(parent), row, row); }
void TreeModel::DidRemove() { endRemoveRows(); }
void TreeModel::WillReset() { beginResetModel(); }
void TreeModel::DidReset() { endResetModel(); }

void TreeModel::ItemChanged(TreeStore::Id node) {
  const QModelIndex at = IndexOf(node);
  emit dataChanged(at, at, {Qt::DisplayRole, Qt::DecorationRole});
}

void TreeModel::SetImages(std::shared_ptr<const ImageListImages> images) { m_images = std::move(images); }

TreeModel::ItemImage TreeModel::ImageOf(const QModelIndex& index, bool selected) const {
  if (!m_images || !index.isValid()) return {};
  const TreeStore::Id node = NodeOf(index);
  const QPixmap* normal = m_images->At(m_store->Image(node));
  const QPixmap* chosen = m_images->At(m_store->SelectedImage(node));
  if (!normal && !chosen) return {};
  // The pixmap may be null while hasRoom is true: if only the normal image exists, a selected item
  // keeps its space but draws nothing, matching the blank in data().
  return {selected ? chosen : normal, true, m_images->size};
}

}  // namespace afx
