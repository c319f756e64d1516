// How the tree control's view paints its items, as the platform's tree view does: the item's
// image, its text drawn plainly and clipped at the item's edge (never elided), the selected item
// highlighted and the focused one framed, in the colours and places of the view's style.
//
// The style's own item painting lays each text out three or four times over (to size the item's
// parts, to elide, to draw); this lays it out once. Rows it does not cover (a disabled view, whose
// images the style greys; wrapped or right-to-left text; a text of several lines) go the style's
// way, and the item sizes are the style's throughout.
#pragma once

#include <QStyledItemDelegate>

namespace afx {

class TreeItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The style's size of the item. The style measures an item by laying its text out, most of a
  // view's first show for one Chinese name; an item measured before in the same style, font,
  // text and image room (every category tree starts with the same root) is not measured again.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace afx
