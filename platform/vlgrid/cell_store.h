// CellStore: the grid's data, apart from any window: rows of text cells, a data word per row,
// link flags, and the column table.
//
// Layout, chosen so a million rows stay small and quick to fill: the cells of a row sit together
// in a slot of one flat array of text references (4 bytes a cell, 0 for empty); rows name their
// slot, so removing a row moves 12 bytes per later row, not its cells. Texts live in a TextArena;
// link flags are kept only for the cells that have one. Dropped texts and slots are reclaimed by
// Compact, which runs by itself once the garbage outweighs the live data.
//
// Virtual mode: rows added while it is on wait for their cells (IsWaiting) until the owner has
// asked for them; the flag moves with its row. Such rows take no slot until a cell of theirs
// gets a text, so a long list of rows not yet shown costs 13 bytes a row.
//
// Indices out of range: setters do nothing and return false, getters give the empty value.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/vlgrid/text_arena.h"

namespace vlgrid {

inline constexpr int kDefaultColumnWidth = 80;

struct ColumnInfo {
  int width = kDefaultColumnWidth;
  bool hidden = false;
  unsigned char alignment = 0;
  CString key;
};

class CellStore {
 public:
  CellStore();

  // Back to 1 row, 1 column, 1 fixed row and column, default columns, no links.
  void Reset();

  int Rows() const { return static_cast<int>(m_rowSlot.size()); }
  int Cols() const { return m_cols; }
  // Counts below 1 count as 1. Rows are added and dropped at the end; columns at the right.
  void SetRows(int rows);
  void SetCols(int cols);
  int FixRows() const { return m_fixRows; }
  int FixCols() const { return m_fixCols; }
  void SetFixRows(int n) { m_fixRows = n < 0 ? 0 : n; }
  void SetFixCols(int n) { m_fixCols = n < 0 ? 0 : n; }

  bool IsCell(int row, int col) const { return row >= 0 && row < Rows() && col >= 0 && col < m_cols; }
  // Valid until the next change of the store.
  std::string_view Text(int row, int col) const;
  // True when the text differs from what the cell held. Inline: a fill makes millions of calls.
  bool SetText(int row, int col, std::string_view text) {
    if (!IsCell(row, col)) return false;
    if (m_rowSlot[static_cast<size_t>(row)] == kNoSlot) {
      if (text.empty()) return false;
      GiveSlot(row);
    }
    TextRef& cell = m_cells[CellIndex(row, col)];
    if (!cell) {  // an empty cell: nothing to compare or to drop
      if (text.empty()) return false;
      cell = m_arena.Store(text);
      m_liveBytes += TextArena::Footprint(text);
      return true;
    }
    return ReplaceText(cell, text);
  }
  bool IsLink(int row, int col) const;
  bool SetLink(int row, int col, bool link);

  void SetVirtual(bool on) { m_virtual = on; }
  bool IsVirtual() const { return m_virtual; }
  bool IsWaiting(int row) const {
    return m_virtual && row >= 1 && row < Rows() && m_rowWaiting[static_cast<size_t>(row)];
  }
  void SetWaiting(int row, bool waiting) {
    if (row >= 1 && row < Rows()) m_rowWaiting[static_cast<size_t>(row)] = waiting;
  }

  unsigned long RowData(int row) const;
  bool SetRowData(int row, unsigned long data);
  // Removes a row other than row 0; later rows move up one.
  bool RemoveRow(int row);

  const ColumnInfo* Column(int col) const;
  ColumnInfo* Column(int col);
  // First column with that key; -1 for none and for the empty key.
  int LookupCol(std::string_view key) const;

  // Rebuilds the arena and the slot array in row order, dropping all garbage.
  void Compact();
  // Frees the row arrays of a long list that was emptied: handing back their pages costs about
  // 2 ms for a million rows, which the grid pays after its next paint rather than before it.
  void ReleaseDropped();
  bool HasDropped() const { return m_droppedRowSlot.capacity() != 0; }
  size_t LiveTextBytes() const { return m_liveBytes; }
  size_t GarbageTextBytes() const { return m_garbageBytes; }

 private:
  size_t CellIndex(int row, int col) const {
    return static_cast<size_t>(m_rowSlot[static_cast<size_t>(row)]) * static_cast<size_t>(m_cols) +
           static_cast<size_t>(col);
  }
  static std::uint64_t LinkKey(std::uint32_t slot, int col) {
    return (std::uint64_t{slot} << 32) | static_cast<std::uint32_t>(col);
  }
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;  // a row without cells of its own yet
  // A slot for a row without one: a free slot (its cells empty) or a new one at the end.
  void GiveSlot(int row);
  bool ReplaceText(TextRef& cell, std::string_view text);
  void DropText(TextRef stored);
  void ReleaseSlot(std::uint32_t slot);
  void AddRows(size_t count);
  // Drops every row from `wanted` on when they are most of the rows: the rows that stay are
  // copied into fresh cells, the rest go whole instead of one at a time (a list of a million
  // rows emptied for the next one). Their arrays are set aside for ReleaseDropped.
  void DropMostRows(size_t wanted);
  void CompactIfWasteful();

  int m_cols = 1;
  int m_fixRows = 1;
  int m_fixCols = 1;
  std::vector<ColumnInfo> m_columns;
  std::vector<std::uint32_t> m_rowSlot;    // per row: its slot, or kNoSlot
  std::vector<unsigned long> m_rowData;    // per row: its data word
  std::vector<std::uint8_t> m_rowWaiting;  // per row: its cells not asked for yet (virtual mode)
  // The row arrays of the last long list emptied, until ReleaseDropped.
  std::vector<std::uint32_t> m_droppedRowSlot;
  std::vector<unsigned long> m_droppedRowData;
  std::vector<std::uint8_t> m_droppedRowWaiting;
  bool m_virtual = false;
  std::vector<TextRef> m_cells;            // per slot: m_cols text references
  std::vector<std::uint32_t> m_freeSlots;  // slots of dropped rows, cleared
  std::unordered_set<std::uint64_t> m_links;
  TextArena m_arena;
  size_t m_liveBytes = 0;
  size_t m_garbageBytes = 0;
};

}  // namespace vlgrid
