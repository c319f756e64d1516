// The rows of a snapshot, packed: each row is one run of bytes in one arena, a tag byte per cell
// followed by its value (an integer as a zig-zag varint, a double as 8 bytes, a text or blob as
// a varint length and its bytes, nothing for NULL), and the arena offset of every row. A row of
// the goods list takes about half of what a fixed cell per value took, which counts while the
// snapshot and the grid it fills are alive together. Reading a value skips the cells before it
// in its row, starting from the last cell read when the same row is read on to the right.
// The arena is a chain of blocks, each twice the size of the one before: a row never moves once
// written, so growing copies nothing and touches each byte once (a reallocated buffer copied its
// rows at every doubling and faulted in both copies). A row lies whole in one block. The starts of
// the rows lie in chunks of a fixed size, for the same reason. Emptied for the next query, the
// last block and the chunks of row starts are kept while they hold at most kKeptBytes together:
// a recordset opened query after query (the module's shared one) then writes into pages it has,
// instead of faulting in fresh ones each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace ado::detail {

enum class CellType : std::uint8_t { Null, Integer, Real, Text, Blob };

// One value as the engine stores it; `bytes` of Text and Blob point into the store or the owner.
struct ValueView {
  CellType type = CellType::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;
};

// A value that owns its bytes: a pending change of a field.
struct OwnedValue {
  CellType type = CellType::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;
  ValueView View() const { return {type, integer, real, bytes}; }
};

// The value of a column of the statement's current row (copies nothing; valid until the next step).
ValueView ColumnValue(sqlite3_stmt* statement, int column);

class RowStore {
 public:
  RowStore() = default;
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  static constexpr std::size_t kKeptBytes = std::size_t{2} << 20;

  // Empties the store for rows of `columns` cells.
  void Reset(int columns);
  // Appends the current row of `statement` (its first `columns` columns); raises E_OUTOFMEMORY.
  void AppendRow(sqlite3_stmt* statement);

  std::size_t RowCount() const { return m_rows; }
  // The bytes of a Text or Blob view stay valid until the next Reset: rows never move. In line: every
  // field read of every row comes here.
  inline ValueView Get(std::size_t row, int column) const;
  // The first cell of a row, for reading its cells in order with ReadCell.
  const char* RowData(std::size_t row) const { return RowStart(row); }
  // Replaces one cell: the row is written anew at the end of the arena (`value` may point into
  // the store).
  void Set(std::size_t row, int column, const ValueView& value);

 private:
  struct Block {
    char* bytes;
    std::size_t capacity;
  };
  void AppendCell(const ValueView& value);
  // Starts a block with room for at least `more` bytes after the row being written, which moves
  // there with it.
  void NextBlock(std::size_t more);
  void FreeBlocks(std::size_t keep);

  std::vector<Block> m_blocks;  // the last one is written to
  char* m_write = nullptr;      // where the next byte goes
  char* m_limit = nullptr;      // the end of the last block
  char* m_rowOpen = nullptr;    // the start of the row being written
  static constexpr unsigned kRowShift = 12;
  static constexpr std::size_t kRowMask = (std::size_t{1} << kRowShift) - 1;
  const char*& RowStart(std::size_t row) const { return m_rowStarts[row >> kRowShift][row & kRowMask]; }
  std::vector<std::unique_ptr<const char*[]>> m_rowStarts;
  std::size_t m_rows = 0;
  int m_columns = 0;
  // The last cell read and where the cell after it starts: reading on to the right in the same
  // row starts there, and the next column needs no skipping at all.
  mutable std::size_t m_lastRow = SIZE_MAX;
  mutable int m_lastColumn = 0;
  mutable const char* m_lastCell = nullptr;
  mutable const char* m_nextCell = nullptr;
};

// The varint at `p` (an integer's zig-zag form, or a length), and the byte after it.
inline const char* ReadVarint(const char* p, std::uint64_t& value) {
  value = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return p;
  }
}

// The cell at `p`: its value (when `out` is given), and the start of the next cell.
inline const char* ReadCell(const char* p, ValueView* out) {
  const auto type = static_cast<CellType>(*p++);
  std::uint64_t u = 0;
  if (type == CellType::Integer || type == CellType::Text || type == CellType::Blob) p = ReadVarint(p, u);
  switch (type) {
    case CellType::Integer:
      if (out) out->integer = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
      break;
    case CellType::Real:
      if (out) std::memcpy(&out->real, p, sizeof(double));
      p += sizeof(double);
      break;
    case CellType::Text:
    case CellType::Blob:
      if (out && u) out->bytes = std::string_view(p, static_cast<std::size_t>(u));
      p += u;
      break;
    case CellType::Null:
      break;
  }
  if (out) out->type = type;
  return p;
}

inline ValueView RowStore::Get(std::size_t row, int column) const {
  const char* p;
  int at;
  if (row == m_lastRow && column > m_lastColumn) {
    p = m_nextCell;
    at = m_lastColumn + 1;
  } else if (row == m_lastRow && column == m_lastColumn) {
    p = m_lastCell;
    at = column;
  } else {
    p = RowStart(row);
    at = 0;
  }
  for (; at < column; ++at) p = ReadCell(p, nullptr);
  m_lastRow = row;
  m_lastColumn = column;
  m_lastCell = p;
  ValueView v;
  m_nextCell = ReadCell(p, &v);
  return v;
}

}  // namespace ado::detail
