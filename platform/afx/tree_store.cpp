#include "platform/afx/tree_store.h"

#include <algorithm>

namespace afx {

namespace {
// Generations stay below 2^31, so the high half of a handle never looks like TVI_ROOT's.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFFu;

std::uintptr_t Bits(HTREEITEM item) { return reinterpret_cast<std::uintptr_t>(item); }
}  // namespace

static_assert(sizeof(std::uintptr_t) >= 8, "handles carry slot and generation in 64 bits");

TreeStore::TreeStore() {
  m_nodes.emplace_back();
  m_nodes[kTop].live = true;
  m_nodes[kTop].expanded = true;
}

TreeStore::Id TreeStore::Resolve(HTREEITEM item) const {
  if (item == TVI_ROOT) return kTop;
  const std::uintptr_t bits = Bits(item);
  const auto slot = static_cast<Id>(bits & 0xFFFFFFFFu);
  const auto generation = static_cast<std::uint32_t>(bits >> 32);
  if (slot == kTop || slot >= m_nodes.size()) return kNone;
  const Node& node = m_nodes[slot];
  return node.live && node.generation == generation ? slot : kNone;
}

HTREEITEM TreeStore::Handle(Id node) const {
  const std::uintptr_t bits = (static_cast<std::uintptr_t>(m_nodes[node].generation) << 32) | node;
  return reinterpret_cast<HTREEITEM>(bits);
}

TreeStore::Id TreeStore::Allocate() {
  Id id;
  if (!m_free.empty()) {
    id = m_free.back();
    m_free.pop_back();
  } else {
    id = static_cast<Id>(m_nodes.size());
    m_nodes.emplace_back();
  }
  m_nodes[id].live = true;
  ++m_count;
  return id;
}

void TreeStore::Free(Id id) {
  Node& node = m_nodes[id];
  const std::uint32_t generation = node.generation == kMaxGeneration ? 1 : node.generation + 1;
  node = Node{};
  node.generation = generation;
  m_free.push_back(id);
  --m_count;
}

TreeStore::Id TreeStore::Insert(Id parent, HTREEITEM after, const CString& text, int image, int selectedImage,
                                DWORD_PTR data) {
  Node& p = m_nodes[parent];
  Id before = kNone;  // the sibling the new node goes in front of; kNone appends
  int row = 0;
  if (after == TVI_LAST || (after == TVI_FIRST && p.firstChild == kNone)) {
    row = static_cast<int>(p.childCount);
  } else if (after == TVI_FIRST) {
    before = p.firstChild;
  } else {
    const Id sibling = Resolve(after);
    if (sibling == kNone || sibling == kTop || m_nodes[sibling].parent != parent) return kNone;
    before = m_nodes[sibling].next;
    if (m_observer) row = Row(sibling) + 1;
  }

  if (m_observer) m_observer->WillInsert(parent, row);
  const Id id = Allocate();
  Node& node = m_nodes[id];
  node.text = text;
  node.image = image;
  node.selectedImage = selectedImage;
  node.data = data;
  Link(id, parent, before);
  if (m_observer) m_observer->DidInsert();
  return id;
}

void TreeStore::Link(Id id, Id parent, Id before) {
  Node& node = m_nodes[id];
  Node& p = m_nodes[parent];
  node.parent = parent;
  if (before == kNone) {
    node.prev = p.lastChild;
    if (p.lastChild != kNone) m_nodes[p.lastChild].next = id;
    else p.firstChild = id;
    p.lastChild = id;
    if (p.kidsValid) {
      node.row = p.childCount;
      p.kids.push_back(id);
      if (p.rowsValidBelow == node.row) ++p.rowsValidBelow;
    }
  } else {
    Node& b = m_nodes[before];
    node.next = before;
    node.prev = b.prev;
    if (b.prev != kNone) m_nodes[b.prev].next = id;
    else p.firstChild = id;
    b.prev = id;
    if (p.kidsValid && m_observer) {
      const auto at = static_cast<std::uint32_t>(Row(before));
      p.kids.insert(p.kids.begin() + at, id);
      node.row = at;
      p.rowsValidBelow = std::min(p.rowsValidBelow, at + 1);
    } else {
      p.kidsValid = false;
      p.kids.clear();
    }
  }
  ++p.childCount;
}

void TreeStore::Unlink(Id id) {
  Node& node = m_nodes[id];
  Node& p = m_nodes[node.parent];
  if (p.kidsValid && (m_observer || node.next == kNone)) {
    const auto at = static_cast<std::uint32_t>(Row(id));
    p.kids.erase(p.kids.begin() + at);
    p.rowsValidBelow = std::min(p.rowsValidBelow, at);
  } else {
    p.kidsValid = false;
    p.kids.clear();
  }
  if (node.prev != kNone) m_nodes[node.prev].next = node.next;
  else p.firstChild = node.next;
  if (node.next != kNone) m_nodes[node.next].prev = node.prev;
  else p.lastChild = node.prev;
  --p.childCount;
  node.parent = node.prev = node.next = kNone;
}

void TreeStore::Remove(Id id) {
  if (id == kTop) {
    Clear();
    return;
  }
  const Id parent = m_nodes[id].parent;
  if (m_observer) m_observer->WillRemove(parent, Row(id));
  Unlink(id);
  if (m_observer) m_observer->DidRemove();

  // Free the branch without recursion: a tree may be as deep as its codes are long.
  std::vector<Id> pending{id};
  while (!pending.empty()) {
    const Id n = pending.back();
    pending.pop_back();
    for (Id c = m_nodes[n].firstChild; c != kNone; c = m_nodes[c].next) pending.push_back(c);
    Free(n);
  }
}

void TreeStore::Clear() {
  if (m_observer) m_observer->WillReset();
  for (Id id = 1; id < m_nodes.size(); ++id) {
    if (m_nodes[id].live) Free(id);
  }
  Node& top = m_nodes[kTop];
  top.firstChild = top.lastChild = kNone;
  top.childCount = 0;
  top.kidsValid = false;
  top.kids.clear();
  if (m_observer) m_observer->DidReset();
}

bool TreeStore::IsInBranch(Id node, Id ancestor) const {
  for (Id n = node; n != kNone; n = m_nodes[n].parent) {
    if (n == ancestor) return true;
  }
  return false;
}

void TreeStore::SetText(Id node, const CString& text) {
  m_nodes[node].text = text;
  if (m_observer) m_observer->ItemChanged(node);
}

void TreeStore::SetImages(Id node, int image, int selectedImage) {
  m_nodes[node].image = image;
  m_nodes[node].selectedImage = selectedImage;
  if (m_observer) m_observer->ItemChanged(node);
}

const std::vector<TreeStore::Id>& TreeStore::Kids(Id parent) const {
  Node& p = m_nodes[parent];
  if (!p.kidsValid) {
    p.kids.clear();
    p.kids.reserve(p.childCount);
    for (Id c = p.firstChild; c != kNone; c = m_nodes[c].next) {
      m_nodes[c].row = static_cast<std::uint32_t>(p.kids.size());
      p.kids.push_back(c);
    }
    p.kidsValid = true;
    p.rowsValidBelow = static_cast<std::uint32_t>(p.kids.size());
  }
  return p.kids;
}

int TreeStore::Row(Id node) const {
  const Id parent = m_nodes[node].parent;
  const std::vector<Id>& kids = Kids(parent);
  Node& p = m_nodes[parent];
  Node& n = m_nodes[node];
  if (n.row < p.rowsValidBelow && kids[n.row] == node) return static_cast<int>(n.row);
  if (node == p.lastChild) return static_cast<int>(n.row = static_cast<std::uint32_t>(kids.size() - 1));
  // Renumber from the first stale row up to the node.
  for (auto i = p.rowsValidBelow; i < kids.size(); ++i) {
    m_nodes[kids[i]].row = i;
    if (kids[i] == node) {
      p.rowsValidBelow = i + 1;
      return static_cast<int>(i);
    }
  }
  return -1;  // not reached for a linked node
}

TreeStore::Id TreeStore::ChildAt(Id parent, int row) const {
  const std::vector<Id>& kids = Kids(parent);
  return row >= 0 && static_cast<std::size_t>(row) < kids.size() ? kids[static_cast<std::size_t>(row)] : kNone;
}

}  // namespace afx
