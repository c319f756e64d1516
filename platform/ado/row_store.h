// The rows of a snapshot: a flat array of cells (row by row) and one arena for all text and blob
// bytes. A cell holds its integer or double in place, or the offset and length of its bytes, so
// reading a query costs no allocation per value. Both buffers grow by reallocation, which for
// large buffers remaps pages instead of copying them.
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
  ValueView Get(std::size_t row, int column) const {
    const Cell& c = m_cells[row * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
    ValueView v;
    v.type = c.type;
    switch (c.type) {
      case CellType::Integer:
        v.integer = c.integer;
        break;
      case CellType::Real:
        v.real = c.real;
        break;
      case CellType::Text:
      case CellType::Blob:
        if (c.length) v.bytes = std::string_view(m_arena + c.offset, c.length);
        break;
      case CellType::Null:
        break;
    }
    return v;
  }
  // Replaces one cell (its new bytes go to the arena; `value` may point into the store).
  void Set(std::size_t row, int column, const ValueView& value);

 private:
  struct Cell {
    union {
      std::int64_t integer;
      double real;
      std::uint64_t offset;
    };
    std::uint32_t length;
    CellType type;
  };
  Cell MakeCell(const ValueView& value);  // copies the bytes into the arena
  void ReserveCells(std::size_t count);
  std::uint64_t AppendBytes(const char* data, std::size_t size);

  Cell* m_cells = nullptr;
  std::size_t m_cellCount = 0, m_cellCapacity = 0;
  char* m_arena = nullptr;
  std::size_t m_arenaSize = 0, m_arenaCapacity = 0;
  std::size_t m_rows = 0;
  int m_columns = 0;
};

}  // namespace ado::detail
