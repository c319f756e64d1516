// FindItemBySortID and the Match_ operations over ten category trees, against a bare pointer
// walk over the same items: nodes linked by first child, next sibling and parent, held in one
// block in pre-order, each holding the item's id.
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/kvbench/books.h"
#include "bench/kvbench/groups.h"
#include "bench/kvbench/gui.h"
#include "controls/sort_tree.h"

namespace kvbench {
namespace {

constexpr int kTrees = 10;
constexpr int kRepeats = 5;  // each sample runs the operation this often
// The id of the item that the add and delete cases put in and take out; it must not be the id of a
// category in the book.
constexpr long kNewId = 99'999'999;

struct PointerNode {
  PointerNode* parent = nullptr;
  PointerNode* firstChild = nullptr;
  PointerNode* next = nullptr;
  long id = 0;  // the item's category id, held in the node
};

// A pointer copy of a tree's shape and ids, its nodes in one block in pre-order.
class PointerTree {
 public:
  explicit PointerTree(const CTreeCtrl& tree) {
    struct Pending {
      HTREEITEM item;
      PointerNode* parent;
    };
    // An empty tree reserves nothing, so the check in the loop throws at the first node and Find
    // can count on a root.
    m_nodes.reserve(tree.GetCount());  // no reallocation: the nodes point at each other
    std::vector<Pending> pending{{tree.GetRootItem(), nullptr}};
    while (!pending.empty()) {
      const Pending p = pending.back();
      pending.pop_back();
      // Growing past the capacity would move the nodes and leave every parent, child and sibling
      // pointer dangling.
      if (m_nodes.size() == m_nodes.capacity()) throw std::runtime_error("the tree has more items than it counts");
      PointerNode& node = m_nodes.emplace_back();
      node.parent = p.parent;
      const auto* record = reinterpret_cast<const ItemSortData*>(tree.GetItemData(p.item));
      // An item without a record gets -1, so it stays in the walk without matching a real
      // category.
      node.id = record ? record->nSortID : -1;
      if (p.parent) {
        PointerNode** link = &p.parent->firstChild;
        while (*link) link = &(*link)->next;  // building only
        *link = &node;
      }
      std::vector<HTREEITEM> children;
      for (HTREEITEM c = tree.GetChildItem(p.item); c; c = tree.GetNextSiblingItem(c)) children.push_back(c);
      // Pushed in reverse, so that the first child is popped first. This gives the block its
      // pre-order and lets each sibling be linked after the one before it.
      for (auto c = children.rbegin(); c != children.rend(); ++c) pending.push_back({*c, &node});
    }
  }

  // Pre-order search of the whole tree.
  const PointerNode* Find(long id) const {
    // Needs no stack, as the parent links lead back up. With root A, its children B and C, and B1
    // under B, the order is A, B, B1, then up to B and on to C.
    const PointerNode* root = &m_nodes.front();
    const PointerNode* node = root;
    while (node) {
      if (node->id == id) return node;
      if (node->firstChild) {
        node = node->firstChild;
        continue;
      }
      // Climbs until an item has a next sibling. Reaching the root means that all is visited; a
      // root without children has no parent either, so node becomes null and the outer loop ends.
      while (node && !node->next) {
        node = node->parent;
        if (node == root) return nullptr;
      }
      if (node) node = node->next;
    }
    return nullptr;
  }

 private:
  std::vector<PointerNode> m_nodes;
};

// The trees and their pointer copies are built once and serve all cases, so each case has to leave
// the trees with the items it found.
class WalkSession : public Session {
 public:
  explicit WalkSession(int categories) {
    m_window.Create(nullptr, "trees", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 600}, nullptr, 0);
    for (int i = 0; i < kTrees; ++i) {
      m_trees.push_back(std::make_unique<CGoodsSortTreeCtrl_TN>());
      m_trees.back()->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                             RECT{0, 0, 170, 400}, &m_window, 1000 + static_cast<UINT>(i));
      m_trees.back()->CreateSortTree(true);
      // Every tree must hold exactly the book's categories, or the rows the group names would not
      // be the rows walked.
      if (m_trees.back()->GetCount() != static_cast<UINT>(categories)) throw std::runtime_error("a category missing");
      m_pointers.push_back(std::make_unique<PointerTree>(*m_trees.back()));
    }
    // The category last in pre-order: every search walks the whole tree to reach it.
    const CGoodsSortTreeCtrl_TN& tree = *m_trees.front();
    // Going to the last child again and again until an item has none ends at the last item in
    // pre-order.
    HTREEITEM last = tree.GetRootItem();
    for (;;) {
      HTREEITEM child = tree.GetChildItem(last);
      if (!child) break;
      while (HTREEITEM next = tree.GetNextSiblingItem(child)) child = next;
      last = child;
    }
    m_lastId = tree.GetItemSortID(last);
    // Two more characters make a code one level below the last item: 0305 gives 030501. That item
    // has no children, so the code is free.
    m_newGrade = tree.GetItemSortGrade(last) + "01";
  }
  ~WalkSession() override {
    // The tree controls are children of the window and go before it.
    m_trees.clear();
    m_window.DestroyWindow();
  }

