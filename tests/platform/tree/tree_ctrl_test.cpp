// CTreeCtrl on a real tree view window: navigation, deletion, selection notifications, the item
// model seen by the view, and the items' life with and without a window.
#include "platform/afx/tree_ctrl.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/image_list.h"
#include "platform/afx/wnd_qt.h"

namespace {

constexpr UINT kTreeId = 100;

// A parent window that records the selection notifications of its tree control.
class NotifiedParent : public CWnd {
 public:
  struct Change {
    HTREEITEM oldItem;
    HTREEITEM newItem;
    LPARAM newData;
    UINT action;
  };
  std::vector<Change> changes;

 protected:
  afx_msg void OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* notify = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    changes.push_back({notify->itemOld.hItem, notify->itemNew.hItem, notify->itemNew.lParam, notify->action});
    *pResult = 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotifiedParent, CWnd)
  ON_NOTIFY(TVN_SELCHANGED, kTreeId, OnSelchangedTree)
END_MESSAGE_MAP()

class TreeCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            RECT{0, 0, 300, 400}, &parent, kTreeId));
  }
  QTreeView* View() const { return qobject_cast<QTreeView*>(afx::ToWidget(tree.m_hWnd)); }
  QModelIndex IndexOf(HTREEITEM item) const {
    // The view's index of an item, found by the path of rows from the top.
    std::vector<int> rows;
    for (HTREEITEM i = item; i; i = tree.GetParentItem(i)) {
      int row = 0;
      for (HTREEITEM s = tree.GetPrevSiblingItem(i); s; s = tree.GetPrevSiblingItem(s)) ++row;
      rows.insert(rows.begin(), row);
    }
    QModelIndex index;
    for (int row : rows) index = View()->model()->index(row, 0, index);
    return index;
  }

  NotifiedParent parent;
  CTreeCtrl tree;
};

// The items as indented lines of text.
std::string Render(const CTreeCtrl& tree, HTREEITEM first, int depth = 0) {
  std::string out;
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.GetItemText(item).str() + "\n";
    out += Render(tree, tree.GetChildItem(item), depth + 1);
  }
  return out;
}

TEST_F(TreeCtrlTest, NavigatesInsertsAndDeletesBranches) {
  const HTREEITEM a = tree.InsertItem("a");
  const HTREEITEM c = tree.InsertItem("c", 1, 2);
  const HTREEITEM b = tree.InsertItem("b", TVI_ROOT, a);
  const HTREEITEM a2 = tree.InsertItem("a2", a);
  const HTREEITEM a1 = tree.InsertItem("a1", a, TVI_FIRST);
  const HTREEITEM a11 = tree.InsertItem("a11", a1);
  TVINSERTSTRUCT insert;
  insert.hParent = c;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>("c1");
  insert.item.lParam = 77;
  const HTREEITEM c1 = tree.InsertItem(&insert);
  EXPECT_EQ(Render(tree, tree.GetRootItem()), "a\n  a1\n    a11\n  a2\nb\nc\n  c1\n");
  EXPECT_EQ(tree.GetCount(), 7u);

  EXPECT_EQ(tree.GetRootItem(), a);
  EXPECT_EQ(tree.GetChildItem(TVI_ROOT), a);
  EXPECT_EQ(tree.GetChildItem(a), a1);
  EXPECT_EQ(tree.GetNextSiblingItem(a1), a2);
  EXPECT_EQ(tree.GetNextSiblingItem(a2), nullptr);
  EXPECT_EQ(tree.GetPrevSiblingItem(b), a);
  EXPECT_EQ(tree.GetParentItem(a11), a1);
  EXPECT_EQ(tree.GetParentItem(a), nullptr);
  EXPECT_TRUE(tree.ItemHasChildren(a1));
  EXPECT_FALSE(tree.ItemHasChildren(b));
  EXPECT_EQ(tree.GetItemData(c1), DWORD_PTR{77});
  int image = -1, selected = -1;
  EXPECT_TRUE(tree.GetItemImage(c, image, selected));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 2);
  EXPECT_TRUE(tree.GetItemImage(a, image, selected));
  EXPECT_EQ(image, 0);
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(tree.SetItemText(b, "B"));
  EXPECT_EQ(View()->model()->data(IndexOf(b)).toString(), QString("B"));
  EXPECT_EQ(tree.InsertItem("x", a, c), nullptr);  // c is no child of a

  EXPECT_TRUE(tree.DeleteItem(a));
  EXPECT_EQ(Render(tree, tree.GetRootItem()), "B\nc\n  c1\n");
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(View()->model()->rowCount(), 2);
  // Handles of the deleted branch are refused, also once their slots hold new items.
  for (int i = 0; i < 4; ++i) tree.InsertItem("new", c);
  for (HTREEITEM gone : {a, a1, a11, a2}) {
    EXPECT_FALSE(tree.DeleteItem(gone));
    EXPECT_EQ(tree.GetItemText(gone), "");
    EXPECT_EQ(tree.GetItemData(gone), DWORD_PTR{0});
    EXPECT_FALSE(tree.SetItemData(gone, 1));
    EXPECT_EQ(tree.GetNextSiblingItem(gone), nullptr);
    EXPECT_EQ(tree.GetChildItem(gone), nullptr);
    EXPECT_EQ(tree.InsertItem("x", gone), nullptr);
  }
  EXPECT_EQ(tree.GetCount(), 7u);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
  EXPECT_EQ(View()->model()->rowCount(), 0);
}

