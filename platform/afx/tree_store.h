// The item store behind CTreeCtrl: nodes linked by parent, first and last child, previous and
// next sibling, so that every navigation step and every append is O(1).
//
// Handles (HTREEITEM) carry the node's slot and a generation; a freed slot gets a new generation
// before it is reused, so a stale handle resolves to nothing instead of to another item.
// What a walk over the items touches (the links, the generation and the data word) sits apart
// from the rest, 32 bytes a node, so that a search runs at the speed of a bare pointer walk.
// Row numbers (the index of a node among its siblings) are needed only by an item model; they are
// computed per parent on first request and kept up to date from then on (see Kids).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx/commctrl.h"
#include "platform/afx/cstring.h"

using DWORD_PTR = std::uintptr_t;  // the item data word: wide enough for a pointer

namespace afx {

// Told of every structural change, so that an item model can announce it to its views.
// Rows are given only while an observer is set.
class TreeStoreObserver {
 public:
  virtual ~TreeStoreObserver() = default;
  virtual void WillInsert(std::uint32_t parent, int row) = 0;
  virtual void DidInsert() = 0;
  virtual void WillRemove(std::uint32_t parent, int row) = 0;
  virtual void DidRemove() = 0;
  virtual void WillReset() = 0;
  virtual void DidReset() = 0;
  virtual void ItemChanged(std::uint32_t node) = 0;  // its text or its image indexes
};

class TreeStore {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = 0xFFFFFFFFu;
  // The hidden node above the top-level items; TVI_ROOT resolves to it.
  static constexpr Id kTop = 0;

  TreeStore();
  TreeStore(const TreeStore&) = delete;
  TreeStore& operator=(const TreeStore&) = delete;

  void SetObserver(TreeStoreObserver* observer) { m_observer = observer; }
  TreeStoreObserver* Observer() const { return m_observer; }

  // The node of a handle: kTop for TVI_ROOT, kNone for null, stale or foreign handles. Inline,
  // as Handle: a walk over the items resolves a handle at every step.
  Id Resolve(HTREEITEM item) const {
    if (item == TVI_ROOT) return kTop;
    const auto bits = reinterpret_cast<std::uintptr_t>(item);
    const auto slot = static_cast<Id>(bits & 0xFFFFFFFFu);
    const auto generation = static_cast<std::uint32_t>(bits >> 32);
    if (slot == kTop || slot >= m_links.size()) return kNone;
    return m_links[slot].state == (generation | kLive) ? slot : kNone;
  }
  // The handle of a live node other than kTop.
  HTREEITEM Handle(Id node) const {
    const std::uintptr_t generation = m_links[node].state & ~kLive;
    return reinterpret_cast<HTREEITEM>(generation << 32 | node);
  }
  bool IsLive(Id node) const { return node < m_links.size() && (m_links[node].state & kLive); }

  // Inserts under `parent` (kTop for the top level) after `after`: a child of `parent`, or one of
  // TVI_FIRST / TVI_LAST. Returns kNone when `after` is no child of `parent`.
  // In line for the path of every item a tree is filled with: a last child while no observer is set.
  Id Insert(Id parent, HTREEITEM after, CString&& text, int image, int selectedImage, DWORD_PTR data) {
    if (after == TVI_LAST && !m_observer) return Append(parent, std::move(text), image, selectedImage, data);
    return InsertAnywhere(parent, after, std::move(text), image, selectedImage, data);
  }
  // Removes the node and its whole branch.
  void Remove(Id node);
  // Removes every node. Handles given out before stay stale for ever.
  void Clear();

  Id Parent(Id node) const { return m_links[node].parent; }
  Id FirstChild(Id node) const { return m_links[node].firstChild; }
  Id LastChild(Id node) const { return m_links[node].lastChild; }
  Id Next(Id node) const { return m_links[node].next; }
  Id Previous(Id node) const { return m_links[node].prev; }
  int ChildCount(Id node) const { return static_cast<int>(m_nodes[node].childCount); }
  // Live nodes, kTop not counted.
  int Count() const { return m_count; }
  // True when `node` is `ancestor` or lies in its branch.
  bool IsInBranch(Id node, Id ancestor) const;

  const CString& Text(Id node) const { return m_nodes[node].text; }
  void SetText(Id node, const CString& text);
  int Image(Id node) const { return m_nodes[node].image; }
  int SelectedImage(Id node) const { return m_nodes[node].selectedImage; }
  void SetImages(Id node, int image, int selectedImage);
  DWORD_PTR Data(Id node) const { return m_links[node].data; }
  void SetData(Id node, DWORD_PTR data) { m_links[node].data = data; }
  bool Expanded(Id node) const { return m_nodes[node].expanded; }
  void SetExpanded(Id node, bool expanded);
  // Live nodes flagged expanded, kTop not counted: a walk looking for them can stop early.
  int ExpandedCount() const { return m_expandedCount; }

