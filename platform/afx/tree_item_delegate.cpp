#include "platform/afx/tree_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <array>
#include <cstddef>

#include "platform/afx/tree_model.h"

namespace afx {
namespace {

// Characters that end a line of a text layout; the style's delegate also turns '\n' into one.
bool HasLineBreak(const QString& text) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\n': case u'\r': case u'\v': case u'\f': case 0x0085: case 0x2028: case 0x2029: return true;
      default: break;
    }
  }
  return false;
}

// What the style's item size depends on, for an item of our model.
struct SizeKey {
  const QStyle* style = nullptr;
  QString font;  // QFont::key(): family, size, weight, style and the rest
  QString text;
  QSize decoration;      // the image's size, empty without one
  QSize decorationSize;  // the view's icon size
  int features = 0, alignment = 0, position = 0, wrapWidth = 0, dpi = 0;
  bool operator==(const SizeKey&) const = default;
};

// The last few measurements, newest first; used on the window thread only.
struct SizeMemo {
  static constexpr std::size_t kEntries = 8;
  std::array<std::pair<SizeKey, QSize>, kEntries> entries;
  std::size_t used = 0;

  const QSize* Find(const SizeKey& key) const {
    for (std::size_t i = 0; i < used; ++i)
      if (entries[i].first == key) return &entries[i].second;
    return nullptr;
  }
  void Add(const SizeKey& key, const QSize& size) {
    if (used < kEntries) ++used;
    for (std::size_t i = used - 1; i > 0; --i) entries[i] = entries[i - 1];
    entries[0] = {key, size};
  }
};

}  // namespace

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!dynamic_cast<const TreeModel*>(index.model())) return QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = option.widget;
  SizeKey key;
  key.style = widget ? widget->style() : QApplication::style();
  key.font = item.font.key();
  key.text = item.text;
  if (item.features & QStyleOptionViewItem::HasDecoration) key.decoration = item.icon.actualSize(item.decorationSize);
  key.decorationSize = item.decorationSize;
  key.features = static_cast<int>(item.features);
  key.alignment = static_cast<int>(item.displayAlignment);
  key.position = static_cast<int>(item.decorationPosition);
  key.wrapWidth = (item.features & QStyleOptionViewItem::WrapText) ? item.rect.width() : 0;
  key.dpi = widget ? widget->logicalDpiY() : 0;
  static SizeMemo memo;
  if (const QSize* known = memo.Find(key)) return *known;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  memo.Add(key, size);
  return size;
}

void TreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = dynamic_cast<const TreeModel*>(index.model());
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool selected = option.state & QStyle::State_Selected;
  const TreeModel::ItemImage image = model ? model->ImageOf(index, selected) : TreeModel::ItemImage{};
  // An image larger than the view's icons the style would scale; an empty one takes no room.
  const bool imageAsIs = !image.hasRoom || (!image.size.isEmpty() && image.size.width() <= option.decorationSize.width() &&
                                            image.size.height() <= option.decorationSize.height());
  if (!model || !imageAsIs || !(option.state & QStyle::State_Enabled) || (option.state & QStyle::State_Editing) ||
      option.direction != Qt::LeftToRight || (option.features & QStyleOptionViewItem::WrapText) ||
      !option.showDecorationSelected || option.decorationPosition != QStyleOptionViewItem::Left || HasLineBreak(text)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }

  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The item's parts as the style places them: the image centred in a box with the focus frame's
  // margin on both sides, the text box taking the rest of the row (the view selects whole rows).
  const QRect& rect = option.rect;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  QRect display = rect;
  QRect imageRect;
  if (image.hasRoom) {
    const QRect box(rect.x(), rect.y(), image.size.width() + 2 * margin, rect.height());
    imageRect = QStyle::alignedRect(Qt::LeftToRight, option.decorationAlignment, image.size, box);
    display.setLeft(box.right() + 1);
  }

  painter->save();
  painter->setClipRect(rect);
  // The highlight and the focus frame are the style's own, drawn from a fully described item:
  // only the selected and the focused item need one.
  const bool focused = option.state & QStyle::State_HasFocus;
  QStyleOptionViewItem item;
  if (selected || focused) {
    item = option;
    initStyleOption(&item, index);
  }
  if (selected) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

  if (image.pixmap) painter->drawPixmap(imageRect, *image.pixmap);

  if (!text.isEmpty()) {
    const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // One line laid out as the style lays out a line it does not elide, centred the same way.
    const QRect textRect = display.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(text, option.font);
    layout.setTextOption(textOption);
    layout.setCacheEnabled(true);  // drawn from the glyphs shaped for the layout, not shaped again
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
  }

  if (focused) {
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(item);
    frame.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, widget);
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    frame.backgroundColor = item.palette.color(QPalette::Normal, selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
  }
  painter->restore();
}

}  // namespace afx
