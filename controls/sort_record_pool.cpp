/*
 * Hands out category records from chunks of kChunk slots through one process-wide pool, reusing
 * freed slots before fresh ones. The chunks are released together, once no record is live.
 */
#include "controls/sort_record_pool.h"

#include "controls/sort_record_count.h"

#include <new>

namespace sorttree {

ItemSortData* RecordPool::New(long nSortID, const CString& strGrade) {
  Slot* slot = m_free;
  if (slot) {
    m_free = slot->next;
  } else {
    if (m_usedInLast == kChunk) {
      m_chunks.push_back(std::make_unique<Slot[]>(kChunk));
      m_usedInLast = 0;
    }
    slot = &m_chunks.back()[m_usedInLast++];
  }
  ItemSortData* record;
  try {
    record = new (&slot->record) ItemSortData{nSortID, strGrade};
  } catch (...) {
    // The record's construction failed, so the slot goes to the free list and m_live stays
    // unchanged.
    slot->next = m_free;
    m_free = slot;
    throw;
  }
  ++m_live;
  return record;
}

void RecordPool::Free(ItemSortData* record) {
  if (!record) return;
  record->~ItemSortData();
  Slot* slot = reinterpret_cast<Slot*>(record);
  slot->next = m_free;
  m_free = slot;
  if (--m_live == 0) {  // nothing points into the chunks any more
    m_chunks.clear();
    // Marks the last chunk as full, so the next New allocates a chunk instead of indexing the
    // empty m_chunks.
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

ItemSortData* NewRecord(long nSortID, const CString& strGrade) { return Records().New(nSortID, strGrade); }
void FreeRecord(ItemSortData* record) { Records().Free(record); }
int LiveRecordCount() { return Records().LiveCount(); }

}  // namespace sorttree