TEST_F(TreeCtrlTest, SelectionChangesReachTheParentOnceEach) {
  const HTREEITEM a = tree.InsertItem("a");
  const HTREEITEM a1 = tree.InsertItem("a1", a);
  const HTREEITEM b = tree.InsertItem("b");
  tree.SetItemData(b, 42);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);

  // SelectItem: one notification, the ancestors of the item expanded.
  EXPECT_TRUE(tree.SelectItem(a1));
  ASSERT_EQ(parent.changes.size(), 1u);
  EXPECT_EQ(parent.changes[0].oldItem, nullptr);
  EXPECT_EQ(parent.changes[0].newItem, a1);
  EXPECT_EQ(parent.changes[0].action, TVC_UNKNOWN);
  EXPECT_EQ(tree.GetSelectedItem(), a1);
  EXPECT_EQ(tree.GetItemState(a1, TVIS_SELECTED), TVIS_SELECTED);
  EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_TRUE(View()->isExpanded(IndexOf(a)));
  EXPECT_TRUE(View()->selectionModel()->isSelected(IndexOf(a1)));
  EXPECT_TRUE(tree.SelectItem(a1));  // no change, no notification
  EXPECT_EQ(parent.changes.size(), 1u);

  // The user's click.
  QWidget* viewport = View()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, View()->visualRect(IndexOf(b)).center());
  ASSERT_EQ(parent.changes.size(), 2u);
  EXPECT_EQ(parent.changes[1].oldItem, a1);
  EXPECT_EQ(parent.changes[1].newItem, b);
  EXPECT_EQ(parent.changes[1].newData, 42);
  EXPECT_EQ(parent.changes[1].action, TVC_BYMOUSE);
  EXPECT_EQ(tree.GetSelectedItem(), b);
  // A control-click would clear the selection in Qt; the tree keeps it.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, View()->visualRect(IndexOf(b)).center());
  EXPECT_EQ(tree.GetSelectedItem(), b);
  EXPECT_TRUE(View()->selectionModel()->isSelected(IndexOf(b)));
  EXPECT_EQ(parent.changes.size(), 2u);

  // The user's key.
  View()->setFocus();
  QTest::keyClick(View(), Qt::Key_Up);
  ASSERT_EQ(parent.changes.size(), 3u);
  EXPECT_EQ(parent.changes[2].newItem, a1);
  EXPECT_EQ(parent.changes[2].action, TVC_BYKEYBOARD);

  // Deleting the branch with the selected item leaves nothing selected.
  EXPECT_TRUE(tree.DeleteItem(a));
  ASSERT_EQ(parent.changes.size(), 4u);
  EXPECT_EQ(parent.changes[3].oldItem, a1);
  EXPECT_EQ(parent.changes[3].newItem, nullptr);
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_TRUE(View()->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_TRUE(tree.SelectItem(b));
  EXPECT_TRUE(tree.SelectItem(nullptr));
  EXPECT_EQ(parent.changes.size(), 6u);
  EXPECT_EQ(parent.changes[5].newItem, nullptr);
  EXPECT_FALSE(tree.SelectItem(a1));  // stale
}

