/*
 * Finds a column's ordinal by its name, first by a guess from the order of earlier lookups, then
 * in a hash table with linear probing. Build fills the table and resets the guesses; before it, or
 * after Clear, Find gives -1. Find is const but writes the guess state, so threads sharing one
 * index need a lock. ColumnNamed and ColumnOf sit on top and turn a miss into a raised error.
 */
#include "platform/ado/field_index.h"

#include <cstring>
#include <string>

#include "platform/ado/ado.h"
#include "platform/ado/provider_error.h"

namespace ado::detail {
namespace {

// Folds A to Z alone, so the bytes of multibyte UTF-8 characters pass unchanged and the length
// stays the same, which Matches relies on.
inline char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

inline std::uint32_t Hash(std::string_view s) {  // FNV-1a over the folded bytes
  std::uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(Fold(c))) * 16777619u;
  return h;
}

}  // namespace

void FieldIndex::Build(const std::vector<std::string>& names) {
  // At least twice as many slots as names: 5 names get 16. An empty slot therefore remains, and it
  // is what ends the probing here and in Lookup. The power of two lets m_mask stand in for a
  // modulo.
  size_t size = 8;
  while (size < names.size() * 2) size *= 2;
  m_slots.assign(size, Slot{});
  m_mask = static_cast<std::uint32_t>(size - 1);
  m_names = names;
  m_folded.clear();
  m_folded.reserve(names.size());
  for (const std::string& name : names) {
    std::string folded = name;
    for (char& c : folded) c = Fold(c);
    m_folded.push_back(std::move(folded));
  }
  for (size_t column = 0; column < names.size(); ++column) {
    const std::uint32_t h = Hash(names[column]);
    std::uint32_t i = h & m_mask;
    bool duplicate = false;
    // Columns go in by rising ordinal, so with "Id" at 0 and "ID" at 1 the second stops at the
    // slot of the first and is not stored.
    for (; m_slots[i].column >= 0; i = (i + 1) & m_mask)
      if (m_slots[i].hash == h && m_folded[static_cast<size_t>(m_slots[i].column)] == m_folded[column]) {
        duplicate = true;
        break;
      }
    if (!duplicate) m_slots[i] = Slot{h, static_cast<int>(column)};
  }
  // One entry for each column and one for "no lookup yet"; -1 means no guess has been learned.
  m_next.assign(names.size() + 1, -1);
  m_last = -1;
}

void FieldIndex::Clear() {
  m_slots.clear();
  m_names.clear();
  m_folded.clear();
  m_next.clear();
  m_mask = 0;
  m_last = -1;
}

bool FieldIndex::Matches(std::string_view name, int column) const {
  const std::string& exact = m_names[static_cast<size_t>(column)];
  if (name.size() != exact.size()) return false;
  if (std::memcmp(name.data(), exact.data(), name.size()) == 0) return true;  // the usual spelling
  // The stored name is already folded, so just the caller's spelling is folded, one character at a
  // time and without a copy.
  const std::string& folded = m_folded[static_cast<size_t>(column)];
  for (size_t i = 0; i < name.size(); ++i)
    if (Fold(name[i]) != folded[i]) return false;
  return true;
}

int FieldIndex::Lookup(std::string_view name) const {
  if (m_slots.empty()) return -1;
  const std::uint32_t h = Hash(name);
  for (std::uint32_t i = h & m_mask;; i = (i + 1) & m_mask) {
    const Slot& slot = m_slots[i];
    if (slot.column < 0) return -1;
    if (slot.hash == h && Matches(name, slot.column)) return slot.column;
  }
}

int FieldIndex::Find(std::string_view name) const {
  if (m_next.empty()) return -1;
  // The reference belongs to the previous column, and m_last moves later. Finding column 0 and
  // then column 1 sets m_next[1] to 1, so on the next row the lookup after column 0 tries column 1
  // first.
  int& next = m_next[static_cast<size_t>(m_last + 1)];
  // Guesses are results of earlier lookups: the first column of their name, as the table gives.
  if (next >= 0 && Matches(name, next)) {
    m_last = next;
    return next;
  }
  const int column = Lookup(name);
  // A miss changes neither m_last nor the guess, so asking for an unknown name does not disturb
  // the learned order.
  if (column >= 0) {
    next = column;
    m_last = column;
  }
  return column;
}

int ColumnNamed(const FieldIndex& fields, std::string_view utf8) {
  const int column = fields.Find(utf8);
  if (column < 0) Raise(AdoError(adErrItemNotFound), "The recordset has no field named \"" + std::string(utf8) + "\".");
  return column;
}

void RaiseNoOrdinal(std::int64_t ordinal) {
  Raise(AdoError(adErrItemNotFound), "The recordset has no field with the ordinal " + std::to_string(ordinal) + ".");
}

int ColumnOf(const FieldIndex& fields, std::size_t columnCount, const _variant_t& index) {
  switch (index.vt) {
    case VT_BSTR:
      return ColumnNamed(fields, index.TextValue().Utf8());
    case VT_I2:
    case VT_I4:
    case VT_I8:
      return ColumnAt(columnCount, index.IntValue());
    default:
      Raise(AdoError(adErrInvalidArgument), "A field is named by its name or its ordinal.");
  }
}

}  // namespace ado::detail
