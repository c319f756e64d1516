#include "platform/ado/row_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/com/com_error.h"

namespace ado::detail {
namespace {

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

namespace {
constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
constexpr std::size_t kLargestBlock = std::size_t{32} << 20;
}  // namespace

RowStore::~RowStore() { FreeBlocks(0); }

void RowStore::FreeBlocks(std::size_t keep) {
  for (std::size_t i = keep; i < m_blocks.size(); ++i) std::free(m_blocks[i].bytes);
  m_blocks.resize(std::min(keep, m_blocks.size()));
}

void RowStore::Reset(int columns) {
  // The last block, as a rule the largest, is kept alone while it and the offsets are small enough.
  if (!m_blocks.empty()) {
    std::swap(m_blocks.front(), m_blocks.back());
    FreeBlocks(1);
  }
  const std::size_t rowStartBytes = m_rowStarts.size() * sizeof(const char*) << kRowShift;
  if ((m_blocks.empty() ? 0 : m_blocks.front().capacity) + rowStartBytes > kKeptBytes) {
    FreeBlocks(0);
    m_rowStarts.clear();
  }
  m_write = m_limit = m_rowOpen = m_blocks.empty() ? nullptr : m_blocks.front().bytes;
  if (!m_blocks.empty()) m_limit += m_blocks.front().capacity;
  m_rows = 0;
  m_columns = columns;
  m_lastRow = SIZE_MAX;
}

void RowStore::NextBlock(std::size_t more) {
  const std::size_t open = static_cast<std::size_t>(m_write - m_rowOpen);
  std::size_t capacity = m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().capacity * 2, kLargestBlock);
  if (capacity < open + more) capacity = open + more;
  m_blocks.reserve(m_blocks.size() + 1);  // before the block: a failure leaks nothing
  char* bytes = static_cast<char*>(std::malloc(capacity));
  if (!bytes) _com_issue_error(E_OUTOFMEMORY);
  if (open) std::memcpy(bytes, m_rowOpen, open);
  m_blocks.push_back({bytes, capacity});
  m_rowOpen = bytes;
  m_write = bytes + open;
  m_limit = bytes + capacity;
}

inline void RowStore::AppendCell(const ValueView& value) {
  // At most a tag, a 10-byte varint and the bytes.
  if (value.bytes.size() > std::numeric_limits<std::uint32_t>::max()) _com_issue_error(E_OUTOFMEMORY);
  if (static_cast<std::size_t>(m_limit - m_write) < 11 + value.bytes.size()) NextBlock(11 + value.bytes.size());
  char* p = m_write;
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
  m_write = p;
}

void RowStore::AppendRow(sqlite3_stmt* statement) {
  // The hot loop of every query: each cell straight from the engine's value into the arena, both
  // steps in line.
  if ((m_rows >> kRowShift) == m_rowStarts.size()) {
    try {
      m_rowStarts.push_back(std::make_unique_for_overwrite<const char*[]>(kRowMask + 1));
    } catch (const std::bad_alloc&) {
      _com_issue_error(E_OUTOFMEMORY);
    }
  }
  m_rowOpen = m_write;
  for (int column = 0; column < m_columns; ++column) AppendCell(ValueOf(statement, column));
  RowStart(m_rows) = m_rowOpen;
  ++m_rows;
}

void RowStore::Set(std::size_t row, int column, const ValueView& value) {
  // Copies first: the new row goes to the end of the arena (`value` may point into the old one).
  std::vector<OwnedValue> cells(static_cast<std::size_t>(m_columns));
  const char* p = RowStart(row);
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
  m_rowOpen = m_write;
  for (const OwnedValue& cell : cells) AppendCell(cell.View());
  RowStart(row) = m_rowOpen;
  m_lastRow = SIZE_MAX;
}

}  // namespace ado::detail
