#include "platform/ado/row_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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

char* PutVarint(char* p, std::uint64_t value) {
  while (value >= 0x80) {
    *p++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<char>(value);
  return p;
}

// Copies `n` bytes between buffers that do not overlap. Most cells of a book are short texts: up
// to 32 bytes take two overlapping moves of a fixed size instead of a call.
template <std::size_t kSize>
inline void CopyEnds(char* to, const char* from, std::size_t n) {
  char head[kSize], tail[kSize];
  std::memcpy(head, from, kSize);
  std::memcpy(tail, from + n - kSize, kSize);
  std::memcpy(to, head, kSize);
  std::memcpy(to + n - kSize, tail, kSize);
}

inline void CopyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    if (n > 32) std::memcpy(to, from, n);
    else CopyEnds<16>(to, from, n);
  } else if (n >= 8) {
    CopyEnds<8>(to, from, n);
  } else if (n >= 4) {
    CopyEnds<4>(to, from, n);
  } else if (n) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// The value of a column of the current row, in line for the snapshot's loop over every cell.
inline ValueView ValueOf(sqlite3_stmt* statement, int column) {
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

}  // namespace

ValueView ColumnValue(sqlite3_stmt* statement, int column) { return ValueOf(statement, column); }

RowStore::~RowStore() {
  std::free(m_arena);
  std::free(m_rowStart);
}

void RowStore::Reset(int columns) {
  if (m_arenaCapacity + m_rowCapacity * sizeof *m_rowStart > kKeptBytes) {
    std::free(m_arena);
    std::free(m_rowStart);
    m_arena = nullptr;
    m_rowStart = nullptr;
    m_arenaCapacity = m_rowCapacity = 0;
  }
  m_arenaSize = m_rows = 0;
  m_columns = columns;
  m_lastRow = SIZE_MAX;
}

void RowStore::ReserveBytes(std::size_t more) { Grow(m_arena, m_arenaCapacity, m_arenaSize + more); }

inline void RowStore::AppendCell(const ValueView& value) {
  // At most a tag, a 10-byte varint and the bytes.
  if (value.bytes.size() > std::numeric_limits<std::uint32_t>::max()) _com_issue_error(E_OUTOFMEMORY);
  if (m_arenaCapacity - m_arenaSize < 11 + value.bytes.size()) ReserveBytes(11 + value.bytes.size());
  char* p = m_arena + m_arenaSize;
  *p++ = static_cast<char>(value.type);
  switch (value.type) {
    case CellType::Integer:
      p = PutVarint(p, ZigZag(value.integer));
      break;
    case CellType::Real:
      std::memcpy(p, &value.real, sizeof(double));
      p += sizeof(double);
      break;
    case CellType::Text:
    case CellType::Blob:
      p = PutVarint(p, value.bytes.size());
      CopyBytes(p, value.bytes.data(), value.bytes.size());
      p += value.bytes.size();
      break;
    case CellType::Null:
      break;
  }
  m_arenaSize = static_cast<std::size_t>(p - m_arena);
}

void RowStore::AppendRow(sqlite3_stmt* statement) {
  // The hot loop of every query: each cell straight from the engine's value into the arena, both
  // steps in line.
  Grow(m_rowStart, m_rowCapacity, m_rows + 1);
  m_rowStart[m_rows] = m_arenaSize;
  for (int column = 0; column < m_columns; ++column) AppendCell(ValueOf(statement, column));
  ++m_rows;
}

void RowStore::Set(std::size_t row, int column, const ValueView& value) {
  // Copies first: the new row goes to the end of the arena, which may move it.
  std::vector<OwnedValue> cells(static_cast<std::size_t>(m_columns));
  const char* p = m_arena + m_rowStart[row];
  for (int c = 0; c < m_columns; ++c) {
    ValueView v;
    p = ReadCell(p, &v);
    const ValueView& source = c == column ? value : v;
    OwnedValue& cell = cells[static_cast<std::size_t>(c)];
    cell.type = source.type;
    cell.integer = source.integer;
    cell.real = source.real;
    cell.bytes.assign(source.bytes.data(), source.bytes.size());
  }
  const std::uint64_t start = m_arenaSize;
  for (const OwnedValue& cell : cells) AppendCell(cell.View());
  m_rowStart[row] = start;
  m_lastRow = SIZE_MAX;
}

}  // namespace ado::detail