  // Pre-order walk of the branch of `start` (kTop: every top-level branch): the node itself, then
  // each child's whole branch in order; the first node whose data word `match` accepts, or
  // kNone. Nodes after `start` on its own level are not visited. In line, and at one load a step
  // as long as the walk stays within a chunk of slots (see FindInBranch's body).
  template <class Match>
  Id FindInBranch(Id start, Match&& match) const;

  // The index of a node among its siblings, and the children of a node in order. Both build the
  // parent's child list on first use (linear in its children); appends keep it, and so do
  // inserts and removals made while an observer is set. Rows after such a place are renumbered
  // lazily, up to the node asked for, so deleting a level from the front stays linear.
  int Row(Id node) const;
  Id ChildAt(Id parent, int row) const;

 private:
  // The walk's part of a node.
  struct LinkPart {
    Id parent = kNone;
    Id firstChild = kNone;
    Id lastChild = kNone;
    Id prev = kNone;
    Id next = kNone;
    std::uint32_t state = 1;  // the generation (below 2^31), and kLive while the node lives
    DWORD_PTR data = 0;
  };
  static constexpr std::uint32_t kLive = 0x80000000u;
  // The rest of a node.
  struct Node {
    std::uint32_t childCount = 0;
    std::uint32_t row = 0;       // valid when below the parent's rowsValidBelow
    std::uint32_t kids = kNone;  // its child list in m_kidLists, while one is kept
    int image = 0;
    int selectedImage = 0;
    bool expanded = false;
    CString text;
  };
  // The children of a parent in order, kept for an item model only: apart from the nodes, as
  // most nodes are leaves and never have one.
  struct KidList {
    std::vector<Id> ids;
    std::uint32_t rowsValidBelow = 0;  // ids[0 .. rowsValidBelow) carry their true row
  };
  // Slots in fixed chunks: growing never moves an element, and indexing is a shift and a mask.
  template <class T>
  class Slots {
   public:
    static constexpr unsigned kShift = 10;
    static constexpr Id kMask = (Id{1} << kShift) - 1;
    T& operator[](Id i) { return m_chunks[i >> kShift][i & kMask]; }
    const T& operator[](Id i) const { return m_chunks[i >> kShift][i & kMask]; }
    std::size_t size() const { return m_size; }
    const T* Chunk(Id i) const { return m_chunks[i >> kShift].get(); }
    void emplace_back() {
      if ((m_size & kMask) == 0) m_chunks.push_back(std::make_unique<T[]>(std::size_t{1} << kShift));
      ++m_size;
    }

   private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
  };

  Id Allocate() {
    Id id;
    if (!m_free.empty()) {
      id = m_free.back();
      m_free.pop_back();
    } else {
      id = static_cast<Id>(m_links.size());
      m_links.emplace_back();
      m_nodes.emplace_back();
    }
    m_links[id].state |= kLive;
    ++m_count;
    return id;
  }
  Id Append(Id parent, CString&& text, int image, int selectedImage, DWORD_PTR data);
  Id InsertAnywhere(Id parent, HTREEITEM after, CString&& text, int image, int selectedImage, DWORD_PTR data);
  void Free(Id node);
  void Link(Id node, Id parent, Id before);  // before == kNone appends
  void LinkLast(Id id, LinkPart& link, Node& node, Id parent, LinkPart& p, Node& pn);
  void Unlink(Id node);
  const std::vector<Id>& Kids(Id parent) const;
  void DropKids(Node& node) const;

  Slots<LinkPart> m_links;
  mutable Slots<Node> m_nodes;
  mutable std::vector<KidList> m_kidLists;
  mutable std::vector<std::uint32_t> m_freeKidLists;
  std::vector<Id> m_free;
  int m_count = 0;
  int m_expandedCount = 0;
  TreeStoreObserver* m_observer = nullptr;
};

template <class Match>
TreeStore::Id TreeStore::FindInBranch(Id start, Match&& match) const {
  // The chunk of the node last visited is kept: a step within it takes its slot without loading
  // the chunk's address first, so a step costs one dependent load, not two.
  using Links = Slots<LinkPart>;
  Id chunk = start >> Links::kShift;
  const LinkPart* base = m_links.Chunk(start);
  const auto linkOf = [&](Id id) -> const LinkPart& {
    if ((id >> Links::kShift) != chunk) {
      chunk = id >> Links::kShift;
      base = m_links.Chunk(id);
    }
    return base[id & Links::kMask];
  };
  Id node = start;
  const LinkPart* link = &linkOf(node);
  for (;;) {
    if (match(link->data)) return node;
    // Down to the first child, else on to the next sibling of the node or of its nearest
    // ancestor below the start.
    Id step = link->firstChild;
    while (step == kNone) {
      if (node == start) return kNone;
      step = link->next;
      if (step == kNone) {
        node = link->parent;
        link = &linkOf(node);
      }
    }
    node = step;
    link = &linkOf(node);
  }
}

}  // namespace afx
