// Finding, adding and deleting categories, and the release of every record.
#include <gtest/gtest.h>

#include "controls/sort_record_count.h"
#include "controls/sort_tree.h"
#include "tests/controls/sort_tree/sort_tree_fixture.h"

namespace {

const std::vector<kvtest::SortRow> kShop = {
    {"1", "root", ""},  {"2", "a", "01"},  {"3", "a1", "0101"}, {"4", "a11", "010101"},
    {"5", "a2", "0102"}, {"6", "b", "02"}, {"7", "b1", "0201"},
};

class SortTreeEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book.CreateWindowFor(tree);
    tree.CreateSortTree(true);
  }
  kvtest::SortBook book{kShop};
  CGoodsSortTreeCtrl_TN tree;
};

TEST_F(SortTreeEditTest, FindSearchesTheStartItemsBranchInPreOrder) {
  const HTREEITEM a = tree.FindItemBySortID(2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tree.GetItemText(a), "a");
  EXPECT_EQ(tree.FindItemBySortID(a, 2), a);  // the start item itself
  EXPECT_EQ(tree.GetItemText(tree.FindItemBySortID(a, 4)), "a11");
  EXPECT_EQ(tree.GetItemText(tree.FindItemBySortID(a, 5)), "a2");
  // Items after the start item on its level, and their branches, are not searched.
  EXPECT_EQ(tree.FindItemBySortID(a, 6), nullptr);
  EXPECT_EQ(tree.FindItemBySortID(a, 7), nullptr);
  EXPECT_EQ(tree.FindItemBySortID(tree.FindItemBySortID(3), 5), nullptr);
  EXPECT_EQ(tree.GetItemText(tree.FindItemBySortID(7)), "b1");
  EXPECT_EQ(tree.FindItemBySortID(1), tree.GetRootItem());
  EXPECT_EQ(tree.FindItemBySortID(99), nullptr);

  // Only the first top-level item's branch is searched by id alone; null items are passed over.
  const HTREEITEM other = tree.AddSortItem(nullptr, "other", 8, "");
  tree.AddSortItem(other, "x", 9, "01");
  tree.InsertItem("plain", a);
  EXPECT_EQ(tree.FindItemBySortID(9), nullptr);
  EXPECT_EQ(tree.GetItemText(tree.FindItemBySortID(other, 9)), "x");
  EXPECT_EQ(tree.FindItemBySortID(0), nullptr);

  // A deleted start item finds nothing, even once its place holds a new item.
  const HTREEITEM b1 = tree.FindItemBySortID(7);
  ASSERT_TRUE(tree.DeleteItem(b1));
  tree.AddSortItem(tree.FindItemBySortID(6), "b1 again", 7, "0201");
  EXPECT_EQ(tree.FindItemBySortID(b1, 7), nullptr);
  EXPECT_EQ(tree.FindItemBySortID(nullptr, 7), nullptr);
  EXPECT_EQ(tree.GetItemText(tree.FindItemBySortID(7)), "b1 again");
}

TEST_F(SortTreeEditTest, AddSortItemAppendsLastWithTextOnly) {
  const HTREEITEM a = tree.FindItemBySortID(2);
  const HTREEITEM added = tree.AddSortItem(a, "new", 20, "0100");  // sorts before 0101
  EXPECT_EQ(kvtest::Render(tree),
            "root #1 '' 0/0 open\n"
            "  a #2 '01' 1/1\n"
            "    a1 #3 '0101' 1/1\n"
            "      a11 #4 '010101' 1/1\n"
            "    a2 #5 '0102' 1/1\n"
            "    new #20 '0100' 0/0\n"
            "  b #6 '02' 1/1\n"
            "    b1 #7 '0201' 1/1\n");
  EXPECT_EQ(tree.GetItemSortID(added), 20);
  EXPECT_EQ(tree.GetItemSortGrade(added), "0100");
}

TEST_F(SortTreeEditTest, NullItemsAndAttachedRecords) {
  const HTREEITEM plain = tree.InsertItem("plain", tree.GetRootItem());
  EXPECT_TRUE(tree.IsNullItem(plain));
  EXPECT_FALSE(tree.IsNullItem(tree.GetRootItem()));
  tree.CreateItemSortData(plain, 30, "03");
  EXPECT_FALSE(tree.IsNullItem(plain));
  EXPECT_EQ(tree.GetItemSortID(plain), 30);
  EXPECT_EQ(tree.GetItemSortGrade(plain), "03");
  EXPECT_EQ(tree.FindItemBySortID(30), plain);
}

TEST_F(SortTreeEditTest, DeleteItemRemovesTheBranchAndReleasesItsRecords) {
  ASSERT_EQ(sorttree::LiveRecordCount(), 7);
  EXPECT_TRUE(tree.DeleteItem(tree.FindItemBySortID(2)));
  EXPECT_EQ(kvtest::Render(tree),
            "root #1 '' 0/0 open\n"
            "  b #6 '02' 1/1\n"
            "    b1 #7 '0201' 1/1\n");
  EXPECT_EQ(sorttree::LiveRecordCount(), 3);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_FALSE(tree.DeleteItem(nullptr));
  EXPECT_EQ(sorttree::LiveRecordCount(), 3);
  // Through the base class the records stay (the base knows nothing of them).
  const HTREEITEM b1 = tree.FindItemBySortID(7);
  ItemSortData* kept = reinterpret_cast<ItemSortData*>(tree.GetItemData(b1));
  static_cast<CTreeCtrl&>(tree).DeleteItem(b1);
  EXPECT_EQ(sorttree::LiveRecordCount(), 3);
  EXPECT_EQ(tree.GetCount(), 2u);
  // The owner hands the record back to an item; the tree releases it with its window.
  tree.SetItemData(tree.InsertItem("keeper"), reinterpret_cast<DWORD_PTR>(kept));
}

// Every record goes: with the window (first and further top-level items), and with an object
// that never had a window or whose window is still open when it goes.
TEST(SortTreeRecords, NoRecordOutlivesItsTree) {
  {
    kvtest::SortBook book(kShop);
    CGoodsSortTreeCtrl_TN tree;
    book.CreateWindowFor(tree);
    tree.CreateSortTree(false);
    const HTREEITEM other = tree.AddSortItem(nullptr, "other", 8, "");
    tree.AddSortItem(other, "x", 9, "01");
    tree.DeleteItem(tree.FindItemBySortID(5));
    EXPECT_EQ(sorttree::LiveRecordCount(), 8);
    EXPECT_TRUE(tree.DestroyWindow());
    EXPECT_EQ(sorttree::LiveRecordCount(), 0);
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.FindItemBySortID(1), nullptr);
  }
  {
    kvtest::SortBook book(kShop);
    CGoodsSortTreeCtrl_TN tree;
    book.CreateWindowFor(tree);
    tree.CreateSortTree(false);
    EXPECT_EQ(sorttree::LiveRecordCount(), 7);
  }
  EXPECT_EQ(sorttree::LiveRecordCount(), 0);
  {
    CGoodsSortTreeCtrl_TN windowless;
    windowless.AddSortItem(nullptr, "a", 1, "");
    windowless.AddSortItem(windowless.GetRootItem(), "b", 2, "01");
    EXPECT_EQ(sorttree::LiveRecordCount(), 2);
  }
  EXPECT_EQ(sorttree::LiveRecordCount(), 0);
}

}  // namespace
