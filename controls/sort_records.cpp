/*
 * Gives tree items their records from one process-wide pool and takes them back when a branch
 * goes. AttachRecord stores a new record as the item's data word, RecordOf reads it, and
 * ReleaseBranchRecords frees it, which must happen while the items still exist. The free list,
 * chunks and live count have no lock.
 */
#include "controls/sort_records.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "controls/sort_record_count.h"

namespace sorttree {

ItemSortData* RecordPool::New(long nSortID, CString&& strGrade) {
  Slot* slot = m_free;
  if (slot) {
    m_free = slot->next;
  } else {
    // The counter starts at kChunk, so the first call opens a chunk too. With no freed slots, the
    // 1025th record opens the second chunk and takes its slot 0.
    if (m_usedInLast == kChunk) {
      m_chunks.push_back(std::make_unique<Slot[]>(kChunk));
      m_usedInLast = 0;
    }
    slot = &m_chunks.back()[m_usedInLast++];
  }
  ItemSortData* record;
  try {
    record = new (&slot->record) ItemSortData{nSortID, std::move(strGrade)};
  } catch (...) {
    slot->next = m_free;
    m_free = slot;
    throw;
  }
  ++m_live;
  return record;
}

void RecordPool::Free(ItemSortData* record) {
  if (!record) return;
  // Destroy first: next shares the record's storage in the union.
  record->~ItemSortData();
  Slot* slot = reinterpret_cast<Slot*>(record);
  slot->next = m_free;
  m_free = slot;
  if (--m_live == 0) {  // nothing points into the chunks any more
    m_chunks.clear();
    m_usedInLast = kChunk;
    m_free = nullptr;
  }
}

namespace {
// Never destroyed: a tree that outlives the statics still gives its records back.
RecordPool& Records() {
  static auto* pool = new RecordPool;
  return *pool;
}
}  // namespace

ItemSortData* NewRecord(long nSortID, CString&& strGrade) { return Records().New(nSortID, std::move(strGrade)); }
void FreeRecord(ItemSortData* record) { Records().Free(record); }
int LiveRecordCount() { return Records().LiveCount(); }

ItemSortData* RecordOf(const CTreeCtrl& tree, HTREEITEM item) {
  return reinterpret_cast<ItemSortData*>(tree.GetItemData(item));
}

ItemSortData* AttachRecord(CTreeCtrl& tree, HTREEITEM item, long nSortID, CString strGrade) {
  ItemSortData* record = NewRecord(nSortID, std::move(strGrade));
  if (tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(record))) return record;
  FreeRecord(record);  // no such item
  return nullptr;
}

void ReleaseBranchRecords(CTreeCtrl& tree, HTREEITEM item) {
  if (!item) return;
  // The item, then each child's branch in tree order; a stack instead of recursion.
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    const HTREEITEM at = pending.back();
    pending.pop_back();
    if (ItemSortData* record = RecordOf(tree, at)) {
      // Cleared before the free, so releasing the branch again finds null and frees nothing twice.
      tree.SetItemData(at, 0);
      FreeRecord(record);
    }
    const std::size_t firstChildAt = pending.size();
    for (HTREEITEM child = tree.GetChildItem(at); child; child = tree.GetNextSiblingItem(child))
      pending.push_back(child);
    // The stack pops from the back: children A, B, C become C, B, A, so A's branch goes first.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChildAt), pending.end());
  }
}

}  // namespace sorttree