TEST_F(TreeCtrlTest, ExpandFollowsTheViewBothWays) {
  const HTREEITEM a = tree.InsertItem("a");
  tree.InsertItem("a1", a);
  EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), 0u);
  EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
  EXPECT_TRUE(View()->isExpanded(IndexOf(a)));
  EXPECT_TRUE(tree.Expand(a, TVE_TOGGLE));
  EXPECT_FALSE(View()->isExpanded(IndexOf(a)));
  View()->expand(IndexOf(a));  // the user opens it
  EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_FALSE(tree.Expand(a, 0x77));
}

// Deleting the selected item itself, wherever it stands, leaves nothing selected: one
// notification with no new item, and the view selects no neighbour while it removes the row,
// whether the user or the program selected the item.
TEST_F(TreeCtrlTest, DeletingTheSelectedItemItselfSelectsNothing) {
  struct Case {
    const char* name;
    const char* selected;  // path of rows: "1" the second top-level item, "0.0" the first child of the first
    bool byMouse;
  };
  const Case cases[] = {
      {"first of siblings", "0.0", false}, {"last of siblings", "0.2", true},  {"middle by mouse", "0.1", true},
      {"only child", "1.0", false},        {"only child by mouse", "1.0", true}, {"top level", "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.DeleteAllItems();
    const HTREEITEM a = tree.InsertItem("a");
    for (const char* name : {"a0", "a1", "a2"}) tree.InsertItem(name, a);
    const HTREEITEM b = tree.InsertItem("b");
    tree.InsertItem("b0", b);
    tree.InsertItem("c");
    tree.Expand(a, TVE_EXPAND);
    tree.Expand(b, TVE_EXPAND);
    HTREEITEM item = TVI_ROOT;
    for (const char* p = c.selected; *p; ++p) {
      if (*p == '.') continue;
      item = tree.GetChildItem(item);
      for (int n = *p - '0'; n > 0; --n) item = tree.GetNextSiblingItem(item);
    }
    if (c.byMouse) {
      View()->scrollTo(IndexOf(item));
      QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->visualRect(IndexOf(item)).center());
    } else {
      tree.SelectItem(item);
    }
    ASSERT_EQ(tree.GetSelectedItem(), item);
    parent.changes.clear();

    EXPECT_TRUE(tree.DeleteItem(item));
    QApplication::processEvents();
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].oldItem, item);
    EXPECT_EQ(parent.changes[0].newItem, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(View()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(View()->selectionModel()->currentIndex().isValid());
  }
}

// A strip of solid 16 x 16 images in the given colours, the top-left quarter of each in the
// mask colour magenta.
std::vector<unsigned char> Strip(std::initializer_list<QRgb> colours) {
  const int width = 16 * static_cast<int>(colours.size());
  std::vector<unsigned char> bits(static_cast<std::size_t>(width) * 16 * 4);
  int i = 0;
  for (QRgb colour : colours) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb c = x < 8 && y < 8 ? qRgb(255, 0, 255) : colour;
        unsigned char* p = &bits[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i * 16 + x)) * 4];
        p[0] = static_cast<unsigned char>(qBlue(c));
        p[1] = static_cast<unsigned char>(qGreen(c));
        p[2] = static_cast<unsigned char>(qRed(c));
      }
    ++i;
  }
  return bits;
}

