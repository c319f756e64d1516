// Field name -> column ordinal, without regard to ASCII letter case, as ADO looks field names up.
// Callers read the fields of each row in the same order, so the index first
// tries the column that followed the previous lookup last time (one compare); otherwise open
// addressing over a power-of-two table: one hash and usually one compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class _variant_t;

namespace ado::detail {

class FieldIndex {
 public:
  // When two columns share a name, the first one is found.
  void Build(const std::vector<std::string>& names);
  void Clear();
  // -1 when no column has that name.
  int Find(std::string_view name) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    int column = -1;  // -1: empty slot
  };
  int Lookup(std::string_view name) const;
  bool Matches(std::string_view name, int column) const;

  std::vector<Slot> m_slots;
  std::vector<std::string> m_names;   // as the query names them
  std::vector<std::string> m_folded;  // the same in lower case
  std::uint32_t m_mask = 0;
  // The column found after each column last time (index: column + 1; 0 stands for "none yet").
  mutable std::vector<int> m_next;
  mutable int m_last = -1;
};

// The column a recordset's field name or ordinal stands for; raises adErrItemNotFound for a name
// or ordinal the query does not return, adErrInvalidArgument for any other kind of index.
int ColumnNamed(const FieldIndex& fields, std::string_view utf8);
int ColumnOf(const FieldIndex& fields, std::size_t columnCount, const _variant_t& index);
// The column of an ordinal; raises adErrItemNotFound for one the query does not return.
[[noreturn]] void RaiseNoOrdinal(std::int64_t ordinal);
inline int ColumnAt(std::size_t columnCount, std::int64_t ordinal) {
  if (ordinal >= 0 && ordinal < static_cast<std::int64_t>(columnCount)) return static_cast<int>(ordinal);
  RaiseNoOrdinal(ordinal);
}

}  // namespace ado::detail
