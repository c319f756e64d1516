/*
 * Keeps the texts, links and row data of a grid so that a row can go without shifting the cells of
 * the others. A row names a slot, the slot is a run of m_cols references in m_cells, and a
 * reference leads to the text in m_arena. Replaced or dropped text stays in the arena as counted
 * garbage, and freed slots wait in m_freeSlots for reuse. Once the waste is large, Compact copies
 * what the rows still reach, after which slot numbers and text references taken earlier no longer
 * hold.
 */
#include "platform/vlgrid/cell_store.h"

#include <algorithm>

namespace vlgrid {

namespace {
// Garbage below this is never worth a rebuild.
constexpr size_t kCompactFloor = size_t{4} << 20;

// Grows a vector's capacity to hold `needed`, by half again at least, so that adding rows one at
// a time stays linear while one big SetRows allocates exactly.
template <class V>
void Reserve(V& v, size_t needed) {
  if (needed > v.capacity()) v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
}
}  // namespace

CellStore::CellStore() { Reset(); }

void CellStore::Reset() {
  m_cols = 1;
  m_fixRows = 1;
  m_fixCols = 1;
  m_columns.assign(1, ColumnInfo{});
  m_rowSlot.assign(1, 0);
  m_rowData.assign(1, 0);
  m_rowWaiting.assign(1, 0);
  m_cells.assign(1, 0);
  m_freeSlots.clear();
  m_links.clear();
  m_arena = TextArena();
  m_liveBytes = 0;
  m_garbageBytes = 0;
}

std::string_view CellStore::Text(int row, int col) const {
  if (!IsCell(row, col) || m_rowSlot[static_cast<size_t>(row)] == kNoSlot) return {};
  return m_arena.Read(m_cells[CellIndex(row, col)]);
}

// For a row that has no slot yet: a slot it already had would not return to the free list. A
// reused slot needs no clearing, since ReleaseSlot zeroed its cells.
void CellStore::GiveSlot(int row) {
  std::uint32_t slot;
  if (!m_freeSlots.empty()) {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(m_cells.size() / static_cast<size_t>(m_cols));
    Reserve(m_cells, m_cells.size() + static_cast<size_t>(m_cols));
    m_cells.resize(m_cells.size() + static_cast<size_t>(m_cols), 0);
  }
  m_rowSlot[static_cast<size_t>(row)] = slot;
}

bool CellStore::ReplaceText(TextRef& cell, std::string_view text) {
  if (m_arena.Read(cell) == text) return false;
  DropText(cell);
  cell = m_arena.Store(text);
  m_liveBytes += TextArena::Footprint(text);
  // The new reference is already in the cell, so a compaction here carries it over. Compact also
  // replaces m_cells, so a cell inside it must not be touched after this call.
  CompactIfWasteful();
  return true;
}

bool CellStore::IsLink(int row, int col) const {
  if (m_links.empty() || !IsCell(row, col) || m_rowSlot[static_cast<size_t>(row)] == kNoSlot) return false;
  return m_links.count(LinkKey(m_rowSlot[static_cast<size_t>(row)], col)) != 0;
}

bool CellStore::SetLink(int row, int col, bool link) {
  if (!IsCell(row, col)) return false;
  if (m_rowSlot[static_cast<size_t>(row)] == kNoSlot) {
    if (!link) return false;
    GiveSlot(row);
  }
  const std::uint64_t key = LinkKey(m_rowSlot[static_cast<size_t>(row)], col);
  return link ? m_links.insert(key).second : m_links.erase(key) != 0;
}

unsigned long CellStore::RowData(int row) const {
  return row >= 0 && row < Rows() ? m_rowData[static_cast<size_t>(row)] : 0;
}

bool CellStore::SetRowData(int row, unsigned long data) {
  if (row < 0 || row >= Rows()) return false;
  m_rowData[static_cast<size_t>(row)] = data;
  return true;
}

bool CellStore::RemoveRow(int row) {
  if (row < 1 || row >= Rows()) return false;
  const auto at = static_cast<std::ptrdiff_t>(row);
  // Done while the row's entry still names the slot. The three row vectors then lose the same
  // index, as they must stay of equal length.
  ReleaseSlot(m_rowSlot[static_cast<size_t>(row)]);
  m_rowSlot.erase(m_rowSlot.begin() + at);
  m_rowData.erase(m_rowData.begin() + at);
  m_rowWaiting.erase(m_rowWaiting.begin() + at);
  CompactIfWasteful();
  return true;
}

void CellStore::SetRows(int rows) {
  const size_t wanted = static_cast<size_t>(std::max(rows, 1));
  const size_t now = m_rowSlot.size();
  // Going from 100000 rows to 10 rebuilds around the few kept rows; going to 50000 drops 50000,
  // which is not more than four times what stays, so the slots are released one by one.
  if (wanted < now && now - wanted > 4096 && now - wanted > 4 * wanted) {
    DropMostRows(wanted);
  } else if (wanted < now) {
    for (size_t r = wanted; r < now; ++r) ReleaseSlot(m_rowSlot[r]);
    m_rowSlot.resize(wanted);
    m_rowData.resize(wanted);
    m_rowWaiting.resize(wanted);
    CompactIfWasteful();
  } else if (wanted > now) {
    AddRows(wanted - now);
  }
}

void CellStore::AddRows(size_t count) {
  const size_t cols = static_cast<size_t>(m_cols);
  if (m_virtual) {  // no cells until they get a text
    m_rowSlot.insert(m_rowSlot.end(), count, kNoSlot);
    m_rowData.resize(m_rowData.size() + count, 0);
    m_rowWaiting.resize(m_rowWaiting.size() + count, 1);
    return;
  }
  const size_t reused = std::min(count, m_freeSlots.size());
  const size_t fresh = count - reused;
  const size_t slots = m_cells.size() / cols;
  Reserve(m_rowSlot, m_rowSlot.size() + count);
  Reserve(m_rowData, m_rowData.size() + count);
  Reserve(m_rowWaiting, m_rowWaiting.size() + count);
  Reserve(m_cells, m_cells.size() + fresh * cols);
  // With 5 rows to add, 2 free slots and 10 slots in all, the rows get the 2 free ones and then
  // 10, 11 and 12.
  for (size_t i = 0; i < reused; ++i) {
    m_rowSlot.push_back(m_freeSlots.back());
    m_freeSlots.pop_back();
  }
  for (size_t i = 0; i < fresh; ++i) m_rowSlot.push_back(static_cast<std::uint32_t>(slots + i));
  m_cells.resize(m_cells.size() + fresh * cols, 0);
  m_rowData.resize(m_rowData.size() + count, 0);
  m_rowWaiting.resize(m_rowWaiting.size() + count, 0);
}

void CellStore::SetCols(int cols) {
  const int wanted = std::max(cols, 1);
  if (wanted == m_cols) return;
  const size_t oldCols = static_cast<size_t>(m_cols);
  const size_t newCols = static_cast<size_t>(wanted);
  const size_t slots = m_cells.size() / oldCols;
  // Slots keep their numbers and only their width changes, so m_rowSlot and m_freeSlots stay
  // valid: from 3 to 5 columns, slot 2 column 1 moves from index 7 to 11.
  std::vector<TextRef> cells(slots * newCols, 0);
  for (size_t s = 0; s < slots; ++s) {
    for (size_t c = 0; c < oldCols; ++c) {
      const TextRef text = m_cells[s * oldCols + c];
      if (c < newCols) cells[s * newCols + c] = text;
      else DropText(text);
    }
  }
  m_cells.swap(cells);
  std::erase_if(m_links, [wanted](std::uint64_t key) {
    return static_cast<int>(key & 0xFFFFFFFFu) >= wanted;
  });
  m_cols = wanted;
  m_columns.resize(newCols);
  // Compact reads m_cells with m_cols as the stride, so both must already be new here.
  CompactIfWasteful();
}

const ColumnInfo* CellStore::Column(int col) const {
  return col >= 0 && col < m_cols ? &m_columns[static_cast<size_t>(col)] : nullptr;
}

ColumnInfo* CellStore::Column(int col) {
  return col >= 0 && col < m_cols ? &m_columns[static_cast<size_t>(col)] : nullptr;
}

int CellStore::LookupCol(std::string_view key) const {
  if (key.empty()) return -1;
  for (int c = 0; c < m_cols; ++c)
    if (m_columns[static_cast<size_t>(c)].key.str() == key) return c;
  return -1;
}

// Only moves the bytes from the live to the garbage count. The caller must overwrite or discard
// the reference, or a later drop would count the same text twice.
void CellStore::DropText(TextRef stored) {
  const size_t bytes = TextArena::Footprint(m_arena.Read(stored));
  m_liveBytes -= bytes;
  m_garbageBytes += bytes;
}

void CellStore::ReleaseSlot(std::uint32_t slot) {
  if (slot == kNoSlot) return;
  const size_t first = static_cast<size_t>(slot) * static_cast<size_t>(m_cols);
  for (int c = 0; c < m_cols; ++c) {
    TextRef& cell = m_cells[first + static_cast<size_t>(c)];
    DropText(cell);
    cell = 0;
    // Links are keyed by slot, so one left here would show up on the next row given this slot.
    if (!m_links.empty()) m_links.erase(LinkKey(slot, c));
  }
  m_freeSlots.push_back(slot);
}

// 5 MiB of garbage beside 3 MiB of live text is compacted; beside 6 MiB it is left alone.
void CellStore::CompactIfWasteful() {
  const bool textWaste = m_garbageBytes > kCompactFloor && m_garbageBytes > m_liveBytes;
  const bool slotWaste = m_freeSlots.size() > 4096 && m_freeSlots.size() > m_rowSlot.size();
  if (textWaste || slotWaste) Compact();
}

// The old row vectors are set aside whole and only the kept head is copied, so no loop here runs
// over the dropped rows; ReleaseDropped frees the old vectors later.
void CellStore::DropMostRows(size_t wanted) {
  ReleaseDropped();
  m_droppedRowSlot.swap(m_rowSlot);
  m_droppedRowData.swap(m_rowData);
  m_droppedRowWaiting.swap(m_rowWaiting);
  m_rowSlot.assign(m_droppedRowSlot.begin(), m_droppedRowSlot.begin() + static_cast<std::ptrdiff_t>(wanted));
  m_rowData.assign(m_droppedRowData.begin(), m_droppedRowData.begin() + static_cast<std::ptrdiff_t>(wanted));
  m_rowWaiting.assign(m_droppedRowWaiting.begin(), m_droppedRowWaiting.begin() + static_cast<std::ptrdiff_t>(wanted));
  // The dropped rows did not go through DropText, so the live count is taken afresh from the kept
  // ones; Compact leaves it as it stands.
  m_liveBytes = 0;
  const size_t cols = static_cast<size_t>(m_cols);
  for (const std::uint32_t slot : m_rowSlot) {
    if (slot == kNoSlot) continue;
    for (size_t c = 0; c < cols; ++c)
      if (const TextRef ref = m_cells[slot * cols + c]) m_liveBytes += TextArena::Footprint(m_arena.Read(ref));
  }
  Compact();
}

void CellStore::ReleaseDropped() {
  std::vector<std::uint32_t>().swap(m_droppedRowSlot);
  std::vector<unsigned long>().swap(m_droppedRowData);
  std::vector<std::uint8_t>().swap(m_droppedRowWaiting);
}

// Slots are renumbered in row order: m_rowSlot 5, kNoSlot, 2 becomes 0, kNoSlot, 1. Cells and
// links of slots that no row names are not copied, which is how DropMostRows gets rid of its rows.
void CellStore::Compact() {
  const size_t rows = m_rowSlot.size();
  const size_t cols = static_cast<size_t>(m_cols);
  TextArena arena;
  const size_t slotted = rows - static_cast<size_t>(std::count(m_rowSlot.begin(), m_rowSlot.end(), kNoSlot));
  std::vector<TextRef> cells(slotted * cols, 0);
  std::unordered_set<std::uint64_t> links;
  std::uint32_t next = 0;
  for (size_t r = 0; r < rows; ++r) {
    const std::uint32_t slot = m_rowSlot[r];
    if (slot == kNoSlot) continue;
    for (size_t c = 0; c < cols; ++c) {
      cells[next * cols + c] = arena.Store(m_arena.Read(m_cells[slot * cols + c]));
      if (!m_links.empty() && m_links.count(LinkKey(slot, static_cast<int>(c))))
        links.insert(LinkKey(next, static_cast<int>(c)));
    }
    m_rowSlot[r] = next++;
  }
  m_arena = std::move(arena);
  m_cells.swap(cells);
  m_links.swap(links);
  // Each new slot belongs to a row, so none is free.
  m_freeSlots = {};
  m_rowSlot.shrink_to_fit();
  m_rowData.shrink_to_fit();
  m_rowWaiting.shrink_to_fit();
  m_garbageBytes = 0;
}

}  // namespace vlgrid