// A red and a green image (their top-left quarters masked), made the tree's image list for as
// long as this lives.
struct RedAndGreenImages {
  explicit RedAndGreenImages(CTreeCtrl& tree) {
    const std::vector<unsigned char> bits = Strip({qRgb(255, 0, 0), qRgb(0, 200, 0)});
    EXPECT_TRUE(strip.CreateBitmap(32, 16, 1, 32, bits.data()));
    EXPECT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
    tree.SetImageList(&images, TVSIL_NORMAL);
  }
  CBitmap strip;
  CImageList images;
};

// How many pixels of the colour the view shows in an item's row.
int PixelsInRow(QTreeView* view, const QModelIndex& index, QRgb colour) {
  const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect row = view->visualRect(index).intersected(shot.rect());
  int n = 0;
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == (colour | 0xFF000000u);
  return n;
}

// An image list attached by the owner shows each item's image index, the selected-image index
// while the item is selected, nothing for an index outside the list; the mask colour is
// transparent, and the icons follow changes of the indexes and of the list.
TEST_F(TreeCtrlTest, ImageListShowsTheImagesOfTheItemsIndexes) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 200, 0), magenta = qRgb(255, 0, 255);
  const std::vector<unsigned char> bits = Strip({red, green});
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(32, 16, 1, 32, bits.data()));
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1));
  EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);

  const HTREEITEM a = tree.InsertItem("a", 0, 1);
  const HTREEITEM b = tree.InsertItem("b", 1, 1);
  const HTREEITEM c = tree.InsertItem("c", 7, 7);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(a), red), 0) << "no list, no icons";
  EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);

  const int quarterOut = 16 * 16 - 8 * 8;  // the image without its transparent quarter
  EXPECT_EQ(PixelsInRow(View(), IndexOf(a), red), quarterOut);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(a), magenta), 0);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(b), green), quarterOut);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(c), red) + PixelsInRow(View(), IndexOf(c), green), 0);

  tree.SelectItem(a);  // the selected image while selected
  EXPECT_EQ(PixelsInRow(View(), IndexOf(a), green), quarterOut);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(a), red), 0);
  tree.SetItemImage(c, 0, 0);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(c), red), quarterOut);

  // The list object may go first: the tree keeps its images. Null removes them.
  images.DeleteImageList();
  EXPECT_EQ(PixelsInRow(View(), IndexOf(c), red), quarterOut);
  EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_NORMAL), &images);
  EXPECT_EQ(PixelsInRow(View(), IndexOf(c), red), 0);
  EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), -1);  // no list any more
}