  long RowsHandled() const override { return static_cast<long>(m_trees.front()->GetCount()); }

  // Nothing to restore: an added item is deleted again within the same run, and a rename changes
  // only a text.
  void Reset(const std::string& /*name*/) override {}

  double Run(const std::string& name) override {
    double seconds = 0;
    for (int r = 0; r < kRepeats; ++r) seconds += RunOnce(name);
    // The mean of one operation, so the figure does not depend on kRepeats.
    return seconds / kRepeats;
  }

 private:
  double RunOnce(const std::string& name) {
    if (name == "floor") {
      const auto start = Clock::now();
      int found = 0;
      // Counts the trees in which the id was found; the check after the clock expects all ten.
      for (const auto& pointers : m_pointers) found += pointers->Find(m_lastId) != nullptr;
      const double seconds = SecondsSince(start);
      if (found != kTrees) throw std::runtime_error("the pointer walk missed");
      return seconds;
    }
    if (name == "FindItemBySortID") {
      const auto start = Clock::now();
      int found = 0;
      for (const auto& tree : m_trees) found += tree->FindItemBySortID(m_lastId) != nullptr;
      const double seconds = SecondsSince(start);
      if (found != kTrees) throw std::runtime_error("FindItemBySortID missed");
      return seconds;
    }
    if (name == "Match_SetItemText") {
      // Alternates the text, so that each call really changes what the call before it wrote.
      m_flip = !m_flip;
      const auto start = Clock::now();
      m_trees.front()->Match_SetItemText(m_lastId, m_flip ? "renamed" : "again");
      return SecondsSince(start);
    }
    if (name == "Match_AddSortItem") {
      const auto start = Clock::now();
      CGoodsSortTreeCtrl_TN::Match_AddSortItem(m_lastId, "new", kNewId, m_newGrade);
      const double seconds = SecondsSince(start);
      // Counted in the last tree although the new item is not addressed to any one tree, which
      // shows that the operation reached beyond the first.
      const UINT count = m_trees.back()->GetCount();
      // Outside the timed part; it puts the trees back for the next repeat. With 1000 categories
      // the count was 1001 and is now 1000, so the check compares 1001 with 1000 + 1.
      m_trees.front()->Match_DeleteSortItem(kNewId);
      if (count != m_trees.back()->GetCount() + 1) throw std::runtime_error("Match_AddSortItem added nothing");
      return seconds;
    }
    if (name == "Match_DeleteSortItem") {
      // The item to delete is added before the clock starts, so only the deletion is timed.
      CGoodsSortTreeCtrl_TN::Match_AddSortItem(m_lastId, "new", kNewId, m_newGrade);
      const UINT count = m_trees.back()->GetCount();
      const auto start = Clock::now();
      m_trees.front()->Match_DeleteSortItem(kNewId);
      const double seconds = SecondsSince(start);
      if (count != m_trees.back()->GetCount() + 1) throw std::runtime_error("Match_DeleteSortItem deleted nothing");
      return seconds;
    }
    throw std::runtime_error("no walk case " + name);
  }

  CWnd m_window;
  std::vector<std::unique_ptr<CGoodsSortTreeCtrl_TN>> m_trees;
  std::vector<std::unique_ptr<PointerTree>> m_pointers;
  long m_lastId = 0;
  CString m_newGrade;
  bool m_flip = false;
};

}  // namespace

std::vector<Group> WalkGroups(const Sizes& sizes) {
  std::vector<Group> groups;
  for (int categories : sizes.walkCategories) {
    Group group;
    group.name = "walk";
    group.rows = categories;
    group.cases = {"floor", "FindItemBySortID", "Match_SetItemText", "Match_AddSortItem", "Match_DeleteSortItem"};
    group.rounds = sizes.walkRounds;
    group.open = [categories](const std::function<void(Session&)>& body) {
      OpenSharedSlots(BookPath(categories, 0));
      {
        // The slots are opened before the session, whose constructor fills the trees, and closed
        // only after its scope has destroyed them.
        WalkSession session(categories);
        body(session);
      }
      CloseSharedSlots();
    };
    groups.push_back(group);
  }
  return groups;
}

}  // namespace kvbench
