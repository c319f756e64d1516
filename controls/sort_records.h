// The ItemSortData records of the category trees: made, attached to items, released with their
// branches. A tree of 20,000 categories takes its records
// from 20 chunks instead of 20,000 heap blocks, and a rebuilt tree reuses the slots its old
// records left. Slots are handed out and taken back on the window thread, as the trees use them;
// the chunks go back to the heap when the last record of the process is freed.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "controls/sort_tree.h"

namespace sorttree {

class RecordPool {
 public:
  ItemSortData* New(long nSortID, CString&& strGrade);
  void Free(ItemSortData* record);
  int LiveCount() const { return m_live; }

 private:
  union Slot {
    Slot() {}
    ~Slot() {}
    ItemSortData record;
    Slot* next;  // while free
  };
  static constexpr std::size_t kChunk = 1024;

  std::vector<std::unique_ptr<Slot[]>> m_chunks;
  std::size_t m_usedInLast = kChunk;  // slots of the last chunk handed out once
  Slot* m_free = nullptr;
  int m_live = 0;
};

// The records of every category tree of the process, the selection dialog's included.
ItemSortData* NewRecord(long nSortID, CString&& strGrade);
void FreeRecord(ItemSortData* record);  // null: nothing

// The record an item carries as its data word; null for none.
ItemSortData* RecordOf(const CTreeCtrl& tree, HTREEITEM item);
// Makes a record and attaches it to the item; an item the tree does not have gets none (null).
ItemSortData* AttachRecord(CTreeCtrl& tree, HTREEITEM item, long nSortID, CString strGrade);
// Releases the records of the item and of its whole branch, in tree order, clearing their data
// words; null: nothing.
void ReleaseBranchRecords(CTreeCtrl& tree, HTREEITEM item);

}  // namespace sorttree
