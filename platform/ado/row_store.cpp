#include "platform/ado/row_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/com_error.h"

namespace ado::detail {
namespace {

// Grows a malloc'ed buffer of trivially copyable elements to hold at least `needed`.
template <class T>
void Grow(T*& buffer, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return;
  std::size_t next = capacity ? capacity : 256;
  while (next < needed) next *= 2;
  void* grown = std::realloc(static_cast<void*>(buffer), next * sizeof(T));
  if (!grown) _com_issue_error(E_OUTOFMEMORY);
  buffer = static_cast<T*>(grown);
  capacity = next;
}

}  // namespace

ValueView ColumnValue(sqlite3_stmt* statement, int column) {
  // One call into the statement per column; the connection runs without locks (see connection.cpp),
  // so the value may be read directly.
  sqlite3_value* value = sqlite3_column_value(statement, column);
  ValueView v;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      v.type = CellType::Integer;
      v.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      v.type = CellType::Real;
      v.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT: {
      v.type = CellType::Text;
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const int length = sqlite3_value_bytes(value);
      if (text && length > 0) v.bytes = std::string_view(text, static_cast<size_t>(length));
      break;
    }
    case SQLITE_BLOB: {
      v.type = CellType::Blob;
      const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
      const int length = sqlite3_value_bytes(value);
      if (blob && length > 0) v.bytes = std::string_view(blob, static_cast<size_t>(length));
      break;
    }
    default:
      break;
  }
  return v;
}

RowStore::~RowStore() {
  std::free(m_cells);
  std::free(m_arena);
}

void RowStore::Reset(int columns) {
  std::free(m_cells);
  std::free(m_arena);
  m_cells = nullptr;
  m_arena = nullptr;
  m_cellCount = m_cellCapacity = m_arenaSize = m_arenaCapacity = m_rows = 0;
  m_columns = columns;
}

std::uint64_t RowStore::AppendBytes(const char* data, std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max()) _com_issue_error(E_OUTOFMEMORY);
  const std::size_t offset = m_arenaSize;
  if (size) {
    // `data` may lie in the arena itself (a cell copied within the store).
    const bool inside = m_arena && data >= m_arena && data < m_arena + m_arenaSize;
    const std::size_t from = inside ? static_cast<std::size_t>(data - m_arena) : 0;
    Grow(m_arena, m_arenaCapacity, m_arenaSize + size);
    std::memcpy(m_arena + offset, inside ? m_arena + from : data, size);
    m_arenaSize += size;
  }
  return offset;
}

RowStore::Cell RowStore::MakeCell(const ValueView& value) {
  Cell c;
  c.offset = 0;
  c.length = 0;
  c.type = value.type;
  switch (value.type) {
    case CellType::Integer:
      c.integer = value.integer;
      break;
    case CellType::Real:
      c.real = value.real;
      break;
    case CellType::Text:
    case CellType::Blob:
      c.offset = AppendBytes(value.bytes.data(), value.bytes.size());
      c.length = static_cast<std::uint32_t>(value.bytes.size());
      break;
    case CellType::Null:
      break;
  }
  return c;
}

void RowStore::ReserveCells(std::size_t count) { Grow(m_cells, m_cellCapacity, count); }

void RowStore::AppendRow(sqlite3_stmt* statement) {
  ReserveCells(m_cellCount + static_cast<std::size_t>(m_columns));
  for (int column = 0; column < m_columns; ++column) m_cells[m_cellCount++] = MakeCell(ColumnValue(statement, column));
  ++m_rows;
}

void RowStore::Set(std::size_t row, int column, const ValueView& value) {
  const Cell c = MakeCell(value);
  m_cells[row * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)] = c;
}

}  // namespace ado::detail
