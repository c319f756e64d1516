// The node store: links, rows and handles.
#include "platform/afx/tree_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using afx::TreeStore;
using Id = TreeStore::Id;

// Passes zeros for the last three arguments, the last of them being the node's data word, so these
// nodes are told apart by text or id. The result is kNone when the store refuses the insert.
Id Add(TreeStore& store, Id parent, const char* text, HTREEITEM after = TVI_LAST) {
  return store.Insert(parent, after, text, 0, 0, 0);
}

// The children of `parent` by the links, forwards and backwards, as "a b c".
std::string ChildTexts(const TreeStore& store, Id parent) {
  // Both walks should spell the same string, so a link mended in only one direction shows up as a
  // mismatch. Each child must also name `parent` as its parent.
  std::string forward, backward;
  for (Id c = store.FirstChild(parent); c != TreeStore::kNone; c = store.Next(c)) {
    EXPECT_EQ(store.Parent(c), parent);
    forward += (forward.empty() ? "" : " ") + store.Text(c).str();
  }
  for (Id c = store.LastChild(parent); c != TreeStore::kNone; c = store.Previous(c)) {
    // Prepends, so the walk from the last child still reads in forward order.
    backward = store.Text(c).str() + (backward.empty() ? "" : " ") + backward;
  }
  EXPECT_EQ(forward, backward);
  return forward;
}

TEST(TreeStore, InsertPlacesKeepLinksRowsAndCount) {
  TreeStore store;
  const Id b = Add(store, TreeStore::kTop, "b");
  const Id d = Add(store, TreeStore::kTop, "d");
  // The top level grows from "b d" to "a b d", then "a b c d" with c after b. Placing e after d,
  // the last child, must also move the parent's last link, which the backward walk starts from.
  const Id a = Add(store, TreeStore::kTop, "a", TVI_FIRST);
  const Id c = Add(store, TreeStore::kTop, "c", store.Handle(b));
  const Id e = Add(store, TreeStore::kTop, "e", store.Handle(d));
  const Id b1 = Add(store, b, "b1", TVI_FIRST);  // first into an empty parent
  EXPECT_EQ(ChildTexts(store, TreeStore::kTop), "a b c d e");
  EXPECT_EQ(ChildTexts(store, b), "b1");
  EXPECT_EQ(store.Count(), 6);
  EXPECT_EQ(store.ChildCount(TreeStore::kTop), 5);
  const Id order[] = {a, b, c, d, e};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(store.Row(order[row]), row);
    EXPECT_EQ(store.ChildAt(TreeStore::kTop, row), order[row]);
  }
  // Rows run from 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(store.ChildAt(TreeStore::kTop, 5), TreeStore::kNone);
  EXPECT_EQ(store.Row(b1), 0);
  // `after` must be a child of the parent.
  EXPECT_EQ(Add(store, b, "x", store.Handle(c)), TreeStore::kNone);
  // The refused insert must not leave a counted node behind.
  EXPECT_EQ(store.Count(), 6);
}

TEST(TreeStore, RowsFollowInsertsAndRemovalsOnceBuilt) {
  TreeStore store;
  Id kids[6];
  for (int i = 0; i < 6; ++i) kids[i] = Add(store, TreeStore::kTop, std::to_string(i).c_str());
  // Has to come before the edits below, so that they act on rows already in use.
  EXPECT_EQ(store.Row(kids[5]), 5);  // builds the row list
  // Removing 2 and 0 leaves "1 3 4 5"; x then goes after 3 and y at the end.
  store.Remove(kids[2]);
  store.Remove(kids[0]);
  const Id x = Add(store, TreeStore::kTop, "x", store.Handle(kids[3]));
  const Id y = Add(store, TreeStore::kTop, "y");
  EXPECT_EQ(ChildTexts(store, TreeStore::kTop), "1 3 x 4 5 y");
  const Id expected[] = {kids[1], kids[3], x, kids[4], kids[5], y};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(store.Row(expected[row]), row) << row;
    EXPECT_EQ(store.ChildAt(TreeStore::kTop, row), expected[row]) << row;
  }
}

