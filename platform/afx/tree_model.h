// The Qt item model over a TreeStore: one column, the item texts and, with an image list, the
// icons of their image indexes (the selected image while selected). It owns nothing; the store
// tells it of changes (TreeStoreObserver) and it passes them on to its views.
#pragma once

#include <QAbstractItemModel>
#include <QSize>
#include <memory>

#include "platform/afx/tree_store.h"

class QPixmap;

namespace afx {

struct ImageListImages;

class TreeModel final : public QAbstractItemModel, private TreeStoreObserver {
 public:
  // Observes `store` until destroyed or orphaned; the store must outlive that.
  explicit TreeModel(TreeStore& store, QObject* parent = nullptr);
  ~TreeModel() override;

  // The images of the items' image indexes (null: no icons); the view is told to repaint.
  void SetImages(std::shared_ptr<const ImageListImages> images);

  // The image an item shows, its selected image while selected, as its icon (DecorationRole)
  // has it: an item has room for an image when either of its indexes is in the list, and then
  // shows nothing for an index outside it.
  struct ItemImage {
    const QPixmap* pixmap = nullptr;
    bool hasRoom = false;
    QSize size;  // the list's image size, with room
  };
  ItemImage ImageOf(const QModelIndex& index, bool selected) const;

  // Lets go of the store for good (its control moves on without this model's view): the model
  // shows no items from now on.
  void Orphan();

  // The index of a live node; invalid for kTop.
  QModelIndex IndexOf(TreeStore::Id node) const;
  // The node of an index of this model: kTop for an invalid index.
  TreeStore::Id NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void WillInsert(TreeStore::Id parent, int row) override;
  void DidInsert() override;
  void WillRemove(TreeStore::Id parent, int row) override;
  void DidRemove() override;
  void WillReset() override;
  void DidReset() override;
  void ItemChanged(TreeStore::Id node) override;

  TreeStore* m_store;
  std::unique_ptr<TreeStore> m_empty;  // the store of an orphaned model
  std::shared_ptr<const ImageListImages> m_images;
};

}  // namespace afx
