/*
 * Keeps a tree by rewriting sibling links in m_links and the matching counts and row caches in
 * m_nodes; both arrays share one index per node. An insertion allocates a slot, fills it and then
 * links it, while a removal unlinks the branch's root first and frees the slots afterwards. A
 * parent's child list is a cache over the links: const queries may build it, and a structural
 * change has to patch or drop it. With an observer set, the Will call comes before the links
 * change and the Did call after.
 */
#include "platform/afx/tree_store.h"

#include <algorithm>
#include <utility>

namespace afx {

namespace {
// Generations stay below 2^31, so the high half of a handle never looks like TVI_ROOT's.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFFu;
}  // namespace

static_assert(sizeof(std::uintptr_t) >= 8, "handles carry slot and generation in 64 bits");

// Takes slot 0 for kTop without going through Allocate or SetExpanded, so neither m_count nor
// m_expandedCount includes it.
TreeStore::TreeStore() {
  m_links.emplace_back();
  m_nodes.emplace_back();
  m_links[kTop].state |= kLive;
  m_nodes[kTop].expanded = true;
}

// Leaves the neighbours' links alone: Remove has unlinked the branch before, and Clear resets the
// top itself.
void TreeStore::Free(Id id) {
  if (m_nodes[id].expanded) --m_expandedCount;
  const std::uint32_t generation = m_links[id].state & ~kLive;
  LinkPart& link = m_links[id];
  link = LinkPart{};
  // Written without kLive, so the slot also becomes free here. Generation 5 turns into 6, and
  // 0x7FFFFFFF wraps to 1, which keeps the kLive bit out of the number.
  link.state = generation == kMaxGeneration ? 1 : generation + 1;
  // Has to come before the node is reset, or the index of its child list would be lost and the
  // list never reused.
  DropKids(m_nodes[id]);
  m_nodes[id] = Node{};
  m_free.push_back(id);
  --m_count;
}

TreeStore::Id TreeStore::InsertAnywhere(Id parent, HTREEITEM after, CString&& text, int image, int selectedImage,
                                        DWORD_PTR data) {
  Id before = kNone;  // the sibling the new node goes in front of; kNone appends
  int row = 0;
  // TVI_FIRST under a childless parent is an append too, with row 0.
  if (after == TVI_LAST || (after == TVI_FIRST && m_links[parent].firstChild == kNone)) {
    row = static_cast<int>(m_nodes[parent].childCount);
  } else if (after == TVI_FIRST) {
    before = m_links[parent].firstChild;
  } else {
    const Id sibling = Resolve(after);
    // Rejected before the observer hears of anything, so WillInsert is not left without its
    // DidInsert.
    if (sibling == kNone || sibling == kTop || m_links[sibling].parent != parent) return kNone;
    before = m_links[sibling].next;
    // Asked for only with an observer, since Row may have to build the parent's child list.
    if (m_observer) row = Row(sibling) + 1;
  }

  if (m_observer) m_observer->WillInsert(parent, row);
  const Id id = Allocate();
  Node& node = m_nodes[id];
  node.text = std::move(text);
  node.image = image;
  node.selectedImage = selectedImage;
  m_links[id].data = data;
  Link(id, parent, before);
  if (m_observer) m_observer->DidInsert();
  return id;
}

TreeStore::Id TreeStore::Append(Id parent, CString&& text, int image, int selectedImage, DWORD_PTR data) {
  // Each slot looked up once.
  const Id id = Allocate();
  LinkPart& link = m_links[id];
  Node& node = m_nodes[id];
  node.text = std::move(text);
  node.image = image;
  node.selectedImage = selectedImage;
  link.data = data;
  LinkLast(id, link, node, parent, m_links[parent], m_nodes[parent]);
  return id;
}

// Relies on link.next still being kNone, as a new or freed slot leaves it.
void TreeStore::LinkLast(Id id, LinkPart& link, Node& node, Id parent, LinkPart& p, Node& pn) {
  link.parent = parent;
  link.prev = p.lastChild;
  if (p.lastChild != kNone) m_links[p.lastChild].next = id;
  else p.firstChild = id;
  p.lastChild = id;
  if (pn.kids != kNone) {
    KidList& kids = m_kidLists[pn.kids];
    node.row = pn.childCount;
    kids.ids.push_back(id);
    // The new row counts as numbered only if the rows before it are. With 3 children and a bound
    // of 3 the bound becomes 4; with a bound of 1 it stays, and Row renumbers later.
    if (kids.rowsValidBelow == node.row) ++kids.rowsValidBelow;
  }
  ++pn.childCount;
}

void TreeStore::Link(Id id, Id parent, Id before) {
  LinkPart& link = m_links[id];
  LinkPart& p = m_links[parent];
  Node& node = m_nodes[id];
  Node& pn = m_nodes[parent];
  if (before == kNone) return LinkLast(id, link, node, parent, p, pn);
  link.parent = parent;
  LinkPart& b = m_links[before];
  link.next = before;
  link.prev = b.prev;
  if (b.prev != kNone) m_links[b.prev].next = id;
  else p.firstChild = id;
  b.prev = id;
  if (pn.kids != kNone && m_observer) {
    // The links already include the new node, but Row reads the existing list, which does not, and
    // so gives the old place of `before`. The test on pn.kids ensures that the list is not rebuilt
    // here.
    const auto at = static_cast<std::uint32_t>(Row(before));
    KidList& kids = m_kidLists[pn.kids];
    kids.ids.insert(kids.ids.begin() + at, id);
    node.row = at;
    // Inserting at row 2 with a bound of 5 lowers it to 3: rows 0 to 2 are right, the later ones
    // have shifted.
    kids.rowsValidBelow = std::min(kids.rowsValidBelow, at + 1);
  } else {
    DropKids(pn);
  }
  ++pn.childCount;
}

void TreeStore::Unlink(Id id) {
  LinkPart& link = m_links[id];
  LinkPart& p = m_links[link.parent];
  Node& pn = m_nodes[link.parent];
  // Without an observer the list is kept only when the last child goes, where the erase shifts
  // nothing. Row needs the parent and lastChild, so this runs before the links change.
  if (pn.kids != kNone && (m_observer || link.next == kNone)) {
    const auto at = static_cast<std::uint32_t>(Row(id));
    KidList& kids = m_kidLists[pn.kids];
    kids.ids.erase(kids.ids.begin() + at);
    kids.rowsValidBelow = std::min(kids.rowsValidBelow, at);
  } else {
    DropKids(pn);
  }
  if (link.prev != kNone) m_links[link.prev].next = link.next;
  else p.firstChild = link.next;
  if (link.next != kNone) m_links[link.next].prev = link.prev;
  else p.lastChild = link.prev;
  --pn.childCount;
  link.parent = link.prev = link.next = kNone;
}

void TreeStore::Remove(Id id) {
  if (id == kTop) {
    Clear();
    return;
  }
  const Id parent = m_links[id].parent;
  if (m_observer) m_observer->WillRemove(parent, Row(id));
  Unlink(id);
  if (m_observer) m_observer->DidRemove();

  // Free the branch without recursion: a tree may be as deep as its codes are long.
  std::vector<Id> pending{id};
  // Children are pushed before Free wipes firstChild; their own next links last until each is
  // freed in turn.
  while (!pending.empty()) {
    const Id n = pending.back();
    pending.pop_back();
    for (Id c = m_links[n].firstChild; c != kNone; c = m_links[c].next) pending.push_back(c);
    Free(n);
  }
}

void TreeStore::Clear() {
  if (m_observer) m_observer->WillReset();
  // No unlinking is needed, as every node but kTop goes.
  for (Id id = 1; id < m_links.size(); ++id) {
    if (m_links[id].state & kLive) Free(id);
  }
  LinkPart& top = m_links[kTop];
  top.firstChild = top.lastChild = kNone;
  Node& topNode = m_nodes[kTop];
  topNode.childCount = 0;
  DropKids(topNode);
  if (m_observer) m_observer->DidReset();
}

bool TreeStore::IsInBranch(Id node, Id ancestor) const {
  for (Id n = node; n != kNone; n = m_links[n].parent) {
    if (n == ancestor) return true;
  }
  return false;
}

void TreeStore::SetExpanded(Id node, bool expanded) {
  Node& n = m_nodes[node];
  // Counts real changes only, so setting the same state twice does not shift the counter.
  if (node != kTop && n.expanded != expanded) m_expandedCount += expanded ? 1 : -1;
  n.expanded = expanded;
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

void TreeStore::DropKids(Node& node) const {
  if (node.kids == kNone) return;
  m_kidLists[node.kids] = KidList{};
  m_freeKidLists.push_back(node.kids);
  node.kids = kNone;
}

// The reference points into m_kidLists. Do not hold it across a Kids call for another parent,
// which may grow that vector and move its elements.
const std::vector<TreeStore::Id>& TreeStore::Kids(Id parent) const {
  Node& p = m_nodes[parent];
  if (p.kids == kNone) {
    if (m_freeKidLists.empty()) {
      p.kids = static_cast<std::uint32_t>(m_kidLists.size());
      m_kidLists.emplace_back();
    } else {
      p.kids = m_freeKidLists.back();
      m_freeKidLists.pop_back();
    }
    KidList& kids = m_kidLists[p.kids];
    kids.ids.reserve(p.childCount);
    for (Id c = m_links[parent].firstChild; c != kNone; c = m_links[c].next) {
      m_nodes[c].row = static_cast<std::uint32_t>(kids.ids.size());
      kids.ids.push_back(c);
    }
    kids.rowsValidBelow = static_cast<std::uint32_t>(kids.ids.size());
  }
  return m_kidLists[p.kids].ids;
}

int TreeStore::Row(Id node) const {
  const Id parent = m_links[node].parent;
  const std::vector<Id>& kids = Kids(parent);
  std::uint32_t& rowsValidBelow = m_kidLists[m_nodes[parent].kids].rowsValidBelow;
  Node& n = m_nodes[node];
  // The bound alone is not enough. Insert X before A, B: the bound becomes 1 and A still holds its
  // old row 0, but kids[0] is X, so A is looked up anew.
  if (n.row < rowsValidBelow && kids[n.row] == node) return static_cast<int>(n.row);
  // The last child needs no renumbering, and the bound stays as it was because rows before it may
  // be stale.
  if (node == m_links[parent].lastChild) return static_cast<int>(n.row = static_cast<std::uint32_t>(kids.size() - 1));
  // Renumber from the first stale row up to the node.
  for (auto i = rowsValidBelow; i < kids.size(); ++i) {
    m_nodes[kids[i]].row = i;
    if (kids[i] == node) {
      rowsValidBelow = i + 1;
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