// How many pixels two shots of the same size differ in, within the rows of y in [top, bottom].
int DifferingPixels(const QImage& a, const QImage& b, int top = 0, int bottom = INT_MAX) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = std::max(top, 0); y <= std::min(bottom, a.height() - 1); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The items paint pixel for pixel as the style paints them with eliding off: images and the
// room for them, Latin and Chinese texts, indentation, the selected item's highlight and image,
// the focus frame, a disabled view; a text too long for the control is cut off at its edge where
// the style's default would end it with an ellipsis.
TEST_F(TreeCtrlTest, ItemsPaintAsTheStyleDoesButLongTextsAreCutNotElided) {
  const RedAndGreenImages images(tree);
  const HTREEITEM top = tree.InsertItem("Stock categories", 0, 1);
  const HTREEITEM chinese = tree.InsertItem("\xC9\xCC\xC6\xB7\xB7\xD6\xC0\xE0 Drinks", 1, 0, top);
  const HTREEITEM longName =
      tree.InsertItem("A category whose name is far too long for the width of this tree control", 0, 0, top);
  tree.InsertItem("no image", 7, 7, top);
  tree.InsertItem("selected image only", 7, 1, top);
  tree.InsertItem("two\nlines", 0, 0, top);
  tree.InsertItem("", 0, 0, top);
  tree.Expand(top, TVE_EXPAND);
  tree.SelectItem(chinese);

  QAbstractItemDelegate* ours = View()->itemDelegate();
  QStyledItemDelegate styles;
  const auto shot = [&](QAbstractItemDelegate* delegate) {
    View()->setItemDelegate(delegate);
    QImage image = View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    View()->setItemDelegate(ours);
    return image;
  };

  const struct {
    const char* name;
    bool focus, enabled;
  } states[] = {{"unfocused", false, true}, {"focused", true, true}, {"disabled", false, false}};
  QImage unfocused;
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    View()->setEnabled(state.enabled);
    if (state.focus) {
      View()->window()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(View()->window()));
      View()->setFocus();
      ASSERT_TRUE(View()->hasFocus());
    } else {
      View()->clearFocus();
    }
    const QImage image = shot(ours);
    EXPECT_EQ(DifferingPixels(image, shot(&styles)), 0);
    if (!state.focus && state.enabled) unfocused = image;
    if (state.focus) {
      EXPECT_GT(DifferingPixels(image, unfocused), 0) << "the focus frame shows";
    }
  }
  View()->setEnabled(true);

  const QRect selectedRow = View()->visualRect(IndexOf(chinese));
  EXPECT_GT(PixelsInRow(View(), IndexOf(chinese), View()->palette().color(QPalette::Highlight).rgb()),
            selectedRow.width() * selectedRow.height() / 2)
      << "the selected item is highlighted";

  // The style's eliding changes the long text's row and no other.
  View()->setTextElideMode(Qt::ElideRight);
  const QImage elided = shot(&styles);
  View()->setTextElideMode(Qt::ElideNone);
  const QImage cut = shot(ours);
  const QRect longRow = View()->visualRect(IndexOf(longName));
  EXPECT_GT(DifferingPixels(cut, elided, longRow.top(), longRow.bottom()), 0);
  EXPECT_EQ(DifferingPixels(cut, elided, 0, longRow.top() - 1) + DifferingPixels(cut, elided, longRow.bottom() + 1),
            0);
}

// Items measure as the style measures them, the first time and when measured again (from the
// delegate's memory), and a new font or icon size is measured anew.
TEST_F(TreeCtrlTest, ItemsMeasureAsTheStyleMeasuresThem) {
  const RedAndGreenImages images(tree);
  const HTREEITEM top = tree.InsertItem("\xC8\xAB\xB2\xBF\xBB\xF5\xCE\xEF", 0, 1);  // 全部货物
  const std::vector<HTREEITEM> items = {top, tree.InsertItem("Stock", 1, 0, top), tree.InsertItem("no image", 7, 7, top),
                                        tree.InsertItem("two\nlines", 0, 0, top), tree.InsertItem("", 0, 0, top)};
  tree.Expand(top, TVE_EXPAND);
  QStyledItemDelegate styles;
  const auto expectStyleSizes = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int pass = 0; pass < 2; ++pass)
      for (const HTREEITEM item : items) {
        QStyleOptionViewItem option;
        option.initFrom(View());
        option.widget = View();
        option.font = View()->font();
        option.decorationSize = View()->iconSize();
        option.features = QStyleOptionViewItem::HasDisplay;
        const QModelIndex index = IndexOf(item);
        EXPECT_EQ(View()->itemDelegate()->sizeHint(option, index), styles.sizeHint(option, index))
            << tree.GetItemText(item).ToUtf8() << " pass " << pass;
      }
  };
  expectStyleSizes("the view's font");
  QFont big = View()->font();
  big.setPointSize(big.pointSize() * 3);
  View()->setFont(big);
  expectStyleSizes("a font three times the size");
  View()->setIconSize(QSize(8, 8));  // images shown smaller than the list's
  expectStyleSizes("smaller icons");
}

// Items made before the window exist in the store and show once the window is shown; the
// items go with the window.
TEST(TreeCtrlWindow, ItemsBeforeTheWindowShowAndGoWithIt) {
  NotifiedParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 200}, nullptr, 0));
  CTreeCtrl tree;
  const HTREEITEM a = tree.InsertItem("a");
  tree.InsertItem("a1", a);
  tree.Expand(a, TVE_EXPAND);
  tree.SelectItem(a);
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_TRUE(parent.changes.empty());  // no window, no notification

  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 200}, &parent, kTreeId));
  parent.ShowWindow(SW_SHOW);
  auto* view = qobject_cast<QTreeView*>(afx::ToWidget(tree.m_hWnd));
  ASSERT_NE(view, nullptr);
  const QModelIndex top = view->model()->index(0, 0);
  EXPECT_EQ(view->model()->rowCount(top), 1);
  EXPECT_TRUE(view->isExpanded(top));
  EXPECT_TRUE(view->selectionModel()->isSelected(top));

  EXPECT_TRUE(tree.DestroyWindow());
  EXPECT_EQ(tree.m_hWnd, nullptr);
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetItemText(a), "");
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

