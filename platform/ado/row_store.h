// The rows of a snapshot, packed: each row is one run of bytes in one arena, a tag byte per cell
// followed by its value (an integer as a zig-zag varint, a double as 8 bytes, a text or blob as
// a varint length and its bytes, nothing for NULL), and the arena offset of every row. A row of
// the goods list takes about half of what a fixed cell per value took, which counts while the
// snapshot and the grid it fills are alive together. Reading a value skips the cells before it
// in its row, starting from the last cell read when the same row is read on to the right.
// Both buffers grow by reallocation, which for large buffers remaps pages instead of copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

  // Empties the store for rows of `columns` cells.
  void Reset(int columns);
  // Appends the current row of `statement` (its first `columns` columns); raises E_OUTOFMEMORY.
  void AppendRow(sqlite3_stmt* statement);

  std::size_t RowCount() const { return m_rows; }
  // The bytes of a Text or Blob view stay valid until the next Set or AppendRow.
  ValueView Get(std::size_t row, int column) const;
  // Replaces one cell: the row is written anew at the end of the arena (`value` may point into
  // the store).
  void Set(std::size_t row, int column, const ValueView& value);

 private:
  void AppendCell(const ValueView& value);
  void ReserveBytes(std::size_t more);

  char* m_arena = nullptr;
  std::size_t m_arenaSize = 0, m_arenaCapacity = 0;
  std::uint64_t* m_rowStart = nullptr;
  std::size_t m_rowCapacity = 0;
  std::size_t m_rows = 0;
  int m_columns = 0;
  // The last cell read and where the cell after it starts: reading on to the right in the same
  // row starts there, and the next column needs no skipping at all.
  mutable std::size_t m_lastRow = SIZE_MAX;
  mutable int m_lastColumn = 0;
  mutable std::uint64_t m_lastOffset = 0;
  mutable std::uint64_t m_nextOffset = 0;
};

}  // namespace ado::detail
