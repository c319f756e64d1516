// Keeping every registered category tree equal: add, rename and delete by category id.
#include <gtest/gtest.h>

#include "controls/sort_record_count.h"
#include "controls/sort_tree.h"
#include "tests/controls/sort_tree/sort_tree_fixture.h"

namespace {

const std::vector<kvtest::SortRow> kShop = {
    {"1", "root", ""}, {"2", "a", "01"}, {"3", "a1", "0101"}, {"4", "b", "02"}, {"5", "b1", "0201"},
};

class SortTreeMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UINT id = 1000;
    for (CGoodsSortTreeCtrl_TN* tree : {&first, &second, &third}) {
      book.CreateWindowFor(*tree, id++);
      tree->CreateSortTree(true);
    }
  }
  kvtest::SortBook book{kShop};
  CGoodsSortTreeCtrl_TN first, second, third;
};

TEST_F(SortTreeMatchTest, AddReachesEveryTreeThatHoldsTheParent) {
  third.DeleteItem(third.FindItemBySortID(2));  // the third lacks the parent
  const std::string thirdBefore = kvtest::Render(third);
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(2, "new", 9, "0100");
  const std::string expected =
      "root #1 '' 0/0 open\n"
      "  a #2 '01' 1/1\n"
      "    a1 #3 '0101' 1/1\n"
      "    new #9 '0100' 0/0\n"
      "  b #4 '02' 1/1\n"
      "    b1 #5 '0201' 1/1\n";
  EXPECT_EQ(kvtest::Render(first), expected);
  EXPECT_EQ(kvtest::Render(second), expected);
  EXPECT_EQ(kvtest::Render(third), thirdBefore);

  // An id that is there already gets a second item; the code is not checked.
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(1, "again", 5, "99");
  EXPECT_EQ(kvtest::Render(third),
            "root #1 '' 0/0 open\n"
            "  b #4 '02' 1/1\n"
            "    b1 #5 '0201' 1/1\n"
            "  again #5 '99' 0/0\n");
}

TEST_F(SortTreeMatchTest, RenameAndDeleteChangeOnlyTheFirstItemOfTheId) {
  second.AddSortItem(second.GetRootItem(), "twin", 2, "01");  // id 2 twice, after the original
  third.Match_SetItemText(2, "renamed");
  for (CGoodsSortTreeCtrl_TN* tree : {&first, &second, &third}) {
    EXPECT_EQ(tree->GetItemText(tree->FindItemBySortID(2)), "renamed");
  }
  EXPECT_EQ(second.GetItemText(second.GetNextSiblingItem(second.FindItemBySortID(4))), "twin");
  third.Match_SetItemText(99, "nobody");  // no tree holds it

  first.Match_DeleteSortItem(2);  // a branch
  const std::string expected =
      "root #1 '' 0/0 open\n"
      "  b #4 '02' 1/1\n"
      "    b1 #5 '0201' 1/1\n";
  EXPECT_EQ(kvtest::Render(first), expected);
  EXPECT_EQ(kvtest::Render(third), expected);
  EXPECT_EQ(kvtest::Render(second), expected + "  twin #2 '01' 0/0\n");
  EXPECT_EQ(sorttree::LiveRecordCount(), 3 + 4 + 3);
}

// Each tree finds its own item: in the second tree category 3 was deleted and added again, so
// its item has another handle there than in the others.
TEST_F(SortTreeMatchTest, EachTreeFindsItsOwnItemOfTheCategory) {
  second.DeleteItem(second.FindItemBySortID(3));
  second.AddSortItem(second.FindItemBySortID(2), "a1", 3, "0101");
  ASSERT_NE(second.FindItemBySortID(3), first.FindItemBySortID(3));

  first.Match_SetItemText(3, "renamed");
  for (CGoodsSortTreeCtrl_TN* tree : {&first, &second, &third}) {
    EXPECT_EQ(tree->GetItemText(tree->FindItemBySortID(3)), "renamed");
  }
  second.Match_DeleteSortItem(3);
  for (CGoodsSortTreeCtrl_TN* tree : {&first, &second, &third}) {
    EXPECT_EQ(tree->FindItemBySortID(3), nullptr);
  }
  EXPECT_EQ(sorttree::LiveRecordCount(), 3 * 4);
}

TEST_F(SortTreeMatchTest, RemovedTreesNoLongerFollow) {
  second.RemoveFromMatch();
  const std::string secondBefore = kvtest::Render(second);
  // Also when the operation is called on the removed tree itself.
  second.Match_SetItemText(3, "renamed");
  second.Match_DeleteSortItem(5);
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(4, "new", 9, "0202");
  EXPECT_EQ(kvtest::Render(second), secondBefore);
  EXPECT_EQ(first.GetItemText(first.FindItemBySortID(3)), "renamed");
  EXPECT_EQ(third.FindItemBySortID(5), nullptr);
  EXPECT_NE(third.FindItemBySortID(9), nullptr);
  second.RemoveFromMatch();  // a second time does nothing

  // With no tree registered, nothing changes anywhere.
  first.RemoveFromMatch();
  third.RemoveFromMatch();
  const std::string firstBefore = kvtest::Render(first);
  const std::string thirdBefore = kvtest::Render(third);
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(1, "new", 10, "03");
  first.Match_SetItemText(1, "renamed");
  first.Match_DeleteSortItem(2);
  EXPECT_EQ(kvtest::Render(first), firstBefore);
  EXPECT_EQ(kvtest::Render(second), secondBefore);
  EXPECT_EQ(kvtest::Render(third), thirdBefore);
}

// A registered tree whose window is gone, or that never had one, is visited and finds nothing.
TEST(SortTreeMatch, TreesWithoutItemsAreVisitedAndStayEmpty) {
  kvtest::SortBook book(kShop);
  CGoodsSortTreeCtrl_TN built, destroyed, windowless;
  book.CreateWindowFor(built, 1000);
  book.CreateWindowFor(destroyed, 1001);
  built.CreateSortTree(false);
  destroyed.CreateSortTree(false);
  destroyed.DestroyWindow();
  CGoodsSortTreeCtrl_TN::Match_AddSortItem(1, "new", 9, "03");
  built.Match_SetItemText(9, "renamed");
  EXPECT_EQ(built.GetItemText(built.FindItemBySortID(9)), "renamed");
  EXPECT_EQ(destroyed.GetCount(), 0u);
  EXPECT_EQ(windowless.GetCount(), 0u);
}

}  // namespace