TEST(TreeStore, RemovedBranchLeavesOnlyStaleHandles) {
  TreeStore store;
  const Id a = Add(store, TreeStore::kTop, "a");
  const Id a1 = Add(store, a, "a1");
  const Id a11 = Add(store, a1, "a11");
  const Id b = Add(store, TreeStore::kTop, "b");
  // Taken while the nodes still exist, one for each level of the branch about to go.
  const HTREEITEM handles[] = {store.Handle(a), store.Handle(a1), store.Handle(a11)};
  store.Remove(a);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(ChildTexts(store, TreeStore::kTop), "b");
  for (HTREEITEM h : handles) EXPECT_EQ(store.Resolve(h), TreeStore::kNone);
  // The freed slots are reused, under new generations.
  for (int i = 0; i < 3; ++i) Add(store, b, "new");
  // b plus the three new nodes, as many as the removal freed.
  EXPECT_EQ(store.Count(), 4);
  for (HTREEITEM h : handles) EXPECT_EQ(store.Resolve(h), TreeStore::kNone);
  EXPECT_EQ(store.Resolve(store.Handle(b)), b);
  EXPECT_EQ(store.Resolve(nullptr), TreeStore::kNone);
  EXPECT_EQ(store.Resolve(TVI_ROOT), TreeStore::kTop);
  // TVI_LAST names an insert position, not a node, whereas TVI_ROOT stands for the top.
  EXPECT_EQ(store.Resolve(TVI_LAST), TreeStore::kNone);
  EXPECT_EQ(store.Resolve(reinterpret_cast<HTREEITEM>(std::uintptr_t{0x12345678})), TreeStore::kNone);

  const HTREEITEM bHandle = store.Handle(b);
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.FirstChild(TreeStore::kTop), TreeStore::kNone);
  EXPECT_EQ(store.Resolve(bHandle), TreeStore::kNone);
}

TEST(TreeStore, DeepAndWideBranchesAreRemovedWithoutRecursion) {
  TreeStore store;
  Id deep = TreeStore::kTop;
  // Each node becomes the parent of the next, giving a chain 200000 levels deep; one call per
  // level could exhaust the stack.
  for (int i = 0; i < 200000; ++i) deep = Add(store, deep, "d");
  const Id wide = Add(store, TreeStore::kTop, "w");
  for (int i = 0; i < 1000; ++i) Add(store, wide, "c");
  store.Remove(store.FirstChild(TreeStore::kTop));
  // The chain was added first, so the removal takes all of it and leaves "w" and its 1000
  // children.
  EXPECT_EQ(store.Count(), 1001);
  EXPECT_TRUE(store.IsInBranch(store.FirstChild(wide), wide));
  EXPECT_FALSE(store.IsInBranch(wide, store.FirstChild(wide)));
}

// The pre-order of a branch by the links alone, recursively: the order FindInBranch must keep.
void PreOrder(const TreeStore& store, Id node, std::vector<DWORD_PTR>& out) {
  // The node comes before its children. Recursion is fine here, as the tree below is only a few
  // levels deep.
  out.push_back(store.Data(node));
  for (Id c = store.FirstChild(node); c != TreeStore::kNone; c = store.Next(c)) PreOrder(store, c, out);
}

TEST(TreeStore, BranchWalkVisitsInPreOrderAcrossSlotChunks) {
  // Slots far from their parents and siblings: nodes added level by level, some removed and their
  // slots reused, so the walk jumps between chunks in every direction.
  TreeStore store;
  std::vector<Id> level{TreeStore::kTop}, next;
  // Counts up with every insert, so a data word identifies one inserted node.
  DWORD_PTR data = 1;
  // The levels hold 12, 144, 1728 and 20736 nodes, and `level` ends as the deepest. Every third
  // insert goes first, so siblings stand as 9 6 3 0 1 2 4 5 7 8 10 11, not in order of creation.
  for (int depth = 0; depth < 4; ++depth, level.swap(next), next.clear())
    for (Id parent : level)
      for (int i = 0; i < 12; ++i)
        next.push_back(store.Insert(parent, i % 3 ? TVI_LAST : TVI_FIRST, "n", 0, 0, data++));
  for (size_t i = 0; i < level.size(); i += 7) store.Remove(level[i]);
  // Starting at 1 avoids the ids just removed at 0, 7, 14 and so on; each node picked gains a
  // child one level deeper.
  for (size_t i = 1; i < level.size(); i += 7) store.Insert(level[i], TVI_LAST, "r", 0, 0, data++);
  ASSERT_GT(store.Count(), 3 * 1024);

  // The whole tree, two inner branches and a node with a single child. The inner ones also show
  // that the walk stops at the end of its branch.
  const Id branches[] = {TreeStore::kTop, store.FirstChild(TreeStore::kTop),
                         store.LastChild(store.LastChild(TreeStore::kTop)), level[1]};
  for (const Id start : branches) {
    std::vector<DWORD_PTR> expected, visited;
    PreOrder(store, start, expected);
    // A predicate that never matches forces a full walk, the start node included.
    EXPECT_EQ(store.FindInBranch(start,
                                 [&](DWORD_PTR d) {
                                   visited.push_back(d);
                                   return false;
                                 }),
              TreeStore::kNone);
    EXPECT_EQ(visited, expected) << "start " << start;
    // The first match in that order is the one found, and the walk stops there.
    const DWORD_PTR wanted = expected[expected.size() * 2 / 3];
    int steps = 0;
    const Id found = store.FindInBranch(start, [&](DWORD_PTR d) {
      ++steps;
      return d == wanted;
    });
    ASSERT_NE(found, TreeStore::kNone);
    EXPECT_EQ(store.Data(found), wanted);
    // With two nodes in the branch the wanted index is 2 * 2 / 3 = 1, so the predicate runs twice.
    EXPECT_EQ(steps, static_cast<int>(expected.size() * 2 / 3) + 1);
  }
}

}  // namespace