// Expansion set while the window is still hidden shows exactly as flagged once it is shown:
// branches under collapsed items, the last item in pre-order, and flags changed or dropped by
// collapsing, toggling and deleting calls before the first show.
TEST(TreeCtrlWindow, ExpansionSetWhileHiddenShowsAsFlagged) {
  NotifiedParent parent;
  ASSERT_TRUE(parent.Create(nullptr, "parent", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 300}, nullptr, 0));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 300}, &parent, kTreeId));
  const HTREEITEM a = tree.InsertItem("a");
  const HTREEITEM a1 = tree.InsertItem("a1", a);
  tree.InsertItem("a11", a1);
  const HTREEITEM b = tree.InsertItem("b");
  tree.InsertItem("b1", b);
  const HTREEITEM gone = tree.InsertItem("gone", b);
  tree.InsertItem("gone1", gone);
  const HTREEITEM c = tree.InsertItem("c");
  const HTREEITEM c1 = tree.InsertItem("c1", c);
  tree.InsertItem("c11", c1);

  tree.Expand(a1, TVE_EXPAND);  // under a collapsed item
  tree.Expand(b, TVE_COLLAPSE);  // not expanded: changes nothing
  tree.Expand(b, TVE_TOGGLE);
  tree.Expand(b, TVE_TOGGLE);
  tree.Expand(gone, TVE_EXPAND);
  tree.DeleteItem(gone);
  tree.Expand(c1, TVE_EXPAND);  // the last expanded item in pre-order
  EXPECT_TRUE(tree.GetItemState(a1, TVIS_EXPANDED));
  EXPECT_FALSE(tree.GetItemState(b, TVIS_EXPANDED));

  parent.ShowWindow(SW_SHOW);
  auto* view = qobject_cast<QTreeView*>(afx::ToWidget(tree.m_hWnd));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  const QModelIndex ia = model->index(0, 0), ib = model->index(1, 0), ic = model->index(2, 0);
  ASSERT_EQ(model->rowCount(ib), 1);  // "gone" went
  EXPECT_FALSE(view->isExpanded(ia));
  EXPECT_TRUE(view->isExpanded(model->index(0, 0, ia)));
  EXPECT_FALSE(view->isExpanded(ib));
  EXPECT_FALSE(view->isExpanded(ic));
  EXPECT_TRUE(view->isExpanded(model->index(0, 0, ic)));
}

// Qt's model tester watches the view's model while the control is edited through its API.
TEST_F(TreeCtrlTest, ModelContractHoldsUnderControlOperations) {
  QAbstractItemModelTester tester(View()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) {
    HTREEITEM parentItem = items.empty() || i % 4 == 0 ? TVI_ROOT : items[static_cast<std::size_t>(i) * 7 % items.size()];
    items.push_back(tree.InsertItem(std::to_string(i).c_str(), parentItem, i % 3 == 0 ? TVI_FIRST : TVI_LAST));
    if (i % 5 == 0) tree.Expand(items.back(), TVE_EXPAND);
  }
  tree.SelectItem(items[17]);
  View()->expandAll();
  View()->grab();
  for (std::size_t i = 0; i < items.size(); i += 3) tree.DeleteItem(items[i]);
  for (std::size_t i = 1; i < items.size(); i += 4) tree.SetItemText(items[i], "renamed");
  View()->grab();
  tree.DeleteAllItems();
  tree.InsertItem("again");
  EXPECT_EQ(View()->model()->rowCount(), 1);
}

}  // namespace
